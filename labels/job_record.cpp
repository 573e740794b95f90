// The label job's file form, read and written field by field.
#include "job_record.h"

#include "database_calls.h"

#include <document_header.h>
#include <w16/byte_io.h>

#include <cstring>

namespace labels {

namespace {

// Turns a label job into the bytes of its file and back, and supplies the default jobs and the
// layout check. Writing puts the document header before the record; reading checks header, length
// and contents in that order and hands out a record only when all three pass. The writing and
// reading functions name the same fields in the same order and widths, so a change to one side
// needs the same change on the other, or existing files no longer read correctly.
void putFont(w16::ByteWriter& w, const LOGFONT& f) {
  for (int16_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) w.i16(v);
  for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily})
    w.u8(b);
  w.raw(f.lfFaceName, 32);
}

// Takes 50 bytes: five words, eight single bytes and the 32 of the face name.
LOGFONT takeFont(w16::ByteReader& r) {
  LOGFONT f{};
  f.lfHeight = r.i16();
  f.lfWidth = r.i16();
  f.lfEscapement = r.i16();
  f.lfOrientation = r.i16();
  f.lfWeight = r.i16();
  f.lfItalic = r.u8();
  f.lfUnderline = r.u8();
  f.lfStrikeOut = r.u8();
  f.lfCharSet = r.u8();
  f.lfOutPrecision = r.u8();
  f.lfClipPrecision = r.u8();
  f.lfQuality = r.u8();
  f.lfPitchAndFamily = r.u8();
  r.copy(f.lfFaceName, 32);
  return f;
}

// The arrays come raw from a file, so a terminator has to be found within the array before string
// functions may run over it.
bool ended(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// Every field within what the job's users may rely on.
bool contentSound(const LabelJobRecord& j) {
  if (j.mode != 0 && j.mode != 1) return false;
  if (j.rows < 1 || j.columns < 1) return false;
  for (int16_t v : {j.page_left, j.page_top, j.width, j.height, j.gap_x, j.gap_y, j.text_left, j.text_top})
    if (v < 0 || v > kMaxLength) return false;
  // Only a sheet repeats its labels across the page; for an envelope the gap fields hold the
  // position of the address, so the sums would mean nothing.
  if (j.mode == 0 && layoutFault(j) != 0) return false;
  if (!ended(j.template_name, sizeof j.template_name) || !ended(j.source, sizeof j.source)) return false;
  switch (j.source_type) {
    case -1: case 0: case 1: if (j.merge.type != j.source_type) return false; break;
    // A database is the one source whose merge type differs from its source type, as
    // commandSetDatabase sets it.
    case 2: if (j.merge.type != -2) return false; break;
    default: return false;
  }
  for (int k = 0; k < kLines; ++k) {
    if (!ended(j.fonts[k].lfFaceName, LF_FACESIZE) || !ended(j.lines[k], sizeof j.lines[k])) return false;
    if (std::strlen(j.lines[k]) > kLineChars) return false;
    if (j.sizes[k] < 4 || j.sizes[k] > 127) return false;
  }
  const CRITERIA& c = j.criteria;
  return c.index <= 3 && ended(c.start, sizeof c.start) && ended(c.end, sizeof c.end) &&
         ended(c.formula, sizeof c.formula);
}

}  // namespace

std::array<uint8_t, kRecordBytes> recordBytes(const LabelJobRecord& j) {
  w16::ByteWriter w;
  for (int16_t v : {j.mode, j.rows, j.columns, j.page_left, j.page_top, j.width, j.height, j.gap_x, j.gap_y,
                    j.text_left, j.text_top})
    w.i16(v);
  w.raw(j.template_name, sizeof j.template_name);
  w.raw(j.source, sizeof j.source);
  w.i16(j.source_type);
  // These bytes and the four after the type stand for parts of MergeInfo that hold only in memory;
  // a handle or pointer would mean nothing when the file is read again.
  w.zeros(4);
  w.i16(j.merge.type);
  w.zeros(4);
  for (const LOGFONT& f : j.fonts) putFont(w, f);
  for (uint16_t s : j.sizes) w.u16(s);
  for (const auto& line : j.lines) w.raw(line, sizeof line);
  // The fields above take 1325 bytes: 195 up to the fonts, 500 for the fonts, 20 for the sizes and
  // 610 for the lines. That leaves 212 of the 1537 for the criteria.
  w.raw(&j.criteria, sizeof j.criteria);
  std::array<uint8_t, kRecordBytes> out{};
  std::memcpy(out.data(), w.bytes.data(), std::min(w.size(), out.size()));
  return out;
}

std::vector<uint8_t> fileBytes(const LabelJobRecord& job, const char* notice) {
  std::vector<uint8_t> out(kFileBytes);
  kv::writeDocumentHeader(std::span<uint8_t, kv::kHeaderBytes>(out.data(), kv::kHeaderBytes), kTypeName, kVersion,
                          notice ? notice : "", kFileBytes);
  const auto record = recordBytes(job);
  std::memcpy(out.data() + kv::kHeaderBytes, record.data(), record.size());
  return out;
}

