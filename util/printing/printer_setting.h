// The suite's printer: the setting "device" of section "printer" of the settings file, or
// the Windows default printer.
#pragma once

#include "core/library_internal.h"

#include <w16/windows.h>

#include <string>
#include <vector>

namespace kvutil {

struct PrinterSetting {
  std::string device;
  std::string driver;
  std::string port;
};

// "name,driver,port": split at the first two commas, blanks after each comma skipped;
// false unless all three fields are there.
KVUTIL_INTERNAL bool parse_printer_setting(const char* text, PrinterSetting* setting);
// The settings file's printer, else the Windows initialisation file's; false for none.
KVUTIL_INTERNAL bool read_printer_setting(PrinterSetting* setting);
// The ports a device's entry "driver,port,port..." lists, blanks after commas skipped.
KVUTIL_INTERNAL std::vector<std::string> device_ports(const char* entry);
// The entry's driver: up to the first comma.
KVUTIL_INTERNAL std::string device_driver(const char* entry);
// The device's entry in section "devices" of the Windows initialisation file.
std::string device_entry(const std::string& device);
// Runs the driver's own setup for a device and port; false when its driver cannot be
// loaded. A device whose entry names no driver or no port is left alone (true).
KVUTIL_INTERNAL bool run_driver_setup(HWND owner, const std::string& device, const std::string& port);
// Splits "name on port" at the last separator `on`; false without one.
KVUTIL_INTERNAL bool split_printer_entry(const std::string& text, const std::string& on,
                                         std::string* name, std::string* port);
// Maps a context to twips: anisotropic, 1440 units per logical inch both ways.
void map_to_twips(HDC dc);

}  // namespace kvutil
