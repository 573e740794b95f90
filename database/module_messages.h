// The module's messages to the user, by string number. They are collected here and shown
// by the module's window once it exists; the database logic never shows a box itself.
#pragma once

#include <string>
#include <vector>

namespace kvdbmn {

// String numbers and texts of the module's string table used by the database core.
constexpr int kStringInvalidDefinition = 300;  // "ERROR -- Invalid Definition File."
constexpr int kStringLoadingDefinition = 301;  // "ERROR -- Error Loading Definition."
constexpr int kStringWritingDefinition = 313;  // "ERROR -- Writing Definition Files"
constexpr int kStringNoDiskSpace = 552;
constexpr int kStringCannotWrite = 553;
constexpr int kStringCannotDelete = 330;      // "Unable to Delete File: "
constexpr int kStringCannotOpen = 331;        // "Unable to Open Database: "
constexpr int kStringDeleteCaption = 563;     // "Delete Database"
constexpr int kStringRemoveCaption = 564;     // "Remove Database"
constexpr int kStringNotCompleted = 571;      // "%s\"%s\". Deletion Not Completed."
constexpr int kStringNotADatabase = 584;      // "This is not a Database file."
// A missing or damaged index file that was made again from the table.
constexpr int kStringIndexRebuilt = 1101;

std::string moduleString(int id);

struct ModuleMessage {
  int id;
  std::string text;
};
// Reports a message; the text is the string's, or the formatted text given.
void moduleMessage(int id, const std::string& text = std::string());
// The messages reported since the last call, oldest first (taken by the window or a test).
std::vector<ModuleMessage> takeModuleMessages();

}  // namespace kvdbmn
