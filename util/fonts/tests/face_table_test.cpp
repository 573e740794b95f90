// Face tables: adding and finding faces, and their file and stream forms byte for byte.
#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The stored form of one record: the name in 28 bytes, then pitch-and-family and character set.
std::string record(const std::string& name, unsigned char pitch, unsigned char charset, bool with_charset = true) {
  // Cutting at 27 characters leaves the last of the 28 name bytes for the terminating zero.
  std::string r = name.substr(0, 27);
  r.resize(28, '\0');
  r += static_cast<char>(pitch);
  // Without the character set the record is 29 bytes long, the older form; with it, 30.
  if (with_charset) r += static_cast<char>(charset);
  return r;
}

// Owns one face table for the length of a test and frees it at the end. The count starts at -1 so
// that a later 0 proves _CREATEFACES wrote it.
struct Faces {
  HLOCAL table = 0;
  int16_t count = -1;
  Faces() { table = _CREATEFACES(0, &count); }
  ~Faces() { _DESTROYFACES(table); }
  int add(const char* name, BYTE pitch = 0x22, BYTE charset = 0) {
    return _ADDFACE(&table, &count, name, pitch, charset);
  }
};

// Binary mode keeps the bytes as stored, so comparisons are exact on every host.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes when the function returns, so the bytes are in the file before the test opens
// it again.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// W16_HOME must be set in the environment, since a std::string cannot be built from a null
// pointer.
std::string home_path(const char* name) { return std::string(std::getenv("W16_HOME")) + "/" + name; }

// The same file as the layer's programs name it.
std::string dos_path(const std::string& host) {
  // For example /tmp/old.bin becomes Z:\tmp\old.bin.
  std::string dos = "Z:" + host;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

TEST(FaceTable, AddsFindsAndCountsFaces) {
  Faces f;
  ASSERT_NE(f.table, 0);
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.add("Arial", 0x22, 0), 0);
  EXPECT_EQ(f.add("Times New Roman", 0x12, 0), 1);
  EXPECT_EQ(f.add("Symbol", 0x52, 2), 2);
  EXPECT_EQ(f.count, 3);
  EXPECT_EQ(f.add("Times New Roman"), 1);  // present: its index, the count unchanged
  EXPECT_EQ(f.count, 3);
  EXPECT_EQ(f.add("arial"), 3);  // names compare with case
  EXPECT_EQ(_GETFACEINDEX(f.table, f.count, "Symbol"), 2);
  // A face that is not found gives the count, here 4, which is one past the last valid index.
  EXPECT_EQ(_GETFACEINDEX(f.table, f.count, "Courier"), f.count);
  char name[28];
  // The character set 2 is in the high byte and the pitch and family 0x52 in the low byte.
  EXPECT_EQ(_GETFACE(f.table, f.count, 2, name), 0x0252);
  EXPECT_STREQ(name, "Symbol");
  // Index 4 equals the count and so is out of range: the result is 0 and the name is emptied
  // rather than left as "Symbol".
  EXPECT_EQ(_GETFACE(f.table, f.count, 4, name), 0);
  EXPECT_STREQ(name, "");
}

// The name is longer than the 27 characters a record can keep. The second add must compare the
// shortened form, or the same face would be entered twice.
TEST(FaceTable, ALongNameIsFoundAgainAsStored) {
  Faces f;
  const char* long_name = "An Exceedingly Long Face Name Of Forty Characters";
  EXPECT_EQ(f.add(long_name), 0);
  EXPECT_EQ(f.add(long_name), 0);
  EXPECT_EQ(f.count, 1);
  EXPECT_EQ(_GETFACEINDEX(f.table, f.count, long_name), 0);
  char name[28];
  _GETFACE(f.table, f.count, 0, name);
  EXPECT_EQ(std::string(name), std::string(long_name).substr(0, 27));
}

TEST(FaceTable, EnumeratesInOrderUntilTheCallbackStops) {
  Faces f;
  f.add("A");
  f.add("B");
  f.add("C");
  struct Seen {
    std::string names;
    int stop_after;
  };
  // The lambda captures nothing, so it can pass as a plain function pointer; its state comes in
  // through the LPARAM. The name is appended before the stop is decided, so stop_after 2 still
  // records the second face.
  auto callback = [](LPARAM data, int index, FaceRecord* face) -> BOOL {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->names += std::to_string(index) + face->name;
    return --seen->stop_after > 0;
  };
  Seen all{"", 10};
  _ENUMERATEFACES(f.table, f.count, reinterpret_cast<LPARAM>(&all), -1, callback);
  EXPECT_EQ(all.names, "0A1B2C");
  Seen two{"", 2};
  _ENUMERATEFACES(f.table, f.count, reinterpret_cast<LPARAM>(&two), -1, callback);
  EXPECT_EQ(two.names, "0A1B");
  Seen one{"", 10};
  // With -1 all faces are visited. With 2 the callback gets the third face under its own index,
  // not renumbered from 0.
  _ENUMERATEFACES(f.table, f.count, reinterpret_cast<LPARAM>(&one), 2, callback);
  EXPECT_EQ(one.names, "2C");
}

