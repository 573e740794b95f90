/*
 * Builds the header of a new dBase table from field definitions and reads such a header back with
 * its consistency checked. Both directions share the table of fixed widths and the rule that a
 * record is the sum of its field widths plus one byte. The builder refuses bad definitions by
 * returning 0, the reader by a DB_ code.
 */
#include "dbf_header.h"

#include <w16/byte_io.h>

#include <cstring>
#include <ctime>

namespace kvdbw {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The width a field of this type always has, or 0 when the type takes its own width.
int fixed_width(char type) {
  switch (type) {
    case 'L': return 1;
    case 'D': return 8;
    case 'M': return 10;
    default: return 0;
  }
}

bool known_type(char type) {
  return type == 'C' || type == 'N' || type == 'D' || type == 'L' || type == 'M';
}

}  // namespace

// tm_year counts from 1900, so 2024 is stored as 124; tm_mon counts from 0, hence the added 1.
void today(uint8_t& year, uint8_t& month, uint8_t& day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = uint8_t(local.tm_year);
  month = uint8_t(local.tm_mon + 1);
  day = uint8_t(local.tm_mday);
}

// out must have room for kDbfHeaderRead bytes, which are cleared first. Returns the number of
// bytes to write, or 0 for a refused definition, in which case out may be partly filled.
size_t build_new_table(uint8_t* out, WORD field_count, const DBFIELDDEF* fields) {
  unsigned n = field_count & 0xFF;
  if (n == 0 || n > DB_MAX_FIELDS || !fields) return 0;
  std::memset(out, 0, kDbfHeaderRead);
  unsigned total = 0;
  bool memo = false;
  for (unsigned i = 0; i < n; ++i) {
    const DBFIELDDEF& f = fields[i];
    size_t name_length = strnlen(f.name, sizeof f.name);
    if (name_length > 10) return 0;
    char type = upper(f.type);
    if (!known_type(type)) return 0;
    int width = fixed_width(type);
    if (!width) {
      // Only C and N fields get here; their widths may run from 1 to 254.
      if (f.width == 0 || f.width == 255) return 0;
      width = f.width;
    }
    total += unsigned(width);
    if (total > DB_MAX_RECORD_TEXT) return 0;
    memo = memo || type == 'M';
    // The header proper fills the first descriptor-sized slot, so field 0 goes into the second.
    uint8_t* d = out + kDescriptorSize * (i + 1);
    std::memcpy(d, f.name, name_length);
    d[11] = uint8_t(type);
    d[16] = uint8_t(width);
    d[17] = type == 'N' ? f.decimals : 0;
  }
  uint8_t year, month, day;
  today(year, month, day);
  out[0] = memo ? kDbfVersionMemo : kDbfVersion;
  out[1] = year;
  out[2] = month;
  out[3] = day;
  w16::put_u32(out + 4, 0);
  // The header length leaves out the end-of-data byte: two fields give 98 here, while 99 is
  // returned.
  w16::put_u16(out + 8, uint16_t(kDescriptorSize * n + 34));
  // The extra byte is the deletion mark in front of each record.
  w16::put_u16(out + 10, uint16_t(total + 1));
  uint8_t* end = out + kDescriptorSize * (n + 1);
  end[0] = kDescriptorEnd;
  end[1] = 0;
  end[2] = kEndOfData;
  return kDescriptorSize * n + 35;
}

// Fills header while it checks, so its contents count only when DB_OK is returned.
WORD parse_header(std::span<const uint8_t> bytes, int64_t file_length, DbfHeader& header) {
  if (bytes.size() < kDbfMinFile) return DB_FAIL;
  w16::ByteReader r(bytes);
  uint8_t version = r.u8();
  if (version != kDbfVersion && version != kDbfVersionMemo) return DB_NOTDBF;
  header.year = r.u8();
  header.month = r.u8();
  header.day = r.u8();
  header.count = r.u32();
  header.header_length = r.u16();
  header.record_length = r.u16();
  // Twelve bytes have been read; skipping 20 reaches the first descriptor at 32.
  r.skip(20);

  // Descriptors up to the 0Dh mark.
  unsigned n = 0;
  unsigned total = 0;
  for (;;) {
    if (!r.has(1)) return DB_NOTDBF;
    // Looks at the byte without taking it, since it may be the first letter of a field name.
    if (bytes[r.at] == kDescriptorEnd) break;
    if (n == DB_MAX_FIELDS) return DB_NOTDBF;
    const uint8_t* d = r.take(kDescriptorSize);
    if (!d) return DB_NOTDBF;
    DBFIELDDEF& f = header.fields[n];
    std::memset(&f, 0, sizeof f);
    std::memcpy(f.name, d, strnlen(reinterpret_cast<const char*>(d), 10));
    f.type = char(d[11]);
    f.width = d[16];
    f.decimals = f.type == 'N' ? d[17] : 0;
    if (f.type < 'A' || f.type > 'Z' || f.width == 0) return DB_NOTDBF;
    if (int w = fixed_width(f.type); w && f.width != w) return DB_NOTDBF;
    total += f.width;
    ++n;
  }
  if (n == 0) return DB_NOTDBF;
  header.field_count = uint8_t(n);
  if (header.record_length != total + 1 || header.record_length > kMaxRecordLength) return DB_NOTDBF;
  // 33 is the header proper plus the end mark alone, so tables without the extra zero byte that
  // build_new_table writes are accepted too.
  if (header.header_length < kDescriptorSize * n + 33) return DB_NOTDBF;
  // Worked out in 64 bits so that a large record count can't wrap round. A file longer than needed
  // is accepted, a shorter one is not.
  uint64_t needed = uint64_t(header.header_length) + uint64_t(header.count) * header.record_length;
  if (file_length < 0 || uint64_t(file_length) < needed) return DB_NOTDBF;
  return DB_OK;
}

}  // namespace kvdbw
