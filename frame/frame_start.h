// The frame's start-up sequence, main loop and shut-down.
#pragma once

#include <w16/windows.h>

#include <string>

namespace frame {

struct CommandLine {
  std::string document_path;
  bool embedding = false;
};
// The document path and the embedding switch ("-Embedding" or "/Embedding", any case).
// A document path that does not fit the frame's 80 bytes is dropped.
CommandLine parse_command_line(const char* text);

// Runs the start-up sequence. True when the frame runs and the main loop should follow;
// false when the start stopped (the program then ends with exit code 0). The program
// directory is that of the program's file unless one is given (ending in "\").
bool start_frame(HINSTANCE instance, const char* command_line,
                 const char* program_directory = nullptr);
// GetMessage until WM_QUIT; answers WM_QUIT's wParam.
int main_loop();
// Terminates the modules, KVUTIL and the suite's libraries; answers exit_code.
int shut_down(int exit_code);

// Frees every loaded instance of the suite's libraries.
void purge_suite_libraries();

}  // namespace frame
