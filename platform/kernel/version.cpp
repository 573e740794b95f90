// What the layer tells programs about the Windows they run on.
#include <w16/kernel_misc.h>
#include <w16/kernel_testing.h>

namespace {

constexpr DWORD kVersion = 0x05000A03;  // Windows 3.10, DOS 5.0
constexpr DWORD kWinFlags = WF_ENHANCED | WF_PMODE | WF_CPU386;

DWORD version_override = 0;
DWORD win_flags_override = 0;

}  // namespace

W16API DWORD GetVersion(void) { return version_override ? version_override : kVersion; }

W16API DWORD GetWinFlags(void) { return win_flags_override ? win_flags_override : kWinFlags; }

W16API void w16_set_version(DWORD version) { version_override = version; }

W16API void w16_set_win_flags(DWORD flags) { win_flags_override = flags; }
