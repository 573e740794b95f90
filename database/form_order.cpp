#include "form_order.h"

namespace kvdbmn {

namespace {
std::vector<FormOrderEntry> gFormOrder;
}

std::vector<FormOrderEntry>& formOrder() { return gFormOrder; }

void buildFormOrder(DBCONTEXT*) {
  gFormOrder.clear();
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o)) gFormOrder.push_back({0, fieldObjectHandle(o), nullptr});
}

FIELDOBJ* formField(int i) {
  if (i < 0 || size_t(i) >= gFormOrder.size()) return nullptr;
  return poolObject<FIELDOBJ>(gFormOrder[size_t(i)].field);
}

int formIndexOfField(int fieldNumber) {
  for (size_t i = 0; i < gFormOrder.size(); ++i)
    if (FIELDOBJ* o = poolObject<FIELDOBJ>(gFormOrder[i].field); o && o->fieldNumber == fieldNumber) return int(i);
  return -1;
}

}  // namespace kvdbmn
