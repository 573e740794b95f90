// What the chart module keeps for the life of the library: the frame's data, its
// resources, the chart windows with their documents, and the request state.
#pragma once

#include <kvchrt.h>
#include <w16/windows.h>

#include <cstdint>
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
// After a change of the chart: size to the window, lay out, repaint, mark changed.
void after_change(ChartDocument& d);
// The command-enable mask for the document's chart (all off without one).
void set_command_state(ChartDocument& d);
// Sends the whole mask to the control strip.
void send_enable_mask();
// Reads a named chart file into the document (its old chart dropped); a message for a
// file that cannot be read. True when a chart was read.
bool open_chart_into(ChartDocument& d, const char* path);
// The save prompt: false when the user cancelled (or a save failed).
bool save_prompt(ChartDocument& d);
bool save_document(ChartDocument& d, bool ask_name);
// The whole chart window procedure.
extern "C" LRESULT CHARTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" int CHDELPROC(HWND dialog, LPCSTR path, WORD flags);
// Prints the document's chart (the Print Chart dialog first); 0 completed.
int print_chart(ChartDocument& d);
// The chart requests, 3024 to 3048.
LPARAM chart_request(UINT request, LPARAM lParam);

}  // namespace kvchrt
