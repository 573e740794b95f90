// Drawing a chart object without the server window: the chart object handler hands Native
// data (the whole block with its layout, then the face count and records) and a target.
#include "chart_block.h"
#include "chart_check.h"
#include "chart_drawing.h"
#include "chart_module.h"
#include "chart_object.h"

#include <kvchrt.h>
#include <kvutil.h>

namespace kvchrt {
namespace {

// The face table carried behind the block, or 0 when the data does not pass its check.
HLOCAL native_faces(std::span<const uint8_t> b) {
  if (!check_chart_block(b, ChartForm::kWholeBlock)) return 0;
  const size_t total = get_u16(b, CB_TOTAL_SIZE);
  if (total + 2 > b.size()) return 0;
  const size_t faces = get_u16(b, total);
  if (!check_face_records(b, total + 2, faces, kFaceRecordSize)) return 0;
  int16_t count = 0;
  return faces ? _SETFACENAMES(static_cast<int>(faces), b.data() + total + 2) : _CREATEFACES(0, &count);
}

}  // namespace
}  // namespace kvchrt

using namespace kvchrt;

extern "C" int OBJDRAW(HGLOBAL native, HDC dc, const RECT* bounds, const RECT*, HDC) {
  if (!native || !bounds) return 0;
  HLOCAL faces;
  int width, height;
  {
    LockedBlock lock(native);
    if (!lock) return 0;
    faces = native_faces(lock.bytes());
    if (!faces) return 0;
    const size_t total = get_u16(lock.bytes(), CB_TOTAL_SIZE);
    put_u16(lock.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(faces));
    put_u16(lock.bytes(), CB_FACE_COUNT, get_u16(lock.bytes(), total));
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
  const bool device = m.device_flag, marks = m.no_marks;
  m.device_flag = GetDeviceCaps(dc, TECHNOLOGY) != 1;
  m.no_marks = true;
  chartObjectProc(native, WM_PAINT, WPARAM(dc), 0);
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
  const long width = get_i16(lock.bytes(), CB_WIDTH), height = get_i16(lock.bytes(), CB_HEIGHT);
  *bounds = rc(0, 0, width * 2540 / 1440, -(height * 2540 / 1440));
  return 0;
}
