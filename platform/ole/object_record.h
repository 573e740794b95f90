// One object as OLECLI stores it in a container's stream: the record whose layout ole.h
// gives field by field.
#pragma once

#include <w16/ole.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::ole {

struct ObjectRecord {
  uint32_t type = OT_EMBEDDED;
  std::string class_name, document, item;
  std::vector<uint8_t> native;
  uint32_t render = olerender_draw;
  uint32_t render_format = 0;      // a standard format, or 0 when named
  std::string render_format_name;
  bool has_picture = false;
  int32_t mapping_mode = 0, x_ext = 0, y_ext = 0;
  std::vector<uint8_t> picture;    // metafile bits
};

// The head's two fields: version and the length of what follows.
constexpr size_t kRecordHead = 8;

// The whole record, head included; empty when a name or the whole is beyond its limit.
std::vector<uint8_t> encode_record(const ObjectRecord& record);
// The length announced by a head, or nothing for another version or a length beyond
// kOleStreamCap.
std::optional<uint32_t> record_length(std::span<const uint8_t> head);
// The fields after the head, which they must use up exactly.
std::optional<ObjectRecord> decode_record(std::span<const uint8_t> fields);

}  // namespace w16::ole

#pragma GCC visibility pop
