// The system colours, with WIN.INI [colors] read at first use.
#pragma once

#include <w16/winuser.h>

namespace w16::user {

// A brush of the colour, kept for the life of the layer (never delete it).
HBRUSH sys_color_brush(int index);
// WNDCLASS hbrBackground: a brush, or a COLOR_ index + 1.
HBRUSH class_brush(HBRUSH background);

}  // namespace w16::user
