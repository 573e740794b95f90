// Metafiles: what a metafile DC records plays back to the same pixels as drawing directly,
// the bytes are the Windows metafile format (read by libwmf's wmf2svg), and the handles
// and bits behave as Windows' do.
#include "canvas.h"

#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A small colour bitmap for the blits: a red square with a blue corner.
HBITMAP make_picture() {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(12, 8, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 12, 8}, corner{0, 0, 4, 4};
  FillRect(mem, &all, red);
  FillRect(mem, &corner, blue);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(red);
  DeleteObject(blue);
  return bm;
}

// The scene, drawn the same way on any DC. Every object is deselected (by selecting stock
// objects, as a metafile cannot hand back the previous one) and deleted afterwards.
void scene(HDC dc, HBITMAP picture) {
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HFONT font = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");

  SetBkColor(dc, RGB(255, 255, 255));
  SelectObject(dc, wide);
  SelectObject(dc, hatch);
  Rectangle(dc, 4, 4, 60, 40);
  Ellipse(dc, 70, 4, 130, 44);
  SelectObject(dc, yellow);
  POINT tri[] = {{10, 90}, {40, 50}, {70, 90}};
  Polygon(dc, tri, 3);
  RoundRect(dc, 80, 50, 140, 90, 16, 12);
  Pie(dc, 150, 4, 200, 54, 200, 29, 175, 4);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);  // frees its slot: the next object takes it
  SelectObject(dc, dashed);
  MoveTo(dc, 150, 60);
  LineTo(dc, 200, 95);
  POINT zig[] = {{150, 100}, {160, 110}, {170, 100}, {180, 110}};
  Polyline(dc, zig, 4);
  Arc(dc, 150, 60, 200, 110, 150, 85, 200, 85);

  SaveDC(dc);
  SetWindowOrg(dc, -10, -120);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(128, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 0, 0, "Metafile", 8);
  int widths[] = {14, 14, 14, 14, 14};
  RECT box{0, 20, 60, 40};
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(200, 200, 255));
  ExtTextOut(dc, 0, 20, ETO_OPAQUE | ETO_CLIPPED, &box, "Wider", 5, widths);
  RestoreDC(dc, -1);

  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture);
  BitBlt(dc, 100, 120, 12, 8, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, 120, 120, 24, 16, mem, 0, 0, 12, 8, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  RECT strip{150, 120, 200, 130};
  FillRect(dc, &strip, hatch);

  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(dashed);
  DeleteObject(hatch);
  DeleteObject(yellow);
  DeleteObject(font);
}

std::vector<uint8_t> bits_of(HMETAFILE mf) {
  HGLOBAL mem = GetMetaFileBits(mf);
  std::vector<uint8_t> out;
  if (!mem) return out;
  auto* p = static_cast<const uint8_t*>(GlobalLock(mem));
  out.assign(p, p + GlobalSize(mem));
  GlobalUnlock(mem);
  GlobalFree(mem);
  return out;
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | uint32_t(u16(b, at + 2)) << 16; }

TEST(Metafile, PlayedBackGivesThePixelsOfDrawingDirectly) {
  HBITMAP picture = make_picture();
  Canvas direct(220, 150), played(220, 150);
  scene(direct.dc, picture);
  HDC mdc = CreateMetaFile(nullptr);
  ASSERT_NE(0, mdc);
  scene(mdc, picture);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_NE(0, mf);
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_GT(direct.count(RGB(255, 0, 0)), 100) << "the blits drew";
  EXPECT_GT(direct.count(RGB(128, 0, 0)), 20) << "the text drew";
  EXPECT_EQ(direct.picture(), played.picture());
  int differing = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 220; ++x) differing += direct.at(x, y) != played.at(x, y);
  EXPECT_EQ(0, differing);
  // Playing leaves the DC's own objects and attributes as they were.
  EXPECT_EQ(RGB(0, 0, 0), GetTextColor(played.dc));
  DeleteMetaFile(mf);
  DeleteObject(picture);
}

