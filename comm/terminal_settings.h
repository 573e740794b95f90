// The terminal's options in the suite's settings file, section the module title
// ("Terminal"): the port text for BuildCommDCB, duplex, line-feed handling, Xon/Xoff, the
// file transfer preferences and the download directory.
#pragma once

#include <w16/windows.h>

#include <cstdint>
#include <string>

namespace kvterm {

constexpr int16_t kProtocolAscii = 101, kProtocolXmodem = 102, kProtocolXmodemCrc = 103,
                  kProtocolYmodem = 104;
constexpr char kDefaultPortText[] = "com1:24,n,8,1";
constexpr size_t kPortTextSize = 50;
constexpr size_t kDownloadDirectorySize = 81;  // 80 characters and the NUL

struct TerminalSettings {
  char port_text[kPortTextSize] = {};
  bool full_duplex = true;
  bool receive_adds_lf = false, receive_strips_lf = false;
  bool transmit_adds_lf = false, transmit_strips_lf = false;
  bool xon_xoff = false;
  int16_t protocol = kProtocolXmodem;
  int16_t char_delay = 0;  // the ASCII line delay, tenths of a second
  int16_t ascii_strip_transmit_lf = 0, ascii_strip_receive_lf = 0, ascii_add_receive_lf = 0;
  char download_directory[kDownloadDirectorySize] = {};
};

// Reads every key; what is missing takes its default (the download directory: the data
// directory given).
void loadSettings(TerminalSettings& settings, const char* section, const char* data_directory);
// "Default" (the port text of the block), "Duplex", the four line-feed keys, "Xon/Xoff".
void saveConnectionSettings(const TerminalSettings& settings, const char* section, const DCB& block);
// "Protocol", "CharDelay", "StripXmitLF", "StripRcvLF", "AddRcvLF".
void saveTransferSettings(const TerminalSettings& settings, const char* section);
void saveDownloadPath(const TerminalSettings& settings, const char* section);

// The block as a port text without blanks: COM2 at 9600 bauds, even parity, 7 data bits
// and one stop bit is "COM2:96,E,7,1". A rate other than the seven known has no code.
std::string portText(const DCB& block);
// A typed or stored line delay: 0 to 32767, anything else 0.
int16_t lineDelayOf(const char* text);

}  // namespace kvterm
