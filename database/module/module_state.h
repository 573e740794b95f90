// What the database module keeps for the life of the library: one copy for the suite.
#pragma once

#include <w16/windows.h>

#include <kvutil.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "column_format.h"
#include "design_window.h"
#include "layout_editing.h"
#include "layout_objects.h"
#include "list_view.h"
#include "record_dialogs.h"
#include "record_entry.h"
#include "report_designer.h"
#include "report_dialog.h"
#include "report_pages.h"
#include "report_print.h"
#include "rulers.h"
#include "selection_commands.h"
#include "selection_dialog.h"

namespace kvdbmn {

// What outlives every window of the module: the classes it registered and the procedures it
// took from them. A module state reset keeps these, since the classes stay registered.
struct ModuleClasses {
  WNDPROC editProcedure = nullptr;     // the edit class's own procedure, under the record edits
  HINSTANCE rulersRegisteredFor = 0;  // the instance the ruler class was registered with
};

// The control strip's items as the strip was made with them, and their two texts (at most
// 4 and 7 characters), loaded each time it is made.
constexpr int kStripItemCount = 13;
struct ControlStripItems {
  char newText[5] = {};
  char reportText[8] = {};
  StripItem items[kStripItemCount] = {};
  StripCreateRecord record = {};
};

struct IndexDialog;
struct FieldDialog;
struct EditList;
struct ColumnDialog;
struct LayoutDialog;

// The dialog of each kind that is open (on its runner's stack), for its procedure; null
// when none is.
struct OpenDialogs {
  IndexDialog* indexes = nullptr;
  FieldDialog* field = nullptr;
  EditList* objects = nullptr;
  ColumnDialog* column = nullptr;
  LayoutDialog* layout = nullptr;
};

struct ModuleState {
  HINSTANCE module_instance = 0;  // all of the module's resources come from it
  HINSTANCE frame_instance = 0;   // every class and window of the module is made with it
  HWND frame_window = 0;
  WORD module_index = 0;
  char data_directory[80] = {};
  char caption[80] = {};  // string 1: class name, message box captions, ModuleInit title
  char title[80] = {};    // string 1 again: the window's first title, the palette's name

  HWND database_window = 0;
  HMENU menu = 0;  // menu 1002 with the frame's Window and Help popups appended
  HWND control_strip = 0;
  HWND status_window = 0;
  int strip_height = 14;
  int status_height = 0;
  DWORD dialog_base_units = 0;
  HWND palette = 0;
  WORD started = 0;  // nonzero while the module may hand its items to the frame
  DWORD help_context = 5000;
  HDC printer_ic = 0;  // the frame's printer information context, borrowed

  // The selection-handle bitmap of the layout objects.
  HBITMAP handle_bitmap = 0;
  int16_t handle_width = 0, handle_height = 0;  // twips
  int16_t handle_half_width = 0, handle_half_height = 0;
  WORD twips_per_pixel_x = 0, twips_per_pixel_y = 0;

  // The strip-state bits: which strip buttons are enabled (first byte, second byte).
  BYTE strip_bits[2] = {};

  // The modes of the database window that the close query reads.
  bool define_mode = false;
  bool define_cancelled = false;
  bool list_view = false;
  int report_mode = 0;  // 0 none, 8 the preview, else the report designer
  int definition_kind = 0;
  bool deleting = false;
  bool altering = false;
  char file_name[13] = {};          // the open database's base name and extension
  char remembered_directory[65] = {};  // where the file dialogs start

  // Each window's and dialog's own state.
  RecordEntry entry;
  RecordDialogs recordDialogs;
  ListView list;
  ListOrderDialog listOrderDialog;
  Rulers rulers;
  RulerCopies rulerCopies;
  PrinterCell printerCell;
  DesignCounts designCounts;
  LayoutEditState layout;
  GridSettings grid;
  ReportFieldDialog reportFieldDialog = nullptr;
  ReportDesigner reportDesigner;
  ReportDialogState reportDialog;
  ReportRun reportRun;
  Preview preview;
  ReportPrinting reportPrinting;
  ControlStripItems strip;
  DateFormatWidths dateFormatWidths;
  SelectionDialog selectionDialog;
  RememberedCriteria criteria;
  OpenDialogs openDialogs;
  std::vector<std::pair<HWND, WNDPROC>> digitEdits;  // the number edits the field dialog filters

  ModuleClasses classes;
};

// Copies the strip-state bits to the control strip.
void applyStripBits();

ModuleState& moduleState();
// Puts the module back as it is before ModuleInit (every window's state with it), keeping
// what the registered classes need.
void resetModuleState();

// Hands the menu, accelerators, palette and strips to the frame, or withdraws them (release);
// nothing while the started flag is 0.
void setFrameItems(bool release);
// Makes the selection-handle bitmap and its twips sizes.
void createHandleBitmap();
void deleteHandleBitmap();
// The close query of the database window: true when the module may close.
bool queryCloseDatabase();

}  // namespace kvdbmn