TEST(Metafile, BytesAreTheWindowsFormat) {
  HDC mdc = CreateMetaFile(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  EXPECT_EQ(HGDIOBJ(1), SelectObject(mdc, pen)) << "success, and no previous object";
  Rectangle(mdc, 1, 2, 3, 4);
  SelectObject(mdc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  HMETAFILE mf = CloseMetaFile(mdc);
  std::vector<uint8_t> b = bits_of(mf);
  ASSERT_GE(b.size(), 18u);
  EXPECT_EQ(1, u16(b, 0));       // in memory
  EXPECT_EQ(9, u16(b, 2));       // header words
  EXPECT_EQ(0x0300, u16(b, 4));  // version
  EXPECT_EQ(b.size() / 2, u32(b, 6));
  EXPECT_EQ(2, u16(b, 10));      // two slots: the pen, then the stock pen
  // The records in order: function numbers and the rectangle's parameters, last first.
  std::vector<uint16_t> functions;
  size_t at = 18;
  while (at + 6 <= b.size()) {
    functions.push_back(u16(b, at + 4));
    if (u16(b, at + 4) == META_RECTANGLE) {
      EXPECT_EQ(4, u16(b, at + 6));
      EXPECT_EQ(1, u16(b, at + 12));
    }
    at += size_t(u32(b, at)) * 2;
  }
  EXPECT_EQ((std::vector<uint16_t>{META_CREATEPENINDIRECT, META_SELECTOBJECT, META_RECTANGLE,
                                   META_CREATEPENINDIRECT, META_SELECTOBJECT, META_DELETEOBJECT, 0}),
            functions);
  EXPECT_EQ(b.size(), at);
}

TEST(Metafile, BitsAndCopiesAndDiskFiles) {
  HDC mdc = CreateMetaFile(nullptr);
  Ellipse(mdc, 0, 0, 20, 10);
  HMETAFILE mf = CloseMetaFile(mdc);
  HMETAFILE copy = CopyMetaFile(mf, nullptr);
  ASSERT_NE(0, copy);
  std::vector<uint8_t> bytes = bits_of(mf);
  EXPECT_FALSE(DeleteMetaFile(mf)) << "GetMetaFileBits took the handle";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
  std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
  GlobalUnlock(mem);
  HMETAFILE back = SetMetaFileBits(mem);
  ASSERT_NE(0, back);
  EXPECT_EQ(bytes, bits_of(back));

  // On disk: type 2, read back by GetMetaFile.
  HMETAFILE disk = CopyMetaFile(copy, "C:\\PICTURE.WMF");
  ASSERT_NE(0, disk);
  HMETAFILE read = GetMetaFile("C:\\PICTURE.WMF");
  ASSERT_NE(0, read);
  std::vector<uint8_t> on_disk = bits_of(read);
  ASSERT_EQ(bytes.size(), on_disk.size());
  EXPECT_EQ(2, u16(on_disk, 0));
  EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.end(), on_disk.begin() + 2));
  DeleteMetaFile(copy);
  DeleteMetaFile(disk);

  // Bad bits: too short, a record running past the end, no end record.
  std::vector<std::vector<uint8_t>> broken = {std::vector<uint8_t>(10, 0), bytes, bytes};
  broken[1][18] = 0xFF;  // the first record claims more words than there are
  broken[2].resize(bytes.size() - 6);  // the end record cut off
  for (const auto& bad : broken) {
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, DWORD(bad.size()));
    std::memcpy(GlobalLock(m), bad.data(), bad.size());
    GlobalUnlock(m);
    EXPECT_EQ(0, SetMetaFileBits(m));
    GlobalFree(m);
  }
  EXPECT_EQ(0, GetMetaFile("C:\\MISSING.WMF"));
}

// A metafile saved over an older one: the process ended at any step of the save leaves
// the old file or the new one, and a disk that fills keeps the old one.
TEST(Metafile, ASaveOverAnOlderFileLosesNeitherWhole) {
  auto picture = [](int shapes) {
    HDC mdc = CreateMetaFile(nullptr);
    for (int i = 0; i < shapes; ++i) Ellipse(mdc, i, 0, 20 + i, 10);
    return CloseMetaFile(mdc);
  };
  auto size_on_disk = [](const char* name = "C:\\SAVED.WMF") {
    HMETAFILE read = GetMetaFile(name);
    return read ? bits_of(read).size() : size_t(0);
  };
  HMETAFILE old_one = picture(1), new_one = picture(5);
  DeleteMetaFile(CopyMetaFile(new_one, "C:\\NEW.WMF"));
  DeleteMetaFile(CopyMetaFile(old_one, "C:\\SAVED.WMF"));
  const size_t old_size = size_on_disk(), new_size = size_on_disk("C:\\NEW.WMF");
  ASSERT_GT(old_size, 0u);
  ASSERT_GT(new_size, old_size);
  for (int step = 1; step <= 5; ++step) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      w16_end_process_at_file_step(step);
      HMETAFILE saved = CopyMetaFile(new_one, "C:\\SAVED.WMF");
      _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    size_t now = size_on_disk();
    EXPECT_TRUE(now == old_size || now == new_size) << step << ": " << now;
    if (now != old_size) DeleteMetaFile(CopyMetaFile(old_one, "C:\\SAVED.WMF"));
  }
  w16_fail_write(1);
  EXPECT_EQ(CopyMetaFile(new_one, "C:\\SAVED.WMF"), 0);
  w16_fail_write(0);
  EXPECT_EQ(size_on_disk(), old_size);
  DeleteMetaFile(old_one);
  DeleteMetaFile(new_one);
}

