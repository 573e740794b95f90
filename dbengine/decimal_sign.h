// The decimal sign of the international settings, which record images and number texts
// exchanged with callers carry; files always hold ".".
#pragma once

namespace kvdbw {

char decimal_sign();

}  // namespace kvdbw
