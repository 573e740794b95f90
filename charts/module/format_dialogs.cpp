// The chart formatting dialogs. Each works on a copy of what it may change and writes it
// into the block only on OK, so Cancel leaves the chart as it was.
#include "format_dialogs.h"

#include "chart_app.h"
#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "selection_marks.h"
#include "value_scaling.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kvchrt {

namespace {

bool pie(int type) { return type == CHART_PIE || type == CHART_EXPLODED_PIE; }
// Relies on the bar types having consecutive numbers from CHART_BAR to CHART_HBAR.
bool bars(int type) { return type >= CHART_BAR && type <= CHART_HBAR; }

// Runs one dialog with its help context in force; help 0 keeps the current context. The procedures
// end with 1 on OK and 0 on Cancel, and DialogBox gives -1 when it fails, so callers that test for
// 1 treat a failure as Cancel.
int run_dialog(int id, HWND owner, DLGPROC proc, DWORD help) {
  ChartApp& app = chart_app();
  app.help_context = help ? help : app.help_context;
  const int r = DialogBox(app.module_instance, MAKEINTRESOURCE(id), owner, proc);
  app.help_context = 4000;
  return r;
}

// Sends the context that run_dialog put in force, so the dialog procedures need not know their own
// help number.
void send_help() {
  ChartApp& app = chart_app();
  SendMessage(app.frame_window, FM_HELP, 1, LPARAM(app.help_context));
}

// The limit counts characters; one more is asked for the closing zero, so 12 becomes 13, capped by
// the buffer of 128.
std::string item_text(HWND box, int id, int limit) {
  char text[128] = {};
  GetDlgItemText(box, id, text, std::min<int>(limit + 1, sizeof text));
  return text;
}

void show_value(HWND box, int id, double v) {
  char text[64];
  formatChartValue(v, 12, text);
  SetDlgItemText(box, id, text);
}

// v starts at 0 so that the result is defined even if _LATOF stores nothing.
double read_value(HWND box, int id, int limit) {
  double v = 0;
  _LATOF(item_text(box, id, limit).c_str(), &v);
  return v;
}

// The working copies of the dialog that runs.
struct ChartTypeState {
  int type = 0;
} g_type;

// One index serves throughout: value i belongs to edit 101 + i and to the block field at 10 + 8 i
// of the scale.
struct ScaleState {
  double value[4] = {};  // maximum, minimum, unit, intersect
  bool automatic = false;
  // Setting an edit's text sends EN_CHANGE before the call returns. Without this flag, opening the
  // dialog would switch automatic off and replace the stored values with what their formatted text
  // reads as.
  bool filling = false;  // the dialog writes its own edits
} g_scale;

struct GapState {
  int type = 0;
  double gap = 0;
} g_gap;

struct TitlesState {
  std::string text[3];  // main, X axis, Y axis as the block keeps them
  TextAttr attr[3];
} g_titles;

// This dialog keeps the block's handle because it changes the show flag and the text attribute in
// the block while it runs; runDataValuesDialog puts both back unless OK was pressed. The percent
// choice stays here until then.
struct DataValuesState {
  HGLOBAL block = 0;
  int type = 0;
  bool percent = false;
} g_values;

// The index counts from 0, while the dialog's fields show it from 1. Series and categories are the
// upper bounds of the two fields.
struct SelectState {
  int type = 0;
  int series = 0, categories = 0;
  int kind = 0, index = 0;
  bool legend = true;
  bool filling = false;
} g_select;

// The intersect as OK stores it: within the range, the minimum when it is not a number.
double stored_intersect(const double* v) {
  // A NaN fails both range comparisons, so without its own test the last line would return it.
  // With minimum 0 and maximum 100, -5 is stored as 0 and 150 as 100.
  if (std::isnan(v[3]) || v[3] < v[1]) return v[1];
  return v[3] > v[0] ? v[0] : v[3];
}

// The ids do not follow the order of the titles, so loops over the titles go through these tables.
constexpr int kTitleEdit[3] = {100, 104, 102};  // main, X axis, Y axis
constexpr int kTitleFonts[3] = {101, 105, 103};

}  // namespace

