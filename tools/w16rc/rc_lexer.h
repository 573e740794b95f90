// Tokens of a preprocessed resource script.
//
// The preprocessor's line markers ("# 12 \"menus.rc\"" or "#line 12 \"menus.rc\"") set
// the file and line that later tokens report; other directives left in the text
// (#pragma) are skipped. Strings take the script's escapes (\n \t \\ \" \a \b, octal,
// \x hex, and "" for a quote) and are turned from UTF-8 into Windows-1252.
#pragma once

#include "rc_error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w16rc {

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;     // the name, the punctuation, or the string's ANSI bytes
  uint32_t value = 0;   // numbers
  bool is_long = false; // a number written with the L suffix
  Location at;
};

// Throws RcError for a character that starts no token, an unterminated string, or text
// that does not fit Windows-1252.
std::vector<Token> tokenize(std::string_view text, const std::string& file_name);

}  // namespace w16rc
