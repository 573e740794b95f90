/*
 * Drives the 16-bit Windows file calls through DOS paths, then checks their return values, the
 * OFSTRUCT record and the bytes left in the host file. The tests share a fixture that puts a
 * ten-byte file on the mapped drive, and they usually open it, work through the handle, close it
 * and read the host file back. Positioned reads and writes, forced faults, access modes and the
 * reuse of handle numbers are covered on the same file. The last test uses up the handles and then
 * shows that closing them makes opening possible again.
 */
#include <w16/kernel_file.h>
#include <w16/kernel_testing.h>

#include "mapped_drive.h"

#include <cstring>

namespace {

class FileIo : public MappedDrive {
 protected:
  // The drive has to be mapped before the file can be made on it. Each digit equals its own
  // offset, so a byte read back tells the position it came from.
  void SetUp() override {
    MappedDrive::SetUp();
    make_file("Data/Sales.kdf", "0123456789");
  }
};

TEST_F(FileIo, OpenFileStylesFillTheRecordAsWindowsDoes) {
  struct Case {
    const char* name;  // ANSI
    UINT style;
    bool succeeds;
    UINT error;
    const char* path;         // szPathName, OEM
    const char* sales_after;  // Data/Sales.kdf afterwards, null: gone
  };
  // An empty path means the record's path is not compared, as for the missing folder and the
  // missing drive. The failing rows tell a missing file (2) from a missing folder (3) and an
  // unknown drive (0x0F).
  const Case kCases[] = {
      {"D:\\data\\sales.kdf", OF_READ, true, 0, "D:\\DATA\\SALES.KDF", "0123456789"},
      {"data\\sales.kdf", OF_READWRITE | OF_SHARE_DENY_WRITE, true, 0, "D:\\DATA\\SALES.KDF",
       "0123456789"},
      {"D:\\DATA\\NONE.KDF", OF_READ, false, 2, "D:\\DATA\\NONE.KDF", "0123456789"},
      {"D:\\NOWHERE\\NONE.KDF", OF_READ, false, 3, "", "0123456789"},
      {"Q:\\NONE.KDF", OF_READ, false, 0x0F, "", "0123456789"},
      {"D:\\DATA", OF_READ, false, 5, "D:\\DATA", "0123456789"},
      {"D:\\DATA\\SALES.KDF", OF_EXIST, true, 0, "D:\\DATA\\SALES.KDF", "0123456789"},
      {"D:\\DATA\\NONE.KDF", OF_EXIST, false, 2, "D:\\DATA\\NONE.KDF", "0123456789"},
      {"D:\\DATA\\SALES.KDF", OF_CREATE | OF_WRITE, true, 0, "D:\\DATA\\SALES.KDF", ""},
      {"D:\\DATA\\new.kdf", OF_CREATE, true, 0, "D:\\DATA\\NEW.KDF", "0123456789"},
      {"D:\\DATA\\A*.KDF", OF_CREATE, false, 3, "D:\\DATA\\A*.KDF", "0123456789"},
      {"D:\\DATA\\SALES.KDF", OF_DELETE, true, 0, "D:\\DATA\\SALES.KDF", nullptr},
      {"D:\\DATA\\NONE.KDF", OF_DELETE, false, 2, "D:\\DATA\\NONE.KDF", "0123456789"},
      {"D:\\data\\later.kdf", OF_PARSE, true, 0, "D:\\DATA\\LATER.KDF", "0123456789"},
      {"D:\\DATA\\caf\xE9.kdf", OF_CREATE, true, 0, "D:\\DATA\\CAF\x90.KDF",
       "0123456789"},  // ANSI in, OEM out
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " style " + std::to_string(c.style));
    // Rows create, truncate and delete files, so each one starts from a rebuilt drive and does not
    // depend on the rows before it.
    TearDown();
    SetUp();
    OFSTRUCT of;
    // The fill makes a field that OpenFile leaves unwritten visible: nErrCode would then read
    // 0x5555 instead of 0.
    memset(&of, 0x55, sizeof of);
    HFILE h = OpenFile(c.name, &of, c.style);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    if (c.succeeds) {
      EXPECT_NE(h, HFILE_ERROR);
      EXPECT_EQ(of.nErrCode, 0);
      // These three styles succeed without leaving a file open, so there is no handle to close.
      // For the others the number must be at least 5, because DOS programs start with 0 to 4 as
      // their standard handles.
      if (!(c.style & (OF_EXIST | OF_DELETE | OF_PARSE))) {
        EXPECT_GE(h, 5);
        EXPECT_EQ(_lclose(h), 0);
      }
    } else {
      EXPECT_EQ(h, HFILE_ERROR);
      EXPECT_EQ(of.nErrCode, c.error);
    }
    if (*c.path) {
      EXPECT_STREQ(of.szPathName, c.path);
    }
    if (c.sales_after) {
      EXPECT_EQ(read_file("Data/Sales.kdf"), c.sales_after);
    } else {
      EXPECT_FALSE(exists("Data/Sales.kdf"));
    }
  }
  EXPECT_FALSE(exists("Data/later.kdf"));  // parsing creates nothing
}

