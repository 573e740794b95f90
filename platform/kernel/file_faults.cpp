#include "file_faults.h"

#include <w16/kernel_testing.h>

#include <unistd.h>

#include <algorithm>

namespace w16::faults {
namespace {
int failing_write = 0;  // writes until the failing one; 0: none armed
long long room = -1;    // bytes files may still take; negative: no limit
int ending_step = 0;    // file steps until the process ends; 0: none armed

constexpr int kEndedStatus = 86;
}  // namespace

void file_step() {
  if (ending_step > 0 && --ending_step == 0) _exit(kEndedStatus);
}

size_t writable(size_t count) {
  file_step();
  if (failing_write > 0 && --failing_write == 0) return 0;
  if (room < 0) return count;
  size_t fits = std::min<size_t>(count, size_t(room));
  room -= static_cast<long long>(fits);
  return fits;
}

}  // namespace w16::faults

W16API void w16_fail_write(int nth) { w16::faults::failing_write = nth > 0 ? nth : 0; }

W16API void w16_limit_written_bytes(long long bytes) { w16::faults::room = bytes < 0 ? -1 : bytes; }

W16API void w16_end_process_at_file_step(int nth) {
  w16::faults::ending_step = nth > 0 ? nth : 0;
}
