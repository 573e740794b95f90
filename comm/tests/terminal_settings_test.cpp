/*
 * Checks how the terminal settings are read from the Terminal section of the settings file, which
 * defaults stand in for missing or odd values, and what the save functions write. The Settings
 * fixture starts KVUTIL on a directory of its own; tests plant keys through its profile call and
 * let loadSettings read them. section_text goes round the library and reads the file directly, so
 * saved text is checked as it stands on disk. The last test turns DCBs into port texts and needs
 * no file.
 */
#include "terminal_settings.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace kvterm;
namespace fs = std::filesystem;

// section_text compares with "[Terminal]" spelled out, so both have to change together.
constexpr char kSection[] = "Terminal";

// KVUTIL started on a program directory of its own, which holds the settings file.
class Settings : public testing::Test {
 protected:
  // W16_HOME must be set, because a null pointer cannot become a std::string. create_symlink
  // throws when the link exists and TearDown leaves the links in place, so each test needs a home
  // where they have not been made yet.
  void SetUp() override {
    program_ = std::string(std::getenv("W16_HOME")) + "/program";
    fs::create_directories(program_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"})
      fs::create_symlink(fs::path(bin ? bin : ".") / (std::string(f) + ".so"), fs::path(program_) / (std::string(f) + ".so"));
    std::string dos = "Z:" + program_ + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    // The directory is filled before the library is started on it. A failed assertion here keeps
    // the test body from running.
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));
  }
  void TearDown() override { _DESTROYUTILLIBRARY(0); }
  void set(const char* key, const char* value) { _WRITEPRIVATEPROFILESTRING(kSection, key, value); }
  // The settings file's Terminal section as written, line by line.
  std::string section_text() {
    for (const auto& e : fs::directory_iterator(program_)) {
      std::string name = e.path().filename().string();
      // tolower needs a value in the unsigned char range, hence the cast; the file is found
      // whatever the case of its name.
      for (char& c : name) c = char(std::tolower(uint8_t(c)));
      if (name != "kaveldor.ini") continue;
      std::ifstream in(e.path());
      std::string line, out;
      bool inside = false;
      while (std::getline(in, line)) {
        // Takes off the CR of a DOS line end, so expected texts can be written with \n alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any other section header switches the copying off again. Headers and blank lines are
        // left out of the result.
        if (!line.empty() && line[0] == '[') inside = line == "[Terminal]";
        else if (inside && !line.empty()) out += line + "\n";
      }
      return out;
    }
    return "";
  }
  std::string program_;
};

TEST_F(Settings, AFileWithoutTheSectionGivesTheDefaults) {
  TerminalSettings s;
  // The last argument becomes the download directory when the section has no DLPath.
  loadSettings(s, kSection, "C:\\DATA\\");
  EXPECT_STREQ(s.port_text, "com1:24,n,8,1");
  EXPECT_TRUE(s.full_duplex);
  EXPECT_FALSE(s.xon_xoff);
  EXPECT_EQ(s.protocol, kProtocolXmodem);
  EXPECT_EQ(s.char_delay, 0);
  EXPECT_STREQ(s.download_directory, "C:\\DATA\\");
}

