// What the frame's parts offer one another.
#pragma once

#include <w16/windows.h>

#include <string>

namespace frame {

// frame_window.cpp
LRESULT ZELFRAMEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool register_frame_class(HINSTANCE instance);
void layout_frame(int width, int height);

// frame_commands.cpp: a WM_COMMAND of the frame window; false when it is not the frame's.
bool frame_command(HWND hwnd, WPARAM command, LPARAM lParam);

// dropped_files.cpp
void drop_files(HANDLE drop);
// Opens a document as for a dropped file: its module gets a window and AM_OPENFILE.
bool open_document(const std::string& path);
void activate_from_second_start(const char* command_line);

// window_setup.cpp
bool restore_window_setup(const std::string& document_path, bool embedding);
void save_window_setup();
WORD ENUMWINDOWSCALLBACK(WORD module_index, HWND window, WORD number);

// stub_windows.cpp
bool register_stub_classes();
HWND create_stub(int module);

// help.cpp
LRESULT CHECKHELPKEY(int code, WPARAM wParam, LPARAM lParam);
void make_help_file_name();
bool install_help_hook();
void help_request(int kind, LPARAM data);
void help_message(WPARAM command, LPARAM data);
void end_help();

// title_window.cpp
bool show_title_window();
void remove_title_window();

// about_boxes.cpp
void run_about_box();

// launch_menu.cpp
bool add_launch_items();
void launch_item(int n);
void run_tutorial();

// server_state.cpp
void server_state(WPARAM code);
void revoke_servers();

}  // namespace frame
