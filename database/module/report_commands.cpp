// The database window's report commands: the Report dialog and the actions it returns,
// the designer's Define menu, and the end of a design.
#include "report_commands.h"

#include <kvutil.h>

#include "database_window.h"
#include "db_context.h"
#include "db_lifecycle.h"
#include "layout_editing.h"
#include "module_boxes.h"
#include "module_ids.h"
#include "module_state.h"
#include "record_dialogs.h"
#include "record_entry.h"
#include "report_designer.h"
#include "report_designer_ids.h"
#include "report_dialog.h"
#include "report_file.h"
#include "rulers.h"

namespace kvdbmn {

namespace {

// Runs the report commands either as a loop around the Report dialog or, during a design, on the
// designer's panes. reportCommand reopens the dialog after each action until a body design or a
// preview takes the window over, or the dialog returns anything else. A body design outlives that
// loop, so its end comes through endReportDesignCommand, which brings the records back itself.
// Meanwhile reportDesignCommand and setReportMenuStates work on the panes and on the text and
// column lists of the open report.
constexpr BYTE kBitReport = 0x02;

// Both bytes are replaced, not merged, so a caller passes every bit it wants kept. An unchanged
// pair skips applyStripBits.
void setStripBits(BYTE first, BYTE second) {
  ModuleState& m = moduleState();
  if (m.strip_bits[0] == first && m.strip_bits[1] == second) return;
  m.strip_bits[0] = first;
  m.strip_bits[1] = second;
  applyStripBits();
}

void repaintStatus() {
  if (HWND status = moduleState().status_window) InvalidateRect(status, nullptr, TRUE);
}

// Back to the record entry after the Report dialog or a design.
void showRecords(HWND window) {
  SendMessage(window, WM_COMMAND, CMD_SHOW_DATABASE, 0);
  setDatabaseTitle();
  repaintStatus();
}

bool designer() { return reportDesignRuns(); }

// The header flag is tested before the footer flag, in the same order as paintPane, so a text is
// counted for the pane that draws it.
int textCount(int kind) {
  int n = 0;
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&dbContext().report)); t; t = nextTextObject(t)) {
    const int k = t->header ? kKindHeaderText : t->footer ? kKindFooterText : kKindReportText;
    if (k == kind) ++n;
  }
  return n;
}

int columnCount(bool footer) {
  int n = 0;
  for (COLUMNOBJ* c = firstReportColumn(&dbContext().report); c; c = nextReportColumn(c))
    if ((c->footer != 0) == footer) ++n;
  return n;
}

void enable(HMENU menu, UINT command, bool on) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void reportCommand(HWND window, UINT command) {
  ModuleState& m = moduleState();
  DBCONTEXT& c = dbContext();
  // The end of a design is sent, so its save prompt has finished when this returns; the preview's
  // end below is posted and happens later.
  if (designer()) {
    SendMessage(window, WM_COMMAND, CMD_END_DEFINE, 0);
    return;
  }
  if (m.report_mode == kReportPreviewMode) {
    PostMessage(window, WM_COMMAND, CMD_CLOSE_PREVIEW, 0);
    return;
  }
  if (!databaseOpen()) return;
  // The list view and a definition hold the database window: no report beside them.
  if (m.list_view || m.define_mode) return;
  if (!saveIfChanged()) return;
  // Reading again drops changes to c.report that were not stored. With the other command the
  // dialog opens on the definition as it stands in memory.
  if (command == CMD_REPORT) readReportDef(&c, &c.report, c.currentReport);  // as last stored
  setStripBits(0, kBitReport);
  // A continue opens the dialog again and the break leads to showRecords. The two returns skip
  // showRecords because the design or the preview now holds the window.
  for (;;) {
    const int action = runReportDialog(window);
    if (action == kReportActionBody) {
      if (beginReportDesign(window, action, 0)) {
        setDatabaseTitle();
        repaintStatus();
        return;
      }
      continue;
    }
    // The result is not needed: cancelled or stored, the user comes back to the Report dialog.
    if (action == kReportActionCriteria || action == kReportActionLayout) {
      beginReportDesign(window, action, 0);
      continue;
    }
    if (action == kReportActionView) {
      if (int32_t(c.active) <= 0) {
        moduleStringBox(IDS_NO_ACTIVE_RECORDS, MB_OK | MB_ICONEXCLAMATION);
        continue;
      }
      // The output hooks are tested before the call since they may be unset; a preview that does
      // not start also leads back to the dialog.
      if (reportOutput().preview && reportOutput().preview(window)) return;  // the preview now shows
      continue;
    }
    if (action == kReportActionPrint) {
      if (reportOutput().print) reportOutput().print(window);
      continue;
    }
    if (action == kReportActionDeleted) continue;
    break;
  }
  showRecords(window);
}

