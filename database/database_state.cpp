/*
 * Holds the module's single DatabaseState and hands out references to it.
 */
#include "database_state.h"

namespace kvdbmn {

namespace {
DatabaseState state;
}  // namespace

DatabaseState& databaseState() { return state; }

}  // namespace kvdbmn
