// KVRTY's entry points: the library's start and end, and _CONVERT.
#include "convert_strings.h"
#include "tessaly_reader.h"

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
  return kvconv::convert_reader(g_instance, kvrty::import_tessaly, context, message, word, pointer, host);
}

}  // extern "C"
