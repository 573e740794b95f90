// The 106-byte header at the start of the database's definition, report and list view
// files:
//
//   offset size
//   0      4    total length, 0
//   4      2    header length, 106
//   6      32   type name, NUL-padded
//   38     2    version, 1000
//   40     2    0
//   42     64   notice text, at most 63 characters, NUL-padded
#pragma once

#include <string>
#include <string_view>

#include <w16/byte_io.h>

namespace kvdbmn {

constexpr size_t kDocumentHeaderBytes = 106;
constexpr size_t kTypeNameOffset = 6;
constexpr size_t kTypeNameBytes = 32;
constexpr uint16_t kDocumentVersion = 1000;

constexpr std::string_view kDefinitionTypeName = "KAVELDOR DB DEFINITION";
constexpr std::string_view kReportTypeName = "KAVELDOR RP DEFINITION";
constexpr std::string_view kListViewTypeName = "KAVELDOR LV DEFINITION";

void writeDocumentHeader(w16::ByteWriter& w, std::string_view typeName);
// Whether the 32-byte type name at offset 6 of the header is the given one.
bool hasTypeName(std::span<const uint8_t> header, std::string_view typeName);

// The notice written into every header; supplied by the utility library once it is bound.
using NoticeSource = std::string (*)();
void setNoticeSource(NoticeSource source);
std::string documentNotice();

}  // namespace kvdbmn
