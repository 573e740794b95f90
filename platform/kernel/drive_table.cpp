// The drive table, the current drive and directory, and the layer's own folders.
#include "kernel/dos_path.h"
#include "kernel/drive_table.h"

#include "kernel/profile_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace w16::dos {
namespace {

namespace fs = std::filesystem;

// Creates a folder and its parents; the last one private to the user.
void make_private_folder(const std::string& path) {
  // Errors are not reported. When the folder already exists, mkdir fails and leaves its
  // permissions as they were.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  mkdir(path.c_str(), 0700);
}

std::string user_data_folder() {
  // A relative XDG_DATA_HOME is ignored, since it would move with the working folder.
  if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = getenv("HOME");
  if (!home || !*home) {
    if (passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return std::string(home ? home : "/tmp") + "/.local/share";
}

// Gives roots and paths one comparable form for locate: links resolved, no trailing slash except
// for "/". The path need not exist, as weakly_canonical resolves the part that does.
std::string normal_folder(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) p = fs::path(path).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Indexed by drive number, 0 for A:. An empty root marks an unmapped letter; a directory is a list
// of host names below the root, empty for the root itself.
struct DriveTable {
  std::array<std::string, kDriveCount> roots;
  std::array<std::vector<std::string>, kDriveCount> directories;
  int current = kDriveC;
};

// The drive whose root holds the absolute, normal host path and the host names below
// that root; the longest root wins.
bool locate(const DriveTable& table, const std::string& path, int& drive,
            std::vector<std::string>& folders) {
  size_t best_length = 0;
  drive = -1;
  for (int d = 0; d < kDriveCount; ++d) {
    const std::string& root = table.roots[d];
    if (root.empty()) continue;
    // The slash check after the prefix keeps "/database" from counting as inside "/data".
    bool inside = root == "/" || path == root ||
                  (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                   path[root.size()] == '/');
    // Equal roots do not displace each other, so the lowest letter wins between two drives on the
    // same folder.
    if (inside && (drive < 0 || root.size() > best_length)) {
      drive = d;
      best_length = root.size();
    }
  }
  if (drive < 0) return false;
  folders.clear();
  // Root "/" has length 1 and nothing is cut off, so the path's own leading "/" part is skipped in
  // the loop.
  for (const auto& part : fs::path(path.substr(best_length == 1 ? 0 : best_length)))
    if (part != "/" && !part.empty()) folders.push_back(part.string());
  return true;
}

// Fills in the defaults first, then lets the settings file and finally the environment override
// each letter. It works on a local table and must not call table(), whose first call is what runs
// it.
DriveTable load_table() {
  DriveTable table;
  table.roots['Z' - 'A'] = "/";
  std::string drive_c = layer_home() + "/drive_c";
  make_private_folder(drive_c);
  table.roots[kDriveC] = drive_c;
  table.roots[kProgramDrive] = program_folder_host();

  std::string settings = layer_home() + "/w16.ini";
  for (int d = 0; d < kDriveCount; ++d) {
    std::string letter(1, char('A' + d));
    std::optional<std::string> value = profile::read_value(settings, "drives", letter);
    if (const char* env = getenv(("W16_DRIVE_" + letter).c_str())) value = env;
    // No setting keeps the default. So does a value that is neither empty nor an absolute path.
    if (!value) continue;
    if (value->empty())
      table.roots[d].clear();
    else if ((*value)[0] == '/')
      table.roots[d] = *value;
  }
  for (std::string& root : table.roots)
    if (!root.empty()) root = normal_folder(root);

  // The current drive and directory are where the process was started, when a drive
  // holds that folder and its DOS path fits DOS's 64 characters; else C:'s root.
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  int drive;
  std::vector<std::string> folders;
  if (!ec && locate(table, normal_folder(cwd.string()), drive, folders)) {
    // Counts three characters for "Z:\" and each host name plus a separator: /home/ann on Z: gives
    // 3 + 5 + 4 = 12.
    size_t length = 3;
    for (const std::string& f : folders) length += f.size() + 1;
    if (length < 64) {
      table.current = drive;
      table.directories[drive] = folders;
    }
  }
  return table;
}

DriveTable& table() {
  static DriveTable t = load_table();
  return t;
}

}  // namespace

// The folder is settled on the first call. reload_drive_table does not read W16_HOME again, so it
// must be set before anything asks for the folder.
const std::string& layer_home() {
  static const std::string home = [] {
    const char* env = getenv("W16_HOME");
    std::string path = env && *env ? std::string(env) : user_data_folder() + "/kaveldor-w16";
    make_private_folder(path);
    return normal_folder(path);
  }();
  return home;
}

const std::string& program_folder_host() {
  static const std::string folder = [] {
    std::error_code ec;
    // The link leads to the running executable wherever it was started from; if it cannot be read,
    // the working folder stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return normal_folder(fs::current_path(ec).string());
    return normal_folder(exe.parent_path().string());
  }();
  return folder;
}

// A number out of range gives the same empty string as an unmapped letter, so callers need only
// one test.
const std::string& drive_root(int drive) {
  static const std::string none;
  if (drive < 0 || drive >= kDriveCount) return none;
  return table().roots[drive];
}

int current_drive() { return table().current; }

void set_current_drive(int drive) {
  if (!drive_root(drive).empty()) table().current = drive;
}

const std::vector<std::string>& current_directory(int drive) {
  static const std::vector<std::string> none;
  if (drive < 0 || drive >= kDriveCount) return none;
  return table().directories[drive];
}

// Does not check that the folders exist; DosChDir does so before calling.
void set_current_directory(int drive, std::vector<std::string> folders) {
  if (drive >= 0 && drive < kDriveCount) table().directories[drive] = std::move(folders);
}

// Overwrites the table in place, so references obtained earlier from drive_root or
// current_directory see the new contents.
void reload_drive_table() { table() = load_table(); }

std::string join_host(const std::string& root, const std::vector<std::string>& folders) {
  std::string path = root;
  for (const std::string& f : folders) {
    // Root "/" already ends in a slash, so a second one is not added.
    if (path.empty() || path.back() != '/') path += '/';
    path += f;
  }
  return path;
}

bool locate_host(const std::string& host, int& drive, std::vector<std::string>& folders) {
  std::string absolute = host;
  if (absolute.empty() || absolute[0] != '/') {
    std::error_code ec;
    absolute = (fs::current_path(ec) / host).string();
  }
  return locate(table(), normal_folder(absolute), drive, folders);
}

}  // namespace w16::dos
