// A small definition for the formula tests: NAME (C 10), AGE (N 5, 1 decimal), BORN
// (D 8), MEMBER (L 1), NOTES (memo), CITY (C 8), with a record buffer of its own so that
// formulas can be evaluated without files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "formula.h"
#include "date_display.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"

using namespace kvdbmn;

struct FormulaDefinition : testing::Test {
  DBCONTEXT& c = dbContext();

  void SetUp() override {
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    _ITGETSYSINTL()->sDecimal[0] = '.';
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(0, 0, 100, 100), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AGE", "", 5, rectOf(0, 200, 100, 300), 1), 0);
    ASSERT_EQ(addField(kDate, "BORN", "", 8, rectOf(0, 400, 100, 500), 0), 0);
    ASSERT_EQ(addField(kLogical, "MEMBER", "", 1, rectOf(0, 600, 100, 700), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(0, 800, 100, 900), 0), 0);
    ASSERT_EQ(addField(kCharacter, "CITY", "", 8, rectOf(0, 1000, 100, 1100), 0), 0);
    recomputeRecordOffsets();
    c.recordLength = 0;
    for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f))
      c.recordLength = uint16_t(c.recordLength + fieldDisplayWidth(f));
    c.recordBuffer = poolAlloc(&c.pool, c.recordLength);
    ASSERT_NE(c.recordBuffer, 0u);
    std::memset(recordBuffer(&c), ' ', c.recordLength);
  }
  void TearDown() override {
    discardContext();
    takeModuleMessages();
  }

  // Puts text into a field's bytes, blank-padded to its width.
  void set(const char* name, const std::string& value) {
    FIELDOBJ* f = findFieldByName(name);
    ASSERT_NE(f, nullptr) << name;
    size_t width = size_t(fieldDisplayWidth(f));
    char* at = recordBuffer(&c) + f->recordOffset;
    std::memset(at, ' ', width);
    std::memcpy(at, value.data(), std::min(value.size(), width));
  }

  static std::string token(const char* name) {
    FIELDOBJ* f = findFieldByName(name);
    return std::string{char(kFieldMarker), char(f ? f->fieldNumber + 1 : 0)};
  }
};

// A formula compiled from plain text: its tokenising status, its type (or -1) and code.
struct Compiled {
  int tokenStatus = 0;
  int type = -1;
  std::vector<uint8_t> code;
};

inline Compiled compileText(const std::string& text, size_t codeBytes = kSelectionFormulaBytes) {
  Compiled out;
  char tokenised[kSelectionFormulaBytes];
  out.tokenStatus = tokenizeFormula(tokenised, text.c_str());
  out.code.assign(codeBytes, 0xEE);
  if (out.tokenStatus == 0) out.type = compileFormula(tokenised, out.code);
  return out;
}

// A value delivered by the evaluator.
struct Value {
  int type = -1;
  double number = 0;
  int logical = -1;
  std::string text;
};

inline Value evaluateText(DBCONTEXT& c, const std::string& text) {
  Compiled compiled = compileText(text);
  Value v;
  if (compiled.type < 0) return v;
  char result[kMemoBufferBytes] = {};
  v.type = evaluateFormula(&c, compiled.code, result);
  if (v.type == kTypeNumber || v.type == kTypeDate) std::memcpy(&v.number, result, sizeof v.number);
  if (v.type == kTypeLogical) v.logical = uint8_t(result[0]);
  if (v.type == kTypeCharacter || v.type == kTypeMemo) v.text = result;
  return v;
}

// The code as a string of bytes, for comparing with expected code.
inline std::string codeBytes(const std::vector<uint8_t>& code) {
  size_t n = 0;
  while (n < code.size() && code[n] != 0) {
    uint8_t op = code[n];
    n += op == kOpNumber ? 9 : op == kOpField ? 2 : op == kOpText ? 2 + code[n + 1] : 1;
  }
  return std::string(code.begin(), code.begin() + std::ptrdiff_t(std::min(n, code.size())));
}