TEST_F(Settings, HandEditedValues) {
  struct Case {
    const char* key;
    const char* value;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    bool (*check)(const TerminalSettings&);
  };
  // An empty value and a missing one can differ: an empty Duplex means half, while "?" gives the
  // full-duplex default. Numbers outside the accepted range fall back, as with protocol 9 to
  // Xmodem and delays of -3 and 40000 to 0. An overlong port text is cut to kPortTextSize - 1
  // characters, which leaves room for the NUL.
  const Case cases[] = {
      {"Duplex", "full", [](const TerminalSettings& s) { return s.full_duplex; }},
      {"Duplex", "f", [](const TerminalSettings& s) { return s.full_duplex; }},
      {"Duplex", "", [](const TerminalSettings& s) { return !s.full_duplex; }},
      {"Duplex", "Half", [](const TerminalSettings& s) { return !s.full_duplex; }},
      {"Duplex", "?", [](const TerminalSettings& s) { return s.full_duplex; }},  // missing
      {"Protocol", "2", [](const TerminalSettings& s) { return s.protocol == kProtocolXmodemCrc; }},
      {"Protocol", "0", [](const TerminalSettings& s) { return s.protocol == kProtocolAscii; }},
      {"Protocol", "3", [](const TerminalSettings& s) { return s.protocol == kProtocolYmodem; }},
      {"Protocol", "", [](const TerminalSettings& s) { return s.protocol == kProtocolXmodem; }},
      {"Protocol", "9", [](const TerminalSettings& s) { return s.protocol == kProtocolXmodem; }},
      {"CharDelay", "15", [](const TerminalSettings& s) { return s.char_delay == 15; }},
      {"CharDelay", "-3", [](const TerminalSettings& s) { return s.char_delay == 0; }},
      {"CharDelay", "40000", [](const TerminalSettings& s) { return s.char_delay == 0; }},
      {"Xon/Xoff", "T", [](const TerminalSettings& s) { return s.xon_xoff; }},
      {"Xon/Xoff", "F", [](const TerminalSettings& s) { return !s.xon_xoff; }},
      {"CommRcvLFAdd", "1", [](const TerminalSettings& s) { return s.receive_adds_lf; }},
      {"StripRcvLF", "1", [](const TerminalSettings& s) { return s.ascii_strip_receive_lf == 1; }},
      {"StripRcvLF", "x", [](const TerminalSettings& s) { return s.ascii_strip_receive_lf == 0; }},
      {"Default", "COM2:96,E,7,1", [](const TerminalSettings& s) { return std::string(s.port_text) == "COM2:96,E,7,1"; }},
      {"Default", "COM1:9600,N,8,1,P,and a great deal more text than fits fifty bytes",
       [](const TerminalSettings& s) { return std::strlen(s.port_text) == kPortTextSize - 1; }},
      {"DLPath", "C:\\DOWNLOAD", [](const TerminalSettings& s) { return std::string(s.download_directory) == "C:\\DOWNLOAD"; }},
  };
  for (const Case& c : cases) {
    // A null key removes the whole section, so a key set by one case cannot influence the next.
    _WRITEPRIVATEPROFILESTRING(kSection, nullptr, nullptr);
    set(c.key, c.value);
    TerminalSettings s;
    loadSettings(s, kSection, "C:\\DATA\\");
    EXPECT_TRUE(c.check(s)) << c.key << "=" << c.value;
  }
}

TEST_F(Settings, SavesWriteTheKeysInOrder) {
  TerminalSettings s;
  loadSettings(s, kSection, "C:\\DATA\\");
  s.full_duplex = false;
  s.transmit_adds_lf = true;
  s.xon_xoff = true;
  s.protocol = kProtocolYmodem;
  s.char_delay = 7;
  // The saved port comes from this block and not from s.port_text, which still holds the com1
  // default; the file therefore says COM2:96,E,7,1.
  DCB block{};
  ASSERT_EQ(BuildCommDCB("COM2:9600,E,7,1", &block), 0);
  // The expected text depends on the order of these three calls, as new keys are added at the end
  // of the section.
  saveConnectionSettings(s, kSection, block);
  saveTransferSettings(s, kSection);
  saveDownloadPath(s, kSection);
  EXPECT_EQ(section_text(),
            "Default=COM2:96,E,7,1\nDuplex=Half\nCommRcvLFAdd=0\nCommRcvLFStrip=0\nCommXmitLFAdd=1\n"
            "CommXmitLFStrip=0\nXon/Xoff=T\nProtocol=3\nCharDelay=7\nStripXmitLF=0\nStripRcvLF=0\n"
            "AddRcvLF=0\nDLPath=C:\\DATA\\\n");
  // A second object, so the values compared can only have come from the file.
  TerminalSettings back;
  loadSettings(back, kSection, "");
  EXPECT_STREQ(back.port_text, "COM2:96,E,7,1");
  EXPECT_FALSE(back.full_duplex);
  EXPECT_EQ(back.protocol, kProtocolYmodem);
}

TEST(PortText, ForEachRateAndPort) {
  DCB d{};
  ASSERT_EQ(BuildCommDCB("COM4:19,O,8,2", &d), 0);
  EXPECT_EQ(portText(d), "COM4:19,O,8,2");
  // The rate is written as a short code: 300 becomes 30, 9600 becomes 96, and 19 is accepted and
  // given back as it is.
  ASSERT_EQ(BuildCommDCB("COM1:300,N,8,1", &d), 0);
  EXPECT_EQ(portText(d), "COM1:30,N,8,1");
  // Set directly in the block. The rate field is left empty, but its comma stays, so the other
  // fields keep their places.
  d.BaudRate = 110;
  EXPECT_EQ(portText(d), "COM1:,N,8,1") << "a rate without a code";
}

}  // namespace
