// Fuzz target: a database opened from a definition, table, memo file, indexes, report and
// list view of any bytes, through openDatabase as the module opens one; then its records,
// memos, index order, a report formula and the close. Each file is refused with the
// module's message or read; nothing reads or writes outside its buffers.
//
// The input: PEOPLE.KDF, .DBF, .DBT, .NX1, .NX2, .RP0, then .LV0 (see
// w16::fuzz::split_input).
#include "db_document_header.h"
#include "db_context.h"
#include "db_lifecycle.h"
#include "engine_slots.h"
#include "formula.h"
#include "module_messages.h"
#include "record_access.h"
#include "report_file.h"

#include "fuzz_home.h"

#include <string>

using namespace kvdbmn;

namespace {

constexpr const char* kExtensions[] = {".KDF", ".DBF", ".DBT", ".NX1", ".NX2", ".RP0", ".LV0"};

std::string notice() { return "Fuzz notice"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  setNoticeSource(notice);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = w16::fuzz::split_input({data, size}, std::size(kExtensions));
  for (size_t i = 0; i < std::size(kExtensions); ++i) {
    std::string name = std::string("PEOPLE") + kExtensions[i];
    if (parts[i].empty() && i > 0)
      w16::fuzz::remove_file(name);
    else
      w16::fuzz::write_file(name, parts[i]);
  }
  if (initContext() != 1) return 0;
  DBCONTEXT* c = &dbContext();
  if (openDatabase(c, w16::fuzz::dos_path("PEOPLE.KDF"), OpenPurpose::use) == OpenResult::opened) {
    c = &dbContext();
    uint8_t removed = 0;
    for (uint32_t n = 1; n <= c->total && n <= 32; ++n) {
      if (gotoRecord(c, n, &removed) != 0) break;
      for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
        if (o->typeCode == kMemo) readMemo(c, o);
    }
    for (int index = 0; index <= c->indexes && index <= 2; ++index) {
      if (setCurrentIndex(c, index) != 0) continue;
      firstRecord(c);
      for (int step = 0; step < 32 && stepRecord(c, 1) == 0; ++step) {
      }
    }
    char result[256];
    for (COLUMNOBJ* col = firstReportColumn(&c->report); col; col = nextReportColumn(col))
      evaluateFormulaText(c, col->formula, result);
    closeDatabase(c);
  }
  discardContext();
  takeModuleMessages();
  return 0;
}

