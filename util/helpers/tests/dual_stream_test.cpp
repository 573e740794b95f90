// The dual stream over memory and over a file: results, positions and the 64K limit.
#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Owns the block that the stream calls allocate and frees it when the test ends. The block stays
// null until a write or seek needs memory, hence the test in the destructor.
struct MemoryStream {
  DualStream stream{};
  MemoryStream() { stream.in_memory = 1; }
  ~MemoryStream() {
    if (stream.block) GlobalFree(stream.block);
  }
  // Needs an existing block. The copy has the block's full size, which may exceed what was
  // written.
  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out(GlobalSize(stream.block));
    const auto* p = static_cast<const unsigned char*>(GlobalLock(stream.block));
    std::copy(p, p + out.size(), out.begin());
    GlobalUnlock(stream.block);
    return out;
  }
};

// The position goes 6, 2, 5, 1 and 3, and the two bytes written at 1 replace "bc" without cutting
// off "def".
TEST(DualStreamMemory, WritesReadsAndSeeks) {
  MemoryStream m;
  ASSERT_EQ(_XWRITE(&m.stream, "abcdef", 6), KV_STREAM_OK);
  EXPECT_EQ(LONG{m.stream.position}, 6);
  ASSERT_EQ(_XSEEK(&m.stream, 2, 0), KV_STREAM_OK);
  char got[3] = {};
  ASSERT_EQ(_XREAD(&m.stream, got, 3), KV_STREAM_OK);
  EXPECT_EQ(std::string(got, 3), "cde");
  EXPECT_EQ(LONG{m.stream.position}, 5);
  ASSERT_EQ(_XSEEK(&m.stream, -4, 1), KV_STREAM_OK);
  EXPECT_EQ(LONG{m.stream.position}, 1);
  ASSERT_EQ(_XWRITE(&m.stream, "XY", 2), KV_STREAM_OK);
  ASSERT_EQ(_XSEEK(&m.stream, 0, 0), KV_STREAM_OK);
  char all[6];
  ASSERT_EQ(_XREAD(&m.stream, all, 6), KV_STREAM_OK);
  EXPECT_EQ(std::string(all, 6), "aXYdef");
}

