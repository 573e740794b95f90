// Default faces by printer technology and Windows version.
#include "fonts/font_default_face.h"
#include "printing/print_strings.h"

#include <kvutil.h>
#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs each row through the four combinations of the two flags. With the first flag true the
// second makes no difference, so both calls expect the same column; with it false, the second flag
// chooses between the other two columns.
TEST(DefaultFace, TableByTechnologyAndVersion) {
  struct Case {
    int pitch;
    int family;
    UINT tolvane, windows31, older;
  };
  // The family counts only with VARIABLE_PITCH: the FIXED_PITCH and DEFAULT_PITCH rows name roman
  // and swiss families, yet expect the same faces as FF_MODERN.
  const Case cases[] = {
      {VARIABLE_PITCH, FF_ROMAN, IDS_FACE_TARVEX, IDS_FACE_TIMES_NEW_ROMAN, IDS_FACE_TMS_RMN},
      {VARIABLE_PITCH, FF_SWISS, IDS_FACE_POLLUM, IDS_FACE_ARIAL, IDS_FACE_HELV},
      {VARIABLE_PITCH, FF_SCRIPT, IDS_FACE_SCRIPT, IDS_FACE_SCRIPT, IDS_FACE_SCRIPT},
      {VARIABLE_PITCH, FF_DECORATIVE, IDS_FACE_SYMBOL, IDS_FACE_SYMBOL, IDS_FACE_SYMBOL},
      {VARIABLE_PITCH, FF_MODERN, IDS_FACE_GRESK, IDS_FACE_COURIER, IDS_FACE_COURIER},
      {VARIABLE_PITCH, FF_DONTCARE, IDS_FACE_GRESK, IDS_FACE_COURIER, IDS_FACE_COURIER},
      {FIXED_PITCH, FF_ROMAN, IDS_FACE_GRESK, IDS_FACE_COURIER, IDS_FACE_COURIER},
      {DEFAULT_PITCH, FF_SWISS, IDS_FACE_GRESK, IDS_FACE_COURIER, IDS_FACE_COURIER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " family " << c.family);
    EXPECT_EQ(kvutil::default_face_string(true, true, c.pitch, c.family), c.tolvane);
    EXPECT_EQ(kvutil::default_face_string(true, false, c.pitch, c.family), c.tolvane);
    EXPECT_EQ(kvutil::default_face_string(false, true, c.pitch, c.family), c.windows31);
    EXPECT_EQ(kvutil::default_face_string(false, false, c.pitch, c.family), c.older);
  }
}

class DefaultFaceVersion : public testing::Test {
 protected:
  // The version set by the last case would otherwise carry over into later tests. TearDown also
  // runs when an ASSERT leaves the test body early.
  void TearDown() override { w16_set_version(0); }
};

TEST_F(DefaultFaceVersion, WindowsVersionsAndTheLayersPrinter) {
  struct Case {
    DWORD version;  // low byte major, next byte minor
    bool windows31;
    const char* swiss;
  };
  // The bytes have to be swapped before versions are compared: 0x0A03 is major 3, minor 10, and as
  // a raw number it is larger than 0x0004, which is 4.0.
  const Case cases[] = {
      {0x0003, false, "Helv"},             // 3.0
      {0x0A03, true, "Arial"},             // 3.10
      {0x5F03, true, "Arial"},             // 3.95
      {0x0004, true, "Arial"},             // 4.0
      {0x0002, false, "Helv"},             // 2.0
  };
  // The printer may be missing and is then skipped in the loop, while the display is required.
  // Both are opened once, before the version changes, so the face must follow the version at the
  // time of the call.
  HDC printer = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    w16_set_version(c.version);
    EXPECT_EQ(kvutil::windows_31_or_later(), c.windows31);
    for (HDC dc : {printer, display}) {
      if (!dc) continue;
      char face[28] = "x";
      // The result is the length of the name without its NUL, 4 for "Helv" and 5 for "Arial".
      EXPECT_EQ(_GETDEFAULTFACE(dc, face, VARIABLE_PITCH, FF_SWISS), static_cast<int>(std::string(c.swiss).size()));
      EXPECT_STREQ(face, c.swiss);
    }
  }
  if (printer) DeleteDC(printer);
  DeleteDC(display);
}

TEST(DefaultFaceSize, ScalableRasterAndMissingFaces) {
  HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(_GETDEFAULTFACESIZE(display, "Arial"), 10);
  EXPECT_EQ(_GETDEFAULTFACESIZE(display, "No Such Face"), 0);
  DeleteDC(display);
}

}  // namespace
