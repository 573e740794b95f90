// The number and date format engine, shared by the exported formatting routines.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

#include <string_view>

namespace kvutil {

// Width of a text in device units.
using MeasureText = int (*)(void* context, const char* text, int length);

struct FormatRequest {
  std::string_view format;    // an expanded format, up to three sections
  bool general = false;       // the General rules of the built-in format
  double number = 0.0;
  const char* text = nullptr; // the caller's text, for "@"
  int width_in_characters = 0;
  MeasureText measure = nullptr;  // fitting in device units when set
  void* measure_context = nullptr;
  int width_in_units = 0;
};

// Formats into the engine's static result of 512 bytes and returns it.
KVUTIL_INTERNAL char* format_value(const FormatRequest& request);

// The serial-day value's parts, as the date and time tokens show them.
struct SerialParts {
  int year, month, day, weekday;  // weekday 0 Sunday
  int hour, minute, second;
};
KVUTIL_INTERNAL SerialParts split_serial_day(double value);

// The date and time tokens: index 0 "m" ... 16 "@", 17 "@@". Loaded once.
constexpr int kDateTokenCount = 18;
const char* date_token(int index);

}  // namespace kvutil