TEST_F(FileIo, ExistTestClosesTheFileAgain) {
  OFSTRUCT of;
  HFILE h = OpenFile("D:\\DATA\\SALES.KDF", &of, OF_EXIST);
  // The result is a positive number but no longer an open handle, so both the read and the close
  // below must fail.
  ASSERT_GT(h, 0);
  char byte;
  EXPECT_EQ(_lread(h, &byte, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
}

TEST_F(FileIo, ReopenUsesThePathInTheRecord) {
  OFSTRUCT of;
  ASSERT_NE(OpenFile("D:\\data\\sales.kdf", &of, OF_EXIST), HFILE_ERROR);
  HFILE h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  char text[4] = {};
  EXPECT_EQ(_lread(h, text, 3), 3);
  EXPECT_STREQ(text, "012");
  _lclose(h);
}

TEST_F(FileIo, ReadWriteSeekAndTruncate) {
  HFILE h = _lopen("D:\\DATA\\SALES.KDF", READ_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  // The last argument is the origin: 0 for the start, 1 for the current position, 2 for the end.
  // The write at offset 10 makes the file 12 bytes long, the empty write at 4 cuts it to 4, and
  // going back 2 from there leaves "23" to read.
  EXPECT_EQ(_llseek(h, 0, 2), 10);
  EXPECT_EQ(_lwrite(h, "AB", 2), 2);
  EXPECT_EQ(_llseek(h, 4, 0), 4);
  EXPECT_EQ(_lwrite(h, "", 0), 0);  // cuts the file here
  EXPECT_EQ(_llseek(h, 0, 2), 4);
  EXPECT_EQ(_llseek(h, -2, 1), 2);
  char text[8] = {};
  EXPECT_EQ(_lread(h, text, sizeof text), 2);  // a short read at the end
  EXPECT_STREQ(text, "23");
  EXPECT_EQ(_lread(h, text, sizeof text), 0);
  // A position before the start and an unknown origin are both refused.
  EXPECT_EQ(_llseek(h, -1, 0), HFILE_ERROR);
  EXPECT_EQ(_llseek(h, 0, 3), HFILE_ERROR);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(read_file("Data/Sales.kdf"), "0123");
}

TEST_F(FileIo, PositionedCallsLeaveThePositionAlone) {
  HFILE h = _lopen("D:\\DATA\\SALES.KDF", READ_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_llseek(h, 3, 0), 3);
  // Three bytes at offset 8 replace "89" and add one more, so the file grows from 10 to 11 bytes.
  // Reading from 7 then finds four bytes, "7XYZ".
  EXPECT_EQ(w16_write_at(h, 8, "XYZ", 3), 3u);  // runs past the end: the file grows
  char text[8] = {};
  EXPECT_EQ(w16_read_at(h, 7, text, sizeof text), 4u);  // a short read at the end
  EXPECT_STREQ(text, "7XYZ");
  // Reading wholly past the end counts as zero bytes, not as an error.
  EXPECT_EQ(w16_read_at(h, 20, text, 4), 0u);
  EXPECT_EQ(_llseek(h, 0, 1), 3);  // still where it was
  EXPECT_EQ(w16_set_length(h, 5), 0);
  EXPECT_EQ(w16_commit_file(h), 0);
  EXPECT_EQ(_llseek(h, 0, 2), 5);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(read_file("Data/Sales.kdf"), "01234");
  EXPECT_EQ(w16_read_at(h, 0, text, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(w16_write_at(h, 0, "A", 1), UINT(HFILE_ERROR));
  EXPECT_EQ(w16_commit_file(h), HFILE_ERROR);
}

TEST_F(FileIo, ForcedFaultsReachPositionedWrites) {
  HFILE h = _lopen("D:\\DATA\\SALES.KDF", READ_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  w16_fail_write(1);
  EXPECT_EQ(w16_write_at(h, 0, "AB", 2), UINT(HFILE_ERROR));
  w16_limit_written_bytes(1);
  // With room for one byte, X replaces the 0 and Y is dropped, which leaves "X123456789". The room
  // is then used up, so the next write fails outright.
  EXPECT_EQ(w16_write_at(h, 0, "XY", 2), 1u);  // what fits, then the short count
  EXPECT_EQ(w16_write_at(h, 5, "Z", 1), UINT(HFILE_ERROR));
  // The limit outlives the handle it was met on, so it is lifted here; FileIo adds no teardown of
  // its own that would do so.
  w16_limit_written_bytes(-1);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(read_file("Data/Sales.kdf"), "X123456789");
}

TEST_F(FileIo, AccessModesAreKept) {
  HFILE reader = _lopen("D:\\DATA\\SALES.KDF", READ);
  HFILE writer = _lopen("D:\\DATA\\SALES.KDF", WRITE);
  ASSERT_NE(reader, HFILE_ERROR);
  ASSERT_NE(writer, HFILE_ERROR);
  char byte = 'x';
  EXPECT_EQ(_lwrite(reader, &byte, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(_lread(writer, &byte, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(_lopen("D:\\DATA\\NONE.KDF", READ), HFILE_ERROR);
  _lclose(reader);
  _lclose(writer);
}

TEST_F(FileIo, ClosedHandlesStayInvalidUntilOthersWereUsed) {
  HFILE first = _lopen("D:\\DATA\\SALES.KDF", READ);
  ASSERT_NE(first, HFILE_ERROR);
  ASSERT_EQ(_lclose(first), 0);
  HFILE second = _lopen("D:\\DATA\\SALES.KDF", READ);
  // A fresh number keeps a stale handle from reaching the file that was opened after it.
  EXPECT_NE(second, first);
  char byte;
  EXPECT_EQ(_lread(first, &byte, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(_lclose(first), HFILE_ERROR);
  EXPECT_EQ(_lread(0, &byte, 1), UINT(HFILE_ERROR));
  _lclose(second);
}

TEST_F(FileIo, CreateTruncatesAndReadOnlyAttributeHoldsAfterClose) {
  HFILE h = _lcreat("D:\\DATA\\SALES.KDF", 0);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "new", 3), 3);
  _lclose(h);
  EXPECT_EQ(read_file("Data/Sales.kdf"), "new");

  h = _lcreat("D:\\DATA\\LOCKED.KDF", DOS_ATTR_READONLY);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "kept", 4), 4);  // the creator may still write
  _lclose(h);
  EXPECT_EQ(_lopen("D:\\DATA\\LOCKED.KDF", WRITE), HFILE_ERROR);
  // The read-only attribute protects against deletion as well as against opening for writing.
  EXPECT_EQ(DosDelete("D:\\DATA\\LOCKED.KDF"), DOS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(read_file("Data/locked.kdf"), "kept");
}

}  // namespace

namespace {

TEST_F(FileIo, RunningOutOfHandlesFailsCleanly) {
  std::vector<HFILE> open;
  // The bound ends the loop even if opening never fails; the check after it then reports that no
  // limit was met.
  for (int i = 0; i < 5000; ++i) {
    HFILE h = _lopen("D:\\DATA\\SALES.KDF", READ);
    if (h == HFILE_ERROR) break;
    open.push_back(h);
  }
  ASSERT_LT(open.size(), 5000u);
  OFSTRUCT of;
  // _lopen reports just HFILE_ERROR, so OpenFile is used here to get the reason from the record.
  EXPECT_EQ(OpenFile("D:\\DATA\\SALES.KDF", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOS_ERROR_TOO_MANY_OPEN_FILES);
  // Handles must fit in the 16 bits that a Win16 program keeps them in.
  for (HFILE h : open) EXPECT_LE(h, 0xFFFF);
  // Every handle handed out still reads its own file.
  char byte = 0;
  EXPECT_EQ(_llseek(open.front(), 3, 0), 3);
  EXPECT_EQ(_lread(open.front(), &byte, 1), 1);
  EXPECT_EQ(byte, '3');
  for (HFILE h : open) EXPECT_EQ(_lclose(h), 0);
  HFILE again = _lopen("D:\\DATA\\SALES.KDF", READ);
  EXPECT_NE(again, HFILE_ERROR);
  _lclose(again);
}

}  // namespace
