// The doubly linked object lists of forms and reports (field objects, text objects,
// report columns), kept in form order: by the rectangle's top, then its left edge; an
// object equal in both goes after the ones already there.
#pragma once

#include <cstring>

#include "memory_pool.h"

namespace kvdbmn {

// A list head is one handle inside a pool chunk: slot 0 or 1 of a ListHeads.
struct ListHead {
  MEMHANDLE chunk;
  int slot;
  MEMHANDLE get() const {
    MEMHANDLE h = 0;
    if (void* p = poolPointer(chunk)) std::memcpy(&h, static_cast<char*>(p) + 4 * slot, 4);
    return h;
  }
  void set(MEMHANDLE h) const {
    if (void* p = poolPointer(chunk)) std::memcpy(static_cast<char*>(p) + 4 * slot, &h, 4);
  }
};

template <class T>
void insertInOrder(const ListHead& head, MEMHANDLE h) {
  T* o = poolObject<T>(h);
  o->next = o->previous = 0;
  RECT r = o->rect;
  MEMHANDLE at = head.get();
  if (at == 0) {
    head.set(h);
    return;
  }
  for (;;) {
    T* c = poolObject<T>(at);
    RECT cr = c->rect;
    if (r.top < cr.top || (r.top == cr.top && r.left < cr.left)) {
      o->previous = c->previous;
      o->next = at;
      c->previous = h;
      if (o->previous) poolObject<T>(o->previous)->next = h;
      else head.set(h);
      return;
    }
    if (c->next == 0) {
      c->next = h;
      o->previous = at;
      return;
    }
    at = c->next;
  }
}

// The handle of an object of the list, or 0 when it is not in it.
template <class T>
MEMHANDLE handleInList(const ListHead& head, const T* object) {
  if (!object) return 0;
  for (MEMHANDLE h = head.get(); h; h = poolObject<T>(h)->next)
    if (poolObject<T>(h) == object) return h;
  return 0;
}

template <class T>
void unlinkFromList(const ListHead& head, MEMHANDLE h) {
  T* o = poolObject<T>(h);
  if (o->next) poolObject<T>(o->next)->previous = o->previous;
  if (o->previous) poolObject<T>(o->previous)->next = o->next;
  else head.set(o->next);
  o->next = o->previous = 0;
}

template <class T>
bool rectContains(const T* o, POINT p) {
  RECT r = o->rect;
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace kvdbmn
