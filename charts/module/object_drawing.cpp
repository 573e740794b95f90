// Drawing a chart object without the server window, in whatever process the chart object
// handler runs: it hands Native data (the whole block with its layout, the face count at
// 74, then that many face records) and a target.
//
// In a process where the frame did not start the module, the first drawing starts only
// what drawing needs: KVUTIL for the module's own folder, the printer information context
// as the reference for measuring text, and the display's measures. WEP undoes it.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_server.h"

#include <kvchrt.h>
#include <kvutil.h>

#include <string>

namespace kvchrt {
namespace {

struct DrawingStart {
  bool tried = false;
  bool started = false;  // KVUTIL was initialised here, and is undone at WEP
};

DrawingStart& drawing_start() {
  static DrawingStart s;
  return s;
}

void start_for_drawing() {
  DrawingStart& s = drawing_start();
  if (s.tried || chart_app().frame_window) return;
  s.tried = true;
  char own[260] = {};
  const int n = GetModuleFileName(chart_app().module_instance, own, sizeof own);
  std::string folder(own, n > 0 ? size_t(n) : 0);
  const size_t cut = folder.find_last_of("\\:");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  const DWORD version = GetVersion();
  _INITUTILLIBRARY(chart_app().module_instance, folder.c_str(), LOWORD(version), HIWORD(version));
  s.started = true;
  ChartModule& m = chart_module();
  m.printer = _GETPRINTERIC();
  if (HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    m.dpi_x = GetDeviceCaps(display, LOGPIXELSX);
    m.dpi_y = GetDeviceCaps(display, LOGPIXELSY);
    DeleteDC(display);
  }
}

// The Native data's face table, rebuilt from the records behind the block; 0 with
// `status` 12 when the data fails the chart's check (its layout included), 4 when the
// table cannot be made.
HLOCAL native_faces(std::span<const uint8_t> b, int& status) {
  status = 12;
  if (!check_chart_block(b, ChartForm::kWholeBlock)) return 0;
  const size_t total = get_u16(b, CB_TOTAL_SIZE);
  const size_t faces = get_u16(b, CB_FACE_COUNT);
  if (!check_face_records(b, total, faces, kFaceRecordSize)) return 0;
  int16_t count = 0;
  HLOCAL table = faces ? _SETFACENAMES(static_cast<int>(faces), b.data() + total) : _CREATEFACES(0, &count);
  status = table ? 0 : 4;
  return table;
}

}  // namespace

void end_drawing_start() {
  DrawingStart& s = drawing_start();
  if (!s.started) return;
  s.started = false;
  _DESTROYUTILLIBRARY(chart_module().printer);
  if (chart_module().printer) DeleteDC(chart_module().printer);
  chart_module().printer = 0;
}

}  // namespace kvchrt

using namespace kvchrt;

extern "C" int OBJDRAW(HGLOBAL native, HDC dc, const RECT* bounds, const RECT*, HDC) {
  if (!native || !bounds) return 12;
  start_for_drawing();
  HLOCAL faces;
  int width, height;
  {
    LockedBlock lock(native);
    if (!lock) return 4;
    int status = 0;
    faces = native_faces(lock.bytes(), status);
    if (!faces) return status;
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(faces));
    width = get_i16(lock.bytes(), CB_WIDTH);
    height = get_i16(lock.bytes(), CB_HEIGHT);
  }
  const int saved = SaveDC(dc);
  POINT corners[2] = {{bounds->left, bounds->top}, {bounds->right, bounds->bottom}};
  LPtoDP(dc, corners, 2);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, width, height);
  SetViewportOrg(dc, corners[0].x, corners[0].y);
  SetViewportExt(dc, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
  SetTextAlign(dc, TA_BASELINE);
  ChartModule& m = chart_module();
  const bool device = m.device_flag, marks = m.no_marks, metafile = m.metafile;
  const int technology = GetDeviceCaps(dc, TECHNOLOGY);
  m.device_flag = technology != DT_RASDISPLAY;
  m.no_marks = true;
  // A container's metafile has no clipping to test and no fonts to measure: the chart is
  // recorded as its own picture is, measured on the printer information context.
  HDC reference = technology == DT_METAFILE ? m.printer : 0;
  const int reference_saved = reference ? SaveDC(reference) : 0;
  if (reference) {
    SetMapMode(reference, MM_ANISOTROPIC);
    SetWindowExt(reference, 1440, 1440);
    SetViewportExt(reference, GetDeviceCaps(reference, LOGPIXELSX), GetDeviceCaps(reference, LOGPIXELSY));
  }
  if (technology == DT_METAFILE) {
    m.metafile = true;
    _UTSETMETAFILE(TRUE, reference);
  }
  chartObjectProc(native, WM_PAINT, WPARAM(dc), 0);
  if (technology == DT_METAFILE) {
    m.metafile = metafile;
    _UTSETMETAFILE(FALSE, 0);
  }
  if (reference) RestoreDC(reference, reference_saved);
  m.device_flag = device;
  m.no_marks = marks;
  {
    LockedBlock lock(native);
    put_u16(lock.bytes(), CB_FACE_TABLE, 0);
  }
  _DESTROYFACES(faces);
  RestoreDC(dc, saved);
  return 0;
}

extern "C" int OBJQUERYBOUNDS(HGLOBAL native, RECT* bounds) {
  LockedBlock lock(native);
  if (!lock || !bounds) return 4;
  const std::span<const uint8_t> b = lock.bytes();
  if (!check_chart_block(b, ChartForm::kWholeBlock) ||
      !check_face_records(b, get_u16(b, CB_TOTAL_SIZE), get_u16(b, CB_FACE_COUNT), kFaceRecordSize))
    return 12;
  long x, y;
  himetric_extents(get_i16(b, CB_WIDTH), get_i16(b, CB_HEIGHT), x, y);
  *bounds = rc(0, 0, static_cast<int>(x), static_cast<int>(-y));
  return 0;
}
