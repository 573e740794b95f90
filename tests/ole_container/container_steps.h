// The test container's step file: one step per line, run in order.
//
//   # a comment                       blank lines and comments are skipped
//   paste embedded                    OleCreateFromClip (drawn by its picture)
//   paste link                        OleCreateLinkFromClip
//   file embedded PATH                OleCreateFromFile, the class from the file's extension
//   file link PATH                    OleCreateLinkFromFile
//   new CLASS                         OleCreate
//   template PATH                     OleCreateFromTemplate
//   save PATH                         the container's document written to PATH
//   load PATH                         the document's objects let go, PATH's loaded instead
//   draw window [PATH]                the window repainted (every object through OleDraw);
//                                     with PATH, its client area written there as a .bmp
//   draw bitmap PATH                  every object drawn into a bitmap, written as a .bmp
//   draw metafile PATH                every object drawn into a metafile written at PATH
//   bounds N                          OleQueryBounds of object N
//   activate N [VERB]                 OleActivate, verb 1 unless given
//   close N | delete N | release N    OleClose, OleDelete, OleRelease
//   wait notification N KIND [SECONDS]
//                                     waits (30 seconds unless given) until object N hears
//                                     KIND (changed, saved, closed, renamed, release) once
//                                     more than the earlier waits for it took
//   pause MS                          serves messages and the session for MS milliseconds
//   frame start [ARGUMENTS]           starts the suite's frame (beside this program)
//   frame command ID                  sends the frame WM_COMMAND ID, as its menu would
//   frame copy                        the frame's Copy, repeated until the clipboard holds
//                                     an object (the frame may still be starting)
//   frame update                      the frame's Save, which is Update for an embedded chart
//   frame close                       asks the frame to close
//   quit                              lets go of every object and ends (also at the end)
//
// Objects are numbered from 1 in the order they were made or loaded. Words are separated by
// spaces; PATH, CLASS and ARGUMENTS are the rest of the line. Paths are DOS paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olecontainer {

enum class Op {
  paste_embedded,
  paste_link,
  file_embedded,
  file_link,
  create,
  from_template,
  save,
  load,
  draw_window,
  draw_bitmap,
  draw_metafile,
  bounds,
  activate,
  close,
  remove,
  release,
  wait_notification,
  pause,
  frame_start,
  frame_command,
  frame_copy,
  frame_update,
  frame_close,
  quit,
};

struct Step {
  int line = 0;
  std::string source;  // the line as written, without blanks around it
  Op op = Op::quit;
  std::string text;  // a path, a class name or the frame's arguments
  int object = 0;    // 1-based, for the steps that name one
  int number = 0;    // a verb, a command, milliseconds, seconds
  int kind = 0;      // the notification waited for
};

struct ParsedLine {
  std::optional<Step> step;  // nothing for a blank line, a comment or an error
  std::string error;         // why the line is no step; empty when it is one or is skipped
};

ParsedLine parse_step(std::string_view line, int line_number);

struct StepError {
  int line = 0;
  std::string message;
};

struct StepFile {
  std::vector<Step> steps;
  std::vector<StepError> errors;  // one for each line that is no step
};

StepFile parse_steps(std::string_view text);

// The notification's name in the log ("changed", "release", ...), or its number.
std::string notification_name(int kind);

}  // namespace olecontainer
