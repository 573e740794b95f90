#include "kernel/program_run.h"

namespace {

bool g_started_for_embedding = false;
bool g_clock_follows_real_time = true;  // the monotonic clock, until a host installs its own

}  // namespace

namespace w16::kernel {

bool started_for_embedding() { return g_started_for_embedding; }
void set_started_for_embedding(bool yes) { g_started_for_embedding = yes; }
bool clock_follows_real_time() { return g_clock_follows_real_time; }
void set_clock_follows_real_time(bool yes) { g_clock_follows_real_time = yes; }

}  // namespace w16::kernel
