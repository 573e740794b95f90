// The stand-in spreadsheet module: it initialises, agrees to close, has no documents and
// answers 0 to everything else, the chart requests included.
#include <module_protocol.h>
#include <w16/windows.h>

extern "C" {

W16EXPORT int LIBMAIN(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
W16EXPORT int WEP(int) { return 1; }

W16EXPORT LPARAM _SENDAPP(HINSTANCE, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case AM_INIT: {
      // The block is lent for the call; the title is the one field a module writes.
      ModuleInit* init = reinterpret_cast<ModuleInit*>(lParam);
      if (init) lstrcpyn(init->title, "Spreadsheet", sizeof init->title);
      return 1;
    }
    case AM_QUERYCLOSE:
      return 1;
    default:
      return 0;
  }
}

}
