// How the program runs, as the layer's own libraries need to know it.
#pragma once

// The layer's own libraries (OLESVR) reach this from outside the layer's library.
#pragma GCC visibility push(default)

namespace w16::host {

// True when the program's command line holds the embedding switch ("-Embedding" or
// "/Embedding", any case) as a word of its own: it was started to serve a container.
bool started_for_embedding();

// True when the layer's clock is real time (the screen's host, or the headless host with
// the real clock); false when it moves only as the program waits or a test moves it, where
// a wait for another process cannot be measured by it.
bool clock_follows_real_time();

}  // namespace w16::host

#pragma GCC visibility pop
