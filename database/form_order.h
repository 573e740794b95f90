// The record entry form's order: one entry per field in form order (the field object
// list's order). Entry i is the field's form index; it fixes the tab order, the list
// view's column positions and the order computed fields are worked in.
#pragma once

#include <vector>

#include <w16/wintypes.h>

#include "db_context.h"

namespace kvdbmn {

struct FormOrderEntry {
  HWND edit = 0;               // the field's edit, once the record entry window has one
  MEMHANDLE field = 0;         // the field object
  void* formula = nullptr;     // the field's formula entry, once compiled
};

std::vector<FormOrderEntry>& formOrder();
void buildFormOrder(DBCONTEXT* c);
// The field object at form index i, or null.
FIELDOBJ* formField(int i);
// The form index of a field number, or -1.
int formIndexOfField(int fieldNumber);

}  // namespace kvdbmn
