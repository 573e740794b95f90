#include "list_view_file.h"

#include <cstring>

#include <w16/byte_io.h>

#include "db_document_header.h"
#include "file_access.h"
#include "rebuild.h"

namespace kvdbmn {

namespace {

int16_t gListOrder[kListOrderEntries] = {-1};
uint8_t gCriteria[kListCriteriaBytes] = {};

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
    int16_t e = gListOrder[i];
    if (e == -1) return true;
    if (i == kMaxListColumns || e < 0 || e >= fields || fieldAtFormPosition(e)->typeCode == kMemo) return false;
  }
  return false;
}

}  // namespace

int16_t* listOrder() { return gListOrder; }
uint8_t* listViewCriteria() { return gCriteria; }

void resetListOrder() {
  std::memset(gListOrder, 0, sizeof gListOrder);
  gListOrder[0] = -1;
}

void resetListViewCriteria() {
  std::memset(gCriteria, 0, sizeof gCriteria);
  std::memset(gCriteria + kSortFieldsAt, 0xFF, 3);
  gCriteria[kDirectionsAt] = 7;
}

void buildListOrder() {
  if (gListOrder[0] != -1) return;
  int n = 0;
  int position = 0;
  for (FIELDOBJ* o = firstFieldObject(); o && n < kMaxListColumns; o = nextFieldObject(o), ++position)
    if (o->typeCode != kMemo) gListOrder[n++] = int16_t(position);
  gListOrder[n] = -1;
}

bool parseListView(std::span<const uint8_t> bytes) {
  resetListViewCriteria();
  resetListOrder();
  if (bytes.size() < kListViewFileBytes || !hasTypeName(bytes, kListViewTypeName)) return false;
  w16::ByteReader r{bytes, kDocumentHeaderBytes};
  r.copy(gCriteria, kListCriteriaBytes);
  for (int16_t& e : gListOrder) e = r.i16();
  // Columns that the form no longer has go back to the default columns.
  if (!orderFitsTheForm()) resetListOrder();
  return r.ok;
}

std::vector<uint8_t> listViewBytes() {
  w16::ByteWriter w;
  writeDocumentHeader(w, kListViewTypeName);
  w.raw(gCriteria, kListCriteriaBytes);
  for (int16_t e : gListOrder) w.i16(e);
  return std::move(w.bytes);
}

std::string listViewPath(const DBCONTEXT* context) {
  return std::string(context->directory) + context->baseName + ".LV0";
}

int readListView(DBCONTEXT* context) {
  std::vector<uint8_t> bytes;
  if (!context || !readWholeFile(listViewPath(context), bytes)) {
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
