// Program start: main() of every program of the suite hands over to w16_main.
#include <w16/host.h>
#include <w16/module_abi.h>

#include <filesystem>
#include <string>
#include <strings.h>

#include "host/session_pump.h"
#include "kernel/codepage.h"
#include "kernel/dos_path.h"
#include "kernel/library_loading.h"
#include "kernel/program_run.h"

namespace {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL

bool is_embedding_switch(const char* arg) {
  return strcasecmp(arg, "-Embedding") == 0 || strcasecmp(arg, "/Embedding") == 0;
}

// One argument as WinMain sees it: an existing host file or folder becomes its DOS path,
// anything else ("/Embedding") stays as it is, in the ANSI code page.
std::string command_line_argument(const std::string& arg) {
  std::error_code ec;
  if (!arg.empty() && std::filesystem::exists(arg, ec)) {
    std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
    if (!ec)
      if (std::optional<std::string> dos = w16::dos::from_host(absolute.lexically_normal().string()))
        return w16::cp::utf8_to_ansi(w16::cp::oem_to_utf8(*dos));
  }
  return w16::cp::utf8_to_ansi(arg);
}

}  // namespace

W16API int w16_main(int argc, char** argv, const char* module_name, W16WinMainProc winmain) {
  // The layer's own options (--w16-host=, --w16-screen=, ...) choose the screen and are
  // taken out before the program sees its command line.
  w16_host_configure(&argc, argv);
  // A program of the suite takes part in the user's session, so that a second start
  // finds it and hands over its command line. A second start that comes while the first
  // is still starting waits for it, and then finds it.
  w16::host::hold_start_up(module_name);
  w16::host::start_session();
  HINSTANCE instance = w16::modules::start_program(module_name ? module_name : "");
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (is_embedding_switch(argv[i])) w16::kernel::set_started_for_embedding(true);
    if (i > 1) command_line += ' ';
    command_line += command_line_argument(argv[i]);
  }
  return winmain(instance, 0, command_line.data(), kShowNormal);
}
