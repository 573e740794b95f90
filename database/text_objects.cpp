// Text objects of the form and of reports.
#include <cstring>

#include "database_state.h"
#include "db_context.h"
#include "object_list.h"

namespace kvdbmn {

namespace {
ListHead textHead(MEMHANDLE head) { return {head, 0}; }
}  // namespace

// Counts text objects with a nonzero footer, whichever list they are in. addTextObject and
// deleteTextObject keep it in step, so code that changes an object's footer in place must adjust
// it too.
int16_t& footerTextCount() { return databaseState().footerTexts; }

// The view has the stored length and points into the pool, so it must not be used after the text
// is replaced or the object deleted. A null object gives an empty view.
std::string_view textOf(const TEXTOBJ* object) {
  if (!object) return {};
  const char* t = poolObject<char>(object->text);
  return t ? std::string_view(t, size_t(object->length)) : std::string_view();
}

TEXTOBJ* firstTextObject(MEMHANDLE head) { return poolObject<TEXTOBJ>(textHead(head).get()); }
TEXTOBJ* nextTextObject(const TEXTOBJ* object) {
  return object ? poolObject<TEXTOBJ>(object->next) : nullptr;
}

// Text is limited to 7FFEh characters, so its length fits the signed 16-bit field and one more
// byte can still be allocated. If the second allocation fails, the first is given back and neither
// list nor counters have changed.
int addTextObject(MEMHANDLE head, int16_t* counter, std::string_view text, const RECT& rect,
                  uint16_t header, uint16_t footer) {
  MEMPOOL* pool = currentPool();
  if (!pool || !head || text.size() > 0x7FFE) return kStatusNoMemory;
  MEMHANDLE t = poolAlloc(pool, uint16_t(text.size() + 1));
  if (!t) return kStatusNoMemory;
  MEMHANDLE h = poolAlloc(pool, sizeof(TEXTOBJ));
  if (!h) {
    poolFree(pool, t);
    return kStatusNoObject;
  }
  std::memcpy(poolPointer(t), text.data(), text.size());
  TEXTOBJ* o = poolObject<TEXTOBJ>(h);
  o->length = int16_t(text.size());
  o->text = t;
  o->rect = rect;
  o->header = header;
  o->footer = footer;
  insertInOrder<TEXTOBJ>(textHead(head), h);
  if (counter) ++*counter;
  if (footer) ++footerTextCount();
  return 0;
}

// A text of equal length is overwritten in place. Otherwise the new block is allocated and filled
// before the old one is freed, so a failed allocation leaves the object as it was.
int setTextObjectText(TEXTOBJ* object, std::string_view text) {
  MEMPOOL* pool = currentPool();
  if (!object || !pool) return kStatusNoMemory;
  if (text.size() == size_t(object->length) && object->text) {
    std::memcpy(poolPointer(object->text), text.data(), text.size());
    return 0;
  }
  if (text.size() > 0x7FFE) return kStatusNoMemory;
  MEMHANDLE t = poolAlloc(pool, uint16_t(text.size() + 1));
  if (!t) return kStatusNoMemory;
  std::memcpy(poolPointer(t), text.data(), text.size());
  poolFree(pool, object->text);
  object->text = t;
  object->length = int16_t(text.size());
  return 0;
}

// An object that isn't in this list gives 0 and nothing changes. The footer and the text handle
// are read from the object, so its own block is freed last.
int deleteTextObject(MEMHANDLE head, int16_t* counter, TEXTOBJ* object) {
  MEMHANDLE h = handleInList(textHead(head), object);
  if (!h) return 0;
  unlinkFromList<TEXTOBJ>(textHead(head), h);
  if (counter) --*counter;
  if (object->footer) --footerTextCount();
  poolFree(currentPool(), object->text);
  poolFree(currentPool(), h);
  return 1;
}

int moveTextObject(MEMHANDLE head, TEXTOBJ* object, const RECT& rect) {
  MEMHANDLE h = handleInList(textHead(head), object);
  if (!h) return kStatusNoObject;
  object->rect = rect;
  // An object without neighbours is alone in its list and has no order to restore; any other is
  // taken out and inserted again by its new rectangle.
  if (object->next || object->previous) {
    unlinkFromList<TEXTOBJ>(textHead(head), h);
    insertInOrder<TEXTOBJ>(textHead(head), h);
  }
  return 0;
}

TEXTOBJ* textObjectAt(MEMHANDLE head, POINT point, int kind) {
  for (TEXTOBJ* o = firstTextObject(head); o; o = nextTextObject(o)) {
    // Kind 1 is a header text, 2 a footer text, 0 neither; an object with both fields set counts
    // as a header.
    int k = o->header ? 1 : o->footer ? 2 : 0;
    if (k == kind && rectContains(o, point)) return o;
  }
  return nullptr;
}

}  // namespace kvdbmn
