/*
 * Checks the bounded little-endian reader and the growing writer that matches it. The reader
 * carries a cursor, at, and a flag, ok; a read that does not fit clears the flag, leaves the
 * cursor in place and yields zero or empty. The last test writes a record and reads it back field
 * by field in the same order.
 */
#include <w16/byte_io.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using w16::ByteReader;
using w16::ByteWriter;

// Nine bytes, one more than the widest read, so an eight-byte read fits at starts 0 and 1 and
// fails from 2 on.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

struct Read {
  const char* name;
  size_t width;
  std::function<uint64_t(ByteReader&)> read;
};

// The results are brought to one integer type so that a single loop can check that a failed read
// gives 0.
const Read kReads[] = {
    {"u8", 1, [](ByteReader& r) { return r.u8(); }},
    {"u16", 2, [](ByteReader& r) { return r.u16(); }},
    {"u32", 4, [](ByteReader& r) { return r.u32(); }},
    {"u64", 8, [](ByteReader& r) { return r.u64(); }},
    {"f64", 8, [](ByteReader& r) { return uint64_t(r.f64() != 0); }},
    {"text", 3, [](ByteReader& r) { return r.text(3).size(); }},
    {"span", 3, [](ByteReader& r) { return r.span(3).size(); }},
    {"skip", 5, [](ByteReader& r) { return uint64_t(r.skip(5)); }},
};

TEST(ByteReader, AReadPastTheEndInEveryWidthLeavesTheCursorAndAnswersZero) {
  for (const Read& c : kReads) {
    // The start equal to the size is included: a cursor at the very end is valid until something
    // is read.
    for (size_t start = 0; start <= sizeof kBytes; ++start) {
      ByteReader r(std::span<const uint8_t>(kBytes), start);
      bool fits = sizeof kBytes - start >= c.width;
      uint64_t v = c.read(r);
      EXPECT_EQ(r.ok, fits) << c.name << " at " << start;
      if (!fits) {
        EXPECT_EQ(v, 0u) << c.name << " at " << start;
        EXPECT_EQ(r.at, start) << c.name << " at " << start;
        // Once not-ok, nothing more is read, even what would fit.
        EXPECT_EQ(r.u8(), 0);
        EXPECT_EQ(r.at, start);
      } else {
        EXPECT_EQ(r.at, start + c.width) << c.name;
      }
    }
  }
}

TEST(ByteReader, FieldsAreLittleEndian) {
  ByteReader r{std::span(kBytes)};
  EXPECT_EQ(r.u16(), 0x0201);
  // The cursor stands at the third byte after the u16, so bytes 03 04 05 06 make 0x06050403.
  EXPECT_EQ(r.u32(), 0x06050403u);
  EXPECT_EQ(r.i16(), 0x0807);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.left(), 1u);
}

TEST(ByteReader, TextsEndAtTheirNul) {
  const uint8_t b[] = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'};
  ByteReader r{std::span(b)};
  // Takes three bytes, the NUL included; field(3) then moves the cursor to 6, where "fg" has no
  // NUL to end it.
  EXPECT_EQ(r.c_string(), "ab");
  EXPECT_EQ(r.field(3), "cde");  // a full field without its NUL
  EXPECT_EQ(r.c_string(), "");   // no NUL before the end
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.at, 6u);
  ByteReader s{std::span(b)};
  // The field is five bytes wide, but its text stops at the NUL inside it.
  EXPECT_EQ(s.field(5), "ab");
  EXPECT_FALSE(s.seek(sizeof b + 1));
  EXPECT_FALSE(s.ok);
  EXPECT_FALSE(ByteReader(std::span<const uint8_t>(b), sizeof b + 1).ok);
}

TEST(ByteWriter, WritesWhatTheReaderReadsBack) {
  ByteWriter w;
  w.u8(0xFE);
  w.i16(-2);
  w.u32(0xDEADBEEF);
  w.f64(2.5);
  w.padded("abcdef", 4);
  w.padded("x", 3);
  w.c_string("yz");
  // Overwrites the two bytes of the -2 at offset 1 in place. The next call needs four bytes where
  // only three are left, and is refused.
  EXPECT_TRUE(w.put_u16(1, 0x1234));
  EXPECT_FALSE(w.put_u32(w.size() - 3, 1));
  ByteReader r{std::span<const uint8_t>(w.bytes)};
  EXPECT_EQ(r.u8(), 0xFE);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.u32(), 0xDEADBEEFu);
  EXPECT_EQ(r.f64(), 2.5);
  EXPECT_EQ(r.text(4), "abcd");
  EXPECT_EQ(r.field(3), "x");
  EXPECT_EQ(r.c_string(), "yz");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.left(), 0u);
}

}  // namespace
