// The bytes OLE exchanges: conversation messages and object records round trip, and
// damaged ones are refused.
#include <gtest/gtest.h>

#include "ole/object_record.h"
#include "ole/ole_wire.h"

#include <w16/byte_io.h>

namespace {

using namespace w16::ole;

// Fills each kind of structure with a sample, encodes it, decodes it and compares, then damages
// the bytes at known offsets and expects a refusal. A message frame starts with a four-byte length
// that decode_wire does not take, so tests cut it off first. A record has a head, checked by
// record_length, and fields, read by decode_record from after the head. Decoders refuse by
// returning no value, while encode_wire refuses by returning no bytes.
WireMessage sample_message() {
  WireMessage m;
  m.kind = WireKind::request;
  m.call = 7;
  m.op = WireOp::set_data;
  m.target = 0x01020304;
  m.numbers = {1, -2, 3, -4};
  m.names = {"KVChart", "C:\\DATA\\SALES.CHT", "Chart"};
  WireData native;
  native.name = "Native";
  native.bytes = {1, 2, 3, 0, 255};
  WireData picture;
  picture.format = 3;
  picture.picture = true;
  picture.mapping_mode = 8;
  picture.x_ext = 5080;
  picture.y_ext = 2540;
  picture.bytes = {9, 8, 7};
  m.data = {native, picture};
  return m;
}

// The span points into the frame, so the frame must outlive it; a temporary passed here would
// leave it dangling.
std::span<const uint8_t> body_of(const std::vector<uint8_t>& frame) { return std::span(frame).subspan(4); }

TEST(OleWire, MessagesRoundTrip) {
  WireMessage m = sample_message();
  std::vector<uint8_t> frame = encode_wire(m);
  ASSERT_FALSE(frame.empty());
  // The length counts what follows it, not its own four bytes.
  EXPECT_EQ(w16::ByteReader(frame).u32(), frame.size() - 4);
  std::optional<WireMessage> back = decode_wire(body_of(frame));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->call, 7u);
  EXPECT_EQ(back->op, WireOp::set_data);
  EXPECT_EQ(back->target, 0x01020304u);
  EXPECT_EQ(back->numbers, m.numbers);
  EXPECT_EQ(back->names, m.names);
  ASSERT_EQ(back->data.size(), 2u);
  EXPECT_EQ(back->data[0].name, "Native");
  EXPECT_EQ(back->data[0].bytes, m.data[0].bytes);
  EXPECT_TRUE(back->data[1].picture);
  EXPECT_EQ(back->data[1].x_ext, 5080);
  EXPECT_EQ(back->data[1].bytes, m.data[1].bytes);
  // Encoding again also covers what is not compared one by one above, such as kind, mapping_mode
  // and y_ext.
  EXPECT_EQ(encode_wire(*back), frame);
}

TEST(OleWire, DamagedMessagesAreRefused) {
  std::vector<uint8_t> good = encode_wire(sample_message());
  std::vector<uint8_t> body(good.begin() + 4, good.end());
  // Offsets into the body: kind 0, call 1, op 5, target 6, numbers 10, name count 26,
  // the first name's length 27.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // The offsets follow from the widths: kind takes 1 byte, call 4, op 1, target 4 and the four
  // numbers 16, which puts the name count at 1 + 4 + 1 + 4 + 16 = 26. A field added before it
  // moves these. The sample has three names, so 4 is one too many.
  const Case cases[] = {
      {"unknown kind", 0, 9},      {"unknown op", 5, 40},           {"too many names", 26, 4},
      {"name longer than the body", 27, 0xFF},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that a refusal can only come from the one byte changed.
    std::vector<uint8_t> bad = body;
    bad[c.at] = c.value;
    EXPECT_FALSE(decode_wire(bad)) << c.what;
  }
  std::vector<uint8_t> cut(body.begin(), body.end() - 1);
  EXPECT_FALSE(decode_wire(cut)) << "cut short";
  // The decoder must use up the body exactly; one spare byte is as wrong as one missing.
  std::vector<uint8_t> longer = body;
  longer.push_back(0);
  EXPECT_FALSE(decode_wire(longer)) << "bytes left over";
  WireMessage with_nul = sample_message();
  // The length 8 is needed: without it the string would end at "KV" and hold no NUL to refuse.
  with_nul.names[0] = std::string("KV\0Chart", 8);
  EXPECT_TRUE(encode_wire(with_nul).empty()) << "a name holding a NUL is not sent";
  WireMessage long_name = sample_message();
  // One character over the longest name allowed, to test the limit itself.
  long_name.names[1] = std::string(kOleMaxName + 1, 'x');
  EXPECT_TRUE(encode_wire(long_name).empty());
  EXPECT_FALSE(decode_wire({})) << "empty";
}

