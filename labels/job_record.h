// The label job: one sheet of labels or one envelope, ten lines each in a font of its own,
// the data source the lines' merge fields come from, and the file form of the job (the
// 106-byte document header and the 1537-byte record).
#pragma once

#include <kvdbmn.h>
#include <kvutil.h>
#include <w16/wingdi.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace labels {

constexpr int kLines = 10;
constexpr size_t kLineChars = 60;
constexpr size_t kRecordBytes = 1537;
constexpr size_t kFileBytes = 106 + kRecordBytes;  // 1643
constexpr int kMaxLength = 31680;                   // twips: 22 inches
constexpr char kTypeName[] = "KAVELDOR LABEL MAKER";
constexpr uint16_t kVersion = 1001;

enum SourceType : int16_t { kSourceNone = 0, kSourceDatabase = 2, kSourceBook = -1, kSourceDbase = 0, kSourceText = 1 };

struct LabelJobRecord {
  int16_t mode = 0;  // 0 label sheet, 1 envelope
  int16_t rows = 1;
  int16_t columns = 1;
  int16_t page_left = 0;   // envelope: From left
  int16_t page_top = 0;    // envelope: From top
  int16_t width = 0;
  int16_t height = 0;
  int16_t gap_x = 0;       // envelope: To left
  int16_t gap_y = 0;       // envelope: To top
  int16_t text_left = 0;
  int16_t text_top = 0;
  char template_name[81] = {};
  char source[80] = {};
  int16_t source_type = 0;
  MergeInfo merge{};       // in memory only: the file keeps its type word
  LOGFONT fonts[kLines] = {};
  uint16_t sizes[kLines] = {};
  char lines[kLines][61] = {};
  CRITERIA criteria{};

  bool envelope() const { return mode == 1; }
  bool hasSource() const { return source[0] != 0; }
};

// The record's 1537 bytes, with its MergeInfo as ten zero bytes but the type word.
std::array<uint8_t, kRecordBytes> recordBytes(const LabelJobRecord& job);
// The whole file: header and record.
std::vector<uint8_t> fileBytes(const LabelJobRecord& job, const char* notice);

// Why a file was refused.
enum class FileFault { kNone, kShort, kHeader, kContent };
// Reads a job file's bytes; the record when the header and every field check out (the
// field list of the MergeInfo left empty, its name pointer null).
std::optional<LabelJobRecord> parseJobFile(std::span<const uint8_t> bytes, FileFault* fault);
bool headerAccepted(std::span<const uint8_t> bytes);

// The default job of a mode; the face and the line heights come from the printer context.
void setJobDefaults(LabelJobRecord& job, int mode, HDC printer);

// Rows, columns and lengths of a label sheet that fit the 22-inch page the layout allows:
// 0 when they fit, else the id of the field to blame (as the Label Layout dialog does).
int layoutFault(const LabelJobRecord& job);

}  // namespace labels
