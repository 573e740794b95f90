// FindResource, LoadResource and the loaders built on them (LoadString, LoadAccelerators).
//
// A module's resources are the table its generated resource source registered. A found
// resource gets an HRSRC that stays the same for repeated finds; loading copies the
// bytes into a global block, shared by repeated loads and freed by the last
// FreeResource, so a caller that writes into a locked resource changes only its copy.
#include <w16/kernel_memory.h>
#include <w16/kernel_resource.h>

// The test programs call these seams directly, so they leave the library visible.
#pragma GCC visibility push(default)
#include "kernel/resource_access.h"
#pragma GCC visibility pop
#include "kernel/handle_table.h"
#include "kernel/module_registry.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

// A resource name or type as the caller gave it: a number, or an upper-case name.
struct Key {
  bool is_id = false;
  uint16_t id = 0;
  std::string name;
};

std::optional<Key> parse_key(LPCSTR text) {
  Key k;
  if (IS_INTRESOURCE(text)) {
    k.is_id = true;
    k.id = uint16_t(uintptr_t(text));
    return k.id ? std::optional<Key>(k) : std::nullopt;
  }
  if (text[0] == '#') {
    uint32_t v = 0;
    const char* p = text + 1;
    for (; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p) v = v * 10 + uint32_t(*p - '0');
    if (*p || p == text + 1 || v == 0 || v > 0xFFFF) return std::nullopt;
    k.is_id = true;
    k.id = uint16_t(v);
    return k;
  }
  for (const char* p = text; *p; ++p) k.name += (*p >= 'a' && *p <= 'z') ? char(*p - 32) : *p;
  return k;
}

bool matches(const Key& k, uint16_t id, const char* name) {
  if (k.is_id) return id == k.id;
  return id == 0 && name && k.name == name;
}

const W16Resource* find_in_module(HINSTANCE instance, LPCSTR type, LPCSTR name) {
  if (!type || !name) return nullptr;
  std::optional<Key> t = parse_key(type), n = parse_key(name);
  if (!t || !n) return nullptr;
  for (const W16Resource& r : w16::module_resources(instance))
    if (matches(*t, r.type_id, r.type_name) && matches(*n, r.id, r.id_name)) return &r;
  return nullptr;
}

struct FoundResource {
  HINSTANCE instance;
  const W16Resource* resource;
  HGLOBAL loaded = 0;
  int loads = 0;
};

struct Resources {
  w16::HandleTable<FoundResource> found;
  std::map<const W16Resource*, HRSRC> by_address;
};

Resources& resources() {
  static Resources r;
  return r;
}

// The found resource, while its module still carries it (a module unloaded since leaves
// its HRSRCs dead).
FoundResource* lookup(HINSTANCE instance, HRSRC handle) {
  FoundResource* f = resources().found.get(handle);
  if (!f || f->instance != instance) return nullptr;
  std::span<const W16Resource> table = w16::module_resources(instance);
  if (table.empty() || f->resource < table.data() || f->resource >= table.data() + table.size()) return nullptr;
  return f;
}

FoundResource* lookup_loaded(HGLOBAL loaded) {
  if (!loaded) return nullptr;
  FoundResource* hit = nullptr;
  resources().found.for_each([&](HANDLE, FoundResource& f) {
    if (f.loaded == loaded) hit = &f;
  });
  return hit;
}

}  // namespace

namespace w16 {

std::span<const uint8_t> find_resource_bytes(HINSTANCE instance, LPCSTR type, LPCSTR name) {
  const W16Resource* r = find_in_module(instance, type, name);
  if (!r || !r->data) return {};
  return {r->data, r->size};
}

}  // namespace w16

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  const W16Resource* r = find_in_module(instance, type, name);
  if (!r) return 0;
  Resources& all = resources();
  auto it = all.by_address.find(r);
  if (it != all.by_address.end()) {
    if (FoundResource* f = all.found.get(it->second); f && f->instance == instance && f->resource == r)
      return it->second;
    all.by_address.erase(it);
  }
  HRSRC h = all.found.add(FoundResource{instance, r});
  if (h) all.by_address[r] = h;
  return h;
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
  FoundResource* f = lookup(instance, resource);
  return f ? f->resource->size : 0;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
  FoundResource* f = lookup(instance, resource);
  if (!f) return 0;
  // A block the caller freed itself is loaded afresh.
  if (f->loaded && GlobalSize(f->loaded) != 0) {
    ++f->loads;
    return f->loaded;
  }
  uint32_t size = f->resource->size;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return 0;
  if (size) {
    void* p = GlobalLock(block);
    if (!p) {
      GlobalFree(block);
      return 0;
    }
    std::memcpy(p, f->resource->data, size);
    GlobalUnlock(block);
  }
  f->loaded = block;
  f->loads = 1;
  return block;
}

void* LockResource(HGLOBAL loaded) { return loaded ? GlobalLock(loaded) : nullptr; }

BOOL UnlockResource(HGLOBAL loaded) { return loaded ? GlobalUnlock(loaded) : FALSE; }

BOOL FreeResource(HGLOBAL loaded) {
  FoundResource* f = lookup_loaded(loaded);
  if (!f) return TRUE;
  if (--f->loads <= 0) {
    GlobalFree(f->loaded);
    f->loaded = 0;
    f->loads = 0;
  }
  return FALSE;
}

// String id lives in block id / 16 + 1 at place id % 16; the block is 16 entries of a
// length byte and that many characters.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::span<const uint8_t> block =
      w16::find_resource_bytes(instance, RT_STRING, MAKEINTRESOURCE(id / 16 + 1));
  size_t at = 0;
  for (unsigned place = 0; place < id % 16; ++place) {
    if (at >= block.size()) return 0;
    at += 1 + size_t(block[at]);
  }
  if (at >= block.size()) return 0;
  size_t length = block[at];
  if (length == 0 || at + 1 + length > block.size()) return 0;
  size_t copied = std::min(length, size_t(size) - 1);
  std::memcpy(buffer, block.data() + at + 1, copied);
  buffer[copied] = '\0';
  return int(copied);
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResource(instance, name, RT_ACCELERATOR);
  return r ? LoadResource(instance, r) : 0;
}
