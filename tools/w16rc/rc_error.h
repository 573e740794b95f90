// The one kind of failure of the resource compiler: a message that names the script's
// file and line ("menus.rc:12: ..."), ready for the build log.
#pragma once

#include <stdexcept>
#include <string>

namespace w16rc {

struct Location {
  std::string file;
  int line = 0;
};

struct RcError : std::runtime_error {
  RcError(const Location& at, const std::string& message)
      : std::runtime_error(at.file + ":" + std::to_string(at.line) + ": " + message) {}
};

}  // namespace w16rc