bool headerAccepted(std::span<const uint8_t> bytes) {
  const auto header = kv::readDocumentHeader(bytes);
  // The version has to match exactly; a header with a higher or lower one is refused.
  return header && header->typeName() == kTypeName && header->version == kVersion && header->reserved == 0;
}

std::optional<LabelJobRecord> parseJobFile(std::span<const uint8_t> bytes, FileFault* fault) {
  auto refuse = [&](FileFault f) {
    if (fault) *fault = f;
    return std::nullopt;
  };
  if (bytes.size() < kv::kHeaderBytes || !headerAccepted(bytes)) return refuse(FileFault::kHeader);
  w16::ByteReader r(bytes, kv::kHeaderBytes);
  // Together with the header this asks for at least 1643 bytes; extra bytes at the end do not fail
  // this check.
  if (!r.has(kRecordBytes)) return refuse(FileFault::kShort);
  LabelJobRecord j;
  for (int16_t* v : {&j.mode, &j.rows, &j.columns, &j.page_left, &j.page_top, &j.width, &j.height, &j.gap_x,
                     &j.gap_y, &j.text_left, &j.text_top})
    *v = r.i16();
  r.copy(j.template_name, sizeof j.template_name);
  r.copy(j.source, sizeof j.source);
  j.source_type = r.i16();
  r.skip(4);
  j.merge.type = r.i16();
  r.skip(4);
  for (LOGFONT& f : j.fonts) f = takeFont(r);
  for (uint16_t& s : j.sizes) s = r.u16();
  for (auto& line : j.lines) r.copy(line, sizeof line);
  r.copy(&j.criteria, sizeof j.criteria);
  if (!r.ok) return refuse(FileFault::kShort);
  // Comes last because it looks at the finished record; the caller gets nothing of a record that
  // fails.
  if (!contentSound(j)) return refuse(FileFault::kContent);
  if (fault) *fault = FileFault::kNone;
  return j;
}

void setJobDefaults(LabelJobRecord& j, int mode, HDC printer) {
  // Starts from an empty record, so anything the caller wants to keep has to be set after the
  // call.
  j = LabelJobRecord{};
  j.mode = static_cast<int16_t>(mode);
  _GETDEFAULTFACE(printer, j.fonts[0].lfFaceName, 2, 16);
  j.fonts[0].lfFaceName[LF_FACESIZE - 1] = 0;
  // Without a printer the heights come out in twips, 1440 to the inch: 1440 * 10 / 72 = 200 for 10
  // points. A 300-dpi printer gives 3000 / 72 = 41, rounded down.
  const unsigned pixels = printer ? static_cast<unsigned>(GetDeviceCaps(printer, LOGPIXELSY)) : 1440u;
  for (int k = 0; k < kLines; ++k) {
    LOGFONT& f = j.fonts[k];
    if (k > 0) std::memcpy(f.lfFaceName, j.fonts[0].lfFaceName, LF_FACESIZE);
    f.lfWeight = 400;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 0x12;
    j.sizes[k] = 10;
    // A negative height asks for the size of the characters themselves, without the internal
    // leading.
    f.lfHeight = static_cast<int16_t>(-static_cast<int16_t>(pixels * 10u / 72u));
  }
  if (mode == 0) {
    // In twips: a label of 5 by 3 inches, and below an envelope of 6.5 by 3.625 inches.
    j.width = 7200;
    j.height = 4320;
    j.text_left = j.text_top = 360;
  } else {
    j.width = 9360;
    j.height = 5220;
    j.gap_x = 3600;
    j.gap_y = 2520;
  }
  j.rows = j.columns = 1;
  j.page_left = 360;
  j.page_top = 720;
  initCriteria(j.criteria);
  std::strcpy(j.template_name, "Label");
}

int layoutFault(const LabelJobRecord& j) {
  if (j.rows < 1) return 201;
  if (j.columns < 1) return 202;
  if (j.width < j.text_left) return 210;
  if (j.height < j.text_top) return 209;
  // In 64 bits, as the product of two large 16-bit values and the sums after it could overflow an
  // int. With the default width of 7200 and left margin of 360, four columns take 29160 and fit;
  // five take 36360, above 31680, and give 205.
  const int64_t across = int64_t(j.columns) * j.width + int64_t(j.columns - 1) * j.gap_x + j.page_left;
  const int64_t down = int64_t(j.rows) * j.height + int64_t(j.rows - 1) * j.gap_y + j.page_top;
  if (across > kMaxLength) return 205;
  if (down > kMaxLength) return 206;
  // Doubled, so a margin may take at most half of the 22 inches, 15840 twips.
  if (2 * j.page_left > kMaxLength || 2 * j.page_top > kMaxLength) return 204;
  if (2 * j.text_left > kMaxLength) return 210;
  if (2 * j.text_top > kMaxLength) return 209;
  return 0;
}

}  // namespace labels
