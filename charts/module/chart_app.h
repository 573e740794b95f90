// What the chart module keeps for the life of the library: the frame's data, its
// resources, the chart windows with their documents, and the request state.
#pragma once

#include <kvchrt.h>
#include <w16/windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvchrt {

// One chart window's document.
struct ChartDocument {
  HWND window = 0;
  ChartReference own{};   // title, path, block, layout size of the window's chart
  ChartReference link{};  // the source of linked data; all 0 without a link
  OFSTRUCT file{};
  BYTE number = 0;        // the number in the untitled name
  HLOCAL faces = 0;
  int16_t face_count = 0;
  int client_width = 0;   // twips
  int client_height = 0;
  bool changed = false;
  bool refresh_pending = false;
  bool embedded = false;
};

constexpr size_t kMaxChartWindows = 127;

struct ChartApp {
  HINSTANCE module_instance = 0;
  HINSTANCE frame_instance = 0;
  HWND frame_window = 0;
  HWND mdi_client = 0;
  WORD module_index = CHART_MODULE_INDEX;
  char caption[80] = {};
  char class_name[31] = {};
  char untitled[16] = {};
  HMENU menu = 0;
  HACCEL accelerators = 0;
  HWND strip = 0;
  HWND palette = 0;
  bool started = false;
  bool busy = false;
  bool paste_without_dialog = false;
  WORD open_filter = 1;   // the filter index of Open and Save As
  WORD open_new_window = 1;
  DWORD help_context = 4000;
  UINT chart_format = 0;  // "Kaveldor Chart"
  UINT table_format = 0;  // "Kaveldor Table"
  int print_mode = 0;     // 0 Maintain Size, 1 Fit To Page
  // The chart windows in list order; freed entries are reused.
  std::vector<ChartDocument*> documents;
  ChartDocument* current = nullptr;
  BYTE last_number = 0;
};

ChartApp& chart_app();

// The window list.
ChartDocument* document_of(HWND window);
ChartDocument* add_document();  // 0 when 127 windows exist
void remove_document(ChartDocument* d);
// A new chart window in the MDI client: minimised (show 1), maximised (2) or normal.
HWND create_chart_window(HWND mdi_client, WORD show);
// The untitled name and the window text "Chart Maker : name".
void title_untitled(ChartDocument& d);
void set_window_text(ChartDocument& d);
// After a change of the chart: size to the window, lay out, repaint, mark changed, tell
// the documents linked to it; with `reset_commands` the command state follows the chart.
void after_change(ChartDocument& d, bool reset_commands = false);
// The window's face table made anew with the printer's default face.
void make_default_faces(ChartDocument& d);
// The window back to an untitled one without chart or link.
void reset_document(ChartDocument& d);
// The filter of the Open, Save As and Delete dialogs (resource 2257).
std::string chart_filter();
// The command-enable mask for the document's chart (all off without one).
void set_command_state(ChartDocument& d);
// Sends the whole mask to the control strip.
void send_enable_mask();
// Sizes the window to its chart's width and height.
void size_window_to_chart(ChartDocument& d);
// Reads a named chart file into the document (reset first); a message for a file that
// cannot be read, after which the window stays reset. An automatic link is refreshed
// from its source. True when a chart was read.
bool open_chart_into(ChartDocument& d, const char* path);
// The save prompt: false when the user cancelled (or a save failed).
bool save_prompt(ChartDocument& d);
// Save to the window's path (Save As without one); Save As asks for a name. False when
// nothing was written: the window keeps its title, path and changed mark.
bool save_document(ChartDocument& d);
bool save_document_as(ChartDocument& d);
// The whole chart window procedure.
extern "C" LRESULT CHARTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" int CHDELPROC(HWND dialog, LPCSTR path, WORD flags);
// Prints the document's chart (the Print Chart dialog first); 0 completed.
int print_chart(ChartDocument& d);
// The chart requests, 3024 to 3048.
LPARAM chart_request(UINT request, LPARAM lParam);

}  // namespace kvchrt
