// Converting another program's database file into a new database of this module: a
// QZB:Tessaly database (.fol), whose form text gives the fields and their labels, or a
// dBase table (.dbf), whose field descriptors do. The records are appended after.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <string>

#include "db_context.h"

namespace kvdbmn {

// The character cell the new form is laid out in (twips), and the grid snap of positions.
struct FormCell {
  int width = 120;
  int height = 240;
  void (*snap)(RECT* rect) = nullptr;
};

enum class SourceKind { tessaly, dbase };

// Messages of a refused source (string numbers; the text carries what it names).
constexpr int kStringNotTessaly = 352;    // "This is not a QZB:Tessaly DB file"
constexpr int kStringNotDbase = 353;      // "This is not a dBase file"
constexpr int kStringShortBlock = 365;    // "Only %d bytes were read in.\n"
constexpr int kStringFieldRefused = 1140; // a field the definition cannot hold, by name
constexpr int kStringTypeRefused = 1141;  // a dBase field type this module has not, by name
constexpr int kStringTooManyFields = 1142;
constexpr int kStringMemoFileMissing = 1143;  // the memo texts could not be read

struct ConversionOutcome {
  int message = 0;        // why the source was refused (nothing was created), else 0
  std::string detail;     // the field or count the message names
  bool created = false;   // the new database exists
  uint32_t written = 0;
  uint32_t notWritten = 0;  // records that could not be appended
  int createStatus = 0;   // a failed createDatabase or openDatabase
  bool memoMissing = false;  // the source's memo file could not be read: memos left empty
};

// Converts source into a new database at newPath (a .KDF path that does not exist).
// oemText: the dBase table's character fields are in the OEM character set. The module's
// context is left closed.
ConversionOutcome convertTable(SourceKind kind, const std::string& source, const std::string& newPath,
                               const FormCell& cell, bool oemText);

// The parts, for the tests: the form of a QZB:Tessaly file into the open context.
int readTessalyForm(HFILE file, const FormCell& cell, ConversionOutcome* out);
int readTessalyRecords(HFILE file, DBCONTEXT* c, ConversionOutcome* out);

}  // namespace kvdbmn
