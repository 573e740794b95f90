// The test libraries write what happens to them into an environment variable of the
// process, which outlives their unloading: "KTONE:LIBMAIN:33;KTONE:WEP:0;".
#pragma once

#include <w16/wintypes.h>

#include <stdlib.h>

#include <string>

inline void log_event(const char* module, const char* event, int value) {
  const char* old = getenv("KT_EVENTS");
  std::string log = old ? old : "";
  log += std::string(module) + ":" + event + ":" + std::to_string(value) + ";";
  setenv("KT_EVENTS", log.c_str(), 1);
}
