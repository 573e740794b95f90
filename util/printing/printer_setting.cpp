// The suite's printer, chosen independently of the Windows default printer.
#include "printing/printer_setting.h"

#include "core/library_text.h"
#include "printing/print_strings.h"

#include <kvutil.h>

#include <cstring>

namespace kvutil {

namespace {

constexpr int kSettingMax = 80;  // 79 characters and a NUL

const char* skip_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

}  // namespace

// Splits "device,driver,port": "Draft, DRVA, LPT1:" gives "Draft", "DRVA" and "LPT1:". The port is
// everything after the second comma. If a comma or a part is missing the result is false and
// *setting keeps its old value.
bool parse_printer_setting(const char* text, PrinterSetting* setting) {
  if (!text || !setting) return false;
  const char* first = std::strchr(text, ',');
  if (!first) return false;
  const char* second = std::strchr(first + 1, ',');
  if (!second) return false;
  PrinterSetting parsed;
  parsed.device.assign(text, first);
  const char* driver = skip_blanks(first + 1);
  // With nothing but blanks between the commas, skip_blanks stops at the second comma, the driver
  // is empty and the check below refuses the text.
  parsed.driver.assign(driver, second > driver ? second : driver);
  parsed.port = skip_blanks(second + 1);
  if (parsed.device.empty() || parsed.driver.empty() || parsed.port.empty()) return false;
  *setting = std::move(parsed);
  return true;
}

// The suite's own setting comes first. The Windows default printer is used when that one is
// missing or does not parse.
bool read_printer_setting(PrinterSetting* setting) {
  char text[kSettingMax] = {};
  _GETPRIVATEPROFILESTRING("printer", "device", "", text, sizeof text);
  if (parse_printer_setting(text, setting)) return true;
  GetProfileString("windows", "device", "", text, sizeof text);
  return parse_printer_setting(text, setting);
}

// Ports of a [devices] entry, which is the driver followed by its ports: "DRVA,LPT1:, COM1:" gives
// "LPT1:" and "COM1:". Empty items are dropped, and a null entry or one without a comma gives no
// ports.
std::vector<std::string> device_ports(const char* entry) {
  std::vector<std::string> ports;
  const char* comma = entry ? std::strchr(entry, ',') : nullptr;
  while (comma) {
    const char* start = skip_blanks(comma + 1);
    // The search starts at start, not after it, so in "DRVA,,LPT1:" the second comma ends an empty
    // item and is not missed.
    comma = std::strchr(start, ',');
    std::string port = comma ? std::string(start, comma) : std::string(start);
    while (!port.empty() && (port.back() == ' ' || port.back() == '\t')) port.pop_back();
    if (!port.empty()) ports.push_back(std::move(port));
  }
  return ports;
}

std::string device_driver(const char* entry) {
  if (!entry) return {};
  const char* comma = std::strchr(entry, ',');
  return comma ? std::string(entry, comma) : std::string(entry);
}

// An unlisted device gives an empty string, from which device_ports and device_driver return
// nothing.
std::string device_entry(const std::string& device) {
  char entry[256] = {};
  GetProfileString("devices", device.c_str(), "", entry, sizeof entry);
  return entry;
}

// Opens the driver's own setup dialog. False means the driver library did not load; with no driver
// or port, or no DEVICEMODE in the library, nothing is run and the result is still true.
bool run_driver_setup(HWND owner, const std::string& device, const std::string& port) {
  const std::string entry = device_entry(device);
  const std::string driver = device_driver(entry.c_str());
  if (driver.empty() || port.empty()) return true;
  const std::string library_name = driver + ".DRV";
  const HINSTANCE library = LoadLibrary(library_name.c_str());
  // 16-bit LoadLibrary returns an error code below 32 on failure, not a null handle.
  if (library < 32) return false;
  if (auto setup = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(library, "DEVICEMODE"))) {
    // The driver gets writable pointers, so it works on copies and the caller's strings stay
    // unchanged.
    std::string device_copy = device;
    std::string port_copy = port;
    setup(owner, library, device_copy.data(), port_copy.data());
  }
  FreeLibrary(library);
  return true;
}

// Makes one logical unit 1/1440 inch, with y growing downwards. At 300 dots per inch, 720 units
// are 150 pixels. The mode is set first because the fixed mapping modes ignore extents.
void map_to_twips(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
}

}  // namespace kvutil

using kvutil::PrinterSetting;

extern "C" {

// True when the chosen port is listed for the device, is not the "None" string, and a device
// context can really be created. That context is just a probe and is deleted at once.
W16EXPORT BOOL _PRINTERSELECTED(void) {
  PrinterSetting setting;
  if (!kvutil::read_printer_setting(&setting)) return FALSE;
  const std::string entry = kvutil::device_entry(setting.device);
  bool listed = false;
  for (const std::string& port : kvutil::device_ports(entry.c_str())) {
    if (port == setting.port) listed = true;
  }
  if (!listed) return FALSE;
  char none[16];
  kvutil::load_library_string(IDS_PRINTER_NONE, none, sizeof none);
  if (setting.port == none) return FALSE;
  const HDC dc = CreateDC(setting.driver.c_str(), setting.device.c_str(), setting.port.c_str(), nullptr);
  if (!dc) return FALSE;
  DeleteDC(dc);
  return TRUE;
}

// The buffer must hold 80 bytes whatever the name's length, since strncpy pads with NULs up to 79
// and the last byte is set after it. Without a setting the buffer is left as an empty string.
W16EXPORT BOOL _GETCURRENTPRINTERNAME(LPSTR buffer) {
  if (!buffer) return FALSE;
  buffer[0] = '\0';
  PrinterSetting setting;
  if (!kvutil::read_printer_setting(&setting)) return FALSE;
  char on[16];
  kvutil::load_library_string(IDS_PRINTER_ON, on, sizeof on);
  const std::string name = setting.device + on + setting.port;
  // The setting holds at most 79 characters, so the name fits the suite's 80-byte buffers.
  std::strncpy(buffer, name.c_str(), 79);
  buffer[79] = '\0';
  return TRUE;
}

// The display stands in when no printer setting can be read. If a setting exists but its context
// cannot be created, the result is 0. The caller owns the returned context.
W16EXPORT HDC _GETPRINTERIC(void) {
  PrinterSetting setting;
  HDC ic = 0;
  if (kvutil::read_printer_setting(&setting)) {
    ic = CreateIC(setting.driver.c_str(), setting.device.c_str(), setting.port.c_str(), nullptr);
  } else {
    ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  }
  if (ic) kvutil::map_to_twips(ic);
  return ic;
}

W16EXPORT BOOL _GETPRINTERSETUP(HWND owner) {
  if (!_PRINTERSELECTED()) return FALSE;
  PrinterSetting setting;
  // Read again because _PRINTERSELECTED reports just yes or no. The driver to load is then taken
  // from the [devices] entry, not from this setting.
  if (!kvutil::read_printer_setting(&setting)) return FALSE;
  return kvutil::run_driver_setup(owner, setting.device, setting.port) ? TRUE : FALSE;
}

}  // extern "C"
