/*
 * Keeps one shared module state, built on the first call.
 */
#include "chart_module.h"

namespace kvchrt {

ChartModule& chart_module() {
  static ChartModule module;
  return module;
}

}  // namespace kvchrt