// A link with data, a named render format and a picture, so the optional parts are written too.
// The picture's two extents differ, which would show them swapped.
ObjectRecord sample_record() {
  ObjectRecord r;
  r.type = OT_LINK;
  r.class_name = "KVChart";
  r.document = "C:\\DATA\\SALES.CHT";
  r.item = "Chart";
  r.native = {1, 2, 3};
  r.render = olerender_format;
  r.render_format_name = "Native";
  r.has_picture = true;
  r.mapping_mode = 8;
  r.x_ext = 5080;
  r.y_ext = 2540;
  r.picture = {4, 5, 6, 7};
  return r;
}

TEST(OleObjectRecord, RoundTripsFieldByField) {
  std::vector<uint8_t> bytes = encode_record(sample_record());
  ASSERT_GE(bytes.size(), kRecordHead);
  w16::ByteReader r(bytes);
  // The reader moves on with each call, so these lines follow the layout: version, length of the
  // fields, type, then the class as a length and its text.
  EXPECT_EQ(r.u32(), kOleStreamVersion);
  EXPECT_EQ(r.u32(), bytes.size() - kRecordHead);
  EXPECT_EQ(r.u32(), uint32_t(OT_LINK));
  EXPECT_EQ(r.text(r.u32()), "KVChart");
  std::optional<uint32_t> length = record_length(bytes);
  ASSERT_TRUE(length);
  std::optional<ObjectRecord> back = decode_record(std::span(bytes).subspan(kRecordHead));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->document, "C:\\DATA\\SALES.CHT");
  EXPECT_EQ(back->native, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back->render_format_name, "Native");
  EXPECT_EQ(back->picture, (std::vector<uint8_t>{4, 5, 6, 7}));
  EXPECT_EQ(encode_record(*back), bytes);
}

TEST(OleObjectRecord, DamagedRecordsAreRefused) {
  std::vector<uint8_t> good = encode_record(sample_record());
  // Both bad heads stand alone with no fields after them, so the refusal rests on the head. The
  // second claims one byte more than the cap.
  w16::ByteWriter other_version;
  other_version.u32(kOleStreamVersion + 1);
  other_version.u32(4);
  EXPECT_FALSE(record_length(other_version.bytes));
  w16::ByteWriter beyond_cap;
  beyond_cap.u32(kOleStreamVersion);
  beyond_cap.u32(kOleStreamCap + 1);
  EXPECT_FALSE(record_length(beyond_cap.bytes));
  // Without the head, so the offsets below count from the type.
  std::vector<uint8_t> fields(good.begin() + kRecordHead, good.end());
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // Offsets into the fields: type 0, the class's length 4.
  const Case cases[] = {{"unknown type", 0, 7}, {"class beyond the record", 4, 0xF0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = fields;
    bad[c.at] = c.value;
    EXPECT_FALSE(decode_record(bad)) << c.what;
  }
  std::vector<uint8_t> cut(fields.begin(), fields.end() - 1);
  EXPECT_FALSE(decode_record(cut));
  std::vector<uint8_t> longer = fields;
  longer.push_back(0);
  EXPECT_FALSE(decode_record(longer));
}

}  // namespace
