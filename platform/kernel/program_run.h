// How the program runs, as the layer's own libraries need to know it: the program start and
// the host tell the kernel, and anything above reads it here.
#pragma once

// The layer's own libraries (OLESVR) reach this from outside the layer's library.
#pragma GCC visibility push(default)

namespace w16::kernel {

// True when the program's command line held the embedding switch ("-Embedding" or
// "/Embedding", any case) as a word of its own: it was started to serve a container.
bool started_for_embedding();
void set_started_for_embedding(bool yes);

// True when the layer's clock is real time (the monotonic clock, the screen's host, or the
// headless host with the real clock); false when it moves only as the program waits or a
// test moves it, where a wait for another process cannot be measured by it.
bool clock_follows_real_time();
void set_clock_follows_real_time(bool yes);

}  // namespace w16::kernel

#pragma GCC visibility pop
