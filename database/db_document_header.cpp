/*
 * Writes and recognises the header that the definition, report and list view files start with.
 */
#include "db_document_header.h"
#include "database_state.h"

namespace kvdbmn {

void setNoticeSource(NoticeSource source) { databaseState().noticeSource = source; }

std::string documentNotice() {
  const NoticeSource source = databaseState().noticeSource;
  std::string notice = source ? source() : std::string();
  // 63 characters leave room for a closing NUL in the 64-byte field.
  if (notice.size() > 63) notice.resize(63);
  return notice;
}

void writeDocumentHeader(w16::ByteWriter& w, std::string_view typeName) {
  w.u32(0);
  w.u16(uint16_t(kDocumentHeaderBytes));
  w.padded(typeName, kTypeNameBytes);
  w.u16(kDocumentVersion);
  w.u16(0);
  w.padded(documentNotice(), 64);
}

bool hasTypeName(std::span<const uint8_t> header, std::string_view typeName) {
  if (header.size() < kTypeNameOffset + kTypeNameBytes) return false;
  char expected[kTypeNameBytes + 1] = {};
  typeName.copy(expected, kTypeNameBytes);
  // The zeroed array ends a shorter name with NUL, where strncmp stops, so header bytes after the
  // name's own NUL do not count.
  return std::strncmp(reinterpret_cast<const char*>(header.data() + kTypeNameOffset), expected,
                      kTypeNameBytes) == 0;
}

}  // namespace kvdbmn
