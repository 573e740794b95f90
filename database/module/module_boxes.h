// The database window's message boxes: the module's strings under its caption.
#pragma once

#include <w16/windows.h>

#include <string>

namespace kvdbmn {

// A string of the module's resources ("" when missing).
std::string moduleText(UINT id);
// A task-modal box with the module caption over the database window.
int moduleBox(const std::string& text, UINT flags);
int moduleStringBox(UINT id, UINT flags);
// _PRINTERROR with the module's string and caption.
void moduleError(UINT id);
// Shows what the database logic reported since the last call, oldest first.
void showCoreMessages();
// The database window's help context while a dialog runs; restored when it ends.
class HelpContext {
 public:
  explicit HelpContext(DWORD context);
  ~HelpContext();
  HelpContext(const HelpContext&) = delete;
  HelpContext& operator=(const HelpContext&) = delete;

 private:
  DWORD previous_;
};

}  // namespace kvdbmn
