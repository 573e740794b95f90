// A host folder of its own for a test whose files an independent tool (python3-dbf,
// Python's csv module, LibreOffice) reads or writes, reached by the layer as drive Z:.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kvdbmn;

struct HostFolder {
  std::filesystem::path host;
  HostFolder() {
    char name[] = "/tmp/kvhostXXXXXX";
    if (mkdtemp(name)) host = name;
  }
  ~HostFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(host, ignored);
  }
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

  // The DOS path of a name in the folder.
  std::string dos(const std::string& name = "") const {
    std::string path = "Z:" + host.string() + "/" + name;
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    return path;
  }
  std::string operator/(const std::string& name) const { return (host / name).string(); }

  // Runs a Python script with arguments through the system's Python (where python3-dbf
  // lives) and answers what it printed.
  std::string python(const std::string& script, const std::string& arguments = "") const {
    const std::filesystem::path file = host / "script.py";
    std::ofstream(file) << script;
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + file.string() + " " + arguments + " 2>&1").c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }
};

