// The 36 built-in number formats, expanded for the current international settings.
#pragma once

#include "core/library_internal.h"

#include <w16/wintypes.h>

#include <string_view>

namespace kvutil {

constexpr int kFormatCount = 36;
constexpr int kGeneralTag = 1;
constexpr int kCharacterTag = 0;
constexpr int kMemoTag = 32;
constexpr int kFirstDateTag = 14;

// A template expanded with the current international settings.
KVUTIL_INTERNAL std::string_view expand_format_template(std::string_view template_text, char* out,
                                                        size_t size);

// The expanded format of a tag; empty for a tag that is not built in.
std::string_view builtin_format(long tag);

// Frees the expanded formats.
void free_builtin_formats();

}  // namespace kvutil