bool runAttributeFontDialog(HWND owner, TextAttr& attribute) {
  ChartApp& app = chart_app();
  // The owner is the dialog asking, so that it is active again afterwards; the faces are
  // those of the chart window's document.
  if (!owner) owner = app.current ? app.current->window : 0;
  // An owner without a document of its own, such as a dialog, falls back to the current document,
  // whose face table and count the font dialog then works on.
  ChartDocument* d = document_of(owner);
  if (!d) d = app.current;
  if (!d) return false;
  CharStyle style{};
  style.bold = (attribute.style & KV_STYLE_BOLD) ? 1 : 0;
  style.italic = (attribute.style & KV_STYLE_ITALIC) ? 1 : 0;
  // Either bit of 0x60 counts as underlined; after OK both are cleared and KV_STYLE_UNDERLINE
  // alone is set.
  style.underline = (attribute.style & 0x60) ? 1 : 0;
  FontSpec spec{attribute.face, attribute.size, 0};
  // The font dialog can open on top of another dialog, whose help context must be in force again
  // afterwards, so the old value is restored instead of 4000.
  const DWORD before = app.help_context;
  app.help_context = 4040;
  const BOOL ok = _DOCHRDLG(owner, chart_module().printer, &style, &spec, &d->faces, 4, 127, &d->face_count);
  app.help_context = before;
  if (!ok) return false;
  // Clears just the bits this dialog decides, so the other style bits of the attribute survive.
  uint8_t s = attribute.style & static_cast<uint8_t>(~(KV_STYLE_BOLD | KV_STYLE_ITALIC | 0x60));
  if (style.bold) s |= KV_STYLE_BOLD;
  if (style.italic) s |= KV_STYLE_ITALIC;
  if (style.underline) s |= KV_STYLE_UNDERLINE;
  attribute.style = s;
  attribute.face = spec.face;
  attribute.size = spec.size;
  return true;
}

// Returns 1 only when the type really changed; OK on the same type leaves the block and its
// selection alone. The block is unlocked while the dialog runs and locked again for the write.
int runChartTypeDialog(HGLOBAL block, HWND owner) {
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    g_type.type = get_u16(lock.bytes(), CB_TYPE);
  }
  const int before = g_type.type;
  if (run_dialog(2, owner, reinterpret_cast<DLGPROC>(CHARTSELDLGPROC), 0) != 1 || g_type.type == before) return 0;
  LockedBlock lock(block);
  if (!lock) return 0;
  // The selected part may not exist in the new type, so nothing stays selected; the index word is
  // written back as it was. The font and scale bits of the enable mask are dropped along with the
  // selection.
  set_selection(lock.bytes(), kSelectNothing, get_u16(lock.bytes(), kSelectionOffset + 2));
  put_u16(lock.bytes(), CB_TYPE, static_cast<uint16_t>(g_type.type));
  chart_module().enable_mask &= ~(kEnableFonts | kEnableScale);
  return 1;
}

// Reads the four scale values and the automatic flag, and after OK writes all five back, whether
// or not they were changed.
int runScaleDialog(HGLOBAL block, HWND owner) {
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    for (int i = 0; i < 4; ++i) g_scale.value[i] = scale_double(lock.bytes(), 10 + 8 * i);
    g_scale.automatic = get_u16(lock.bytes(), kOptionsOffset + kOptAutoScale) != 0;
  }
  if (run_dialog(3, owner, reinterpret_cast<DLGPROC>(SCALEDLGPROC), 4032) != 1) return 0;
  double* v = g_scale.value;
  // SCALEDLGPROC tested the scale with this same limited intersect, so what is stored is what was
  // confirmed.
  v[3] = stored_intersect(v);
  LockedBlock lock(block);
  if (!lock) return 0;
  // Eight bytes a value: maximum at 10, minimum at 18, unit at 26 and intersect at 34 from
  // kScaleOffset.
  for (int i = 0; i < 4; ++i) put_f64(lock.bytes(), kScaleOffset + 10 + 8 * i, v[i]);
  put_u16(lock.bytes(), kOptionsOffset + kOptAutoScale, g_scale.automatic ? 1 : 0);
  return 1;
}

// No range check is needed here, because SEGMENTDLGPROC ends with 1 only for a gap from 0 to 10.
int runGapDialog(HGLOBAL block, HWND owner) {
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    g_gap.type = get_u16(lock.bytes(), CB_TYPE);
    g_gap.gap = get_f64(lock.bytes(), CB_CLUSTER_GAP);
  }
  if (run_dialog(1, owner, reinterpret_cast<DLGPROC>(SEGMENTDLGPROC), 4031) != 1) return 0;
  LockedBlock lock(block);
  if (!lock) return 0;
  put_f64(lock.bytes(), CB_CLUSTER_GAP, g_gap.gap);
  return 1;
}

