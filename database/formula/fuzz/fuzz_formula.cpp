// Fuzz target: formulas of any text tokenised, compiled, evaluated against a record and
// turned back into text, and byte code of any bytes evaluated as it stands. Each is
// refused with a reason or runs; nothing reads or writes outside its buffers, and no
// value is converted out of its range.
//
// The input: the formula text, then raw byte code (see w16::fuzz::split_input).
#include "db_context.h"
#include "db_document_header.h"
#include "db_lifecycle.h"
#include "formula.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"

#include "fuzz_home.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kvdbmn;

namespace {

std::string notice() { return "Fuzz notice"; }

RECT box(int top) { return RECT{100, int16_t(top), 1500, int16_t(top + 200)}; }

void setField(DBCONTEXT* c, const char* name, const char* value) {
  FIELDOBJ* f = findFieldByName(name);
  const DBFIELDDEF* d = fieldDef(f->fieldNumber);
  char* at = recordBuffer(c) + f->recordOffset;
  std::memset(at, ' ', d->width);
  std::memcpy(at, value, std::min<size_t>(std::strlen(value), d->width));
}

// PEOPLE with a field of each type and one record, open as the module opens it.
void makeDatabase() {
  if (initContext() != 1) std::abort();
  addField(kCharacter, "NAME", "", 10, box(100), 0);
  addField(kNumeric, "AGE", "", 6, box(400), 2);
  addField(kDate, "BORN", "", 8, box(700), 0);
  addField(kLogical, "PAID", "", 1, box(1000), 0);
  addField(kMemo, "NOTES", "", 10, box(1300), 0);
  recomputeRecordOffsets();
  addIndex(findFieldByName("NAME"), "PEOPLE");
  const std::string path = w16::fuzz::dos_path("PEOPLE.KDF");
  if (createDatabase(&dbContext(), path) != CreateResult::created) std::abort();
  closeDatabase(&dbContext());
  if (initContext() != 1 || openDatabase(&dbContext(), path, OpenPurpose::use) != OpenResult::opened) std::abort();
  DBCONTEXT* c = &dbContext();
  std::memset(recordBuffer(c), ' ', c->recordLength);
  setField(c, "NAME", "Smith");
  setField(c, "AGE", " 40.50");
  setField(c, "BORN", "19600101");
  setField(c, "PAID", "T");
  if (writeRecord(c, 1) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  setNoticeSource(notice);
  makeDatabase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = w16::fuzz::split_input({data, size}, 2);
  DBCONTEXT* c = &dbContext();
  std::string text(reinterpret_cast<const char*>(parts[0].data()), parts[0].size());
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  text.resize(std::min<size_t>(text.size(), 400));
  char result[256];
  for (size_t capacity : {kFormulaBytes, kSelectionFormulaBytes}) {
    std::vector<char> tokens(capacity);
    if (tokenizeFormula(tokens, text.c_str()) < 0) continue;
    char back[512];
    detokenizeFormula(back, tokens.data());
    std::vector<uint8_t> code(capacity);
    if (compileFormula(tokens.data(), code) < 0) continue;
    evaluateFormula(c, code, result);
    testFormula(c, code);
  }
  evaluateFormulaText(c, text.c_str(), result);
  // Code as a damaged file could hold it.
  evaluateFormula(c, parts[1], result);
  testFormula(c, parts[1]);
  takeModuleMessages();
  return 0;
}

