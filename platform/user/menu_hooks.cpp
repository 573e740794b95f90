/*
 * Keeps one hook table for the process, created on first use.
 */
#include "user/menu_hooks.h"

namespace w16::user {

MenuHooks& menu_hooks() {
  static MenuHooks hooks;
  return hooks;
}

}  // namespace w16::user
