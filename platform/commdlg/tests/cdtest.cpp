/*
 * Supplies the library's exit procedure, which returns 1 to report success.
 */
#include <w16/windows.h>

W16EXPORT int WEP(int) { return 1; }
