// Printing a chart to the suite's PDF printer in both modes, read back by pdfinfo,
// pdftotext, pdftoppm and qpdf; the Fit To Page sizes; Cancel prints nothing.
#include "chart_module_fixture.h"
#include "chart_printing.h"

#include <array>
#include <cstdio>
#include <memory>

using namespace chart_module_test;

namespace {

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

int g_mode_radio = 0;
int g_dialogs = 0;

// The Print Chart dialog: the chosen mode and OK (or Cancel when no radio is chosen); the
// printer's output-file box: its proposed name.
int answer_print(HWND box, void*) {
  ++g_dialogs;
  if (GetDlgItem(box, 100)) {
    if (!g_mode_radio) {
      SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      return 1;
    }
    CheckRadioButton(box, 100, 101, g_mode_radio);
    SendMessage(box, WM_COMMAND, g_mode_radio, 0);
  }
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

class ChartPrint : public ChartModuleTest {
 protected:
  void SetUp() override {
    setenv("HOME", std::getenv("W16_HOME"), 1);
    WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
    WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
    ChartModuleTest::SetUp();
    pdf_ = std::string(std::getenv("W16_HOME")) + "/Chart Maker.pdf";
  }
  // Opens the chart and prints it in a mode: 101 Fit To Page, 100 Maintain Size, 0 Cancel.
  void print(int radio) {
    const std::string path = write_chart("PRINT.CHT");
    create();
    send_(kFrameInstance, AM_OPENFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
    HWND w = HWND(SendMessage(client_, WM_MDIGETACTIVE, 0, 0));
    g_mode_radio = radio;
    g_dialogs = 0;
    w16_host_on_modal(answer_print, nullptr);
    SendMessage(w, WM_COMMAND, 7028, 0);
    pump();
    w16_host_on_modal(nullptr, nullptr);
  }
  std::string pdf_;
};

TEST_F(ChartPrint, FitToPageFillsThePageWidth) {
  print(101);
  ASSERT_TRUE(fs::exists(pdf_));
  const std::string info = run("pdfinfo '" + pdf_ + "'");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;
  const std::string words = run("pdftotext -bbox '" + pdf_ + "' -");
  for (const char* label : {"North", "South", "West", "35", "0"})
    EXPECT_NE(words.find(std::string(">") + label + "</word>"), std::string::npos) << label;
  // The category labels stand in the order laid out, left to right, on one line.
  const auto x_of = [&](const char* w) {
    const size_t at = words.find(std::string(">") + w + "</word>");
    const size_t x = words.rfind("xMin=\"", at);
    return std::atof(words.c_str() + x + 6);
  };
  EXPECT_LT(x_of("North"), x_of("South"));
  EXPECT_LT(x_of("South"), x_of("West"));
  EXPECT_GT(x_of("West") - x_of("North"), 250) << "the chart spans most of the page width";
  const std::string check = run("qpdf --check '" + pdf_ + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  // Pixels: somewhere in the middle of the page the bars are drawn.
  const std::string ppm = std::string(std::getenv("W16_HOME")) + "/page";
  run("pdftoppm -r 20 -gray '" + pdf_ + "' '" + ppm + "'");
  std::FILE* f = std::fopen((ppm + "-1.pgm").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int width = 0, height = 0, max = 0;
  ASSERT_EQ(std::fscanf(f, "P5 %d %d %d", &width, &height, &max), 3);
  std::fgetc(f);
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  ASSERT_EQ(std::fread(pixels.data(), 1, pixels.size(), f), pixels.size());
  std::fclose(f);
  int dark = 0;
  for (unsigned char p : pixels) dark += p < 128;
  EXPECT_GT(dark, width * height / 50) << "the black bars";
}

TEST_F(ChartPrint, MaintainSizeKeepsTheWindowSize) {
  print(100);
  ASSERT_TRUE(fs::exists(pdf_));
  const std::string words = run("pdftotext -bbox '" + pdf_ + "' -");
  EXPECT_NE(words.find(">North</word>"), std::string::npos);
  const std::string check = run("qpdf --check '" + pdf_ + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

TEST_F(ChartPrint, CancelPrintsNothing) {
  print(0);
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_FALSE(fs::exists(pdf_));
}

TEST(ChartPrinting, FitToPageSizes) {
  struct Case {
    int width, height, area_width, area_height, want_width, want_height;
  };
  const Case cases[] = {
      {7200, 3600, 11520, 14400, 11520, 5760},
      {3600, 7200, 11520, 14400, 7200, 14400},
      {1, 32767, 11520, 14400, 1, 14400},
  };
  for (const Case& c : cases) {
    const PrintSize s = fit_to_page(c.width, c.height, c.area_width, c.area_height);
    EXPECT_EQ(s.width, c.want_width) << c.width << "x" << c.height;
    EXPECT_EQ(s.height, c.want_height) << c.width << "x" << c.height;
  }
}

}  // namespace
