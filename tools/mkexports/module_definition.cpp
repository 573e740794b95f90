/*
 * Reads a module-definition file into a module name and a list of exports, and writes that list as
 * the C++ source of an export table. parse_module_definition feeds the text to Parser line by
 * line; each line is split into words, and the parser remembers between lines whether an EXPORTS
 * list is open. The first bad line ends the parse with its error. export_table_source pastes
 * export names into the source unescaped, so it relies on the identifier check made while parsing.
 */
#include "module_definition.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace mkexports {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Splits a line into words; a quoted string ('...' or "...") is one word, and ';' outside
// quotes starts a comment. "@ 5" and "@5" both give the words "@" and "5".
bool split_words(std::string_view line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'' || c == '"') {
      // Only the same kind of quote closes the string, so the other kind may stand inside it. The
      // quotes stay part of the word, which makes is_identifier refuse a quoted module or export
      // name.
      size_t end = line.find(c, i + 1);
      if (end == std::string_view::npos) {
        error = "unterminated quoted string";
        return false;
      }
      words.emplace_back(line.substr(i, end + 1 - i));
      i = end + 1;
    } else if (c == '@') {
      words.emplace_back("@");
      ++i;
    } else {
      size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != ';' &&
             line[end] != '@')
        ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

bool is_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The length is limited before std::stoul, so the largest number to reach it is 99999 and it can't
// overflow. Zero is refused because an Export uses it for "none given"; out is written only on
// success.
bool parse_ordinal(std::string_view s, uint16_t& out) {
  if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  unsigned long v = std::stoul(std::string(s));
  if (v == 0 || v > 65535) return false;
  out = uint16_t(v);
  return true;
}

// Statements other than EXPORTS whose arguments are accepted and not used.
const std::set<std::string> kIgnoredStatements = {"DESCRIPTION", "EXETYPE", "CODE", "DATA", "HEAPSIZE",
                                                  "STACKSIZE"};

// Holds the state carried from line to line. file_name_ is a view, so the caller's file name must
// outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view file_name) : file_name_(file_name) {}

  // After a false return the caller must stop, as a later failure would replace the message in
  // error_.
  bool line(std::string_view text, int number) {
    number_ = number;
    std::vector<std::string> words;
    std::string error;
    if (!split_words(text, words, error)) return fail(error);
    if (words.empty()) return true;
    std::string keyword = upper(words[0]);
    if (keyword == "EXPORTS") {
      in_exports_ = true;
      words.erase(words.begin());
      return words.empty() || export_entry(words);
    }
    if (keyword == "LIBRARY" || keyword == "NAME") {
      in_exports_ = false;
      if (words.size() < 2 || !is_identifier(words[1])) return fail(keyword + " needs a module name");
      definition_.name = upper(words[1]);
      return true;
    }
    if (kIgnoredStatements.count(keyword)) {
      // An ignored statement closes the export list too, so an entry after HEAPSIZE is an unknown
      // statement.
      in_exports_ = false;
      return true;
    }
    if (in_exports_) return export_entry(words);
    return fail("unknown statement \"" + words[0] + "\"");
  }

  // Moves the members out, so it is called once, after the last line. After an error the
  // definition still holds the exports read before it.
  ParseResult result() { return {std::move(definition_), std::move(error_)}; }

 private:
  // NAME [@ordinal] [RESIDENTNAME] [NONAME] [DATA]
  bool export_entry(const std::vector<std::string>& words) {
    Export e;
    e.name = words[0];
    if (!is_identifier(e.name)) return fail("\"" + e.name + "\" is not a valid export name");
    for (size_t i = 1; i < words.size(); ++i) {
      std::string w = upper(words[i]);
      if (w == "@") {
        // A non-zero ordinal here means a second '@'. The bound is tested before words[i + 1] is
        // read.
        if (e.ordinal || i + 1 >= words.size() || !parse_ordinal(words[i + 1], e.ordinal))
          return fail("export " + e.name + ": the ordinal must be a number from 1 to 65535");
        ++i;
      } else if (w == "RESIDENTNAME") {
      } else if (w == "NONAME") {
        e.no_name = true;
      } else if (w == "DATA") {
        e.data = true;
      } else {
        return fail("export " + e.name + ": unexpected \"" + words[i] + "\"");
      }
    }
    // Checked after the loop because NONAME may stand before the ordinal, as in "G NONAME @7".
    if (e.no_name && !e.ordinal) return fail("export " + e.name + ": NONAME needs an ordinal");
    // Names clash without regard to case, so F and f can't both be listed. Ordinals are compared
    // only when given, as several exports may have 0.
    for (const Export& other : definition_.exports) {
      if (upper(other.name) == upper(e.name)) return fail("export " + e.name + " is listed twice");
      if (e.ordinal && other.ordinal == e.ordinal)
        return fail("export " + e.name + ": ordinal " + std::to_string(e.ordinal) + " is taken by " + other.name);
    }
    definition_.exports.push_back(std::move(e));
    return true;
  }

  bool fail(const std::string& message) {
    error_ = std::string(file_name_) + ":" + std::to_string(number_) + ": " + message;
    return false;
  }

  std::string_view file_name_;
  int number_ = 0;
  bool in_exports_ = false;
  ModuleDefinition definition_;
  std::string error_;
};

}  // namespace

ParseResult parse_module_definition(std::string_view text, std::string_view file_name) {
  Parser parser(file_name);
  int number = 0;
  size_t at = 0;
  // Text that is empty or ends in a newline gives one more empty line here, which has no words and
  // changes nothing. After the last line at is size + 1, which ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!parser.line(line, ++number)) break;
    at = end + 1;
  }
  return parser.result();
}

std::string export_table_source(const ModuleDefinition& definition, std::string_view module_name,
                                std::string_view file_name) {
  std::string out;
  out += "// The export table of " + std::string(module_name) + ", made by mkexports from " +
         std::string(file_name) + ".\n";
  out += "#include <w16/module_abi.h>\n\n";
  // Only the address of a datum is taken, so char stands in for whatever type it has.
  for (const Export& e : definition.exports)
    out += e.data ? "extern \"C\" char " + e.name + ";\n" : "extern \"C\" void " + e.name + "(void);\n";
  out += "\nnamespace {\n\n";
  // One entry at least, so the table has an address inside the library even when empty.
  out += "const W16Export kExports[] = {\n";
  for (const Export& e : definition.exports) {
    std::string name = e.no_name ? "nullptr" : "\"" + e.name + "\"";
    std::string address = e.data ? "static_cast<void*>(&" + e.name + ")" : "reinterpret_cast<void*>(&" + e.name + ")";
    out += "    {" + name + ", " + std::to_string(e.ordinal) + ", " + address + "},\n";
  }
  if (definition.exports.empty()) out += "    {nullptr, 0, nullptr},\n";
  out += "};\n\n";
  // The count is that of the exports, not of the rows: an empty definition has one filler row and
  // the count 0.
  out += "W16ExportRegistrar registrar(\"" + std::string(module_name) + "\", kExports, " +
         std::to_string(definition.exports.size()) + ");\n";
  out += "\n}  // namespace\n";
  return out;
}

}  // namespace mkexports
