// Temporary file names in a folder private to the user.
//
// Every temporary file lives in the layer home's drive_c/TEMP, made 0700 and checked to
// be the user's own folder before each use, wherever drive C: has been mapped: no other
// user can see the names, take one first or plant a link under one. A new file is
// created with O_EXCL, so a name is never handed out twice.
#include <w16/kernel_file.h>

#include "kernel/dos_path.h"
#include "kernel/path_resolution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr size_t kTempNameSize = 144;  // the caller's buffer, as Windows 3.x asks for

// The private folder, or empty when it cannot be made or is not the user's alone.
std::string temp_folder() {
  std::string drive_c = w16::dos::layer_home() + "/drive_c";
  mkdir(drive_c.c_str(), 0700);
  std::string folder = drive_c + "/TEMP";
  mkdir(folder.c_str(), 0700);
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 077) && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string temp_name(const std::string& prefix_oem, UINT unique) {
  char name[16];
  snprintf(name, sizeof name, "~%s%04X.TMP", prefix_oem.c_str(), unsigned(unique));
  return name;
}

// Up to three characters of the prefix that may stand in a DOS name, upper-cased.
std::string usable_prefix(LPCSTR prefix) {
  std::string oem = w16::dos::oem_from_ansi(prefix);
  std::string out;
  for (char c : oem) {
    if (out.size() == 3) break;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || uint8_t(c) >= 0x80 ||
              std::strchr("!#$%&'()-@^_`{}~", c);
    out += ok ? c : '_';
  }
  return out;
}

// The ANSI DOS path of a host file in the temporary folder, or empty when it is too long
// for the caller's buffer.
std::string dos_path_of(const std::string& folder, const std::string& name) {
  std::optional<std::string> folder_dos = w16::dos::from_host(folder);
  if (!folder_dos) return {};
  std::string dos = *folder_dos + (folder_dos->back() == '\\' ? "" : "\\") + name;
  std::string ansi = w16::dos::ansi_from_oem(dos);
  return ansi.size() < kTempNameSize ? ansi : std::string();
}

}  // namespace

UINT GetTempFileName(BYTE drive_letter, LPCSTR prefix, UINT unique, LPSTR temp_file_name) {
  (void)drive_letter;  // every temporary file lives in the private folder
  if (!temp_file_name) return 0;
  std::string folder = temp_folder();
  if (folder.empty()) return 0;
  std::string pre = usable_prefix(prefix);

  if (unique != 0) {
    std::string path = dos_path_of(folder, temp_name(pre, unique));
    if (path.empty()) return 0;
    memcpy(temp_file_name, path.c_str(), path.size() + 1);
    return unique;
  }
  std::random_device random;
  unsigned start = random();
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    UINT number = UINT((start + i) % 0xFFFF + 1);
    std::string name = temp_name(pre, number);
    std::string host = folder + "/" + name;
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    close(fd);
    std::string path = dos_path_of(folder, name);
    if (path.empty()) {
      unlink(host.c_str());
      return 0;
    }
    memcpy(temp_file_name, path.c_str(), path.size() + 1);
    return number;
  }
  return 0;
}

BYTE GetTempDrive(char drive_letter) {
  (void)drive_letter;
  std::string folder = temp_folder();
  std::optional<std::string> dos = folder.empty() ? std::nullopt : w16::dos::from_host(folder);
  return dos ? BYTE((*dos)[0]) : BYTE('C');
}
