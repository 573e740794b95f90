// The forced file faults that tests set in kernel_testing.h: a failing write, a disk
// with little room left, and a process that ends between two file steps.
#pragma once

#include <cstddef>

namespace w16::faults {

// Of a write of `count` bytes, how many may reach the file (fewer when a forced failure
// or the room left stops it); counts the write as one file step.
size_t writable(size_t count);

// Counts one step that changes a file (a creation, a commit, a rename, a deletion);
// the process ends here when this is the step a test asked for.
void file_step();

}  // namespace w16::faults