TEST(FaceTable, CopiesAndBuffers) {
  Faces f;
  f.add("Arial", 0x22, 0);
  f.add("Symbol", 0x52, 2);
  // Two records of 30 bytes each; this form has no leading word, unlike the file and the stream.
  std::vector<char> buffer(60);
  _GETFACENAMES(f.table, f.count, buffer.data());
  EXPECT_EQ(std::string(buffer.data(), 60), record("Arial", 0x22, 0) + record("Symbol", 0x52, 2));
  HLOCAL copy = _COPYFACENAMES(f.table, f.count);
  HLOCAL set = _SETFACENAMES(2, buffer.data());
  // Both the copy and the table built from the buffer are separate tables, so each is destroyed
  // here.
  for (HLOCAL t : {copy, set}) {
    char name[28];
    EXPECT_EQ(_GETFACE(t, 2, 1, name), 0x0252);
    EXPECT_STREQ(name, "Symbol");
    _DESTROYFACES(t);
  }
}

TEST(FaceTableFile, WritesTheWordAndThirtyByteRecords) {
  Faces f;
  f.add("Arial", 0x22, 0);
  f.add("Symbol", 0x52, 2);
  const std::string path = home_path("faces.bin");
  HFILE file = _lcreat(dos_path(path).c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(_WRITEFACES(f.table, f.count, file), 2);
  _lclose(file);
  // The length 2 is given because the literal contains a zero byte, at which a plain conversion
  // would stop.
  EXPECT_EQ(read_file(path), std::string("\x01\x00", 2) + record("Arial", 0x22, 0) + record("Symbol", 0x52, 2));
  EXPECT_EQ(_GETFACEHDRSIZE(), 2);

  file = _lopen(dos_path(path).c_str(), OF_READ);
  Faces back;
  // Reading back into a fresh table and dumping it again shows that names, pitch and character set
  // all survive the file.
  ASSERT_TRUE(_READFACES(&back.table, &back.count, file, 2, TRUE));
  _lclose(file);
  EXPECT_EQ(back.count, 2);
  std::vector<char> buffer(60);
  _GETFACENAMES(back.table, back.count, buffer.data());
  EXPECT_EQ(std::string(buffer.data(), 60), record("Arial", 0x22, 0) + record("Symbol", 0x52, 2));
}

// The old form has neither the leading word nor character sets, which the final FALSE tells the
// readers. Three records make 87 bytes, and the character set comes back as 0, so Helv reads as
// 0x0022.
TEST(FaceTableFile, ReadsOldTwentyNineByteRecords) {
  const std::string path = home_path("old.bin");
  write_file(path, record("Tms Rmn", 0x12, 0, false) + record("Helv", 0x22, 0, false) +
                       record("Courier", 0x31, 0, false));
  for (bool through_stream : {false, true}) {
    SCOPED_TRACE(through_stream ? "stream" : "file");
    HFILE file = _lopen(dos_path(path).c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    Faces back;
    if (through_stream) {
      DualStream stream{};
      stream.file = static_cast<WORD>(file);
      // The two readers report success differently: the stream reader returns 0, the file reader
      // TRUE.
      EXPECT_EQ(_DUALREADFACES(&stream, &back.table, &back.count, 3, FALSE), 0);
    } else {
      EXPECT_TRUE(_READFACES(&back.table, &back.count, file, 3, FALSE));
    }
    _lclose(file);
    ASSERT_EQ(back.count, 3);
    char name[28];
    EXPECT_EQ(_GETFACE(back.table, back.count, 1, name), 0x0022);
    EXPECT_STREQ(name, "Helv");
    EXPECT_EQ(_GETFACE(back.table, back.count, 2, name), 0x0031);
    EXPECT_STREQ(name, "Courier");
  }
}

TEST(FaceTableFile, AShortFileFails) {
  const std::string path = home_path("short.bin");
  // Two records are asked for, but the second has only 3 of its 30 bytes.
  write_file(path, std::string("\x01\x00", 2) + record("Arial", 0x22, 0) + "Sym");
  HFILE file = _lopen(dos_path(path).c_str(), OF_READ);
  Faces back;
  EXPECT_FALSE(_READFACES(&back.table, &back.count, file, 2, TRUE));
  _lclose(file);
}

TEST(FaceTableStream, RoundTripsThroughMemoryByteForByte) {
  Faces f;
  f.add("Arial", 0x22, 0);
  f.add("Wingdings", 0x02, 2);
  DualStream stream{};
  stream.in_memory = 1;
  ASSERT_EQ(_DUALWRITEFACES(&stream, f.table, f.count), KV_STREAM_OK);
  // The leading word and two records: 2 + 2 * 30 = 62.
  EXPECT_EQ(LONG{stream.position}, 62);
  const std::string expected =
      std::string("\x01\x00", 2) + record("Arial", 0x22, 0) + record("Wingdings", 0x02, 2);
  const char* bytes = static_cast<const char*>(GlobalLock(stream.block));
  EXPECT_EQ(std::string(bytes, 62), expected);
  GlobalUnlock(stream.block);

  // Writing left the position at 62, so the stream must go back to its start before it is read.
  ASSERT_EQ(_XSEEK(&stream, 0, 0), KV_STREAM_OK);
  Faces back;
  EXPECT_EQ(_DUALREADFACES(&stream, &back.table, &back.count, 2, TRUE), 0);
  char name[28];
  EXPECT_EQ(_GETFACE(back.table, back.count, 1, name), 0x0202);
  EXPECT_STREQ(name, "Wingdings");
  // Asking for more records than the stream holds is a stream error.
  ASSERT_EQ(_XSEEK(&stream, 0, 0), KV_STREAM_OK);
  Faces more;
  // Three records would need 92 bytes, and the block was written with 62.
  EXPECT_EQ(_DUALREADFACES(&stream, &more.table, &more.count, 3, TRUE), 1);
  // The memory block belongs to the test, as nothing else here frees it.
  GlobalFree(stream.block);
}

}  // namespace
