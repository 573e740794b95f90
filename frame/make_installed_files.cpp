// Build tool: writes the files the suite is installed with into the program directory,
// both from the one table of installed modules below: kaveldor.ini (the modules, the data
// folder, the first window setup) and master.dat (one document header sample per module,
// in the same order, which tells the frame which module a dropped document belongs to).
#include <document_header.h>

#include <cstdio>
#include <string>

namespace {

struct InstalledModule {
  const char* library;    // the module library's name
  const char* title;      // the icon's title
  int icon;               // the icon's number in the symbol library
  const char* type_name;  // the type name in its documents' headers
};

constexpr InstalledModule kModules[] = {
    {"KVADDR", "Address Book", 8000, "KAVELDOR AD DEFINITION"},
    {"KVCHRT", "Charts", 4000, "Kaveldor Chart Id"},  // the type name of .CHT files
    {"KVSS", "Spreadsheet", 3000, "KAVELDOR SS DEFINITION"},
    {"KVDBMN", "Database", 5000, "KAVELDOR DB DEFINITION"},
    {"KVLABL", "Labels", 7000, "KAVELDOR LB DEFINITION"},
    {"KVTERM", "Terminal", 6000, "KAVELDOR TM DEFINITION"},
};

// The documents' folder on the per-user drive, with its final backslash: the modules join
// file names to it as given.
constexpr char kDataFolder[] = "C:\\DATA\\";

bool write_settings(const std::string& path) {
  std::string text = "[Installed Applications]\n";
  for (const InstalledModule& m : kModules)
    text += std::string(m.library) + "=" + m.title + ", " + std::to_string(m.icon) + "\n";
  text += "\n[Info]\nPath=" + std::string(kDataFolder) + "\nmaxMain=1\nmodule=-1\n\n[Windows]\n";
  int index = 0;
  for (const InstalledModule& m : kModules) text += std::string(m.library) + "0=" + std::to_string(index++) + ",7,0,0,0,0\n";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

bool write_master_dat(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  constexpr unsigned count = sizeof kModules / sizeof kModules[0];
  uint8_t head[2] = {uint8_t(count), uint8_t(count >> 8)};
  bool ok = std::fwrite(head, 1, 2, out) == 2;
  for (const InstalledModule& m : kModules) {
    uint8_t record[kv::kHeaderBytes];
    kv::writeDocumentHeader(std::span<uint8_t, kv::kHeaderBytes>(record), m.type_name, 1000, "");
    ok = ok && std::fwrite(record, 1, sizeof record, out) == sizeof record;
  }
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_installed_files KAVELDOR.INI MASTER.DAT\n");
    return 2;
  }
  return write_settings(argv[1]) && write_master_dat(argv[2]) ? 0 : 1;
}
