// What the file dialogs share: names and paths as the dialogs show them.
#pragma once

#include <w16/wintypes.h>

#include <string>

namespace kvutil {

std::string lowered(std::string text);
std::string uppered(std::string text);
// "c:\data": the current drive and directory, lowered, without a trailing backslash
// but at the root.
std::string current_directory();
// The caller's file name as the dialog starts with it: name and extension only when it
// lies in the current directory.
std::string shown_name(LPCSTR file);
// ".KDF" for the filter of the 1-based index whose first pattern is "*.KDF".
std::string filter_extension(LPCSTR filter, DWORD index);
std::string dialog_text(HWND dialog, int control);
std::string library_string(UINT id);
// FM_HELP (1, -1) to the frame: help on what the active module does.
void send_frame_help();
// Whether the last name of a path has a ".".
bool has_extension(const std::string& path);
bool is_directory(const std::string& path);
std::string in_directory(const std::string& directory, const std::string& name);
// Copies at most size - 1 characters and a NUL.
void copy_out(LPSTR buffer, int size, const std::string& text);

}  // namespace kvutil
