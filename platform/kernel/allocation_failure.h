// The forced allocation failure that tests set with w16_fail_allocation.
#pragma once

namespace w16 {

// Counts one allocation; true when it is the one that must fail.
bool allocation_must_fail();

}  // namespace w16
