// The global atom table.
#include <w16/kernel_misc.h>
#include <w16/kernel_text.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr size_t kMaxAtomName = 255;

struct Atom {
  std::string name;  // as first added
  int references = 0;
};

// The two maps change together: each atom in atoms has one key in by_key, made by key_of from its
// stored name, and at least one reference.
struct AtomTable {
  std::map<ATOM, Atom> atoms;
  std::map<std::string, ATOM> by_key;  // upper-cased name
  ATOM next = kFirstStringAtom;        // numbers are handed out in turn before any comes back
};

// The table is never deleted, so it stays usable while static destructors run at exit.
AtomTable& table() {
  static AtomTable* t = new AtomTable;
  return *t;
}

std::string key_of(std::string_view name) {
  std::string key(name);
  AnsiUpperBuff(key.data(), UINT(key.size()));
  return key;
}

// The integer atom that a name stands for: MAKEINTATOM(n) or "#n" with n from 1 to 0xBFFF.
// 0 for an integer form that is out of range; nullopt for a string name.
std::optional<ATOM> integer_atom(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    WORD n = LOWORD(name);
    return n < MAXINTATOM ? n : 0;
  }
  // A lone "#" counts as a string name.
  if (name[0] != '#' || !name[1]) return std::nullopt;
  unsigned long n = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    // Capping at 0x10000 keeps a long run of digits from overflowing: "#70000" goes 7, 70, 700,
    // 7000, 65536 and ends as 0.
    n = std::min(n * 10 + unsigned(*p - '0'), 0x10000ul);
  }
  return n < MAXINTATOM ? ATOM(n) : 0;
}

// Looks at each of the 0x4000 numbers from 0xC000 to 0xFFFF at most once, starting at next and
// wrapping; 0 when all are taken.
ATOM free_number(AtomTable& t) {
  for (unsigned tries = 0; tries < 0x4000; ++tries) {
    ATOM candidate = t.next;
    t.next = t.next == 0xFFFF ? kFirstStringAtom : ATOM(t.next + 1);
    if (!t.atoms.count(candidate)) return candidate;
  }
  return 0;
}

}  // namespace

W16API ATOM GlobalAddAtom(LPCSTR name) {
  if (!name) return 0;
  if (std::optional<ATOM> n = integer_atom(name)) return *n;
  size_t length = std::strlen(name);
  if (length == 0 || length > kMaxAtomName) return 0;
  AtomTable& t = table();
  std::string key = key_of(name);
  if (auto it = t.by_key.find(key); it != t.by_key.end()) {
    // Adding "EDIT" after "Edit" lands here: same atom, one more reference, first spelling kept.
    ++t.atoms[it->second].references;
    return it->second;
  }
  ATOM atom = free_number(t);
  if (!atom) return 0;
  t.atoms[atom] = {name, 1};
  t.by_key[key] = atom;
  return atom;
}

// Takes no reference, so the atom found lasts only as long as its adders keep it.
W16API ATOM GlobalFindAtom(LPCSTR name) {
  if (!name) return 0;
  if (std::optional<ATOM> n = integer_atom(name)) return *n;
  const AtomTable& t = table();
  auto it = t.by_key.find(key_of(name));
  return it == t.by_key.end() ? 0 : it->second;
}

// Returns 0 on success and the atom itself when the table lacks it; integer atoms hold no
// references to drop.
W16API ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom > 0 && atom < MAXINTATOM) return 0;
  AtomTable& t = table();
  auto it = t.atoms.find(atom);
  if (it == t.atoms.end()) return atom;
  if (--it->second.references == 0) {
    // The key comes from the stored name, so it must go before the entry that it points to.
    t.by_key.erase(key_of(it->second.name));
    t.atoms.erase(it);
  }
  return 0;
}

W16API UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::string name;
  if (atom < MAXINTATOM) {
    name = "#" + std::to_string(atom);
  } else {
    const AtomTable& t = table();
    auto it = t.atoms.find(atom);
    if (it == t.atoms.end()) return 0;
    name = it->second.name;
  }
  // Leaves room for the terminator: "Hello" with size 4 gives "Hel" and returns 3.
  size_t n = std::min(name.size(), size_t(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return UINT(n);
}
