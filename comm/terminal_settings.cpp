/*
 * Moves the terminal's options between a settings structure and one section of the settings file.
 * loadSettings starts from the structure's defaults and replaces what the file holds, while three
 * separate savers each write one group of keys, so saving one group leaves the others in the file
 * alone. The port text that is saved comes from the device control block through portText, not
 * from the text that was loaded.
 */
#include "terminal_settings.h"

#include <kvutil.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvterm {

namespace {

constexpr char kDefault[] = "Default", kDuplex[] = "Duplex", kReceiveAdd[] = "CommRcvLFAdd",
               kReceiveStrip[] = "CommRcvLFStrip", kTransmitAdd[] = "CommXmitLFAdd",
               kTransmitStrip[] = "CommXmitLFStrip", kXonXoff[] = "Xon/Xoff", kProtocol[] = "Protocol",
               kCharDelay[] = "CharDelay", kStripXmitLF[] = "StripXmitLF", kStripRcvLF[] = "StripRcvLF",
               kAddRcvLF[] = "AddRcvLF", kDownloadPath[] = "DLPath";

constexpr size_t kReadSize = 200;

// A text key: empty optional when missing (a value beginning with "?" counts as missing).
bool read_text(const char* section, const char* key, std::string& value) {
  char buffer[kReadSize];
  _GETPRIVATEPROFILESTRING(section, key, "?", buffer, sizeof buffer);
  // An empty value is not missing: it returns true with an empty string, which is why callers test
  // for that before looking at the first character.
  if (buffer[0] == '?') return false;
  value = buffer;
  return true;
}

// Copies at most size - 1 characters and terminates them; size must be at least 1, or the
// subtraction wraps.
void copy_cut(char* to, size_t size, const std::string& from) {
  size_t n = std::min(from.size(), size - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// A flag stored as its first character's digit; anything but a digit reads as 0.
int16_t digit_of(const std::string& v) {
  // Only the first character counts, so "12" reads as 1. The cast keeps negative char values away
  // from isdigit.
  return !v.empty() && std::isdigit(uint8_t(v[0])) ? int16_t(v[0] - '0') : 0;
}

void write_number(const char* section, const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  _WRITEPRIVATEPROFILESTRING(section, key, text);
}

}  // namespace

// Skips leading blanks and stops at the first character that is not a digit: "12ab" gives 12, "-5"
// and "40000" give 0.
int16_t lineDelayOf(const char* text) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  if (!std::isdigit(uint8_t(*text))) return 0;
  long value = 0;
  for (; std::isdigit(uint8_t(*text)); ++text) {
    value = value * 10 + (*text - '0');
    // Tested after each digit, so a long run of digits cannot overflow the sum.
    if (value > 32767) return 0;
  }
  return int16_t(value);
}

void loadSettings(TerminalSettings& s, const char* section, const char* data_directory) {
  // Clears the previous contents first, so a key missing from the file falls back to its default
  // and not to an earlier value.
  s = TerminalSettings{};
  std::string v;
  copy_cut(s.port_text, sizeof s.port_text, read_text(section, kDefault, v) ? v : kDefaultPortText);
  // A missing key keeps full duplex; a present one turns it off unless it begins with F or f, so
  // an empty value means half.
  if (read_text(section, kDuplex, v)) s.full_duplex = !v.empty() && std::toupper(uint8_t(v[0])) == 'F';
  s.receive_adds_lf = _GETPRIVATEPROFILEINT(section, kReceiveAdd, 0) != 0;
  s.receive_strips_lf = _GETPRIVATEPROFILEINT(section, kReceiveStrip, 0) != 0;
  s.transmit_adds_lf = _GETPRIVATEPROFILEINT(section, kTransmitAdd, 0) != 0;
  s.transmit_strips_lf = _GETPRIVATEPROFILEINT(section, kTransmitStrip, 0) != 0;
  if (read_text(section, kXonXoff, v)) s.xon_xoff = !v.empty() && std::toupper(uint8_t(v[0])) == 'T';
  // "0" to "3": ASCII, XMODEM checksum, XMODEM CRC, YMODEM; anything else XMODEM.
  if (read_text(section, kProtocol, v) && v.size() >= 1 && v[0] >= '0' && v[0] <= '3')
    s.protocol = int16_t(kProtocolAscii + (v[0] - '0'));
  if (read_text(section, kCharDelay, v)) s.char_delay = lineDelayOf(v.c_str());
  if (read_text(section, kStripXmitLF, v)) s.ascii_strip_transmit_lf = digit_of(v);
  if (read_text(section, kStripRcvLF, v)) s.ascii_strip_receive_lf = digit_of(v);
  if (read_text(section, kAddRcvLF, v)) s.ascii_add_receive_lf = digit_of(v);
  copy_cut(s.download_directory, sizeof s.download_directory,
           read_text(section, kDownloadPath, v) ? v : std::string(data_directory ? data_directory : ""));
}

std::string portText(const DCB& block) {
  struct Code {
    unsigned bauds;
    const char* code;
  };
  static constexpr Code kRates[] = {{300, "30"},  {600, "60"},  {1200, "12"}, {2400, "24"},
                                    {4800, "48"}, {9600, "96"}, {19200, "19"}};
  // The two low bits of the id choose COM1 to COM4; id 1 gives "COM2:".
  std::string text = "COM" + std::to_string((block.Id & 3) + 1) + ":";
  for (const Code& c : kRates)
    if (c.bauds == block.BaudRate) text += c.code;
  static constexpr char kParities[] = "NOE";
  text += ',';
  // The letters stand in the order of the parity constants 0 to 2; a higher value is written as N.
  text += block.Parity <= EVENPARITY ? kParities[block.Parity] : 'N';
  text += ',';
  text += char('0' + std::clamp<int>(block.ByteSize, 0, 9));
  text += block.StopBits == TWOSTOPBITS ? ",2" : ",1";
  return text;
}

void saveConnectionSettings(const TerminalSettings& s, const char* section, const DCB& block) {
  _WRITEPRIVATEPROFILESTRING(section, kDefault, portText(block).c_str());
  _WRITEPRIVATEPROFILESTRING(section, kDuplex, s.full_duplex ? "Full" : "Half");
  write_number(section, kReceiveAdd, s.receive_adds_lf);
  write_number(section, kReceiveStrip, s.receive_strips_lf);
  write_number(section, kTransmitAdd, s.transmit_adds_lf);
  write_number(section, kTransmitStrip, s.transmit_strips_lf);
  _WRITEPRIVATEPROFILESTRING(section, kXonXoff, s.xon_xoff ? "T" : "F");
}

void saveTransferSettings(const TerminalSettings& s, const char* section) {
  // Stored relative to the first protocol constant, the inverse of the load: 103 is written as "2"
  // and read back as 103.
  write_number(section, kProtocol, s.protocol - kProtocolAscii);
  write_number(section, kCharDelay, s.char_delay);
  write_number(section, kStripXmitLF, s.ascii_strip_transmit_lf);
  write_number(section, kStripRcvLF, s.ascii_strip_receive_lf);
  write_number(section, kAddRcvLF, s.ascii_add_receive_lf);
}

void saveDownloadPath(const TerminalSettings& s, const char* section) {
  _WRITEPRIVATEPROFILESTRING(section, kDownloadPath, s.download_directory);
}

}  // namespace kvterm
