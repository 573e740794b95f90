// DOS names and short aliases of host folder entries.
#include "kernel/dos_names.h"

#include "kernel/codepage.h"
#include "kernel/file_stamp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace w16::dos {
namespace {

// Capitals of the Latin letters, for the letters of code page 437 that have one.
char32_t latin_upper(char32_t u) {
  if (u >= 'a' && u <= 'z') return u - 0x20;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
  if (u == 0xFF) return 0x178;
  return u;
}

const std::array<uint8_t, 256>& upper_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      t[c] = uint8_t(c);
      if (c >= 'a' && c <= 'z') t[c] = uint8_t(c - 0x20);
      if (c >= 0x80) {
        int upper = cp::unicode_to_oem(latin_upper(cp::oem_to_unicode(uint8_t(c))));
        if (upper >= 0) t[c] = uint8_t(upper);
      }
    }
    return t;
  }();
  return table;
}

// Characters DOS allows in a name besides letters, digits and the high half.
constexpr std::string_view kNamePunctuation = "!#$%&'()-@^_`{}~";

bool allowed_in_name(uint8_t c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return kNamePunctuation.find(char(c)) != std::string_view::npos;
}

// The name and extension parts an alias is made from: blanks dropped, leading dots
// dropped, the extension after the last dot, characters DOS does not allow as '_'.
struct AliasBasis {
  std::string base;  // up to 6 characters
  std::string ext;   // up to 3 characters
};

AliasBasis alias_basis(std::string_view host_name) {
  std::string oem = oem_upper(cp::utf8_to_oem(host_name, '_'));
  std::string cleaned;
  for (char c : oem) {
    if (c == ' ') continue;
    if (c == '.' && cleaned.empty()) continue;
    cleaned += (c == '.' || allowed_in_name(uint8_t(c))) ? c : '_';
  }
  AliasBasis basis;
  size_t dot = cleaned.rfind('.');
  std::string base = cleaned.substr(0, dot);
  if (dot != std::string::npos) basis.ext = cleaned.substr(dot + 1, 3);
  base.erase(std::remove(base.begin(), base.end(), '.'), base.end());
  basis.base = base.substr(0, 6);
  if (basis.base.empty()) basis.base = "_";
  return basis;
}

std::string make_alias(const AliasBasis& basis, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::string name = basis.base.substr(0, 8 - std::min<size_t>(tail.size(), 8)) + tail;
  if (!basis.ext.empty()) name += "." + basis.ext;
  return name;
}

// When an entry was made, in nanoseconds; 0 where the file system does not say.
int64_t birth_time(const std::string& folder, const std::string& name) {
  struct statx sx;
  std::string path = folder + "/" + name;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 ||
      !(sx.stx_mask & STATX_BTIME))
    return 0;
  return int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

std::vector<FolderEntry> read_folder(const std::string& host_folder, bool& ok) {
  std::vector<FolderEntry> entries;
  ok = false;
  DIR* dir = opendir(host_folder.c_str());
  if (!dir) return entries;
  ok = true;
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), {}});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.host < b.host; });

  std::set<std::string> taken;
  std::vector<size_t> need_alias;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& host = entries[i].host;
    if (cp::utf8_fits_oem(host)) {
      std::string dos = oem_upper(cp::utf8_to_oem(host));
      if (fits_8_3(dos) && taken.insert(dos).second) {
        entries[i].dos = dos;
        continue;
      }
    }
    need_alias.push_back(i);
  }
  // Numbers go by creation time, then name, so a new file takes the next free number and
  // the aliases already handed out stay as they were.
  std::vector<std::pair<int64_t, size_t>> order;
  for (size_t i : need_alias) order.emplace_back(birth_time(host_folder, entries[i].host), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, unsigned> next_number;  // per basis, so equal bases count on
  for (const auto& [birth, i] : order) {
    AliasBasis basis = alias_basis(entries[i].host);
    unsigned& number = next_number[basis.base + "." + basis.ext];
    std::string alias;
    do alias = make_alias(basis, ++number);
    while (!taken.insert(alias).second);
    entries[i].dos = alias;
  }
  return entries;
}

