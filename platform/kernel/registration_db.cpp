// The registration database in its file.
//
// The file is text, Windows-1252, CR LF, one line per key in tree order, each key's path
// from the root, then " = " and the value when it has one:
//
//   HKEY_CLASSES_ROOT\KVChart = Kaveldor Chart
//   HKEY_CLASSES_ROOT\KVChart\protocol
//   HKEY_CLASSES_ROOT\KVChart\protocol\StdFileEditing\server = K:\KAVELDOR.EXE
//
// Names therefore hold no '\' and no " = ", and values no line break; the calls refuse
// names and values that would not read back.
#include <w16/shellapi.h>

#include "kernel/dos_path.h"
#include "kernel/file_stamp.h"
#include "kernel/folder_lock.h"
#include "kernel/handle_table.h"
#include "kernel/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps a tree of named keys in memory as a copy of one text file and serves the Reg calls from
// it. Each call turns its handle and subkey into a path from the root, and Database looks that
// path up after refresh has reread the file if its stamp changed. Calls that change the tree hold
// the folder lock from before the lookup until save has written the whole file. Handles store
// paths rather than pointers, since a reread frees every node below the root.
constexpr std::string_view kRootName = "HKEY_CLASSES_ROOT";
// read_line skips this line because it does not start with the root name.
constexpr std::string_view kHeader = "; w16 registration database";

// An absent value differs from an empty one: only the latter is saved with " = " after the path.
// Children are held by pointer, so a Key keeps its address when its parent's list grows.
struct Key {
  std::string name;
  std::optional<std::string> value;
  std::vector<std::unique_ptr<Key>> children;
};

Key* child(Key& key, std::string_view name) {
  for (auto& c : key.children)
    if (w16::profile::same_name(c->name, name)) return c.get();
  return nullptr;
}

using KeyPath = std::vector<std::string>;

// Empty parts are dropped, so "\a\\b\" gives "a" and "b", and an empty text gives an empty path,
// meaning the starting key itself. No result means a name that cannot be stored.
std::optional<KeyPath> split_path(std::string_view text) {
  KeyPath path;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\\', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(at, end - at);
    if (!name.empty()) {
      if (name.find(" = ") != std::string_view::npos ||
          name.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
      path.emplace_back(name);
    }
    at = end + 1;
  }
  return path;
}

// Pointers from find and make lead into the tree and die at the next refresh that rereads the
// file, so use them before calling in again. make and remove change memory only; the caller must
// save.
class Database {
 public:
  Key* find(const KeyPath& path) {
    refresh();
    Key* key = &root_;
    for (const std::string& name : path)
      if (!(key = child(*key, name))) return nullptr;
    return key;
  }

  Key* make(const KeyPath& path, bool& created) {
    refresh();
    return make_loaded(path, created);
  }