// Keeps a second copy to compare with, writes just the titles and attributes that differ, and
// returns 0 when OK changed nothing.
int runTitlesDialog(HINSTANCE, HWND owner, HGLOBAL block) {
  TitlesState before;
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    for (int t = 0; t < 3; ++t) {
      before.text[t] = std::string(title_text(lock.bytes(), t));
      before.attr[t] = get_attr(lock.bytes(), title_offset(t) + kTitleAttr);
    }
  }
  g_titles = before;
  if (run_dialog(7, owner, reinterpret_cast<DLGPROC>(TITLEDLGPROC), 0) != 1) return 0;
  LockedBlock lock(block);
  if (!lock) return 0;
  const std::span<uint8_t> b = lock.bytes();
  int stored = 0;
  for (int t = 0; t < 3; ++t) {
    if (g_titles.text[t] != before.text[t]) {
      const size_t at = title_offset(t) + kTitleText;
      // Fills the whole field, with zeros after the text, so a shorter title leaves no tail of the
      // longer one before it.
      for (size_t i = 0; i < kTitleTextSize; ++i)
        put_u8(b, at + i, i < g_titles.text[t].size() ? static_cast<uint8_t>(g_titles.text[t][i]) : 0);
      stored = 1;
    }
    const TextAttr& a = g_titles.attr[t];
    const TextAttr& o = before.attr[t];
    if (a.face != o.face || a.style != o.style || a.size != o.size) {
      // The attribute is read again and only the three members the font dialog sets are replaced,
      // so its other members stay as the block has them.
      TextAttr kept = get_attr(b, title_offset(t) + kTitleAttr);
      kept.face = a.face;
      kept.style = a.style;
      kept.size = a.size;
      put_attr(b, title_offset(t) + kTitleAttr, kept);
      stored = 1;
    }
  }
  return stored;
}

// The show flag and the text attribute are saved first, because DISPLAYDLGPROC writes them
// straight into the block. Cancel and a dialog that failed to open both take the path that
// restores them.
int runDataValuesDialog(HWND owner, HGLOBAL block) {
  uint16_t shown;
  TextAttr attr;
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    shown = get_u16(lock.bytes(), CB_SHOW_VALUES);
    attr = get_attr(lock.bytes(), CB_DATA_ATTR);
    g_values.type = get_u16(lock.bytes(), CB_TYPE);
    g_values.percent = get_u16(lock.bytes(), kOptionsOffset + kOptPercent) != 0;
  }
  g_values.block = block;
  const int r = run_dialog(8, owner, reinterpret_cast<DLGPROC>(DISPLAYDLGPROC), 0);
  LockedBlock lock(block);
  if (!lock) return 0;
  if (r != 1) {
    put_u16(lock.bytes(), CB_SHOW_VALUES, shown);
    put_attr(lock.bytes(), CB_DATA_ATTR, attr);
    return 0;
  }
  // The percent box is enabled for pie types only, so for other types the block's option is not
  // written.
  if (pie(g_values.type)) put_u16(lock.bytes(), kOptionsOffset + kOptPercent, g_values.percent ? 1 : 0);
  return 1;
}

// Reports the choice through kind and index, which are set on OK only. The block is read but not
// changed; applying the selection is left to the caller.
int runSelectDialog(HWND owner, HGLOBAL block, int* kind, int* index) {
  {
    LockedBlock lock(block);
    if (!lock) return 0;
    const std::span<uint8_t> b = lock.bytes();
    g_select.type = get_u16(b, CB_TYPE);
    const TableHead h = table_head(b);
    g_select.series = h.series();
    g_select.categories = h.categories();
    g_select.kind = get_u16(b, kSelectionOffset);
    g_select.index = get_u16(b, kSelectionOffset + 2);
    g_select.legend = get_u16(b, kOptionsOffset + kOptLegend) != 0;
  }
  if (run_dialog(10, owner, reinterpret_cast<DLGPROC>(SELECTDLGPROC), 0) != 1) return 0;
  *kind = g_select.kind;
  *index = g_select.index;
  return 1;
}

