/*
 * Builds the heading, separator and record lines of a plain text listing. The heading and the
 * record lines take their columns from the same list order and cut or pad each entry to the column
 * width, which keeps them aligned. The separator is made from the finished heading. Record values
 * are read from the context's record buffer, so the wanted record must be loaded before its line
 * is built.
 */
#include "list_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <kvdbw.h>

#include "date_display.h"
#include "form_order.h"
#include "list_view_file.h"
#include "module_boxes.h"
#include "record_access.h"

namespace kvdbmn {

namespace {

constexpr UINT kStringRecordHeading = 358;
constexpr size_t kNumberColumn = 8;
constexpr std::string_view kTrueLetters = "TtYy";
constexpr std::string_view kFalseLetters = "FfNn";

struct Column {
  const FIELDOBJ* field;
  const DBFIELDDEF* def;
  size_t width;  // the stored width, or the name's length when that is longer
};

std::vector<Column> columns() {
  // The order must be built before it is read. A negative entry ends it, and entries without a
  // field or definition are skipped.
  buildListOrder();
  std::vector<Column> out;
  const int16_t* order = listOrder();
  for (int i = 0; i < kListOrderEntries && order[i] >= 0; ++i) {
    const FIELDOBJ* f = formField(order[i]);
    const DBFIELDDEF* d = f ? fieldDef(f->fieldNumber) : nullptr;
    if (!d) continue;
    // A name wider than its field widens the column, so that every line keeps one length.
    out.push_back({f, d, std::max<size_t>(d->width, fieldName(d).size())});
  }
  return out;
}

std::string fitted(std::string text, size_t width, bool right) {
  // Cutting first keeps the subtractions below from going under zero. "12" in width 5 becomes "
  // 12" when right is set; text that is too long loses its end in either case.
  if (text.size() > width) text.resize(width);
  if (right) return std::string(width - text.size(), ' ') + text;
  return text + std::string(width - text.size(), ' ');
}

std::string dateText(const std::string& stored) {
  // Blank, short and "19000000" values show as empty; the length test also protects the substr
  // calls. With separator "/", "19991231" gives 31/12/99 for order 1, 99/12/31 for order 2 and
  // 12/31/99 otherwise.
  if (stored == "19000000" || stored.find_first_not_of(' ') == std::string::npos || stored.size() < 8) return {};
  const IntlDate& intl = intlDate();
  std::string yy = stored.substr(2, 2), mm = stored.substr(4, 2), dd = stored.substr(6, 2);
  const char sep = intl.separator;
  if (intl.order == 1) return dd + sep + mm + sep + yy;
  if (intl.order == 2) return yy + sep + mm + sep + dd;
  return mm + sep + dd + sep + yy;
}

}  // namespace

std::string listHeaderLine() {
  std::string line = moduleText(kStringRecordHeading);
  // Pads or cuts the heading to the eight characters that the record number takes in
  // listRecordLine.
  line.resize(kNumberColumn, ' ');
  for (const Column& col : columns())
    line += fitted(fieldName(col.def), col.width, col.def->type == 'N') + " | ";
  line.pop_back();
  return line;
}

std::string listSeparatorLine(std::string_view header) {
  std::string line(header.size(), '-');
  // "Name | Age |" gives "-----+-----+".
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == '|') line[i] = '+';
  return line;
}

std::string listValueText(DBCONTEXT* c, const FIELDOBJ* field) {
  const DBFIELDDEF* d = fieldDef(field->fieldNumber);
  if (!d) return {};
  const char* at = recordBuffer(c) + field->recordOffset;
  // Record values have no terminator, so the length is given explicitly; a memo takes ten bytes in
  // the record whatever its defined width.
  std::string stored(at, d->type == 'M' ? 10 : d->width);
  // This kind returns the raw bytes before any conversion, even for dates and memos.
  if (field->qualifierKind == 2) return stored;
  switch (d->type) {
    case 'D': return dateText(stored);
    case 'L': {
      char ch = stored.empty() ? ' ' : stored[0];
      bool known = ch && (kTrueLetters.find(ch) != std::string_view::npos || kFalseLetters.find(ch) != std::string_view::npos);
      return std::string(1, known ? ch : ' ');
    }
    case 'M':
      if (readMemo(c, field) != 0) return {};
      return std::string(memoBuffer(c), strnlen(memoBuffer(c), kMemoBufferBytes));
    default: break;
  }
  // A control character at the start marks an empty value. The unsigned cast keeps letters above
  // 127 from looking negative and being dropped.
  if (stored.empty() || static_cast<unsigned char>(stored[0]) < 32) return {};
  if (d->type != 'N') return stored;
  std::string text = cleanNumberText(stored, intlDate().decimal);
  if (text.empty()) text = "0";
  // One byte more than the field width is provided, and only the first width characters are
  // returned. If the conversion fails, the stored text is shown instead.
  std::vector<char> out(d->width + 1, ' ');
  if (_DBATOFLD(text.data(), d->width, d->decimals, out.data()) != 0) return stored;
  return std::string(out.data(), d->width);
}

std::string listRecordLine(DBCONTEXT* c) {
  char number[24];
  unsigned long n = c->currentRecord;
  // Eight characters for any record number that fits in them.
  if (n < 10000) std::snprintf(number, sizeof number, "%4lu)   ", n);
  else if (n < 100000) std::snprintf(number, sizeof number, "%5lu)  ", n);
  else if (n < 1000000) std::snprintf(number, sizeof number, "%6lu) ", n);
  else std::snprintf(number, sizeof number, "%7lu)", n);
  // 42 gives "  42)   " and 1234567 gives "1234567)"; a number of eight digits makes the line one
  // character longer.
  std::string line = number;
  for (const Column& col : columns()) {
    std::string value = listValueText(c, col.field);
    // Three spaces stand where the heading has " | ", and one is dropped at the end of both lines.
    line += fitted(value, col.width, col.def->type == 'N' && value.size() < col.width) + "   ";
  }
  line.pop_back();
  return line;
}

}  // namespace kvdbmn
