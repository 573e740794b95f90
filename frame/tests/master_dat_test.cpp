/*
 * Checks how a document is matched to a module by comparing the type name in its header with the
 * samples in master.dat. The answer is the position of the first matching sample, or -1 for
 * unknown types, damaged headers and files that do not exist. The frame itself is not started; the
 * tests just write the files and call the lookup.
 */
#include "master_dat.h"

#include "frame_fixture.h"

class MasterDat : public FrameFixture {};

TEST_F(MasterDat, LookupByTypeName) {
  install({{"FRMTESTA", "A", 5000, "TYPE A"}, {"FRMTESTB", "B", 5000, "TYPE B"},
           {"KVSS", "S", 3000, "TYPE B"}}, 1, {"FRMTESTA=0"});
  write_file("b.doc", document_bytes("TYPE B"));
  write_file("u.doc", document_bytes("TYPE Z"));
  write_file("short.doc", document_bytes("TYPE A", 12));   // type name cut: "TYPE A" then nothing
  // Eight bytes leave room for two letters of the name, and "TY" matches no sample.
  write_file("tiny.doc", std::string("\0\0\0\0j\0TY", 8));
  std::string unterminated = document_bytes("");
  // The type name takes bytes 6 to 37. Filling all 32 leaves no terminating zero, and such a name
  // must not match.
  for (int i = 6; i < 38; ++i) unterminated[i] = 'X';
  write_file("x.doc", unterminated);
  std::string master = dos("master.dat");
  EXPECT_EQ(frame::document_module(master, dos("b.doc")), 1);   // the first of two samples
  EXPECT_EQ(frame::document_module(master, dos("u.doc")), -1);
  EXPECT_EQ(frame::document_module(master, dos("short.doc")), 0);
  EXPECT_EQ(frame::document_module(master, dos("tiny.doc")), -1);
  EXPECT_EQ(frame::document_module(master, dos("x.doc")), -1);
  EXPECT_EQ(frame::document_module(master, dos("missing.doc")), -1);
  EXPECT_EQ(frame::document_module(dos("none.dat"), dos("b.doc")), -1);
}

TEST_F(MasterDat, CountBeyondTheFileStopsAtTheLastRecord) {
  // The two bytes are the count, low byte first: 0x7FFF, or 32767 records, although one follows.
  // The search for TWO has to end with the file and not with the count.
  std::string master = std::string("\xFF\x7F", 2) + document_bytes("ONE");
  write_file("m.dat", master);
  write_file("two.doc", document_bytes("TWO"));
  write_file("one.doc", document_bytes("ONE"));
  EXPECT_EQ(frame::document_module(dos("m.dat"), dos("two.doc")), -1);
  EXPECT_EQ(frame::document_module(dos("m.dat"), dos("one.doc")), 0);
}
