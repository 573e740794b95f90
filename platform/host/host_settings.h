// The screen settings of the host and the two hosts that use them.
#pragma once

#include <w16/host.h>

#include "user/host_backend.h"

#include <memory>

namespace w16::host {

struct Settings {
  int width = 1024;
  int height = 768;
  int dpi_x = 96;
  int dpi_y = 96;
  bool monochrome = false;
  int scale = 1;
  // Headless host: follow the monotonic clock instead of moving only when told.
  bool real_clock = false;
};

// W16_SCREEN=WIDTHxHEIGHT, W16_DPI=N or NxM, W16_COLORS=2, W16_SCALE=N; bad values are
// ignored with a message.
Settings settings_from_environment();
// One --w16-... option; false when the argument is not one of ours.
bool parse_option(const char* arg, Settings& settings, W16HostKind& kind);
Settings& current_settings();

std::unique_ptr<Backend> make_headless_backend();
// Null, with a message on stderr, when SDL cannot open a window.
std::unique_ptr<Backend> make_sdl_backend(const Settings& settings);

}  // namespace w16::host
