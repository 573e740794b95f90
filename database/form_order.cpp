/*
 * Keeps the form order as a snapshot of the field object list, held in the database state. Entries
 * store handles that are resolved at each lookup.
 */
#include "form_order.h"
#include "database_state.h"

namespace kvdbmn {

std::vector<FormOrderEntry>& formOrder() { return databaseState().formOrder; }

void buildFormOrder(DBCONTEXT*) {
  // Rebuilding drops every entry's edit and formula, so both must be set again.
  std::vector<FormOrderEntry>& order = formOrder();
  order.clear();
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) order.push_back({0, fieldObjectHandle(o), nullptr});
}

FIELDOBJ* formField(int i) {
  if (i < 0 || size_t(i) >= formOrder().size()) return nullptr;
  return poolObject<FIELDOBJ>(formOrder()[size_t(i)].field);
}

int formIndexOfField(int fieldNumber) {
  for (size_t i = 0; i < formOrder().size(); ++i)
    if (FIELDOBJ* o = poolObject<FIELDOBJ>(formOrder()[i].field); o && o->fieldNumber == fieldNumber) return int(i);
  return -1;
}

}  // namespace kvdbmn
