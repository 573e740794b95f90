/*
 * Dispatches a converter's messages, reading the shared word argument as a buffer size for the two
 * string answers and as a file handle for the import.
 */
#include "convert_strings.h"

#include "converter_strings.h"

#include <w16/windows.h>

namespace kvconv {

void load_string(HINSTANCE instance, UINT id, int16_t size, void* buffer) {
  if (!buffer || size <= 0) return;
  LoadString(instance, id, static_cast<LPSTR>(buffer), size);
}

int16_t convert_reader(HINSTANCE instance, ImportProc import, WORD context, WORD message, int16_t word,
                       void* pointer, ConverterHostProc host) {
  switch (message) {
    case CV_GETNAME:
      load_string(instance, IDS_FORMAT_NAME, word, pointer);
      return 0;
    case CV_GETEXTENSION:
      load_string(instance, IDS_EXTENSION, word, pointer);
      return 0;
    case CV_IMPORT:
      // Without a host callback the document has nowhere to go, so the import is not started.
      return host ? import(instance, context, HFILE(word), pointer, host) : 0;
    default:
      return 0;
  }
}

}  // namespace kvconv
