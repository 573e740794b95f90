/*
 * Matches a report column's format number against what its formula yields, and works out how many
 * characters a date format can print. Formats are known by tag and by list position, and the two
 * position functions convert between them, giving -1 outside the offered range. The check compiles
 * and evaluates the column's formula on the shared database context, then compares the result type
 * with the format and the footer flag. Date widths are computed on first request from the format
 * text and the longest month and day names, then kept in a table in the module state.
 */
#include "column_format.h"

#include <kvutil.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "db_context.h"
#include "formula/formula.h"
#include "module_state.h"
#include "wildcard.h"

namespace kvdbmn {

namespace {

constexpr size_t kResultBytes = 5001;

// The tokens of the date format engine, by their numbers.
enum DateToken : int {
  // These numbers are passed to _NFDATEFORMATTOKEN as they stand, so the order of the enumerators
  // must not change.
  kTokenM = 0, kTokenMM, kTokenMMM, kTokenMMMM,
  kTokenD, kTokenDD, kTokenDDD, kTokenDDDD,
  kTokenYY, kTokenYYYY,
};

std::array<int, 256>& widths() { return moduleState().dateFormatWidths.byTag; }

struct LongestNames {
  int month = 0, monthAbbreviation = 0, day = 0, dayAbbreviation = 0;
};

int longest(LPSTR (*name)(int), int count) {
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (LPCSTR text = name(i)) n = std::max(n, int(std::strlen(text)));
  return n;
}

// The names are measured on the first call and kept in the static, so later calls cost nothing and
// see the same lengths.
const LongestNames& longestNames() {
  static const LongestNames names{longest(_ITGETMONTHSTRING, 12), longest(_ITGETMONTHABBREVSTRING, 12),
                                  longest(_ITGETDOWSTRING, 7), longest(_ITGETDOWABBREVSTRING, 7)};
  return names;
}

// A plain containment test: a format with MMMM also contains MMM, MM and M. Callers must therefore
// ask for the longest token first and stop at the first hit.
bool hasToken(const std::string& format, int token) {
  const LPCSTR text = _NFDATEFORMATTOKEN(token);
  if (!text || !*text) return false;
  const std::string pattern = std::string("*") + text + "*";
  return matchWildcard(format.c_str(), pattern.c_str()) > 0;
}

}  // namespace

int columnFormatTag(int position) {
  if (position < 0 || position >= kColumnFormatCount) return -1;
  return _NFINDEXTOTAG(position, FALSE);
}

int columnFormatPosition(int tag) {
  const int position = _NFTAGTOINDEX(tag, FALSE);
  return position >= 0 && position < kColumnFormatCount ? position : -1;
}

int checkColumnFormat(const COLUMNOBJ* column) {
  if (!column) return 1;
  std::unique_ptr<char[]> result(new (std::nothrow) char[kResultBytes]);
  if (!result) return -1;
  // The extra zeroed byte ends the text even when the formula fills its whole field.
  char tokenised[sizeof column->formula + 1] = {};
  std::memcpy(tokenised, column->formula, sizeof column->formula);
  uint8_t code[kFormulaBytes] = {};
  if (compileFormula(tokenised, code) < 0) return 1;
  const int type = evaluateFormula(&dbContext(), code, std::span<char>(result.get(), kResultBytes));
  if (type < 0) return 1;
  const int f = column->format;
  const bool footer = column->footer != 0;
  bool fits = true;
  switch (type) {
    case kTypeCharacter: fits = f == 0 && !footer; break;
    case kTypeNumber: fits = (f >= 1 && f <= 13) || f == 35; break;
    case kTypeDate: fits = isDateFormat(f) && !footer; break;
    case kTypeLogical: fits = (f == 30 || f == 31) && !footer; break;
    case kTypeMemo: fits = f == 32 && !footer; break;
    // A result type without a case here leaves fits true, so its format is accepted.
    default: break;
  }
  return fits ? 0 : -1;
}

int dateFormatWidth(int tag) {
  if (tag < 0 || tag >= int(widths().size())) return 0;
  // A negative entry means not measured yet; 0 is a valid stored width.
  if (widths()[size_t(tag)] >= 0) return widths()[size_t(tag)];
  const int position = _NFTAGTOINDEX(tag, FALSE);
  const LPCSTR text = position >= 0 ? _NFGETFMTSTR(position, FALSE) : nullptr;
  const std::string format = text ? text : "";
  // n ends as the count of literal characters, extra as the room for the values. For "MMMM D,
  // YYYY" n goes 12, 8, 4, 3; with a longest month name of 9, extra is 4 + 9 + 2 = 15, so the
  // width is 18, as in "September 30, 2024".
  int n = int(format.size());
  int extra = 0;
  const LongestNames& names = longestNames();
  if (hasToken(format, kTokenYYYY)) {
    extra += 4;
    n -= 4;
  } else if (hasToken(format, kTokenYY)) {
    extra += 2;
    n -= 2;
  }
  if (hasToken(format, kTokenMMMM)) {
    extra += names.month;
    n -= 4;
  } else if (hasToken(format, kTokenMMM)) {
    extra += names.monthAbbreviation;
    n -= 3;
  } else if (hasToken(format, kTokenMM)) {
    extra += 2;
    n -= 2;
  } else if (hasToken(format, kTokenM)) {
    // A one-letter month or day token can print two digits, so it takes 1 from the text and adds
    // 2.
    extra += 2;
    n -= 1;
  }
  if (hasToken(format, kTokenDDDD)) {
    extra += names.day;
    n -= 4;
  } else if (hasToken(format, kTokenDDD)) {
    extra += names.dayAbbreviation;
    n -= 3;
  } else if (hasToken(format, kTokenDD)) {
    extra += 2;
    n -= 2;
  } else if (hasToken(format, kTokenD)) {
    extra += 2;
    n -= 1;
  }
  const int width = std::max(0, n + extra);
  widths()[size_t(tag)] = width;
  return width;
}

}  // namespace kvdbmn