// A command without a dialog here gives 0, the same answer as Cancel.
int run_object_dialog(WORD command, HGLOBAL block, HWND owner) {
  switch (command) {
    case kCmdChartType:
      return runChartTypeDialog(block, owner);
    case kCmdScale:
      return runScaleDialog(block, owner);
    case kCmdClusterGap:
      return runGapDialog(block, owner);
    default:
      return 0;
  }
}

}  // namespace kvchrt

using namespace kvchrt;

extern "C" BOOL CALLBACK CHARTSELDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const int t = g_type.type;
      // Buttons 100 to 107 stand for types 0 to 7, so type 3 is button 103, while 108 is tied to
      // CHART_HLC by name. Another type checks no button and stays in g_type, so OK without a
      // choice counts as no change.
      const int button = t >= 0 && t <= 7 ? 100 + t : t == CHART_HLC ? 108 : 0;
      if (button) CheckRadioButton(box, 100, 108, button);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= 100 && id <= 108) {
        g_type.type = id == 108 ? CHART_HLC : id - 100;
        CheckRadioButton(box, 100, 108, id);
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(box, id == IDOK ? 1 : 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {

// An automatic scale needs no usable numbers. A manual one is tested with the intersect as it
// would be stored, so an intersect outside the range does not by itself block OK.
bool scale_confirmable() {
  const double* v = g_scale.value;
  return g_scale.automatic || manual_scale_usable(v[0], v[1], v[2], stored_intersect(v));
}

void enable_scale_ok(HWND box) { EnableWindow(GetDlgItem(box, IDOK), scale_confirmable()); }

}  // namespace

extern "C" BOOL CALLBACK SCALEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_scale.filling = true;
      for (int i = 0; i < 4; ++i) {
        SendDlgItemMessage(box, 101 + i, EM_LIMITTEXT, 12, 0);
        show_value(box, 101 + i, g_scale.value[i]);
      }
      CheckDlgButton(box, 105, g_scale.automatic ? 1 : 0);
      g_scale.filling = false;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= 101 && id <= 104) {
        if (HIWORD(lParam) != EN_CHANGE || g_scale.filling) return TRUE;
        const std::string text = item_text(box, id, 12);
        // The id gives the slot: edit 103 is value 2, the unit.
        g_scale.value[id - 101] = read_value(box, id, 12);
        // Typing a number means a manual scale; emptying an edit does not switch automatic off.
        if (g_scale.automatic && !text.empty()) {
          g_scale.automatic = false;
          CheckDlgButton(box, 105, 0);
        }
        enable_scale_ok(box);
      } else if (id == 105) {
        // The edits are emptied under the filling flag, so g_scale.value keeps its numbers and OK
        // writes them back beside the automatic flag.
        g_scale.filling = true;
        for (int i = 0; i < 4; ++i) SetDlgItemText(box, 101 + i, "");
        g_scale.filling = false;
        g_scale.automatic = true;
        CheckDlgButton(box, 105, 1);
        EnableWindow(GetDlgItem(box, IDOK), TRUE);
      } else if (id == 106) {
        send_help();
      } else if (id == IDOK) {
        // A scale that cannot be drawn is never confirmed, even when OK was reached.
        if (!scale_confirmable()) return TRUE;
        EndDialog(box, 1);
      } else if (id == IDCANCEL) {
        EndDialog(box, 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

extern "C" BOOL CALLBACK SEGMENTDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SendDlgItemMessage(box, 103, EM_LIMITTEXT, 4, 0);
      // Bar types show their gap; types from CHART_LINE to CHART_AREA have the gap controls
      // disabled. The remaining types leave the edit without a value.
      if (bars(g_gap.type)) {
        show_value(box, 103, g_gap.gap);
      } else if (g_gap.type >= CHART_LINE && g_gap.type <= CHART_AREA) {
        for (int id : {102, 103, 104}) EnableWindow(GetDlgItem(box, id), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == 103 && HIWORD(lParam) == EN_CHANGE) {
        const std::string text = item_text(box, 103, 4);
        _LATOF(text.c_str(), &g_gap.gap);
        // An empty edit holds no gap to confirm, so OK is disabled until something is typed.
        EnableWindow(GetDlgItem(box, IDOK), !text.empty());
      } else if (id == 106) {
        send_help();
      } else if (id == IDOK) {
        // "nan" reads as a number that is no gap at all: refused like one out of range.
        if (!(g_gap.gap >= 0 && g_gap.gap <= 10)) {
          ChartApp& app = chart_app();
          _PRINTERROR(box, app.module_instance, app.caption, IDS_GAP_RANGE, MB_OK | MB_ICONEXCLAMATION);
          return TRUE;
        }
        EndDialog(box, 1);
      } else if (id == IDCANCEL) {
        EndDialog(box, 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

extern "C" BOOL CALLBACK TITLEDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (int t = 0; t < 3; ++t) {
        SendDlgItemMessage(box, kTitleEdit[t], EM_LIMITTEXT, 79, 0);
        SetDlgItemText(box, kTitleEdit[t], g_titles.text[t].c_str());
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // A font choice goes into g_titles at once, but reaches the block only if the titles dialog
      // itself ends with OK.
      for (int t = 0; t < 3; ++t)
        if (id == kTitleFonts[t]) runAttributeFontDialog(box, g_titles.attr[t]);
      if (id == IDOK) {
        for (int t = 0; t < 3; ++t) {
          // Trailing spaces are dropped, so a title of nothing but spaces becomes empty.
          std::string text = item_text(box, kTitleEdit[t], 79);
          while (!text.empty() && text.back() == ' ') text.pop_back();
          g_titles.text[t] = text;
        }
        EndDialog(box, 1);
      } else if (id == IDCANCEL) {
        EndDialog(box, 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {

// The font button depends on values being shown; the percent box needs a pie type as well.
void enable_values(HWND box, bool shown) {
  EnableWindow(GetDlgItem(box, 101), shown);
  EnableWindow(GetDlgItem(box, 102), shown && pie(g_values.type));
}

}  // namespace

extern "C" BOOL CALLBACK DISPLAYDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      LockedBlock lock(g_values.block);
      const bool shown = lock && get_u16(lock.bytes(), CB_SHOW_VALUES) != 0;
      CheckDlgButton(box, 100, shown ? 1 : 0);
      CheckDlgButton(box, 102, g_values.percent ? 1 : 0);
      enable_values(box, shown);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == 100) {
        LockedBlock lock(g_values.block);
        if (!lock) return TRUE;
        // The new state is the opposite of the block's flag, not of the check box, which is then
        // set to match.
        const bool shown = get_u16(lock.bytes(), CB_SHOW_VALUES) == 0;
        put_u16(lock.bytes(), CB_SHOW_VALUES, shown ? 1 : 0);
        CheckDlgButton(box, 100, shown ? 1 : 0);
        enable_values(box, shown);
      } else if (id == 102) {
        g_values.percent = !g_values.percent;
        CheckDlgButton(box, 102, g_values.percent ? 1 : 0);
      } else if (id == 101) {
        TextAttr a;
        {
          LockedBlock lock(g_values.block);
          if (!lock) return TRUE;
          a = get_attr(lock.bytes(), CB_DATA_ATTR);
        }
        if (runAttributeFontDialog(box, a)) {
          LockedBlock lock(g_values.block);
          if (lock) put_attr(lock.bytes(), CB_DATA_ATTR, a);
        }
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(box, id == IDOK ? 1 : 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

namespace {

// The field of Series (104) or Segment (106) and the count its number runs to.
int select_count(int radio) { return radio == 104 ? g_select.series : g_select.categories; }

// Enables the field that belongs to the radio button, 105 for 104 and 107 for 106, and empties
// both. Radio 0 matches neither, so both end up disabled. The filling flag keeps the emptied text
// from being read as an entry.
void select_fields(HWND box, int radio) {
  g_select.filling = true;
  for (int r : {104, 106}) {
    SetDlgItemText(box, r + 1, "");
    EnableWindow(GetDlgItem(box, r + 1), r == radio);
  }
  g_select.filling = false;
}

// Index 0 is shown as 1; the flag keeps SELECTDLGPROC from taking the text as typed.
void show_index(HWND box, int field, int index) {
  g_select.filling = true;
  SetDlgItemInt(box, field, static_cast<UINT>(index + 1), FALSE);
  g_select.filling = false;
}

}  // namespace

extern "C" BOOL CALLBACK SELECTDLGPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const int type = g_select.type;
  const int s = g_select.series;
  const bool hbar = type == CHART_HBAR;
  switch (message) {
    case WM_INITDIALOG: {
      // Everything but button 100 starts disabled, and the lines below enable what this chart type
      // has.
      for (int id = 101; id <= 107; ++id) EnableWindow(GetDlgItem(box, id), FALSE);
      const bool legend = g_select.legend;
      const auto on = [&](int id) { EnableWindow(GetDlgItem(box, id), TRUE); };
      const bool axes = !pie(type);
      if (legend && type != CHART_HLC) on(101);
      if (axes) {
        on(102);
        on(103);
      }
      // Series of a line or an area chart are chosen as the line or the area.
      if ((bars(type) && s != 1) || type == CHART_LINE || type == CHART_AREA) on(104);
      if ((bars(type) && s == 1) || pie(type)) on(106);
      const int k = g_select.kind;
      const int i = g_select.index;
      int radio = 0;
      if (k == kSelectNothing) radio = 100;
      if (k == kSelectLegend) radio = 101;
      // On a horizontal bar chart the two axes change places, so 102 stands for the category axis
      // there and for the value axis elsewhere.
      if (k == kSelectCategoryAxis) radio = hbar ? 102 : 103;
      if (k == kSelectValueAxis) radio = hbar ? 103 : 102;
      // A bar's index runs through the series within a category, so the remainder is the series:
      // with 3 series, bar 7 gives 7 % 3 = 1, shown as 2. The test s > 0 keeps the division from
      // failing.
      if (k == kSelectBar && s != 1 && s > 0) {
        radio = 104;
        EnableWindow(GetDlgItem(box, 105), TRUE);
        show_index(box, 105, i % s);
        g_select.index = i % s;
      } else if (k == kSelectSegment || (k == kSelectBar && s == 1)) {
        radio = 106;
        EnableWindow(GetDlgItem(box, 107), TRUE);
        show_index(box, 107, i);
      } else if (k == kSelectArea || k == kSelectLine) {
        radio = 104;
        EnableWindow(GetDlgItem(box, 105), TRUE);
        show_index(box, 105, i);
      }
      if (radio) CheckRadioButton(box, 100, 106, radio);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      switch (id) {
        case 100:
        case 101:
        case 102:
        case 103:
          // Mirrors the axis swap made when the dialog opens: for 102 on a horizontal chart both
          // sides are true, the comparison is false, and the category axis is taken.
          g_select.kind = id == 100   ? kSelectNothing
                          : id == 101 ? kSelectLegend
                          : (id == 102) != hbar ? kSelectValueAxis
                                                 : kSelectCategoryAxis;
          g_select.index = 0;
          CheckRadioButton(box, 100, 106, id);
          select_fields(box, 0);
          return TRUE;
        case 104:
        case 106:
          // The same button gives different kinds by chart type, so the type decides; 106 on a
          // chart of bars yields kSelectBar, not kSelectSegment.
          g_select.kind = id == 106 ? (pie(type) ? kSelectSegment : kSelectBar)
                          : type == CHART_LINE ? kSelectLine
                          : type == CHART_AREA ? kSelectArea
                                               : kSelectBar;
          g_select.index = 0;
          CheckRadioButton(box, 100, 106, id);
          select_fields(box, id);
          show_index(box, id + 1, 0);
          SetFocus(GetDlgItem(box, id + 1));
          return TRUE;
        case 105:
        case 107: {
          // Changes the dialog makes itself are skipped; otherwise emptying and filling the fields
          // would run this code again.
          if (HIWORD(lParam) != EN_CHANGE || g_select.filling) return TRUE;
          BOOL read = FALSE;
          const int number = static_cast<int>(GetDlgItemInt(box, id, &read, TRUE));
          // An empty or unreadable field keeps the last index, so the user can clear it and type
          // on.
          if (!read || number == g_select.index + 1) return TRUE;
          // At least 1, so a chart with no series or categories cannot produce index -1.
          const int count = std::max(1, select_count(id - 1));
          // With a count of 5, 3 gives index 2, 9 gives 4 and -2 gives 0; the number is read as
          // signed so that a minus is seen.
          g_select.index = number <= 0 ? 0 : number > count ? count - 1 : number - 1;
          // The field is rewritten only when the number was out of range, since setting the text
          // would move the caret while the user types.
          if (g_select.index + 1 != number) show_index(box, id, g_select.index);
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          EndDialog(box, id == IDOK ? 1 : 0);
          return TRUE;
        default:
          return TRUE;
      }
    }
    default:
      return FALSE;
  }
}
