// KVRVK's entry points: the library's start and end, and _CONVERT.
#include "convert_strings.h"
#include "converter_strings.h"
#include "corrabel_reader.h"

#include <kvconverter.h>

namespace {
HINSTANCE g_instance = 0;
}  // namespace

extern "C" {

int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_instance = instance;
  return 1;
}

int WEP(int) { return 1; }

int16_t _CONVERT(WORD context, WORD message, int16_t word, void* pointer, ConverterHostProc host) {
  switch (message) {
    case CV_GETNAME:
      kvconv::load_string(g_instance, IDS_FORMAT_NAME, word, pointer);
      return 0;
    case CV_GETEXTENSION:
      kvconv::load_string(g_instance, IDS_EXTENSION, word, pointer);
      return 0;
    case CV_IMPORT:
      return host ? kvrvk::import_corrabel(g_instance, context, HFILE(word), pointer, host) : 0;
    default:
      return 0;  // CV_EXPORT among them: this converter only reads
  }
}

}  // extern "C"
