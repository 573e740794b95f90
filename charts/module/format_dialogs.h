// The chart formatting dialogs: Chart Type, Scale, Cluster Gap, Chart Titles, Data Values
// and Select. Each runner works on the block owned by a chart window and answers 1 when
// the block changed (Select: when OK was pressed, with the chosen kind and index).
#pragma once

#include "chart_block.h"

#include <w16/windows.h>

namespace kvchrt {

int runChartTypeDialog(HGLOBAL block, HWND owner);
int runScaleDialog(HGLOBAL block, HWND owner);
int runGapDialog(HGLOBAL block, HWND owner);
int runTitlesDialog(HINSTANCE instance, HWND owner, HGLOBAL block);
int runDataValuesDialog(HWND owner, HGLOBAL block);
int runSelectDialog(HWND owner, HGLOBAL block, int* kind, int* index);
// The Character dialog on one text attribute of the block's bytes; true on OK.
bool runAttributeFontDialog(HWND owner, TextAttr& attribute);

// The object procedure's dialog commands (Chart Type, Scale, Cluster Gap).
int run_object_dialog(WORD command, HGLOBAL block, HWND owner);

}  // namespace kvchrt

extern "C" {
BOOL CALLBACK CHARTSELDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SCALEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SEGMENTDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK TITLEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DISPLAYDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SELECTDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
}
