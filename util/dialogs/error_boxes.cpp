// Message boxes for failures, with texts from a string table.
#include "dialogs/error_boxes.h"

#include "core/library_strings.h"
#include "core/library_text.h"
#include "core/message_box.h"

#include <kvutil.h>
#include <w16/windows.h>

namespace {

// Turns string-table ids into modal message boxes and hands back the button the user chose. There
// are two paths: _PRINTERROR reads the caller's own instance through error_text and shows the text
// over the caller's window, while the file and allocation errors read the library's strings and
// end in system_error_box. Texts are built in fixed local buffers and returned as std::string, so
// no buffer outlives its function.
constexpr int kMessageSize = 200;  // at most 199 characters and a NUL
constexpr char kNoString[] = "Error Loading Message String - Could be Out of Memory";

// The boxes of the file and allocation errors: system-modal, stop icon, no owner.
int system_error_box(LPCSTR caption, const std::string& text) {
  return kvutil::show_message_box(0, text.c_str(), caption, MB_SYSTEMMODAL | MB_ICONHAND);
}

int file_error(LPCSTR caption, UINT id) {
  char text[kMessageSize];
  kvutil::load_library_string(id, text, sizeof text);
  return system_error_box(caption, text);
}

}  // namespace

namespace kvutil {

std::string error_text(HINSTANCE instance, UINT string_id) {
  char text[kMessageSize];
  // LoadString gives the number of characters copied, so a missing id and an empty string both end
  // in the fallback text.
  if (LoadString(instance, string_id, text, sizeof text) <= 0) return kNoString;
  return text;
}

std::string allocation_error_text(UINT string_id, WORD code) {
  char format[kMessageSize];
  char text[kMessageSize + 8];
  load_library_string(string_id, format, sizeof format);
  // The table's text is itself the format and must hold one conversion that takes the code. A WORD
  // needs at most four hexadecimal digits, 4866 giving 1302, and the 8 extra bytes of the buffer
  // take that growth.
  wsprintf(text, format, code);
  return text;
}

}  // namespace kvutil

int _PRINTERROR(HWND owner, HINSTANCE instance, LPCSTR caption, UINT string_id, UINT flags) {
  return kvutil::show_message_box(owner, kvutil::error_text(instance, string_id).c_str(), caption,
                                  flags | MB_TASKMODAL);
}

int _FILEWRITEERROR(LPCSTR caption) { return file_error(caption, IDS_FILE_WRITE_ERROR); }
int _FILEREADERROR(LPCSTR caption) { return file_error(caption, IDS_FILE_READ_ERROR); }
int _FILEOPENERROR(LPCSTR caption) { return file_error(caption, IDS_FILE_OPEN_ERROR); }

int _GLOBALALLOCATEERROR(LPCSTR caption, WORD code) {
  return system_error_box(caption, kvutil::allocation_error_text(IDS_GLOBAL_ALLOCATE_ERROR, code));
}
int _WINDOWSALLOCATEERROR(LPCSTR caption, WORD code) {
  return system_error_box(caption, kvutil::allocation_error_text(IDS_WINDOWS_ALLOCATE_ERROR, code));
}
int _LOCALALLOCATEERROR(LPCSTR caption, WORD code) {
  return system_error_box(caption, kvutil::allocation_error_text(IDS_LOCAL_ALLOCATE_ERROR, code));
}
