// GDI builds and runs on the kernel alone, without the window manager, the host or
// anything above them: drawing in memory works, and a print job to "FILE:" without the
// window manager's questions takes the proposed output file.
#include <w16/kernel.h>
#include <w16/print.h>
#include <w16/wingdi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(GdiAlone, DrawingInMemory) {
  HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(0, dc);
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old_bitmap = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 8, 8, WHITENESS);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 2, 2, 6, 6);
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 3, 3));
  SelectObject(dc, old_brush);
  SelectObject(dc, old_bitmap);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(GdiAlone, PrintingToFileTakesTheProposedName) {
  std::string home = std::getenv("W16_HOME");
  setenv("HOME", home.c_str(), 1);
  HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  ASSERT_NE(0, dc);
  ASSERT_GT(Escape(dc, STARTDOC, 5, "alone", nullptr), 0);
  Rectangle(dc, 100, 100, 400, 400);
  ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  std::ifstream pdf(home + "/alone.pdf", std::ios::binary);
  std::string start(5, '\0');
  pdf.read(start.data(), 5);
  EXPECT_EQ("%PDF-", start);
}

}  // namespace
