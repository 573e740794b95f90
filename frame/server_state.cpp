// The frame's bookkeeping of the two OLE servers among its modules, which decides whether
// closing the frame ends the program or only hides it.
#include <module_protocol.h>
#include <w16/windows.h>

#include "frame_services.h"
#include "frame_state.h"
#include "module_calls.h"

namespace frame {
namespace {

constexpr unsigned kSheetBit = 1;
constexpr unsigned kChartBit = 2;

unsigned server_bit(int module) { return module == MODULE_SHEET ? kSheetBit : kChartBit; }

// After one server was released: end a frame started for embedding when nothing serves any
// more, else ask the other server to revoke unless a container holds its document.
void release_step(int other, bool other_document_open) {
  FrameState& f = state();
  if (!f.embedding) return;
  if (f.windows30() || f.server_bits == 0) {
    f.server_close_requested = true;
    PostMessage(f.frame_window, WM_CLOSE, 0, 0);
    return;
  }
  if (other_document_open) return;
  if (call_module(other, 0, AM_REVOKESERVER, 0, 0) == 0) f.server_bits &= ~server_bit(other);
}

}  // namespace

void server_state(WPARAM code) {
  FrameState& f = state();
  switch (code) {
    case SERVER_LOAD_SHEET:
      if (f.modules.valid(MODULE_SHEET) && !f.modules.entries[MODULE_SHEET].loaded) load_module(MODULE_SHEET);
      break;
    case SERVER_LOAD_CHART:
      if (f.modules.valid(MODULE_CHART) && !f.modules.entries[MODULE_CHART].loaded) load_module(MODULE_CHART);
      break;
    case SERVER_SHEET_RELEASED:
      f.server_bits &= ~kSheetBit;
      f.sheet_document_open = false;
      release_step(MODULE_CHART, f.chart_document_open);
      break;
    case SERVER_CHART_RELEASED:
      f.server_bits &= ~kChartBit;
      f.chart_document_open = false;
      release_step(MODULE_SHEET, f.sheet_document_open);
      break;
    case SERVER_SHEET_SERVES: f.server_bits |= kSheetBit; break;
    case SERVER_CHART_SERVES: f.server_bits |= kChartBit; break;
    case SERVER_SHEET_DOCUMENT:
      f.sheet_document_open = true;
      f.server_bits |= kSheetBit;
      break;
    case SERVER_CHART_DOCUMENT:
      f.chart_document_open = true;
      f.server_bits |= kChartBit;
      break;
    default: break;
  }
}

void revoke_servers() {
  FrameState& f = state();
  f.sheet_document_open = false;
  f.chart_document_open = false;
  if (call_module(MODULE_SHEET, 0, AM_REVOKESERVER, 0, 0) == 0) f.server_bits &= ~kSheetBit;
  if (call_module(MODULE_CHART, 0, AM_REVOKESERVER, 0, 0) == 0) f.server_bits &= ~kChartBit;
}

}  // namespace frame
