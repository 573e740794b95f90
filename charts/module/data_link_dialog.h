// The Data Link dialog: the source of a chart's link and its update mode.
#pragma once

#include <kvchrt.h>
#include <w16/windows.h>

namespace kvchrt {

// Shows the link's source and lets the user choose automatic or manual update. 1 on OK
// with the reference's update mode stored, 0 on Cancel with the reference untouched.
int runDataLink(HWND owner, ChartReference& reference);

}  // namespace kvchrt

extern "C" BOOL CALLBACK PASTEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
