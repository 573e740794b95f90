// The database window's message boxes, and the help context while a dialog runs.
#include "module_boxes.h"

#include <kvutil.h>

#include "module_messages.h"
#include "module_state.h"

namespace kvdbmn {

std::string moduleText(UINT id) {
  // A string longer than 511 characters is cut to fit.
  char text[512] = {};
  LoadString(moduleState().module_instance, id, text, sizeof text);
  return text;
}

int moduleBox(const std::string& text, UINT flags) {
  ModuleState& m = moduleState();
  return MessageBox(m.database_window, text.c_str(), m.caption, flags | MB_TASKMODAL);
}

int moduleStringBox(UINT id, UINT flags) { return moduleBox(moduleText(id), flags); }

void moduleError(UINT id) {
  ModuleState& m = moduleState();
  _PRINTERROR(m.database_window, m.module_instance, m.caption, id, MB_OK | MB_ICONEXCLAMATION);
}

void showCoreMessages() {
  for (const ModuleMessage& message : takeModuleMessages()) moduleBox(message.text, MB_OK | MB_ICONEXCLAMATION);
}

// Keeping the earlier context lets dialogs nest: the list criteria opened from Define List View go
// from 5040 to 5033, and back to 5040 when they close. Objects must end in the reverse order of
// their making, as locals do.
HelpContext::HelpContext(DWORD context) : previous_(moduleState().help_context) {
  moduleState().help_context = context;
}

HelpContext::~HelpContext() { moduleState().help_context = previous_; }

}  // namespace kvdbmn
