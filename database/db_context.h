// The open database: its field table, form objects, index descriptors, record buffers,
// report slots and counts, all held in one module-wide context whose variable parts live
// in the context's own pool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kvdbw.h>
#include <w16/wintypes.h>

#include "memory_pool.h"
#include "report_def.h"

namespace kvdbmn {

// Records that live in the pool are packed: chunk data is only 2-aligned.
#pragma pack(push, 1)

// A field placed on the form.
struct FIELDOBJ {
  int16_t fieldNumber;
  uint16_t recordOffset;
  uint8_t typeCode;
  RECT rect;  // twips
  uint8_t qualifierKind;  // 0 none, 1 test qualifier, 2 computed field
  MEMHANDLE qualifier;    // 41 bytes or 0
  MEMHANDLE next;
  MEMHANDLE previous;
};

// A text placed on the form or on a report.
struct TEXTOBJ {
  int16_t length;
  uint16_t header;
  uint16_t footer;
  MEMHANDLE text;  // length + 1 bytes, NUL-terminated
  uint8_t reserved[6];
  RECT rect;
  MEMHANDLE next;
  MEMHANDLE previous;
};

// One index of the open database.
struct INDEXDESC {
  int16_t fieldNumber;
  char name[9];  // base name stored with the index in the definition file
  uint8_t typeCode;
  uint16_t keyLength;
  uint16_t recordOffset;
  void* index;  // engine handle of the open index file
};

// The two list heads of a form (and, in the same shape, of a report's object anchor).
struct ListHeads {
  MEMHANDLE firstText;
  MEMHANDLE firstOther;  // the form's first field object, the report's first column
};

#pragma pack(pop)

enum FieldType : uint8_t { kCharacter = 0, kNumeric = 1, kDate = 2, kLogical = 3, kMemo = 4 };
constexpr char kTypeLetters[] = "CNDLM";
constexpr int kFieldTableEntries = 128;
constexpr int kMaxFieldSlots = 125;  // fields + memo fields (a memo field counts twice)
constexpr int kNameLength = 10;
constexpr int kQualifierBytes = 41;
constexpr int kMaxIndexes = 3;
constexpr int kMemoBufferBytes = 5000;
constexpr int kReportSlots = 11;
constexpr int kReportNameBytes = 41;

// Status codes shared by the definition operations.
constexpr int kStatusNoMemory = 3;
constexpr int kStatusNoObject = 21;

struct DBCONTEXT {
  MEMHANDLE fieldTable = 0;    // 128 DBFIELDDEF
  MEMHANDLE listHeads = 0;     // ListHeads of the form
  MEMHANDLE indexTable = 0;    // up to three INDEXDESC
  MEMHANDLE recordBuffer = 0;  // the current record as edited
  MEMHANDLE recordCopy = 0;    // the current record as read
  MEMHANDLE memoBuffer = 0;    // kMemoBufferBytes, only with memo fields
  char reportNames[kReportSlots][kReportNameBytes] = {};
  REPORTDEF report;
  char directory[80] = {};  // ends in a backslash
  char baseName[9] = {};
  uint8_t ready = 0;
  uint16_t recordLength = 0;
  int16_t fields = 0;
  int16_t textObjects = 0;
  int16_t indexes = 0;
  int16_t reports = 0;
  int16_t currentReport = 0;
  int16_t memoFields = 0;
  uint32_t total = 0;
  uint32_t active = 0;
  uint32_t currentRecord = 0;
  uint32_t lastRemoved = 0;
  int16_t currentIndex = 0;
  void* table = nullptr;  // engine handle of the .DBF
  void* memo = nullptr;   // engine handle of the .DBT
  MEMPOOL pool;
};

// The module's one open context.
DBCONTEXT& dbContext();

// Letter page size and margins in twips, taken into every new context's report; the Legal
// page size; the unit the Layout dialog shows each paper in (1 inch, 2 centimetre).
struct PageDefaults {
  uint16_t height = 15840, width = 12240;
  uint16_t left = 720, top = 720, right = 720, bottom = 720;
  uint16_t legalHeight = 20160, legalWidth = 12240;
  uint16_t letterUnit = 1, legalUnit = 1;
};
PageDefaults& pageDefaults();

int initContext();
void discardContext();

// Fields of the open context.
DBFIELDDEF* fieldDef(int fieldNumber);
int fieldDisplayWidth(const FIELDOBJ* object);
char* qualifierText(const FIELDOBJ* object);
bool fieldLimitReached();
int addField(uint8_t typeCode, std::string_view name, std::string_view qualifier, uint8_t width,
             const RECT& rect, uint8_t decimals);
int createFieldObject(uint8_t typeCode, int16_t fieldNumber, std::string_view name,
                      std::string_view qualifier, uint8_t width, const RECT& rect, uint8_t decimals);
int reapplyField(FIELDOBJ* object, uint8_t typeCode, std::string_view name,
                 std::string_view qualifier, uint8_t width, uint8_t decimals);
int deleteField(FIELDOBJ* object);
int moveFieldObject(FIELDOBJ* object, const RECT& rect);
int checkFieldName(const FIELDOBJ* editing, std::string_view name);
uint8_t storedFieldWidth(uint8_t typeCode, int requestedWidth);
void defaultFieldSize(int typeCode, int* width, int* decimals);

FIELDOBJ* firstFieldObject();
FIELDOBJ* nextFieldObject(const FIELDOBJ* object);
FIELDOBJ* firstFieldName(char* buffer);
FIELDOBJ* nextFieldName(const FIELDOBJ* object, char* buffer);
FIELDOBJ* findFieldByName(std::string_view name);
FIELDOBJ* findFieldByNumber(int fieldNumber);
FIELDOBJ* fieldObjectAt(POINT point);
MEMHANDLE fieldObjectHandle(const FIELDOBJ* object);

// Text objects; head is the handle of the chunk whose first handle is the list's start.
TEXTOBJ* firstTextObject(MEMHANDLE head);
TEXTOBJ* nextTextObject(const TEXTOBJ* object);
int addTextObject(MEMHANDLE head, int16_t* counter, std::string_view text, const RECT& rect,
                  uint16_t header, uint16_t footer);
int setTextObjectText(TEXTOBJ* object, std::string_view text);
int deleteTextObject(MEMHANDLE head, int16_t* counter, TEXTOBJ* object);
int moveTextObject(MEMHANDLE head, TEXTOBJ* object, const RECT& rect);
TEXTOBJ* textObjectAt(MEMHANDLE head, POINT point, int kind);
std::string_view textOf(const TEXTOBJ* object);

// Footer texts of the current report, counted as they are added and deleted.
int16_t& footerTextCount();

// The form's text list head.
inline MEMHANDLE formTextHead() { return dbContext().listHeads; }

// Field names are compared without regard to case.
bool sameName(std::string_view a, std::string_view b);
std::string fieldName(const DBFIELDDEF* def);

}  // namespace kvdbmn