struct CachedFolder {
  FileStamp stamp;
  std::vector<FolderEntry> entries;
};

constexpr size_t kCachedFolders = 128;

std::map<std::string, CachedFolder>& folder_cache() {
  static std::map<std::string, CachedFolder> cache;
  return cache;
}

// The 11-character field form of a name or pattern: name padded to 8, extension to 3,
// '*' filling the rest of its field with '?'.
std::array<char, 11> field_form(std::string_view name) {
  std::array<char, 11> f;
  f.fill(' ');
  std::string_view base = name, ext;
  if (name != "." && name != "..") {
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1);
    }
  }
  auto fill = [&f](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) f[at + j] = '?';
        return;
      }
      f[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return f;
}

}  // namespace

std::string oem_upper(std::string_view oem) {
  const auto& table = upper_table();
  std::string out(oem);
  for (char& c : out) c = char(table[uint8_t(c)]);
  return out;
}

bool fits_8_3(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (std::string_view part : {base, ext})
    for (char c : part)
      if (!allowed_in_name(uint8_t(c))) return false;
  return true;
}

const std::vector<FolderEntry>* list_folder(const std::string& host_folder) {
  FileStamp stamp = FileStamp::of(host_folder);
  struct stat st;
  if (!stamp.exists || stat(host_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto& cache = folder_cache();
  auto it = cache.find(host_folder);
  if (it != cache.end() && it->second.stamp.still_valid(stamp)) return &it->second.entries;
  bool ok;
  std::vector<FolderEntry> entries = read_folder(host_folder, ok);
  if (!ok) return nullptr;
  if (it == cache.end() && cache.size() >= kCachedFolders) cache.clear();
  CachedFolder& slot = cache[host_folder];
  slot = {stamp, std::move(entries)};
  return &slot.entries;
}

namespace {

// Whether a host name is its own DOS name without looking at the rest of its folder: it
// fits 8.3 as it stands, upper case already. Any case twin of such a name sorts after it
// (capitals come first in ASCII and UTF-8 alike), so the plain name is always its own.
bool is_own_dos_name(std::string_view host_name) {
  if (!cp::utf8_fits_oem(host_name)) return false;
  std::string oem = cp::utf8_to_oem(host_name);
  return fits_8_3(oem) && oem_upper(oem) == oem;
}

}  // namespace

std::optional<std::string> find_in_folder(const std::string& host_folder,
                                          std::string_view dos_name) {
  if (dos_name.empty()) return std::nullopt;
  std::string wanted = oem_upper(dos_name);
  // "NAME." names the file NAME, as in DOS.
  if (wanted.size() > 1 && wanted.back() == '.' && wanted != "..") wanted.pop_back();
  std::string wanted_host = cp::oem_to_utf8(wanted);
  struct stat st;
  if (is_own_dos_name(wanted_host) && lstat((host_folder + "/" + wanted_host).c_str(), &st) == 0)
    return wanted_host;
  const std::vector<FolderEntry>* entries = list_folder(host_folder);
  if (!entries) return std::nullopt;
  for (const FolderEntry& e : *entries)
    if (e.dos == wanted) return e.host;
  for (const FolderEntry& e : *entries)
    if (cp::utf8_fits_oem(e.host) && oem_upper(cp::utf8_to_oem(e.host)) == wanted) return e.host;
  return std::nullopt;
}

std::string dos_name_in_folder(const std::string& host_folder, std::string_view host_name) {
  struct stat st;
  if (is_own_dos_name(host_name) &&
      lstat((host_folder + "/" + std::string(host_name)).c_str(), &st) == 0)
    return std::string(host_name);
  const std::vector<FolderEntry>* entries = list_folder(host_folder);
  if (!entries) return {};
  auto it = std::lower_bound(entries->begin(), entries->end(), host_name,
                             [](const FolderEntry& e, std::string_view n) { return e.host < n; });
  if (it == entries->end() || it->host != host_name) return {};
  return it->dos;
}

bool matches_wildcard(std::string_view pattern, std::string_view dos_name) {
  std::array<char, 11> p = field_form(pattern), n = field_form(dos_name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace w16::dos
