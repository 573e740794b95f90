/*
 * Holds the list view's column order and criteria in the shared database state and converts them
 * to and from the .LV0 bytes. Reading resets both to defaults first, so a missing or refused file
 * leaves a usable state. The column order is checked against the form's field objects, which must
 * therefore exist before parsing. An order left unset is filled later by buildListOrder.
 */
#include "list_view_file.h"

#include <cstring>

#include <w16/byte_io.h>

#include "database_state.h"
#include "db_document_header.h"
#include "file_access.h"
#include "rebuild.h"

namespace kvdbmn {

namespace {

// Offsets within the criteria: 1 + 41 + 41 + 123 = 206, and the three sort fields end at 209.
constexpr size_t kSortFieldsAt = 206;
constexpr size_t kDirectionsAt = 209;

// The form objects in form order, counted.
int formFieldCount() {
  int n = 0;
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) ++n;
  return n;
}

FIELDOBJ* fieldAtFormPosition(int position) {
  FIELDOBJ* o = firstFieldObject();
  for (int i = 0; o && i < position; ++i) o = nextFieldObject(o);
  return o;
}

// Every entry names a non-memo field of the form, and the list ends within the table.
bool orderFitsTheForm() {
  int fields = formFieldCount();
  for (int i = 0; i < kListOrderEntries; ++i) {
    int16_t e = listOrder()[i];
    if (e == -1) return true;
    // Entry 127 may only be the terminator. The range test comes before the lookup, which returns
    // null past the last field.
    if (i == kMaxListColumns || e < 0 || e >= fields || fieldAtFormPosition(e)->typeCode == kMemo) return false;
  }
  return false;
}

}  // namespace

int16_t* listOrder() { return databaseState().listOrder; }
uint8_t* listViewCriteria() { return databaseState().listCriteria; }

void resetListOrder() {
  std::memset(listOrder(), 0, sizeof databaseState().listOrder);
  listOrder()[0] = -1;
}

void resetListViewCriteria() {
  std::memset(listViewCriteria(), 0, sizeof databaseState().listCriteria);
  // Each sort field byte becomes 0xFF rather than 0, and the direction byte gets its three low
  // bits set.
  std::memset(listViewCriteria() + kSortFieldsAt, 0xFF, 3);
  listViewCriteria()[kDirectionsAt] = 7;
}

void buildListOrder() {
  if (listOrder()[0] != -1) return;
  int n = 0;
  int position = 0;
  // The position advances over memo fields too: a form of name, memo, city gives 0, 2, -1.
  // Stopping at 127 columns leaves the last entry for the terminator.
  for (FIELDOBJ* o = firstFieldObject(); o && n < kMaxListColumns; o = nextFieldObject(o), ++position)
    if (o->typeCode != kMemo) listOrder()[n++] = int16_t(position);
  listOrder()[n] = -1;
}

bool parseListView(std::span<const uint8_t> bytes) {
  resetListViewCriteria();
  resetListOrder();
  if (bytes.size() < kListViewFileBytes || !hasTypeName(bytes, kListViewTypeName)) return false;
  w16::ByteReader r{bytes, kDocumentHeaderBytes};
  r.copy(listViewCriteria(), kListCriteriaBytes);
  for (int16_t& e : databaseState().listOrder) e = r.i16();
  // Columns that the form no longer has go back to the default columns.
  if (!orderFitsTheForm()) resetListOrder();
  return r.ok;
}

std::vector<uint8_t> listViewBytes() {
  w16::ByteWriter w;
  writeDocumentHeader(w, kListViewTypeName);
  w.raw(listViewCriteria(), kListCriteriaBytes);
  for (int16_t e : databaseState().listOrder) w.i16(e);
  return std::move(w.bytes);
}

std::string listViewPath(const DBCONTEXT* context) {
  return std::string(context->directory) + context->baseName + ".LV0";
}

int readListView(DBCONTEXT* context) {
  std::vector<uint8_t> bytes;
  if (!context || !readWholeFile(listViewPath(context), bytes)) {
    // Empty input fails the size test after both resets, which is how a missing file yields the
    // defaults.
    parseListView({});
    return 0;
  }
  return parseListView(bytes) ? 1 : 0;
}

int writeListView(DBCONTEXT* context) {
  if (!context) return 0;
  std::vector<uint8_t> bytes = listViewBytes();
  return writeWholeFile(stagedPath(listViewPath(context)), bytes) ? 1 : 0;
}

}  // namespace kvdbmn
