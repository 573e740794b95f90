// The form designer's entry points that the database window's commands call.
#pragma once

#include "create_indexes_dialog.h"
#include "design_window.h"
#include "field_def_dialog.h"
#include "layout_editing.h"

namespace kvdbmn {

}  // namespace kvdbmn
