/*
 * Looks up message texts by number and queues messages in the database state, where they wait
 * until takeModuleMessages fetches them.
 */
#include "module_messages.h"
#include "database_state.h"

namespace kvdbmn {

namespace {

struct StringEntry {
  int id;
  const char* text;
};
constexpr StringEntry kStrings[] = {
    {kStringInvalidDefinition, "ERROR -- Invalid Definition File."},
    {kStringLoadingDefinition, "ERROR -- Error Loading Definition."},
    {kStringWritingDefinition, "ERROR -- Writing Definition Files"},
    {kStringNoDiskSpace, "Not Enough Free Space on Drive %c: .\n%luk Bytes More Are Needed.\nProcess Terminated."},
    {kStringCannotWrite, "Cann't write to the disk.\nProcess Terminated.\n"},
    {kStringCannotDelete, "Unable to Delete File: "},
    {kStringCannotOpen, "Unable to Open Database: "},
    {kStringDeleteCaption, "Delete Database"},
    {kStringRemoveCaption, "Remove Database"},
    {kStringNotCompleted, "%s\"%s\". Deletion Not Completed."},
    {kStringNotADatabase, "This is not a Database file."},
    {kStringIndexRebuilt, "The index file %s was missing or damaged.\nIt has been made again from the database."},
};

}  // namespace

// An unknown number gives an empty string, not an error, so a new number needs its entry in
// kStrings too.
std::string moduleString(int id) {
  for (const StringEntry& s : kStrings)
    if (s.id == id) return s.text;
  return {};
}

// Without a text the table's string is queued with its placeholders unfilled, so a string
// containing %s must be formatted by the caller.
void moduleMessage(int id, const std::string& text) {
  databaseState().messages.push_back({id, text.empty() ? moduleString(id) : text});
}

std::vector<ModuleMessage> takeModuleMessages() {
  std::vector<ModuleMessage> taken;
  // The swap also empties the queue, so each message is handed out once.
  taken.swap(databaseState().messages);
  return taken;
}

}  // namespace kvdbmn
