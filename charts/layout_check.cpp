#include "chart_check.h"

#include "chart_block.h"

namespace kvchrt {

// Until layouts from outside can be read safely, a block that carries one is refused.
bool check_layout(std::span<const uint8_t> b) {
  return get_u16(b, CB_TOTAL_SIZE) == get_u16(b, CB_STORED_SIZE);
}

}  // namespace kvchrt
