// Profile files: parsing, the read cache and whole-file writes.
#include "kernel/profile_store.h"

#include <w16/kernel_text.h>

#include "kernel/file_stamp.h"
#include "kernel/folder_lock.h"
#include "kernel/host_file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <map>

namespace w16::profile {
namespace {

// Answers each request by scanning a file's lines; there is no index of sections or keys. Reads go
// through load, which keeps one parsed text per path and parses again once the file's stamp no
// longer matches; read_value and read_keys then use sections_named to find the lines of a section.
// write_value edits a private copy of that text under a folder lock, serializes it and passes it
// to replace_file. Only load changes the cache, so readers learn of an edit through the file
// itself.
constexpr std::string_view kBlanks = " \t";

// The result points into the caller's text and must not outlive it. Input that is empty or all
// blanks gives an empty view.
std::string_view trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// "[name]" lines open sections; the name is what stands between the brackets.
bool section_of(std::string_view line, std::string_view& name) {
  line = trim(line);
  if (line.empty() || line[0] != '[') return false;
  // A header without its closing bracket still counts: "[Fonts" opens "Fonts". Text after the
  // first ']' is ignored: in "[ab] x" close is 3, so 2 characters are taken from index 1.
  size_t close = line.find(']');
  name = trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// "key = value" lines inside a section; comments (';') and lines without '=' are not keys.
bool entry_of(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return !key.empty();
}

// Both ends must hold the same quote character, and just one pair goes. A lone quote is kept,
// because the size test stops it from matching itself as both ends.
std::string unquote(std::string_view value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

struct ProfileText {
  std::vector<std::string> lines;  // without their line ends
};

// "a\r\nb" and "a\r\nb\r\n" both give two lines: a last line without an end is kept, and a final
// line end adds no empty line. serialize therefore ends the last line even where the file did not.
ProfileText parse(std::string_view bytes) {
  ProfileText text;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string_view line =
        bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return text;
}

std::string serialize(const ProfileText& text) {
  std::string bytes;
  for (const std::string& line : text.lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

struct CachedFile {
  FileStamp stamp;
  ProfileText text;
};

// Map nodes stay in place, so a text returned by load survives the loading of other paths. Loading
// the same path again after a change replaces it.
std::map<std::string, CachedFile>& cache() {
  static std::map<std::string, CachedFile> files;
  return files;
}

bool read_whole(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char block[8192];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    bytes.append(block, size_t(n));
  }
  close(fd);
  return true;
}

// The parsed file as it is on disk now.
const ProfileText& load(const std::string& path) {
  // The stamp is taken before the bytes are read. If the file changes in between, the cached text
  // carries the older stamp and a later load compares against that, not against a stamp newer than
  // the text.
  FileStamp stamp = FileStamp::of(path);
  auto& files = cache();
  auto it = files.find(path);
  if (it != files.end() && it->second.stamp.still_valid(stamp)) return it->second.text;
  CachedFile& slot = files[path];
  slot = CachedFile{};
  std::string bytes;
  // A missing file gives an empty text, which lets write_value build a new file from nothing.
  if (!stamp.exists || !read_whole(path, bytes)) return slot.text;
  slot.stamp = stamp;
  slot.text = parse(bytes);
  return slot.text;
}

// Line ranges of the sections with a name: header index and the index past the last line.
struct Range {
  // end is SIZE_MAX while the section is still open during the scan.
  size_t header, end;
};

std::vector<Range> sections_named(const ProfileText& text, std::string_view section) {
  std::vector<Range> ranges;
  std::string_view name;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    if (!section_of(text.lines[i], name)) continue;
    // Any header closes the open range, even one with the same name. Searching "a" in the lines
    // "[a]", "x=1", "[b]", "[A]" gives the ranges 0 to 2 and 3 to 4.
    if (!ranges.empty() && ranges.back().end == SIZE_MAX) ranges.back().end = i;
    if (same_name(name, section)) ranges.push_back({i, SIZE_MAX});
  }
  if (!ranges.empty() && ranges.back().end == SIZE_MAX) ranges.back().end = text.lines.size();
  return ranges;
}

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  // Upper-casing works in place and keeps the length, so names of different sizes cannot match.
  if (a.size() != b.size()) return false;
  std::string ua(a), ub(b);
  for (size_t at = 0; at < ua.size(); at += 0x8000) {
    // Pieces of at most 0x8000 keep the count within 16 bits: 0x9000 characters go as 0x8000 and
    // then 0x1000.
    UINT n = UINT(std::min<size_t>(ua.size() - at, 0x8000));
    AnsiUpperBuff(ua.data() + at, n);
    AnsiUpperBuff(ub.data() + at, n);
  }
  return ua == ub;
}

std::optional<std::string> read_value(const std::string& host_file, std::string_view section,
                                      std::string_view key) {
  const ProfileText& text = load(host_file);
  std::vector<Range> ranges = sections_named(text, trim(section));
  // When a section name occurs twice, only the first one is read; write_value sets keys in that
  // same one.
  if (ranges.empty()) return std::nullopt;
  std::string_view k, v;
  for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i)
    if (entry_of(text.lines[i], k, v) && same_name(k, trim(key))) return unquote(v);
  return std::nullopt;
}

std::vector<std::string> read_keys(const std::string& host_file, std::string_view section) {
  const ProfileText& text = load(host_file);
  std::vector<Range> ranges = sections_named(text, trim(section));
  std::vector<std::string> keys;
  if (ranges.empty()) return keys;
  std::string_view k, v;
  for (size_t i = ranges[0].header + 1; i < ranges[0].end; ++i) {
    if (!entry_of(text.lines[i], k, v)) continue;
    bool seen = false;
    // A repeated key is listed once, in the spelling of its first line, which is also the line
    // read_value takes.
    for (const std::string& earlier : keys) seen = seen || same_name(earlier, k);
    if (!seen) keys.emplace_back(k);
  }
  return keys;
}

std::vector<std::string> read_sections(const std::string& host_file) {
  const ProfileText& text = load(host_file);
  std::vector<std::string> names;
  std::string_view name;
  for (const std::string& line : text.lines) {
    if (!section_of(line, name)) continue;
    bool seen = false;
    for (const std::string& earlier : names) seen = seen || same_name(earlier, name);
    if (!seen) names.emplace_back(name);
  }
  return names;
}

bool write_value(const std::string& host_file, std::string_view section,
                 const std::optional<std::string_view>& key,
                 const std::optional<std::string_view>& value) {
  section = trim(section);
  // section_of would end the name at the first ']', so such a section could not be found again.
  if (section.empty() || has_line_break(section) || section.find(']') != std::string_view::npos)
    return false;
  std::string_view wanted_key;
  if (key) {
    wanted_key = trim(*key);
    if (wanted_key.empty() || has_line_break(wanted_key) ||
        wanted_key.find('=') != std::string_view::npos || wanted_key[0] == '[' ||
        wanted_key[0] == ';')
      return false;
  }
  if (value && has_line_break(*value)) return false;

  // Taken before the load and held to the end, so that the text being edited and the file being
  // replaced belong to one locked step.
  FolderLock lock(folder_of(host_file));
  // This is a copy: if the write fails, the cached text has not picked up the edit.
  ProfileText text = load(host_file);
  std::vector<Range> ranges = sections_named(text, section);
  std::string_view k, v;
  // Removal goes through every section with the name, not just the first; otherwise a later
  // duplicate would come into view for read_value.
  if (!key || !value) {
    bool changed = false;
    // Later ranges first, so the indexes of earlier ones stay valid.
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
      // Fetched anew for each range because an erase invalidates iterators from the erased place
      // on. The key loop below erases only past the header, so first stays valid there.
      auto first = text.lines.begin();
      if (!key) {
        text.lines.erase(first + long(r->header), first + long(r->end));
        changed = true;
        continue;
      }
      // Runs backwards so that an erase does not shift lines still to be visited. With header 2
      // and end 5 it visits 4, then 3.
      for (size_t i = r->end; i-- > r->header + 1;) {
        if (entry_of(text.lines[i], k, v) && same_name(k, wanted_key)) {
          text.lines.erase(first + long(i));
          changed = true;
        }
      }
    }
    // Removing something that is not there succeeds without writing or creating a file.
    if (!changed) return true;
  } else {
    std::string line = std::string(wanted_key) + "=" + std::string(*value);
    if (ranges.empty()) {
      if (!text.lines.empty() && !trim(text.lines.back()).empty()) text.lines.emplace_back();
      text.lines.push_back("[" + std::string(section) + "]");
      text.lines.push_back(line);
    } else {
      const Range& r = ranges[0];
      // after ends up just past the last line that is not blank, so a new key joins the others
      // ahead of the blank lines before the next header. With "[a]", "x=1", "", "[b]" it is 2.
      size_t found = SIZE_MAX, after = r.header + 1;
      for (size_t i = r.header + 1; i < r.end && found == SIZE_MAX; ++i) {
        if (entry_of(text.lines[i], k, v) && same_name(k, wanted_key)) found = i;
        if (!trim(text.lines[i]).empty()) after = i + 1;
      }
      if (found != SIZE_MAX)
        text.lines[found] = line;
      else
        text.lines.insert(text.lines.begin() + long(after), line);
    }
  }
  // No reload here: the rename gave the file a new inode, so the next read sees the change.
  return replace_file(host_file, serialize(text));
}

bool replace_file(const std::string& host_file, std::string_view bytes) {
  // A link stays a link: the file it names is replaced.
  std::string target = host_file;
  // realpath fails for a file that does not exist yet, and the given path is then used. The string
  // it returns is allocated and must be freed here.
  if (char* real = realpath(host_file.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  return dos::save_whole_host_file(
      target, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace w16::profile
