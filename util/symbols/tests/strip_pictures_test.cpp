// The database strip's pictures in every symbol library: 48 x 24 pixels, in three
// states, each showing something on the button face.
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(StripPictures, EverySymbolLibraryHoldsTheDatabaseButtons) {
  for (const char* file : {"zelsyme.fon", "zelsymem.fon", "zelsymb.fon", "zelsyma.fon"}) {
    HINSTANCE symbols = LoadLibrary(file);
    ASSERT_GE(symbols, 32) << file;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    for (WORD number = 5001; number <= 5024; ++number) {
      HBITMAP picture = LoadBitmap(symbols, MAKEINTRESOURCE(number));
      ASSERT_NE(picture, 0) << file << " " << number;
      BITMAP info{};
      GetObject(picture, sizeof info, &info);
      EXPECT_EQ(info.bmWidth, 48) << number;
      EXPECT_EQ(info.bmHeight, 24) << number;
      // Inside the edge, the glyph gives the face more than its one grey.
      HGDIOBJ old = SelectObject(memory, picture);
      std::set<COLORREF> colours;
      for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 44; ++x) colours.insert(GetPixel(memory, x, y));
      EXPECT_GE(colours.size(), 2u) << file << " " << number;
      SelectObject(memory, old);
      DeleteObject(picture);
    }
    DeleteDC(memory);
    ReleaseDC(0, screen);
    FreeLibrary(symbols);
  }
}

}  // namespace