// Clears define_cancelled first and sets it on both refusals, so code that got here through a sent
// message can read the outcome from the module state. A negative answer keeps the design, 1 stores
// it, and any other drops it.
bool endReportDesignCommand(HWND window) {
  ModuleState& m = moduleState();
  m.define_cancelled = false;
  if (!designer()) return true;
  const int answer = runSavePrompt();
  if (answer < 0) {
    m.define_cancelled = true;
    return false;
  }
  if (!endReportDesign(answer)) {
    m.define_cancelled = true;
    return false;
  }
  showRecords(window);
  return true;
}

bool reportDesignCommand(UINT command) {
  if (!designer()) return false;
  HWND body = reportPane(kReportBodyId);
  HWND container = reportContainer();
  switch (command) {
    case CMD_CREATE_TEXT: createObjectFromMenu(body, kKindReportText); break;
    case CMD_CREATE_FIELD: createObjectFromMenu(body, kKindReportField); break;
    case CMD_CREATE_HEADER: createObjectFromMenu(paneOfKind(kKindHeaderText), kKindHeaderText); break;
    case CMD_CREATE_FOOTER_TEXT: createObjectFromMenu(paneOfKind(kKindFooterText), kKindFooterText); break;
    case CMD_CREATE_FOOTER_FIELD: createObjectFromMenu(paneOfKind(kKindFooterField), kKindFooterField); break;
    case CMD_EDIT_FIELD: runEditObjectDialog(body, kKindReportField); break;
    case CMD_EDIT_HEADER: runEditObjectDialog(paneOfKind(kKindHeaderText), kKindHeaderText); break;
    case CMD_EDIT_TEXT: runEditObjectDialog(body, kKindReportText); break;
    case CMD_EDIT_FOOTER_TEXT: runEditObjectDialog(paneOfKind(kKindFooterText), kKindFooterText); break;
    case CMD_EDIT_FOOTER_FIELD: runEditObjectDialog(paneOfKind(kKindFooterField), kKindFooterField); break;
    case CMD_TEXT_TOOL: beginPlacement(kKindReportText); break;
    case CMD_FIELD_TOOL: beginPlacement(kKindReportField); break;
    // The panes are laid out even after a cancelled dialog; the ruler settings are applied only
    // when it was confirmed.
    case CMD_GRIDS_RULERS:
      if (runGridRulerDialog(moduleState().database_window)) applyRulerSettings(container);
      layOutReportDesign(moduleState().database_window);
      break;
    case CMD_HIDE_REPORT_HEADER: toggleReportPane(true); break;
    case CMD_HIDE_REPORT_FOOTER: toggleReportPane(false); break;
    // The scroll keys return at once, past the full repaint and the focus change below, since the
    // panes repaint themselves as they scroll.
    case CMD_FIELD_UP: PostMessage(body, WM_VSCROLL, SB_LINEUP, 0); return true;
    case CMD_FIELD_DOWN: PostMessage(body, WM_VSCROLL, SB_LINEDOWN, 0); return true;
    case CMD_FIELD_LEFT: PostMessage(container, WM_HSCROLL, SB_LINEUP, 0); return true;
    case CMD_FIELD_RIGHT: PostMessage(container, WM_HSCROLL, SB_LINEDOWN, 0); return true;
    default: return false;
  }
  // The container gets the focus back so that its WM_KEYDOWN keeps turning the arrow keys into
  // scroll messages.
  if (HWND c = reportContainer()) {
    InvalidateRect(c, nullptr, TRUE);
    SetFocus(c);
  }
  return true;
}

// Edit items need at least one object of their kind. The header and footer create items need their
// pane to be shown, while a body field can be created at any time because the body is never
// hidden.
void setReportMenuStates(HMENU popup) {
  if (!designer()) return;
  enable(popup, CMD_CREATE_FIELD, true);
  enable(popup, CMD_EDIT_FIELD, columnCount(false) > 0);
  enable(popup, CMD_EDIT_TEXT, textCount(kKindReportText) > 0);
  enable(popup, CMD_EDIT_HEADER, textCount(kKindHeaderText) > 0);
  enable(popup, CMD_EDIT_FOOTER_TEXT, textCount(kKindFooterText) > 0);
  enable(popup, CMD_EDIT_FOOTER_FIELD, columnCount(true) > 0);
  enable(popup, CMD_CREATE_HEADER, reportPaneShown(true));
  enable(popup, CMD_CREATE_FOOTER_TEXT, reportPaneShown(false));
  enable(popup, CMD_CREATE_FOOTER_FIELD, reportPaneShown(false));
}

}  // namespace kvdbmn
