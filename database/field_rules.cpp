// The fields of the open definition: the field table, the form's field objects and the
// rules for names, widths and qualifiers.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "db_context.h"
#include "index_table.h"
#include "object_list.h"

namespace kvdbmn {

namespace {

// The head is built from the context at each call, so it stays right after the context is
// replaced. listHeads must exist before it is used to walk the list.
ListHead fieldHead() { return {dbContext().listHeads, 1}; }

// text must not be empty, since its first character is read. A longer text is cut so that the last
// byte stays zero. Kind 2 marks a text starting with "=", 1 any other; reapplyField sets 0 for
// none.
void storeQualifier(FIELDOBJ* o, std::string_view text) {
  char* q = poolObject<char>(o->qualifier);
  std::memset(q, 0, kQualifierBytes);
  std::memcpy(q, text.data(), std::min<size_t>(text.size(), kQualifierBytes - 1));
  o->qualifierKind = text.front() == '=' ? 2 : 1;
}

// The number must already have passed fieldDef, as the entry is written without a null test. A
// type code of 5 or more is stored as C.
void writeTableEntry(int number, uint8_t typeCode, std::string_view name, uint8_t width,
                     uint8_t decimals) {
  DBFIELDDEF* d = fieldDef(number);
  std::memset(d->name, 0, sizeof d->name);
  std::memcpy(d->name, name.data(), std::min<size_t>(name.size(), kNameLength));
  d->type = typeCode < 5 ? kTypeLetters[typeCode] : 'C';
  d->width = width;
  d->decimals = decimals;
}

// The formula reader in field_tokens.cpp accepts the same characters. If the two sets differed, a
// valid field name could be split there and not be found.
bool isNameChar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '\\';
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string fieldName(const DBFIELDDEF* def) {
  if (!def) return {};
  // The length is bounded by the array, so a name filling it without a terminator is still read
  // correctly.
  return std::string(def->name, strnlen(def->name, sizeof def->name));
}

DBFIELDDEF* fieldDef(int fieldNumber) {
  if (fieldNumber < 0 || fieldNumber >= kFieldTableEntries) return nullptr;
  DBFIELDDEF* table = poolObject<DBFIELDDEF>(dbContext().fieldTable);
  return table ? table + fieldNumber : nullptr;
}

int fieldDisplayWidth(const FIELDOBJ* object) {
  if (!object) return 0;
  // A memo column holds a ten-character reference and not the text, whatever width the table entry
  // gives.
  if (object->typeCode == kMemo) return 10;
  const DBFIELDDEF* d = fieldDef(object->fieldNumber);
  return d ? d->width : 0;
}

char* qualifierText(const FIELDOBJ* object) {
  return object ? poolObject<char>(object->qualifier) : nullptr;
}

bool fieldLimitReached() {
  const DBCONTEXT& c = dbContext();
  return c.fields + c.memoFields >= kMaxFieldSlots;
}

// The present count becomes the new field's number, which keeps the numbers running from 0 without
// gaps. The counts change only on success, so a failed call can be repeated.
int addField(uint8_t typeCode, std::string_view name, std::string_view qualifier, uint8_t width,
             const RECT& rect, uint8_t decimals) {
  DBCONTEXT& c = dbContext();
  int16_t number = c.fields;
  int status = createFieldObject(typeCode, number, name, qualifier, width, rect, decimals);
  if (status != 0) return status;
  ++c.fields;
  if (typeCode == kMemo) ++c.memoFields;
  return 0;
}

// Everything that can fail comes before the object is linked and its table entry written, so a
// failure leaves both list and table unchanged. The counts are left to the caller, as addField
// does.
int createFieldObject(uint8_t typeCode, int16_t fieldNumber, std::string_view name,
                      std::string_view qualifier, uint8_t width, const RECT& rect, uint8_t decimals) {
  DBCONTEXT& c = dbContext();
  if (!fieldDef(fieldNumber) || !c.listHeads) return kStatusNoObject;
  MEMHANDLE q = 0;
  if (!qualifier.empty()) {
    q = poolAlloc(&c.pool, kQualifierBytes);
    if (!q) return kStatusNoMemory;
  }
  MEMHANDLE h = poolAlloc(&c.pool, sizeof(FIELDOBJ));
  if (!h) {
    poolFree(&c.pool, q);
    return kStatusNoObject;
  }
  FIELDOBJ* o = poolObject<FIELDOBJ>(h);
  o->fieldNumber = fieldNumber;
  o->typeCode = typeCode;
  o->rect = rect;
  o->qualifier = q;
  if (q) storeQualifier(o, qualifier);
  insertInOrder<FIELDOBJ>(fieldHead(), h);
  writeTableEntry(fieldNumber, typeCode, name, width, decimals);
  return 0;
}

// Getting memory for the qualifier is the only step that can fail on a valid object, so it comes
// first: on kStatusNoMemory the type, the memo count and the table entry are still the old ones.
int reapplyField(FIELDOBJ* o, uint8_t typeCode, std::string_view name, std::string_view qualifier,
                 uint8_t width, uint8_t decimals) {
  DBCONTEXT& c = dbContext();
  if (!o) return kStatusNoObject;
  if (qualifier.empty()) {
    poolFree(&c.pool, o->qualifier);
    o->qualifier = 0;
    o->qualifierKind = 0;
  } else {
    if (!o->qualifier) {
      MEMHANDLE q = poolAlloc(&c.pool, kQualifierBytes);
      if (!q) return kStatusNoMemory;
      o->qualifier = q;
    }
    storeQualifier(o, qualifier);
  }
  // Both tests compare with the old type, so they must run before o->typeCode is overwritten.
  if (typeCode == kMemo && o->typeCode != kMemo) ++c.memoFields;
  if (typeCode != kMemo && o->typeCode == kMemo) --c.memoFields;
  o->typeCode = typeCode;
  writeTableEntry(o->fieldNumber, typeCode, name, width, decimals);
  return 0;
}

// Returns 0 when the object is not in the list. Deleting field 2 of five moves table entries 3 and
// 4 down to 2 and 3, and the objects and indexes that used those numbers must follow, or they
// would describe the wrong column.
int deleteField(FIELDOBJ* object) {
  DBCONTEXT& c = dbContext();
  MEMHANDLE h = handleInList(fieldHead(), object);
  if (!h) return 0;
  unlinkFromList<FIELDOBJ>(fieldHead(), h);
  if (object->typeCode == kMemo) --c.memoFields;
  // The field's own index goes while the object still carries its old number and before the others
  // are renumbered.
  removeFieldIndex(object);
  int number = object->fieldNumber;
  DBFIELDDEF* table = fieldDef(0);
  std::memmove(table + number, table + number + 1, (kFieldTableEntries - number - 1) * sizeof(DBFIELDDEF));
  // The move leaves the last entry in place as a second copy, so it is cleared.
  std::memset(table + kFieldTableEntries - 1, 0, sizeof(DBFIELDDEF));
  --c.fields;
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (o->fieldNumber > number) --o->fieldNumber;
  renumberIndexesAfter(number);
  // The qualifier's handle is read from the object, so it is freed before the object itself.
  poolFree(&c.pool, object->qualifier);
  poolFree(&c.pool, h);
  return 1;
}

int moveFieldObject(FIELDOBJ* object, const RECT& rect) {
  MEMHANDLE h = handleInList(fieldHead(), object);
  if (!h) return kStatusNoObject;
  object->rect = rect;
  // The list is ordered, so the object is taken out and inserted again with its new rectangle. An
  // object without neighbours is alone in the list and can stay.
  if (object->next || object->previous) {
    unlinkFromList<FIELDOBJ>(fieldHead(), h);
    insertInOrder<FIELDOBJ>(fieldHead(), h);
  }
  return 0;
}

// -2 means a malformed name, -1 one that another field has. Passing the object being edited lets
// it keep its own name; a new field passes null.
int checkFieldName(const FIELDOBJ* editing, std::string_view name) {
  if (name.empty() || name.size() > kNameLength || !std::isalpha(static_cast<unsigned char>(name[0])) ||
      !std::all_of(name.begin(), name.end(), isNameChar))
    return -2;
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (o != editing && sameName(fieldName(fieldDef(o->fieldNumber)), name)) return -1;
  return 0;
}

// 0 means the width cannot be stored: numeric fields end at 18 and character fields at 254. Date,
// logical and memo fields ignore the request.
uint8_t storedFieldWidth(uint8_t typeCode, int requestedWidth) {
  switch (typeCode) {
    case kCharacter: return requestedWidth == 255 ? 0 : uint8_t(requestedWidth);
    case kNumeric: return requestedWidth < 19 ? uint8_t(requestedWidth) : 0;
    case kDate: return 8;
    case kLogical: return 1;
    case kMemo: return 10;
  }
  return 0;
}

void defaultFieldSize(int typeCode, int* width, int* decimals) {
  // A negative type, meaning none chosen, leaves both values as they were.
  if (typeCode < 0) return;
  *decimals = 0;
  switch (typeCode) {
    case kDate: *width = 8; break;
    case kLogical: *width = 1; break;
    case kMemo: *width = 10; *decimals = 1; break;
    default: *width = 10; break;
  }
}

FIELDOBJ* firstFieldObject() {
  if (!dbContext().listHeads) return nullptr;
  return poolObject<FIELDOBJ>(fieldHead().get());
}

FIELDOBJ* nextFieldObject(const FIELDOBJ* object) {
  return object ? poolObject<FIELDOBJ>(object->next) : nullptr;
}

// The buffer must have room for the longest name and its terminator, as nothing checks its size.
// It stays unchanged when there is no field.
FIELDOBJ* firstFieldName(char* buffer) {
  FIELDOBJ* o = firstFieldObject();
  if (o && buffer) std::strcpy(buffer, fieldName(fieldDef(o->fieldNumber)).c_str());
  return o;
}

FIELDOBJ* nextFieldName(const FIELDOBJ* object, char* buffer) {
  FIELDOBJ* o = nextFieldObject(object);
  if (o && buffer) std::strcpy(buffer, fieldName(fieldDef(o->fieldNumber)).c_str());
  return o;
}

FIELDOBJ* findFieldByName(std::string_view name) {
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (sameName(fieldName(fieldDef(o->fieldNumber)), name)) return o;
  return nullptr;
}

// The list follows the order of insertInOrder and not the field numbers, so the whole list may
// have to be searched.
FIELDOBJ* findFieldByNumber(int fieldNumber) {
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (o->fieldNumber == fieldNumber) return o;
  return nullptr;
}

// Where fields overlap, the first in list order is found.
FIELDOBJ* fieldObjectAt(POINT point) {
  for (FIELDOBJ* o = firstFieldObject(); o; o = nextFieldObject(o))
    if (rectContains(o, point)) return o;
  return nullptr;
}

MEMHANDLE fieldObjectHandle(const FIELDOBJ* object) { return handleInList(fieldHead(), object); }

}  // namespace kvdbmn
