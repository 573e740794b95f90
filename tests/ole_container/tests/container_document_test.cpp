// The test container's document file: objects round trip; a file that breaks the layout or
// a limit is refused whole.
#include <gtest/gtest.h>

#include <w16/byte_io.h>

#include "container_document.h"

#include <functional>

namespace {

using olecontainer::decode_document;
using olecontainer::encode_document;
using olecontainer::StoredObject;

// These tests encode stored objects to bytes, decode them back, and check that names, records and
// order survive. The two-object sample also serves as the intact file that each damage case copies
// and alters, so the offset constants hold only while its first name stays eight characters long.
// A last test drives the in-memory stream through its OLE method table.
std::vector<StoredObject> two_objects() {
  return {StoredObject{"Object 1", {1, 2, 3, 4, 5}}, StoredObject{"Object 2", {}}};
}

TEST(ContainerDocument, ObjectsRoundTripInTheirOrder) {
  std::optional<std::vector<StoredObject>> back = decode_document(encode_document(two_objects()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].name, "Object 1");
  EXPECT_EQ((*back)[0].record, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ((*back)[1].name, "Object 2");
  EXPECT_TRUE((*back)[1].record.empty());
  // A document of no objects is valid: the optional holds an empty vector, which differs from the
  // empty optional that means refusal.
  std::optional<std::vector<StoredObject>> empty = decode_document(encode_document({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Field offsets in the document of two_objects().
constexpr size_t kVersion = 4, kCount = 8, kFirstName = 12, kFirstRecord = 12 + 4 + 8;

struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

// Overwrites four bytes in place and never grows the buffer, so `at + 4` must lie within it.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  w16::ByteWriter w;
  w.u32(v);
  std::copy(w.bytes.begin(), w.bytes.end(), b.begin() + at);
}

// Length and count cases change only that field and leave the bytes after it alone. For example,
// kFirstName + 4 is 16, the first character of the name, while resizing to 6 ends the file inside
// the version field at 4.
const Damage kDamage[] = {
    {"another magic", [](auto& b) { b[0] ^= 1; }},
    {"another version", [](auto& b) { put(b, kVersion, 2); }},
    {"more objects than there are", [](auto& b) { put(b, kCount, 3); }},
    {"a count beyond the cap", [](auto& b) { put(b, kCount, olecontainer::kMaxObjects + 1); }},
    {"an empty name", [](auto& b) { put(b, kFirstName, 0); }},
    {"a name beyond its cap", [](auto& b) { put(b, kFirstName, olecontainer::kMaxObjectName + 1); }},
    {"a name with a NUL", [](auto& b) { b[kFirstName + 4] = 0; }},
    {"a record longer than the file", [](auto& b) { put(b, kFirstRecord, 1000); }},
    {"a record beyond its cap", [](auto& b) { put(b, kFirstRecord, olecontainer::kMaxObjectBytes + 1); }},
    {"bytes after the last object", [](auto& b) { b.push_back(0); }},
    {"cut in the last object", [](auto& b) { b.pop_back(); }},
    {"cut in the header", [](auto& b) { b.resize(6); }},
};

TEST(ContainerDocument, ADamagedFileIsRefused) {
  // The intact bytes must decode first, or the refusals below would prove nothing about the
  // damage.
  const std::vector<uint8_t> good = encode_document(two_objects());
  ASSERT_TRUE(decode_document(good));
  for (const Damage& d : kDamage) {
    std::vector<uint8_t> bytes = good;
    d.apply(bytes);
    EXPECT_FALSE(decode_document(bytes)) << d.what;
  }
}

TEST(ContainerDocument, TheMemoryStreamGivesBackWhatWasPutThenNoMore) {
  olecontainer::MemoryStream out;
  const uint8_t data[] = {9, 8, 7};
  EXPECT_EQ(out.base.lpstbl->Put(&out.base, data, 3), 3u);
  olecontainer::MemoryStream in(out.bytes);
  uint8_t back[4] = {};
  EXPECT_EQ(in.base.lpstbl->Get(&in.base, back, 2), 2u);
  // One byte is left of the three, so asking for two gives a short count of 1; the next call gives
  // 0.
  EXPECT_EQ(in.base.lpstbl->Get(&in.base, back + 2, 2), 1u);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[2], 7);
  EXPECT_EQ(in.base.lpstbl->Get(&in.base, back, 1), 0u);
}

}  // namespace
