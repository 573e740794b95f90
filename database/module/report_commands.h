// The database window's report commands.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

// The module's report mode while the preview shows.
constexpr int kReportPreviewMode = 8;

// Report (7251), Report with the stored definition (7254): the Report dialog and each
// action it returns, until OK, Cancel or the designer; in a design or the preview they
// end it instead.
void reportCommand(HWND window, UINT command);
// End Define of a design: the save prompt and what it decides. False while the design
// goes on (Cancel, or the report could not be written).
bool endReportDesignCommand(HWND window);
// The Define menu, the tools and the scroll keys while a design runs; false when the
// command is not the designer's (or no design runs).
bool reportDesignCommand(UINT command);
// The designer's Define menu items.
void setReportMenuStates(HMENU popup);

}  // namespace kvdbmn
