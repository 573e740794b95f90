// The report designer: the header, body and footer panes of the current report over the
// database window, with their labels; how a design starts from the Report dialog's
// actions and how it ends; and the designer fonts made from the report's font.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <string>

#include "design_window.h"

namespace kvdbmn {

constexpr int kReportContainerId = 5;
constexpr int kReportBodyId = 6;
constexpr int kReportHeaderId = 7;
constexpr int kReportFooterId = 8;
// The value of the module's report mode while a report is designed.
constexpr int kReportDesignMode = 2;

// The report's font in the module's face table, as the designer draws it: at its point
// size in twips (for the twips mapping) and unscaled; none for an empty face.
void makeDesignerFonts();
HFONT reportScreenFont();
HFONT reportPointFont();
// The designer draws with the report's screen font, or the fixed system font without one.
void useReportScreenFont();

// What the preview and printing side does for the Report dialog's actions; each answers
// nonzero when done. Unset, View and Print come back to the Report dialog and Character
// changes nothing.
struct ReportOutput {
  int (*preview)(HWND databaseWindow) = nullptr;
  int (*print)(HWND databaseWindow) = nullptr;
  int (*chooseFont)(HWND owner) = nullptr;
};
ReportOutput& reportOutput();

// The designer's fonts: the printer's faces and the fonts of the two mappings.
struct DesignerFonts {
  HLOCAL faces = 0;
  int16_t count = 0;
  HFONT twips = 0;
  HFONT points = 0;
};

// The report designer's panes while it is shown.
struct Designer {
  HWND container = 0;
  HWND body = 0, header = 0, footer = 0;
  HWND headerLabel = 0, footerLabel = 0;
  HWND headerSpacer = 0, footerSpacer = 0;
  bool headerShown = true, footerShown = true;
  std::string copyPath;
  DesignCounts counts;
};

struct ReportDesigner {
  DesignerFonts fonts;
  ReportOutput output;
  Designer designer;
};

// Carries out action 100 (the designer), 101 (Criteria) or 102 (Layout) on the current
// report; nonzero on success. After OK of 101 or 102 the report is stored with newFlag.
int beginReportDesign(HWND databaseWindow, int action, int newFlag);
// The container with its panes, over the database window's client area; 0 on failure.
HWND createReportPanes(HWND databaseWindow);
// End Define of a design: answer 1 keeps the changes (stored, then the copy deleted), 0
// drops them (the report file put back from the copy). False while the design goes on:
// the report or its file could not be written.
bool endReportDesign(int answer);
// The database window's title during a design: "Define Report -- " and the report's name.
std::string reportDesignTitle();
// Whether a design runs, and its windows (0 outside a design).
bool reportDesignRuns();
HWND reportContainer();
HWND reportPane(int id);
// Fits the container to the database window; the container lays out its panes.
void layOutReportDesign(HWND databaseWindow);
// Shows or hides the header (or footer) pane with its label and spacer.
void toggleReportPane(bool header);
bool reportPaneShown(bool header);
// The temporary copy of the report file made when the design began, empty without one.
const std::string& reportCopyPath();
// The pane that holds objects of a layout kind.
HWND paneOfKind(int kind);

}  // namespace kvdbmn
