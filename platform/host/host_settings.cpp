/*
 * Fills the host's settings from W16_ environment variables and from --w16- options, with the same
 * parsers behind both. A parser writes its results only after the whole value has passed, so a bad
 * one leaves the earlier setting in place and warn() reports it. The options are applied to
 * settings the environment has already filled, so they override it.
 */
#include "host/host_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace w16::host {

namespace {

// Screen sizes and densities that make sense for a Windows 3.x screen.
bool parse_size(const char* text, int& width, int& height) {
  int w = 0, h = 0;
  char tail = 0;
  // The extra %c catches trailing text: "640x480" converts two items, "640x480i" three and is
  // refused.
  if (sscanf(text, "%dx%d%c", &w, &h, &tail) != 2) return false;
  if (w < 320 || h < 200 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

bool parse_dpi(const char* text, int& dx, int& dy) {
  int x = 0, y = 0;
  char tail = 0;
  int n = sscanf(text, "%dx%d%c", &x, &y, &tail);
  // A single number serves both directions: "120" gives 120 by 120.
  if (n == 1) y = x;
  else if (n != 2) return false;
  if (x < 48 || y < 48 || x > 600 || y > 600) return false;
  dx = x;
  dy = y;
  return true;
}

bool parse_scale(const char* text, int& scale) {
  int s = 0;
  char tail = 0;
  if (sscanf(text, "%d%c", &s, &tail) != 1 || s < 1 || s > 8) return false;
  scale = s;
  return true;
}

bool parse_clock(const char* text, bool& real) {
  if (strcmp(text, "real") == 0) real = true;
  else if (strcmp(text, "virtual") == 0) real = false;
  else return false;
  return true;
}

void warn(const char* what, const char* value) {
  fprintf(stderr, "w16: %s \"%s\" is not understood; the default is used\n", what, value);
}

}  // namespace

Settings settings_from_environment() {
  Settings s;
  if (const char* v = getenv("W16_SCREEN"); v && *v && !parse_size(v, s.width, s.height))
    warn("W16_SCREEN", v);
  if (const char* v = getenv("W16_DPI"); v && *v && !parse_dpi(v, s.dpi_x, s.dpi_y))
    warn("W16_DPI", v);
  if (const char* v = getenv("W16_SCALE"); v && *v && !parse_scale(v, s.scale))
    warn("W16_SCALE", v);
  // Any value but "2" leaves colour on, without a warning.
  if (const char* v = getenv("W16_COLORS"); v && strcmp(v, "2") == 0) s.monochrome = true;
  if (const char* v = getenv("W16_CLOCK"); v && *v && !parse_clock(v, s.real_clock)) warn("W16_CLOCK", v);
  return s;
}

// True means the argument is used up, even when its value was bad, so w16_host_configure() removes
// it. An unknown --w16- name gives false and stays for the program.
bool parse_option(const char* arg, Settings& s, W16HostKind& kind) {
  if (!arg || strncmp(arg, "--w16-", 6) != 0) return false;
  const char* opt = arg + 6;
  // The '=' must follow the name directly, so "screens=1" does not match "screen"; the result
  // points at the text after it.
  auto value = [&](const char* name) -> const char* {
    size_t n = strlen(name);
    return strncmp(opt, name, n) == 0 && opt[n] == '=' ? opt + n + 1 : nullptr;
  };
  if (const char* v = value("host")) {
    if (strcmp(v, "headless") == 0) kind = W16_HOST_HEADLESS;
    else if (strcmp(v, "sdl") == 0) kind = W16_HOST_SDL;
    else warn("--w16-host", v);
  } else if (const char* v = value("screen")) {
    if (!parse_size(v, s.width, s.height)) warn("--w16-screen", v);
  } else if (const char* v = value("dpi")) {
    if (!parse_dpi(v, s.dpi_x, s.dpi_y)) warn("--w16-dpi", v);
  } else if (const char* v = value("scale")) {
    if (!parse_scale(v, s.scale)) warn("--w16-scale", v);
  } else if (const char* v = value("clock")) {
    if (!parse_clock(v, s.real_clock)) warn("--w16-clock", v);
  } else if (strcmp(opt, "mono") == 0) {
    s.monochrome = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace w16::host