// Refused seeks must leave the position at 4. From there -5 would reach -1, while -3 from the end
// reaches 10 - 3 = 7, which also needs the block to report exactly 10 bytes.
TEST(DualStreamMemory, ResultsAtTheEdges) {
  struct Case {
    const char* what;
    LONG seek;
    int origin;
    int seek_result;
    LONG position_after;
  };
  // The stream holds 10 bytes and stands at 4 before each seek.
  const Case cases[] = {
      {"before the start from the start", -1, 0, KV_STREAM_WRITE_ERROR, 4},
      {"before the start from here", -5, 1, KV_STREAM_WRITE_ERROR, 4},
      {"the end origin is the end", -3, 2, KV_STREAM_OK, 7},
      {"beyond 65,535", 65536, 0, KV_STREAM_TOO_LONG, 4},
      {"exactly 65,535", 65535, 0, KV_STREAM_OK, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream m;
    ASSERT_EQ(_XWRITE(&m.stream, "0123456789", 10), KV_STREAM_OK);
    // Setting the field directly keeps the starting point independent of the seek being tested.
    m.stream.position = 4;
    EXPECT_EQ(_XSEEK(&m.stream, c.seek, c.origin), c.seek_result);
    EXPECT_EQ(LONG{m.stream.position}, c.position_after);
  }
}

// From 65,000, 536 bytes would end at 65,536, one too many, while 535 end exactly on the limit.
// The last write also shows that the refused one did not move the stream.
TEST(DualStreamMemory, WritingPast64KFailsAndKeepsThePosition) {
  MemoryStream m;
  std::vector<char> big(65000, 'x');
  ASSERT_EQ(_XWRITE(&m.stream, big.data(), 65000), KV_STREAM_OK);
  EXPECT_EQ(_XWRITE(&m.stream, big.data(), 536), KV_STREAM_TOO_LONG);
  EXPECT_EQ(LONG{m.stream.position}, 65000);
  EXPECT_EQ(_XWRITE(&m.stream, big.data(), 535), KV_STREAM_OK);
  EXPECT_EQ(LONG{m.stream.position}, 65535);
}

// The seek to 40 leaves bytes 2 to 39 unwritten, and they must read as zero.
TEST(DualStreamMemory, GrowthIsZeroFilled) {
  MemoryStream m;
  ASSERT_EQ(_XWRITE(&m.stream, "ab", 2), KV_STREAM_OK);
  ASSERT_EQ(_XSEEK(&m.stream, 40, 0), KV_STREAM_OK);
  ASSERT_EQ(_XWRITE(&m.stream, "z", 1), KV_STREAM_OK);
  const std::vector<unsigned char> bytes = m.bytes();
  // At least 41, not exactly, since the allocator may round the size up.
  ASSERT_GE(bytes.size(), 41u);
  EXPECT_EQ(bytes[0], 'a');
  for (int i = 2; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(bytes[40], 'z');
}

TEST(DualStreamMemory, AFailedReadDoesNotMove) {
  MemoryStream empty;
  char got[4];
  // A stream that was never written has no block, and reading it is short rather than an error.
  EXPECT_EQ(_XREAD(&empty.stream, got, 1), KV_STREAM_SHORT);
  EXPECT_EQ(LONG{empty.stream.position}, 0);

  MemoryStream m;
  ASSERT_EQ(_XWRITE(&m.stream, "abcd", 4), KV_STREAM_OK);
  ASSERT_EQ(_XSEEK(&m.stream, 0, 2), KV_STREAM_OK);  // the end (the block may be rounded up)
  // The end is taken from the stream instead of assumed to be 4, so rounding does not upset the
  // comparison.
  const LONG end = m.stream.position;
  EXPECT_EQ(_XREAD(&m.stream, got, 4), KV_STREAM_SHORT);
  EXPECT_EQ(LONG{m.stream.position}, end);
}

// Gives each test a newly created file with the stream set to its file side. The handle stays with
// the fixture, which closes it in TearDown.
class DualStreamFile : public testing::Test {
 protected:
  void SetUp() override {
    // W16_HOME must be set, because a std::string cannot be built from a null pointer. The host
    // path becomes a DOS one on drive Z with backslashes.
    path_ = "Z:" + std::string(std::getenv("W16_HOME")) + "/stream.bin";
    for (char& c : path_) c = c == '/' ? '\\' : c;
    // Creating also empties a file left by an earlier test, so end-relative seeks start from a
    // known length.
    file_ = _lcreat(path_.c_str(), 0);
    ASSERT_NE(file_, HFILE_ERROR);
    stream_.in_memory = 0;
    stream_.file = static_cast<WORD>(file_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp fails, and then there may be no handle to close.
    if (file_ != HFILE_ERROR) _lclose(file_);
  }
  std::string path_;
  HFILE file_ = HFILE_ERROR;
  DualStream stream_{};
};

TEST_F(DualStreamFile, WritesReadsSeeksAndShortReads) {
  ASSERT_EQ(_XWRITE(&stream_, "hello world", 11), KV_STREAM_OK);
  EXPECT_EQ(LONG{stream_.position}, 11);
  ASSERT_EQ(_XSEEK(&stream_, 6, 0), KV_STREAM_OK);
  char got[5];
  ASSERT_EQ(_XREAD(&stream_, got, 5), KV_STREAM_OK);
  EXPECT_EQ(std::string(got, 5), "world");
  // The end is 11, so -5 lands on 6, where "world" starts.
  ASSERT_EQ(_XSEEK(&stream_, -5, 2), KV_STREAM_OK);
  EXPECT_EQ(LONG{stream_.position}, 6);
  char more[10];
  EXPECT_EQ(_XREAD(&stream_, more, 10), KV_STREAM_SHORT);
  EXPECT_EQ(LONG{stream_.position}, 6);  // a failed read leaves the stream where it was
  // Reading the same word again proves that the DOS file pointer went back too, not just the
  // position field.
  ASSERT_EQ(_XREAD(&stream_, got, 5), KV_STREAM_OK);
  EXPECT_EQ(std::string(got, 5), "world");
  EXPECT_EQ(_XSEEK(&stream_, -1, 0), KV_STREAM_WRITE_ERROR);
}

// The zeroed stream has `in_memory` at 0, so the calls go to the file side with a handle nobody
// opened. Reading reports its own code; writing and seeking share the write error.
TEST(DualStreamFileErrors, ABadHandleFails) {
  DualStream stream{};
  stream.file = 0x7FF0;
  char byte = 0;
  EXPECT_EQ(_XWRITE(&stream, "x", 1), KV_STREAM_WRITE_ERROR);
  EXPECT_EQ(_XREAD(&stream, &byte, 1), KV_STREAM_READ_ERROR);
  EXPECT_EQ(_XSEEK(&stream, 3, 0), KV_STREAM_WRITE_ERROR);
}

}  // namespace
