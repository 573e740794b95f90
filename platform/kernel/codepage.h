// The layer's two code pages where they meet the host: Windows-1252 ("ANSI") for text
// and code page 437 ("OEM") for DOS data and names. Host text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Internal seams are visible outside libw16 so the layer's own tests can call them.
#pragma GCC visibility push(default)

namespace w16::cp {

char32_t ansi_to_unicode(uint8_t c);
char32_t oem_to_unicode(uint8_t c);
// -1 when the character has no place in the code page.
int unicode_to_ansi(char32_t u);
int unicode_to_oem(char32_t u);

std::string ansi_to_utf8(std::string_view ansi);
std::string oem_to_utf8(std::string_view oem);
// Characters without a place in the code page become fallback.
std::string utf8_to_ansi(std::string_view utf8, char fallback = '?');
std::string utf8_to_oem(std::string_view utf8, char fallback = '?');
// Whether every character of the UTF-8 text has a place in the code page.
bool utf8_fits_oem(std::string_view utf8);

}  // namespace w16::cp

#pragma GCC visibility pop
