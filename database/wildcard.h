// Pattern matching of field values: "*" any run of characters, "?" any one character,
// "+" one or more further repetitions of the previous pattern character, "\" makes a
// following "*", "?", "+" or "\" ordinary. Letters match without regard to case.
#pragma once

namespace kvdbmn {

// A positive number on a match (1, or the 1-based position in the value where matching
// continued after the first "*"); 0 when it does not match; -1 when the value lies beyond
// the pattern, so that an ascending scan can stop.
int matchWildcard(const char* value, const char* pattern);
// As matchWildcard on copies without trailing blanks (the pattern's first length
// characters, all of it for 0); 1 when both are then empty.
int matchPattern(const char* value, const char* pattern, int length);

}  // namespace kvdbmn
