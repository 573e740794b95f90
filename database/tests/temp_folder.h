// A DOS folder of its own for a test's database files, on drive C: of the test's layer
// home (which the test program removes afterwards).
#pragma once

#include <string>

#include <w16/kernel.h>

using namespace kvdbmn;

struct TempFolder {
  std::string path;
  TempFolder() {
    static int count = 0;
    std::string folder = "C:\\DBT" + std::to_string(++count);
    DosMkDir(folder.c_str());
    path = folder + "\\";
  }
  std::string operator/(const std::string& name) const { return path + name; }
};

