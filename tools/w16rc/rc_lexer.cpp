/*
 * Turns script text into a flat list of tokens in one forward pass. The scanning methods share a
 * cursor and a current location: the main loop looks at one character, hands over to the method
 * for that kind of text, and gets the cursor back just past what was consumed. A token copies the
 * location it starts at, so a later error can name it, and newlines and line markers keep that
 * location current. Bad input throws RcError, so a returned list covers the whole text and ends
 * with an End token.
 */
#include "rc_lexer.h"

#include "kernel/codepage.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

namespace w16rc {
namespace {

// The cast is needed because char may be signed, and isalpha is undefined for the negative values
// that UTF-8 bytes would then give.
bool name_start(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
// Bare file names ("logo.xpm", "pics\\logo.xpm") are names too.
bool name_char(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == '.' || c == '\\' || c == '/'; }

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file) : text_(text) { at_.file = file, at_.line = 1; }

  std::vector<Token> run() {
    std::vector<Token> tokens;
    bool line_start = true;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        if (at_.line < INT_MAX) ++at_.line;
        ++pos_, line_start = true;
        continue;
      }
      if (std::isspace(uint8_t(c))) {
        ++pos_;
        continue;
      }
      // Blanks keep line_start true, so an indented # still opens a directive. After a token or
      // comment on the same line, # is an unexpected character.
      if (c == '#' && line_start) {
        directive();
        continue;
      }
      line_start = false;
      if (c == '/' && peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      if (c == '/' && peek(1) == '*') {
        block_comment();
        continue;
      }
      Token t;
      t.at = at_;
      if (c == '"') {
        t.kind = TokenKind::String;
        t.text = string_literal();
      } else if (std::isdigit(uint8_t(c))) {
        number(t);
      } else if (name_start(c)) {
        t.kind = TokenKind::Name;
        size_t start = pos_;
        while (pos_ < text_.size() && name_char(text_[pos_])) ++pos_;
        t.text = std::string(text_.substr(start, pos_ - start));
      } else if (std::string_view(",|+-()~{}&").find(c) != std::string_view::npos) {
        t.kind = TokenKind::Punct;
        t.text = std::string(1, c);
        ++pos_;
      } else {
        throw RcError(at_, std::string("unexpected character '") + c + "'");
      }
      tokens.push_back(std::move(t));
    }
    // End carries the last line reached, so an error about missing text points there.
    Token end;
    end.at = at_;
    tokens.push_back(end);
    return tokens;
  }