int g_records = 0;
int count_and_play(HDC dc, HANDLETABLE* table, METARECORD* rec, int objects, LPARAM) {
  ++g_records;
  PlayMetaFileRecord(dc, table, rec, UINT(objects));
  return 1;
}

TEST(Metafile, EnumeratedRecordsPlayLikeTheWhole) {
  HBITMAP picture = make_picture();
  HDC mdc = CreateMetaFile(nullptr);
  scene(mdc, picture);
  HMETAFILE mf = CloseMetaFile(mdc);
  Canvas whole(220, 150), each(220, 150);
  PlayMetaFile(whole.dc, mf);
  g_records = 0;
  EXPECT_TRUE(EnumMetaFile(each.dc, mf, count_and_play, 0));
  EXPECT_GT(g_records, 40);
  EXPECT_EQ(whole.picture(), each.picture());
  DeleteMetaFile(mf);
  DeleteObject(picture);
}

TEST(Metafile, Wmf2svgReadsTheBytes) {
  HBITMAP picture = make_picture();
  HDC mdc = CreateMetaFile("C:\\SCENE.WMF");
  ASSERT_NE(0, mdc);
  scene(mdc, picture);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_NE(0, mf);
  DeleteMetaFile(mf);
  DeleteObject(picture);
  std::string home = std::getenv("W16_HOME");
  // The layer's C: drive is a folder of its home; find the file there.
  std::string found;
  if (FILE* p = popen(("find '" + home + "' -iname scene.wmf").c_str(), "r")) {
    char line[1024];
    if (fgets(line, sizeof line, p)) found = line;
    pclose(p);
  }
  while (!found.empty() && found.back() == '\n') found.pop_back();
  ASSERT_FALSE(found.empty());
  std::string svg = found + ".svg";
  // wmf2svg draws text with the thirteen standard PostScript faces; where their files are
  // not installed, a font map gives it the Liberation faces the layer uses.
  std::string font_file;
  if (FILE* p = popen("fc-match -f '%{file}' 'Liberation Sans'", "r")) {
    char line[1024] = {};
    if (fgets(line, sizeof line, p)) font_file = line;
    pclose(p);
  }
  std::string font_dir = font_file.substr(0, font_file.rfind('/'));
  std::string map = home + "/fontmap";
  {
    std::ofstream m(map);
    const char* faces[][2] = {{"Times-Roman", "Serif-Regular"},     {"Times-Italic", "Serif-Italic"},
                              {"Times-Bold", "Serif-Bold"},         {"Times-BoldItalic", "Serif-BoldItalic"},
                              {"Helvetica", "Sans-Regular"},        {"Helvetica-Oblique", "Sans-Italic"},
                              {"Helvetica-Bold", "Sans-Bold"},      {"Helvetica-BoldOblique", "Sans-BoldItalic"},
                              {"Courier", "Mono-Regular"},          {"Courier-Oblique", "Mono-Italic"},
                              {"Courier-Bold", "Mono-Bold"},        {"Courier-BoldOblique", "Mono-BoldItalic"},
                              {"Symbol", "Sans-Regular"},           {"ZapfDingbats", "Sans-Regular"}};
    for (auto& f : faces) m << "/" << f[0] << " (Liberation" << f[1] << ".ttf) ;\n";
  }
  std::string cmd = "wmf2svg --wmf-gs-fontmap='" + map + "' --wmf-fontdir='" + font_dir + "' -o '" + svg +
                    "' '" + found + "' 2>&1";
  std::string out;
  int status = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
  }
  ASSERT_EQ(0, status) << out;
  std::ifstream in(svg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("Metafile")) << text.substr(0, 2000);
  // The width array places each character on its own, 14 units apart.
  auto x_of = [&](const std::string& ch) {
    size_t end = text.find(">" + ch + "</text>");
    if (end == std::string::npos) return -1.0;
    size_t m = text.rfind("matrix(", end);
    double v[6] = {};
    std::sscanf(text.c_str() + m, "matrix(%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    return v[4];
  };
  ASSERT_GE(x_of("W"), 0) << text.substr(0, 3000);
  EXPECT_NEAR(56.0, x_of("r") - x_of("W"), 0.01);
  EXPECT_NE(std::string::npos, text.find("<ellipse"));
  EXPECT_NE(std::string::npos, text.find("<image")) << "the blits' pictures";
}

}  // namespace