  bool remove(const KeyPath& path) {
    // The root has no parent to be erased from.
    if (path.empty()) return false;
    KeyPath parent_path(path.begin(), path.end() - 1);
    Key* parent = find(parent_path);
    if (!parent) return false;
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
      if (w16::profile::same_name((*it)->name, path.back())) {
        // The children belong to the key, so everything below it goes too.
        parent->children.erase(it);
        return true;
      }
    }
    return false;
  }

  // Writes the tree; on failure the next read takes the file as it is.
  bool save() {
    std::string bytes = std::string(kHeader) + "\r\n";
    write_key(root_, std::string(kRootName), bytes);
    if (w16::profile::replace_file(file(), bytes)) {
      return true;
    }
    // The tree now holds a change that is not in the file; clearing the flag makes refresh throw
    // it away.
    loaded_ = false;
    return false;
  }

 private:
  static const std::string& file() {
    static const std::string path = w16::dos::layer_home() + "/registration.txt";
    return path;
  }

  void write_key(const Key& key, const std::string& path, std::string& bytes) const {
    // Only children are written, each before its own subkeys, so reading the file back rebuilds
    // the same order. The root gets no line, and RegSetValue refuses to give it a value.
    for (const auto& c : key.children) {
      std::string p = path + "\\" + c->name;
      bytes += p;
      if (c->value) bytes += " = " + *c->value;
      bytes += "\r\n";
      write_key(*c, p, bytes);
    }
  }

  void refresh() {
    w16::FileStamp now = w16::FileStamp::of(file());
    if (loaded_ && stamp_.still_valid(now)) return;
    loaded_ = true;
    // Stored before the bytes are read, so a change made during the read is compared with the
    // earlier stamp next time.
    stamp_ = now;
    root_.children.clear();
    std::string bytes;
    if (now.exists) read_file(bytes);
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string_view line(bytes.data() + at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at = end + 1;
      read_line(line);
    }
  }

  void read_line(std::string_view line) {
    if (line.size() <= kRootName.size() || line.compare(0, kRootName.size(), kRootName) != 0 ||
        line[kRootName.size()] != '\\')
      return;
    line.remove_prefix(kRootName.size() + 1);
    // The first " = " ends the path, so a value may contain another: "KVChart = a = b" gives the
    // value "a = b".
    size_t eq = line.find(" = ");
    std::optional<KeyPath> path = split_path(line.substr(0, eq));
    if (!path || path->empty()) return;
    bool created = false;
    // Parents without a line of their own are created with no value. When a key has several lines,
    // the last one with a value wins.
    Key* key = make_loaded(*path, created);
    if (eq != std::string_view::npos) key->value = std::string(line.substr(eq + 3));
  }

  // Does not refresh, because read_line calls it while refresh is still rebuilding the tree.
  Key* make_loaded(const KeyPath& path, bool& created) {
    Key* key = &root_;
    created = false;
    for (const std::string& name : path) {
      Key* next = child(*key, name);
      if (!next) {
        key->children.push_back(std::make_unique<Key>());
        next = key->children.back().get();
        next->name = name;
        created = true;
      }
      key = next;
    }
    return key;
  }

  void read_file(std::string& bytes) const {
    int fd = open(file().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char block[8192];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      bytes.append(block, size_t(n));
    }
    close(fd);
  }

  Key root_;
  w16::FileStamp stamp_;
  bool loaded_ = false;
};

Database& database() {
  static Database db;
  return db;
}

// The path is looked up again at each use. After its key is deleted, a handle finds nothing, and
// it works again if the same path is recreated.
struct OpenKey {
  KeyPath path;
};

w16::HandleTable<OpenKey>& open_keys() {
  static w16::HandleTable<OpenKey> table;
  return table;
}

// The full path of a key handle and a subkey below it.
std::optional<KeyPath> full_path(HKEY key, LPCSTR subkey) {
  KeyPath path;
  if (key != HKEY_CLASSES_ROOT) {
    // Table handles are 16 bits wide; without this test the cast could cut a larger number down to
    // another key's handle.
    if (key > 0xFFFF) return std::nullopt;
    OpenKey* open = open_keys().get(HANDLE(key));
    if (!open) return std::nullopt;
    path = open->path;
  }
  if (subkey) {
    std::optional<KeyPath> below = split_path(subkey);
    if (!below) return std::nullopt;
    path.insert(path.end(), below->begin(), below->end());
  }
  return path;
}

LONG open_handle(const KeyPath& path, PHKEY result) {
  // The root is returned as its fixed handle and takes no table entry, which is why RegCloseKey
  // has nothing to release for it.
  if (path.empty()) {
    *result = HKEY_CLASSES_ROOT;
    return ERROR_SUCCESS;
  }
  HANDLE h = open_keys().add(OpenKey{path});
  if (!h) return ERROR_OUTOFMEMORY;
  *result = h;
  return ERROR_SUCCESS;
}

