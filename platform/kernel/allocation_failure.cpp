#include "allocation_failure.h"

#include <w16/kernel_testing.h>

namespace w16 {
namespace {
int countdown = 0;  // allocations until the failing one; 0: none armed
}

bool allocation_must_fail() { return countdown > 0 && --countdown == 0; }

}  // namespace w16

W16API void w16_fail_allocation(int nth) { w16::countdown = nth > 0 ? nth : 0; }