 private:
  // Gives NUL past the end, so callers can look ahead without a bounds check.
  char peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  // For # 7 "menus.rc" the line becomes 6, and the newline that run() reads next makes it 7. A
  // marker without a quoted name keeps the current file.
  void directive() {
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;  // the newline itself advances the line count
    line.remove_prefix(1);
    auto skip_blanks = [&] {
      while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (line.substr(0, 4) == "line") line.remove_prefix(4), skip_blanks();
    if (line.empty() || !std::isdigit(uint8_t(line[0]))) return;  // #pragma and the like
    // Line numbers run from 1 to the largest int, as C's own #line allows.
    int64_t number = 0;
    while (!line.empty() && std::isdigit(uint8_t(line[0]))) {
      number = number * 10 + (line[0] - '0');
      // Checked at each digit: the value before is at most 2147483647, so one more step fits
      // int64_t however many digits follow.
      if (number > INT_MAX) throw RcError(at_, "line number in a line marker beyond 2147483647");
      line.remove_prefix(1);
    }
    skip_blanks();
    if (!line.empty() && line[0] == '"') {
      size_t close = line.find('"', 1);
      if (close != std::string_view::npos) at_.file = std::string(line.substr(1, close - 1));
    }
    // The marker names the line that follows it.
    at_.line = int(number) - 1;
  }

  void block_comment() {
    Location start = at_;
    pos_ += 2;
    while (pos_ + 1 < text_.size() && !(text_[pos_] == '*' && text_[pos_ + 1] == '/')) {
      if (text_[pos_] == '\n') ++at_.line;
      ++pos_;
    }
    if (pos_ + 1 >= text_.size()) throw RcError(start, "comment without its end");
    pos_ += 2;
  }

  // A leading 0 without x is still decimal, so 010 is 10. The limit is tested at each digit,
  // before the 64-bit sum could wrap: 0xFFFFFFFF passes and 0x100000000 fails.
  void number(Token& t) {
    t.kind = TokenKind::Number;
    size_t start = pos_;
    uint64_t v = 0;
    bool hex = text_[pos_] == '0' && (peek(1) == 'x' || peek(1) == 'X');
    if (hex) pos_ += 2;
    size_t digits = 0;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      int d;
      if (std::isdigit(uint8_t(c))) d = c - '0';
      else if (hex && std::isxdigit(uint8_t(c))) d = std::tolower(uint8_t(c)) - 'a' + 10;
      else break;
      v = v * (hex ? 16 : 10) + uint64_t(d);
      if (v > 0xFFFFFFFFull) throw RcError(at_, "number too large");
      ++pos_, ++digits;
    }
    if (hex && digits == 0) throw RcError(at_, "hexadecimal number without digits");
    // strchr also matches the terminating NUL of its list, so the second test keeps a NUL byte in
    // the text from passing as a suffix.
    while (pos_ < text_.size() && std::strchr("LlUu", text_[pos_]) && text_[pos_]) {
      if (text_[pos_] == 'L' || text_[pos_] == 'l') t.is_long = true;
      ++pos_;
    }
    // 12abc fails here instead of splitting into a number and a name; the message quotes up to the
    // first wrong character, 12a.
    if (pos_ < text_.size() && name_char(text_[pos_]))
      throw RcError(at_, "bad number '" + std::string(text_.substr(start, pos_ + 1 - start)) + "'");
    t.value = uint32_t(v);
    t.text = std::string(text_.substr(start, pos_ - start));
  }

  // The string's bytes: escapes give bytes as they stand, the rest is UTF-8 text.
  std::string string_literal() {
    Location start = at_;
    ++pos_;
    std::string out, run;
    // Converts the plain text gathered so far. Converting it back and comparing catches text that
    // the conversion would change or lose.
    auto flush = [&] {
      std::string ansi = w16::cp::utf8_to_ansi(run);
      if (w16::cp::ansi_to_utf8(ansi) != run)
        throw RcError(start, "text that is not UTF-8 or has a character outside Windows-1252");
      out += ansi;
      run.clear();
    };
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') throw RcError(start, "string without its closing quote");
      char c = text_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one, so "a""b" is a single literal holding a"b.
        if (peek(0) == '"') {
          run += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c != '\\') {
        run += c;
        continue;
      }
      // The text before the escape must go out first, or the escape's byte would land ahead of it.
      flush();
      if (pos_ >= text_.size()) throw RcError(start, "string without its closing quote");
      char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // In menu texts \a and \b both mark the right-aligned part.
        case 'a': case 'b': out += '\b'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case 'x': {
          int v = 0, n = 0;
          // Takes two digits at most, so \x414 is the byte 0x41 followed by the character 4.
          while (n < 2 && std::isxdigit(uint8_t(peek(0)))) {
            char h = text_[pos_++];
            v = v * 16 + (std::isdigit(uint8_t(h)) ? h - '0' : std::tolower(uint8_t(h)) - 'a' + 10);
            ++n;
          }
          if (!n) throw RcError(start, "\\x without hexadecimal digits");
          out += char(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // Up to three digits: \101 gives 65 and \377 gives 255, while \400 comes to 256 and is
            // refused.
            int v = e - '0', n = 1;
            while (n < 3 && peek(0) >= '0' && peek(0) <= '7') v = v * 8 + (text_[pos_++] - '0'), ++n;
            if (v > 0xFF) throw RcError(start, "octal escape beyond a byte");
            out += char(v);
          } else {
            throw RcError(start, std::string("unknown escape \\") + e);
          }
      }
    }
    flush();
    return out;
  }

  // A view, so the caller's text must outlive the lexer; tokens hold copies and do not depend on
  // it.
  std::string_view text_;
  size_t pos_ = 0;
  Location at_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text, const std::string& file_name) {
  return Lexer(text, file_name).run();
}

}  // namespace w16rc
