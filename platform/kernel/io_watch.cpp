/*
 * Keeps the registered sources in one process-wide list and calls their collect or service
 * functions in the order added.
 */
#include "kernel/io_watch.h"

namespace w16::io_watch {

namespace {

std::vector<Source>& sources() {
  static std::vector<Source> s;
  return s;
}

}  // namespace

void add(const Source& source) { sources().push_back(source); }

void collect(std::vector<pollfd>& fds) {
  for (const Source& s : sources()) s.collect(fds);
}

void service() {
  for (const Source& s : sources()) s.service();
}

}  // namespace w16::io_watch
