// The preview in the document window, read back by pixels: one label, the whole page, the
// way back to editing, and a window too small to hold a label.
#include <cstring>

#include "label_fixture.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

constexpr DWORD kLightGray = RGB(192, 192, 192);
constexpr DWORD kWhite = RGB(255, 255, 255);

class LabelPreview : public LabelModule {
 protected:
  void SetUp() override {
    LabelModule::SetUp();
    usePdfPrinter();
  }
  // The colour at a point of the window's client area, as fractions of its size.
  DWORD at(double fx, double fy) {
    RECT r;
    GetClientRect(state().window, &r);
    POINT p{int16_t(r.right * fx), int16_t(r.bottom * fy)};
    ClientToScreen(state().window, &p);
    return w16_host_pixel(p.x, p.y) & 0xFFFFFF;
  }
  int whiteShare() {
    int white = 0, all = 0;
    for (double fy = 0.05; fy < 1.0; fy += 0.05)
      for (double fx = 0.05; fx < 1.0; fx += 0.05) {
        ++all;
        if (at(fx, fy) == kWhite) ++white;
      }
    return 100 * white / all;
  }
};

TEST_F(LabelPreview, OneLabelThePageAndBackToEditing) {
  const HWND window = start();
  ASSERT_TRUE(window);
  SendMessage(client_, WM_MDIMAXIMIZE, WPARAM(window), 0);
  w16_host_pump();
  SetWindowText(labels::lineField(0), "Hello");
  command(CMD_PREVIEW);
  UpdateWindow(window);
  w16_host_pump();
  EXPECT_EQ(state().view, labels::kOneLabel);
  EXPECT_FALSE(IsWindowVisible(labels::lineField(0)));
  EXPECT_TRUE(menuEnabled(CMD_ZOOM_OUT));
  EXPECT_FALSE(menuEnabled(CMD_ZOOM_IN));
  EXPECT_FALSE(menuEnabled(CMD_NEW));
  // The label in the middle, on the window's grey.
  EXPECT_EQ(at(0.5, 0.5), kWhite);
  EXPECT_EQ(at(0.02, 0.02), kLightGray);
  const int label_share = whiteShare();
  EXPECT_GT(label_share, 20);

  command(CMD_ZOOM_OUT);
  UpdateWindow(window);
  EXPECT_EQ(state().view, labels::kPage);
  EXPECT_TRUE(menuEnabled(CMD_ZOOM_IN));
  EXPECT_FALSE(menuEnabled(CMD_ZOOM_OUT));
  EXPECT_EQ(at(0.5, 0.5), kWhite) << "the page";
  EXPECT_EQ(at(0.02, 0.5), kLightGray);

  command(CMD_EDIT);
  UpdateWindow(window);
  EXPECT_EQ(state().view, labels::kEditing);
  EXPECT_TRUE(IsWindowVisible(labels::lineField(0)));
  EXPECT_EQ(windowText(labels::lineField(0)), "Hello");
  EXPECT_TRUE(menuEnabled(CMD_NEW));
}

// Back from the preview, the new edit strip is the one the frame shows, and its face and size
// boxes name the current line's font, also for a line chosen afterwards.
TEST_F(LabelPreview, TheEditStripNamesTheLineFontAgainAfterThePreview) {
  const HWND window = start();
  ASSERT_TRUE(window);
  SetFocus(labels::lineField(0));
  w16_host_pump();
  const auto box = [&](int id) {
    return windowText(HWND(SendMessage(state().strip, WM_COMMAND, id, MAKELONG(0, STRIP_GETWINDOW))));
  };
  const std::string face = state().job.fonts[0].lfFaceName;
  const std::string size = std::to_string(state().job.sizes[0]);
  ASSERT_FALSE(face.empty());
  EXPECT_EQ(box(CMD_FACE_BOX), face);
  EXPECT_EQ(box(CMD_SIZE_BOX), size);

  command(CMD_PREVIEW);
  UpdateWindow(window);
  w16_host_pump();
  ASSERT_EQ(state().view, labels::kOneLabel);
  EXPECT_TRUE(state().strip);
  EXPECT_EQ(state().strip, shownStrip());
  command(CMD_EDIT);
  UpdateWindow(window);
  ASSERT_EQ(state().view, labels::kEditing);
  ASSERT_TRUE(state().strip);
  EXPECT_EQ(state().strip, shownStrip());
  EXPECT_EQ(box(CMD_FACE_BOX), face);
  EXPECT_EQ(box(CMD_SIZE_BOX), size);

  state().job.sizes[1] = 14;
  SetFocus(labels::lineField(1));
  w16_host_pump();
  EXPECT_EQ(box(CMD_SIZE_BOX), "14");
  EXPECT_EQ(box(CMD_FACE_BOX), face);
}

TEST_F(LabelPreview, ATinyWindowDrawsNoLabel) {
  const HWND window = start();
  ASSERT_TRUE(window);
  MoveWindow(window, 0, 0, 90, 70, TRUE);
  SetWindowText(labels::lineField(0), "Hello");
  command(CMD_PREVIEW);
  UpdateWindow(window);
  w16_host_pump();
  EXPECT_EQ(state().view, labels::kOneLabel);
  EXPECT_EQ(whiteShare(), 0);
}

TEST_F(LabelPreview, EnvelopesCannotZoomOut) {
  const HWND window = start();
  ASSERT_TRUE(window);
  labels::setJobDefaults(state().job, 1, printer_);
  labels::modeStep(0);
  command(CMD_PREVIEW);
  UpdateWindow(window);
  EXPECT_FALSE(menuEnabled(CMD_ZOOM_OUT));
  command(CMD_ZOOM_OUT);
  EXPECT_NE(state().view, labels::kPage);
  EXPECT_EQ(strip_state_[CMD_ZOOM_OUT], 0);
}

}  // namespace
}  // namespace labels_test
