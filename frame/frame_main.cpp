// The program's entry: start the frame, run its loop, end it.
#include <w16/windows.h>

#include "frame_start.h"

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  if (!frame::start_frame(instance, command_line)) {
    frame::shut_down(0);
    return 0;
  }
  return frame::shut_down(frame::main_loop());
}