// size must be at least 1, or size - 1 wraps round; both callers check this first. stored counts
// the closing zero: "Kaveldor Chart" with size 5 stores "Kave" and gives 5, with size 20 it gives
// 15.
void copy_cut(std::string_view text, LPSTR buffer, size_t size, size_t& stored) {
  size_t n = std::min(text.size(), size - 1);
  if (n) memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  stored = n + 1;
}

}  // namespace

LONG RegOpenKey(HKEY key, LPCSTR subkey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::optional<KeyPath> path = full_path(key, subkey);
  if (!path || !database().find(*path)) return ERROR_BADKEY;
  return open_handle(*path, result);
}

LONG RegCreateKey(HKEY key, LPCSTR subkey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  w16::FolderLock lock(w16::dos::layer_home());
  std::optional<KeyPath> path = full_path(key, subkey);
  if (!path) return ERROR_BADKEY;
  // Without this check, make would bring back a deleted key through an old handle to it. full_path
  // already succeeded for this key above, so its result can be dereferenced.
  if (key != HKEY_CLASSES_ROOT && !database().find(*full_path(key, nullptr))) return ERROR_BADKEY;
  bool created;
  database().make(*path, created);
  // Opening a key that already exists leaves the file alone.
  if (created && !database().save()) return ERROR_CANTWRITE;
  return open_handle(*path, result);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  if (key == 0 || key > 0xFFFF || !open_keys().remove(HANDLE(key))) return ERROR_BADKEY;
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCSTR subkey) {
  w16::FolderLock lock(w16::dos::layer_home());
  std::optional<KeyPath> path = full_path(key, subkey);
  if (!path) return ERROR_BADKEY;
  if (path->empty()) return ERROR_ACCESS_DENIED;
  if (!database().remove(*path)) return ERROR_BADKEY;
  return database().save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegSetValue(HKEY key, LPCSTR subkey, DWORD type, LPCSTR data, DWORD length) {
  (void)length;
  w16::FolderLock lock(w16::dos::layer_home());
  // length is not used: the value runs to the closing zero of data. A line break would split the
  // key's line in the file.
  if (type != REG_SZ || !data || strpbrk(data, "\r\n")) return ERROR_INVALID_PARAMETER;
  std::optional<KeyPath> path = full_path(key, subkey);
  if (!path) return ERROR_BADKEY;
  if (path->empty()) return ERROR_ACCESS_DENIED;
  if (key != HKEY_CLASSES_ROOT && !database().find(*full_path(key, nullptr))) return ERROR_BADKEY;
  bool created;
  Key* k = database().make(*path, created);
  // k is still valid here, as nothing has refreshed the tree since make.
  k->value = data;
  return database().save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValue(HKEY key, LPCSTR subkey, LPSTR value, LONG* length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  std::optional<KeyPath> path = full_path(key, subkey);
  Key* k = path ? database().find(*path) : nullptr;
  if (!k) return ERROR_BADKEY;
  // A key without a value reads as an empty string, with success.
  std::string_view text = k->value ? std::string_view(*k->value) : std::string_view();
  // Without a buffer, the call reports the size needed, closing zero included.
  if (!value) {
    *length = LONG(text.size() + 1);
    return ERROR_SUCCESS;
  }
  if (*length <= 0) return ERROR_INVALID_PARAMETER;
  size_t stored;
  copy_cut(text, value, size_t(*length), stored);
  *length = LONG(stored);
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size) {
  if (!name || size == 0) return ERROR_INVALID_PARAMETER;
  std::optional<KeyPath> path = full_path(key, nullptr);
  Key* k = path ? database().find(*path) : nullptr;
  if (!k) return ERROR_BADKEY;
  // Going past the last child is how a caller's enumeration ends. Indexes follow the child list,
  // so deleting child 0 turns child 1 into child 0.
  if (index >= k->children.size()) return ERROR_BADKEY;
  size_t stored;
  copy_cut(k->children[index]->name, name, size, stored);
  return ERROR_SUCCESS;
}
