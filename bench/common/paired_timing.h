// Two sides of one comparison, timed in alternation inside one benchmark: each iteration
// runs the suite's side and its peer, so a noisy machine slows both alike. Reports each
// side's median time per round and the ratio of the medians as the benchmark's counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kvbench {

class PairedTiming {
 public:
  // Alternates which side goes first, so neither always runs on caches the other warmed.
  template <class Ours, class Peer>
  void round(Ours&& ours, Peer&& peer) {
    if (ours_.size() % 2) {
      peer_.push_back(time(peer));
      ours_.push_back(time(ours));
    } else {
      ours_.push_back(time(ours));
      peer_.push_back(time(peer));
    }
  }

  // Counters "ours_ms", "<peer>_ms" and the ratio of ours over the peer's ("ratio", or
  // "ratio_<peer>" for a named peer; below 1 is faster).
  void report(benchmark::State& state, const std::string& peer = "peer") {
    double o = median(ours_), p = median(peer_);
    state.counters["ours_ms"] = o * 1e3;
    state.counters[peer + "_ms"] = p * 1e3;
    state.counters[peer == "peer" ? std::string("ratio") : "ratio_" + peer] = p > 0 ? o / p : 0;
  }

 private:
  template <class F>
  static double time(F& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  }
  std::vector<double> ours_, peer_;
};

}  // namespace kvbench
