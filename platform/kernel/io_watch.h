// Descriptors that parts of the layer keep open besides the display and the session
// socket (the serial ports), for the hosts' waits: a wait sleeps until one of them is
// ready as well, and every wait and poll lets their owners move what is ready.
#pragma once

#include <poll.h>

#include <vector>

#pragma GCC visibility push(default)

namespace w16::io_watch {

struct Source {
  // Appends the descriptors to watch (none while there is nothing to watch).
  void (*collect)(std::vector<pollfd>& fds);
  // Moves whatever is ready, without waiting.
  void (*service)();
};

// Sources are added once and stay for the life of the process.
void add(const Source& source);

// Every source's descriptors, appended to fds.
void collect(std::vector<pollfd>& fds);
void service();

}  // namespace w16::io_watch

#pragma GCC visibility pop
