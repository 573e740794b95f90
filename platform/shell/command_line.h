// Splitting a DOS command line into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

namespace w16::shell {

// Words are separated by blanks and tabs; a double quote starts or ends a stretch in which
// blanks belong to the word, and the quotes themselves are dropped.
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace w16::shell

#pragma GCC visibility pop
