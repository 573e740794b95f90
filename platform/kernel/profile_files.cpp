// GetProfileString and friends on WIN.INI and on private profile files.
#include <w16/kernel_profile.h>

#include "kernel/codepage.h"
#include "kernel/dos_names.h"
#include "kernel/dos_path.h"
#include "kernel/path_resolution.h"
#include "kernel/profile_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// WIN.INI as the layer first writes it: the US international settings of Windows 3.1
// and the layer's own printer as the default and only device.
constexpr std::string_view kDefaultWinIni =
    "[windows]\r\n"
    "device=Kaveldor PDF Printer,KVPDF,FILE:\r\n"
    "\r\n"
    "[intl]\r\n"
    "iCountry=1\r\n"
    "sCountry=United States\r\n"
    "sLanguage=enu\r\n"
    "iDate=0\r\n"
    "sDate=/\r\n"
    "iTime=0\r\n"
    "sTime=:\r\n"
    "iTLZero=0\r\n"
    "s1159=AM\r\n"
    "s2359=PM\r\n"
    "sShortDate=M/d/yy\r\n"
    "sLongDate=dddd, MMMM dd, yyyy\r\n"
    "sDecimal=.\r\n"
    "sThousand=,\r\n"
    "iDigits=2\r\n"
    "iLZero=0\r\n"
    "iMeasure=1\r\n"
    "sList=,\r\n"
    "iCurrency=0\r\n"
    "iCurrDigits=2\r\n"
    "iNegCurr=0\r\n"
    "sCurrency=$\r\n"
    "\r\n"
    "[devices]\r\n"
    "Kaveldor PDF Printer=KVPDF,FILE:,LPT1:\r\n";

const std::string& win_ini() {
  static const std::string path = w16::dos::layer_home() + "/WIN.INI";
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT)
    w16::profile::replace_file(path, kDefaultWinIni);
  return path;
}

// The host file a private profile name stands for, empty when its folder does not exist.
std::string profile_host_path(LPCSTR file_name) {
  std::string oem = w16::dos::oem_from_ansi(file_name);
  if (oem.find_first_of("\\/:") == std::string::npos) {
    const std::string& home = w16::dos::layer_home();
    if (std::optional<std::string> host = w16::dos::find_in_folder(home, oem))
      return home + "/" + *host;
    if (!w16::dos::creatable_name(oem)) return {};
    return home + "/" + w16::cp::oem_to_utf8(oem);
  }
  w16::dos::ResolvedPath path;
  if (w16::dos::resolve(oem, path) != w16::dos::kDosOk || path.folders.empty()) return {};
  return path.host();
}

int copy_text(std::string_view text, LPSTR buffer, int size) {
  size_t n = std::min(text.size(), size_t(size - 1));
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return int(n);
}

// Names one after another, each NUL-terminated, and one more NUL at the end. A list
// that does not fit is cut as Windows cuts it: the last name that starts shortened to
// fit, two NULs in the last two bytes, and size - 2 answered.
int copy_list(const std::vector<std::string>& names, LPSTR buffer, int size) {
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  size_t room = size_t(size), at = 0;
  for (const std::string& name : names) {
    if (at + name.size() + 2 > room) {
      // A name that filled the buffer to its last byte leaves no room for the next.
      size_t n = at + 2 <= room ? room - 2 - at : 0;
      memcpy(buffer + at, name.data(), n);
      buffer[room - 2] = 0;
      buffer[room - 1] = 0;
      return size - 2;
    }
    memcpy(buffer + at, name.data(), name.size());
    at += name.size();
    buffer[at++] = 0;
  }
  buffer[at] = 0;
  if (at == 0 && room > 1) buffer[1] = 0;
  return int(at);
}

int get_string(const std::string& host, LPCSTR section, LPCSTR key, LPCSTR default_value,
               LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  if (!section)
    return copy_list(host.empty() ? std::vector<std::string>() : w16::profile::read_sections(host),
                     buffer, size);
  if (!key)
    return copy_list(
        host.empty() ? std::vector<std::string>() : w16::profile::read_keys(host, section), buffer,
        size);
  std::optional<std::string> value;
  if (!host.empty()) value = w16::profile::read_value(host, section, key);
  return copy_text(value ? *value : std::string_view(default_value ? default_value : ""), buffer,
                   size);
}

UINT get_int(const std::string& host, LPCSTR section, LPCSTR key, int default_value) {
  if (!section || !key || host.empty()) return UINT(default_value);
  std::optional<std::string> value = w16::profile::read_value(host, section, key);
  if (!value) return UINT(default_value);
  std::string_view v = *value;
  bool negative = !v.empty() && v[0] == '-';
  if (negative) v.remove_prefix(1);
  uint32_t number = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    number = (number * 10 + uint32_t(c - '0')) & 0xFFFF;
  }
  return UINT(negative ? (0x10000 - number) & 0xFFFF : number);
}

BOOL write_string(const std::string& host, LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!section) return key ? FALSE : TRUE;  // all nulls: nothing is held back to flush
  if (host.empty()) return FALSE;
  std::optional<std::string_view> k, v;
  if (key) k = key;
  if (value) v = value;
  return w16::profile::write_value(host, section, k, v) ? TRUE : FALSE;
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file_name) {
  if (!file_name) return get_string({}, section, key, default_value, buffer, size);
  return get_string(profile_host_path(file_name), section, key, default_value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file_name) {
  return get_int(file_name ? profile_host_path(file_name) : std::string(), section, key,
                 default_value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name) {
  if (!file_name) return FALSE;
  return write_string(profile_host_path(file_name), section, key, value);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size) {
  return get_string(win_ini(), section, key, default_value, buffer, size);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value) {
  return get_int(win_ini(), section, key, default_value);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return write_string(win_ini(), section, key, value);
}
