// The Lines and Shades dialogs: the user picks a line style or a fill code from drawn
// samples (owner-drawn buttons) or from the "None" and "Hair Line" radio buttons.
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_text.h"
#include "drawing/line_styles.h"

#include <algorithm>

namespace {

constexpr int kNone = 100;
constexpr int kHairline = 101;
// A sample's id gives its style as id - 102 + 2, so 105 is style 5; styles 0 and 1 are the two
// radio buttons.
constexpr int kFirstLineSample = 102;   // styles 2 to 11
constexpr int kLastLineSample = 111;
// Overlaps kHairline, which belongs to the other dialog; here the id is the fill code plus 100.
constexpr int kFirstShadeSample = 101;  // fill codes 1 to 19
constexpr int kLastShadeSample = 119;
constexpr int kShadesDialog = 5;
constexpr int kLinesDialog = 6;

// The one dialog of each kind that runs at a time.
struct Choice {
  int value = 0;
  // Borrowed from the caller and read at WM_INITDIALOG, so it must last until then; null keeps the
  // title the dialog already has.
  LPCSTR caption = nullptr;
};
// The dialog procedure changes the value with each pick, and the function that opened the dialog
// copies it out just on OK.
Choice g_line;
Choice g_shade;

int display_pixels_per_inch(HDC dc, int index) {
  const int ppi = GetDeviceCaps(dc, index);
  // The fallback keeps the callers, which divide by the result, from dividing by zero.
  return ppi > 0 ? ppi : 96;
}

// A thickness in twips snapped to whole display pixels (at least one).
int snapped(int twips, int ppi) {
  // Adding 720, half of 1440, rounds to the nearest pixel. At 96 pixels per inch 40 twips give
  // (3840 + 720) / 1440 = 3 pixels, which go back as 45 twips.
  const int pixels = std::max(1, (twips * ppi + 720) / 1440);
  return pixels * 1440 / ppi;
}

// Draws one sample button in a context mapped to twips with its corner at the button's.
template <typename DrawSample>
void draw_sample(const DRAWITEMSTRUCT& item, bool chosen, DrawSample draw) {
  const HDC dc = item.hDC;
  const int ppi_x = display_pixels_per_inch(dc, LOGPIXELSX);
  const int ppi_y = display_pixels_per_inch(dc, LOGPIXELSY);
  FillRect(dc, &item.rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int saved = SaveDC(dc);
  // The extents below take effect only in a mapping mode with free scales, so the mode comes
  // first. 1440 units then span one inch of ppi_x by ppi_y pixels.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, ppi_x, ppi_y);
  SetViewportOrg(dc, item.rcItem.left, item.rcItem.top);
  const int width = (item.rcItem.right - item.rcItem.left) * 1440 / ppi_x;
  const int height = (item.rcItem.bottom - item.rcItem.top) * 1440 / ppi_y;
  const int two_points = snapped(_GETPENTHICKNESS(4), ppi_y);
  const int one_point = snapped(_GETPENTHICKNESS(3), ppi_y);
  draw(dc, width, height, two_points, one_point);
  const RECT choice_frame{static_cast<int16_t>(two_points), static_cast<int16_t>(two_points),
                          static_cast<int16_t>(width - two_points), static_cast<int16_t>(height - two_points)};
  // Fill 12 is black and 19 white, so the frame of a sample that is not chosen vanishes into the
  // background.
  _FRAMERECT(&choice_frame, dc, 3, chosen ? 12 : 19, 0, FALSE);
  if (item.itemState & ODS_FOCUS) {
    const RECT whole{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    _FRAMERECT(&whole, dc, 4, 12, 0, FALSE);
  }
  RestoreDC(dc, saved);
}

void redraw_samples(HWND dialog, int first, int last) {
  // No erasing is asked for, since draw_sample paints the whole button white first.
  for (int id = first; id <= last; ++id) InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
}

}  // namespace

extern "C" {

W16EXPORT BOOL LINESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      if (g_line.caption) SetWindowText(dialog, g_line.caption);
      if (g_line.value >= 2) {
        // The focus is set by hand, so FALSE tells the dialog manager not to move it to the first
        // control.
        SetFocus(GetDlgItem(dialog, kFirstLineSample + g_line.value - 2));
        return FALSE;
      }
      CheckRadioButton(dialog, kNone, kHairline, kNone + g_line.value);
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int style = item.CtlID - kFirstLineSample + 2;
      if (style < 2 || style > 11) return FALSE;
      // Focus that reaches a sample, by Tab for instance, selects it. The last test lets this
      // happen just once, as the redraw below brings WM_DRAWITEM to this button again.
      if ((item.itemAction & ODA_FOCUS) && (item.itemState & ODS_FOCUS) && g_line.value != style) {
        g_line.value = style;
        // An id outside the range clears both radio buttons.
        CheckRadioButton(dialog, kNone, kHairline, 0);
        redraw_samples(dialog, kFirstLineSample, kLastLineSample);
      }
      // Alignment 1 centres a double line on half the height, and the margin of two + one keeps
      // the ends clear of the frames around the sample.
      draw_sample(item, g_line.value == style, [style](HDC dc, int width, int height, int two, int one) {
        _DRAWCHARTHORZLINE(dc, style, two + one, width - two - one, height / 2, 1);
      });
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
      } else if (wParam == kNone || wParam == kHairline) {
        g_line.value = wParam - kNone;
        CheckRadioButton(dialog, kNone, kHairline, wParam);
        redraw_samples(dialog, kFirstLineSample, kLastLineSample);
      } else if (wParam >= kFirstLineSample && wParam <= kLastLineSample) {
        g_line.value = wParam - kFirstLineSample + 2;
        CheckRadioButton(dialog, kNone, kHairline, 0);
        redraw_samples(dialog, kFirstLineSample, kLastLineSample);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

W16EXPORT BOOL SHADESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(dialog);
      if (g_shade.value >= 1 && g_shade.value <= 19) {
        SetFocus(GetDlgItem(dialog, kFirstShadeSample + g_shade.value - 1));
        return FALSE;
      }
      CheckRadioButton(dialog, kNone, kNone, kNone);
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int code = item.CtlID - kFirstShadeSample + 1;
      if (code < 1 || code > 19) return FALSE;
      if ((item.itemAction & ODA_FOCUS) && (item.itemState & ODS_FOCUS) && g_shade.value != code) {
        g_shade.value = code;
        CheckRadioButton(dialog, kNone, kNone, 0);
        redraw_samples(dialog, kFirstShadeSample, kLastShadeSample);
      }
      draw_sample(item, g_shade.value == code, [code](HDC dc, int width, int height, int two, int one) {
        const RECT sample{static_cast<int16_t>(two + one), static_cast<int16_t>(two + one),
                          static_cast<int16_t>(width - two - one), static_cast<int16_t>(height - two - one)};
        // Style 1 gives a thin outline in the current pen, with the code on show as the fill
        // inside it.
        _FRAMERECT(&sample, dc, 1, 12, static_cast<WORD>(code), FALSE);
      });
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
      } else if (wParam == kNone) {
        g_shade.value = 0;
        CheckRadioButton(dialog, kNone, kNone, kNone);
        redraw_samples(dialog, kFirstShadeSample, kLastShadeSample);
      } else if (wParam >= kFirstShadeSample && wParam <= kLastShadeSample) {
        g_shade.value = wParam - kFirstShadeSample + 1;
        CheckRadioButton(dialog, kNone, kNone, 0);
        redraw_samples(dialog, kFirstShadeSample, kLastShadeSample);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

W16EXPORT BOOL _DOLINESDIALOG(HWND owner, int* style, LPCSTR caption) {
  if (!style) return FALSE;
  g_line.value = kvutil::checked_line_style(*style);
  g_line.caption = caption;
  const int result = DialogBox(kvutil::library_instance(), MAKEINTRESOURCE(kLinesDialog), owner, LINESDLGPROC);
  // DialogBox returns what EndDialog was given, or -1 when the dialog could not be made, so
  // anything but 1 leaves the caller's style alone.
  if (result != 1) return FALSE;
  *style = g_line.value;
  return TRUE;
}

W16EXPORT BOOL _DOSHADESDIALOG(HWND owner, WORD* fill) {
  if (!fill) return FALSE;
  // A code above 19 has no sample and opens the dialog on None; with 25, pressing OK at once
  // writes back 0.
  g_shade.value = *fill <= 19 ? *fill : 0;
  const int result = DialogBox(kvutil::library_instance(), MAKEINTRESOURCE(kShadesDialog), owner, SHADESDLGPROC);
  if (result != 1) return FALSE;
  *fill = static_cast<WORD>(g_shade.value);
  return TRUE;
}

}  // extern "C"
