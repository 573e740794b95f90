// KVDBW: the suite's database file engine. Tables (.DBF), single-key B-tree indexes (.NDX)
// and memo files (.DBT) in the dBASE III layout, and the conversions between record text
// and index keys.
//
// Handles. The engine keeps no table of open files: the caller reserves one zero-filled
// slot table per file kind (DB_TABLE_SLOTTABLE_BYTES, DB_INDEX_SLOTTABLE_BYTES,
// DB_MEMO_SLOTTABLE_BYTES; ten slots each) and passes its address as the last argument of
// every call. An open takes the first free slot; the handle it returns is the slot's
// address. The slots hold pointers, so their sizes are this host's, given below.
//
// Every entry point answers one of the status codes DB_OK to DB_BOF.
#pragma once

#include <w16/wintypes.h>

#ifdef __cplusplus
extern "C" {
#endif

// Status codes.
#define DB_OK 0         // success
#define DB_FAIL 1       // bad handle, no free slot, open/read/seek failure, no memory, bad argument
#define DB_NOTDBF 2     // not a table file
#define DB_BADRECNO 3   // record number outside the table
#define DB_WRITEERR 4   // a write was short, or a flush of pending records failed
#define DB_BADNDX 5     // not a valid index file
#define DB_BADEXPR 6    // key expression empty or longer than DB_MAX_KEYEXPR characters
#define DB_NOTFOUND 7   // key not found, or an index page is empty
#define DB_NEXTKEY 8    // search stopped at the next greater key
#define DB_EOF 9        // past the last key
#define DB_BADKEYREC 10 // record number taken from an index lies outside the table
#define DB_BOF 11       // before the first key

#define DB_SLOTS 10             // slots in every slot table
#define DB_MAX_FIELDS 128       // fields of a table
#define DB_MAX_RECORD_TEXT 4000 // sum of the field widths of a table we create
#define DB_MAX_KEYLEN 100       // character keys; number and date keys are 8 bytes
#define DB_MAX_KEYEXPR 350      // characters of a key expression; _DBKEXPR needs 351 bytes
#define DB_MEMO_TEXT 5000       // _DBGETM's buffer: at most 4999 characters and a NUL

// The field description exchanged with callers (14 bytes).
typedef struct DBFIELDDEF {
  char name[11];  // NUL-terminated, at most 10 characters
  char type;      // C, N, D, L or M
  BYTE width;
  BYTE decimals;  // N fields only
} DBFIELDDEF;

// States of a table's record buffer.
#define DB_STATE_CLEAN 1
#define DB_STATE_APPEND 2
#define DB_STATE_INSERT 4
#define DB_STATE_CHANGE 8
#define DB_STATE_REMOVE 16

// An open table. state 0 marks a free slot.
typedef struct DBTABLESLOT {
  HFILE file;
  BYTE state;
  DWORD diskCount;       // records the file holds
  WORD written;          // set by the first flush: close rewrites the header date
  WORD recordLength;     // deletion byte included
  WORD bufferSize;
  BYTE* buffer;          // locked global block
  WORD recordsPerBuffer;
  DWORD firstBuffered;   // record number of the first buffered record
  WORD bufferedCount;
  BYTE updateMonth;
  BYTE updateDay;
  BYTE updateYear;       // year - 1900
  BYTE fieldCount;
  DBFIELDDEF* fields;    // locked global block of fieldCount entries
  WORD headerLength;
  HGLOBAL bufferBlock;
  HGLOBAL fieldBlock;
  // Removals not yet made in the file: the file's record numbers of the removed records,
  // ascending, in a locked global block. Record numbers of calls are the file's less the
  // removed ones before them until a flush moves the records.
  DWORD* removals;
  DWORD removalCount;
  DWORD removalCapacity;
  HGLOBAL removalBlock;
  char* path;            // the table's path, for the journal of its moves
  HGLOBAL pathBlock;
  BYTE moveLeft;         // a move failed half done: the next open finishes it
} DBTABLESLOT;

// One level of an index's page stack.
typedef struct DBPAGELEVEL {
  DWORD page;
  BYTE position;  // 1-based; 0 before the first entry
  BYTE* buffer;   // 512 bytes, locked global block
  BYTE flags;     // DB_LEVEL_ bits
  HGLOBAL block;
} DBPAGELEVEL;

#define DB_LEVEL_LOADED 0x01
#define DB_LEVEL_CHANGED 0x1E
#define DB_LEVEL_PAST_END 0x40     // level 0 only
#define DB_LEVEL_BEFORE_FIRST 0x80 // level 0 only
#define DB_PAGE_LEVELS 32

// An open index. inUse 0 marks a free slot.
typedef struct DBINDEXSLOT {
  HFILE file;
  BYTE inUse;
  DWORD openRoot;       // root and next free page as the header last held them
  DWORD openNextFree;
  DWORD root;           // root and next free page now
  DWORD nextFree;
  BYTE keyLength;
  BYTE entrySize;
  BYTE maxEntries;
  BYTE numberKeys;      // 1: keys are doubles
  DBPAGELEVEL levels[DB_PAGE_LEVELS];
  BYTE workingLevel;
  BYTE currentLevel;    // level of the current position
  BYTE deepestLevel;    // deepest level that holds a buffer, + 1 (0: none)
  // Pages below committedNextFree belong to the tree the header on disk names and are
  // never written in place; a change writes the page anew (see ndx_page.cpp).
  DWORD committedNextFree;
  BYTE committedRootEmpty;
  void* pageCache;      // the engine's cache of this index's pages
} DBINDEXSLOT;

// An open memo file. inUse 0 marks a free slot.
typedef struct DBMEMOSLOT {
  HFILE file;
  BYTE inUse;
  DWORD openNextFree;  // next free block as the header last held it
  DWORD nextFree;      // next free block now
} DBMEMOSLOT;

#define DB_TABLE_SLOT_BYTES ((unsigned)sizeof(DBTABLESLOT))
#define DB_INDEX_SLOT_BYTES ((unsigned)sizeof(DBINDEXSLOT))
#define DB_MEMO_SLOT_BYTES ((unsigned)sizeof(DBMEMOSLOT))
#define DB_TABLE_SLOTTABLE_BYTES (DB_SLOTS * DB_TABLE_SLOT_BYTES)
#define DB_INDEX_SLOTTABLE_BYTES (DB_SLOTS * DB_INDEX_SLOT_BYTES)
#define DB_MEMO_SLOTTABLE_BYTES (DB_SLOTS * DB_MEMO_SLOT_BYTES)

// ---------------------------------------------------------------------------------------
// Slot checks: 0 when the handle is a slot of the table and in use, 1 otherwise.
W16EXPORT WORD __DBFOFF(LPVOID handle, LPVOID table);
W16EXPORT WORD __NDXOFF(LPVOID handle, LPVOID table);
W16EXPORT WORD __DBTOFF(LPVOID handle, LPVOID table);

// ---------------------------------------------------------------------------------------
// Tables. Record numbers count from 1. A record image is the record without its deletion
// byte (record length - 1 bytes); number fields carry the decimal sign of the
// international settings.
W16EXPORT WORD _DBCREAT(LPCSTR path, WORD field_count, const DBFIELDDEF* fields);
W16EXPORT WORD _DBOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
W16EXPORT WORD _DBCLOSE(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBFLUSH(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBGETF(LPVOID handle, WORD* image_length, BYTE* month, BYTE* day, BYTE* year,
                       BYTE* field_count, DBFIELDDEF* fields, LPVOID table);
W16EXPORT WORD _DBSIZE(LPVOID handle, DWORD* count, LPVOID table);
W16EXPORT WORD _DBGETR(LPVOID handle, DWORD record, LPSTR image, BYTE* deleted, LPVOID table);
// direction 0 reads ahead of the record, 1 behind it.
W16EXPORT WORD __RECREAD(LPVOID handle, DWORD record, WORD direction, LPSTR image, BYTE* deleted,
                         LPVOID table);
// The image's number fields are converted in place to "." as decimal point.
W16EXPORT WORD _DBPUTR(LPVOID handle, DWORD record, LPSTR image, LPVOID table);
W16EXPORT WORD _DBUPDR(LPVOID handle, DWORD record, LPSTR image, LPVOID table);
W16EXPORT WORD _DBDELETE(LPVOID handle, DWORD record, LPVOID table);
W16EXPORT WORD _DBRECALL(LPVOID handle, DWORD record, LPVOID table);
W16EXPORT WORD _DBRMVR(LPVOID handle, DWORD record, LPVOID table);

// ---------------------------------------------------------------------------------------
// Indexes. A key buffer holds key-length bytes: text for character keys, a double for
// number and date keys.
W16EXPORT WORD _DBICREAT(LPCSTR path, LPCSTR expression, WORD key_length, WORD type_letter);
W16EXPORT WORD _DBIOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
W16EXPORT WORD _DBICLOSE(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBIFLSH(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBKEXPR(LPVOID handle, LPSTR type_letter, LPSTR expression, WORD* expression_length,
                        BYTE* key_length, LPVOID table);
W16EXPORT WORD _DBAKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table);
W16EXPORT WORD _DBRMVKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table);
W16EXPORT WORD _DBTKEY(LPVOID handle, LPCVOID key, DWORD* record, LPVOID table);
W16EXPORT WORD _DBNKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
W16EXPORT WORD _DBPKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
W16EXPORT WORD _DBCKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
W16EXPORT WORD _DBREWIND(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBFWD(LPVOID handle, LPVOID table);

// Index step and record access in one call; the last argument is the table slot table.
W16EXPORT WORD _DBGETNR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted,
                        LPVOID tables);
W16EXPORT WORD _DBGETPR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted,
                        LPVOID tables);
W16EXPORT WORD _DBGETRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image,
                        BYTE* deleted, LPVOID tables);
W16EXPORT WORD _DBPUTRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image,
                        LPVOID tables);

// ---------------------------------------------------------------------------------------
// Memo files. A memo field is 10 characters: the text's first block, right-aligned.
W16EXPORT WORD _DBMCREAT(LPCSTR path);
W16EXPORT WORD _DBMOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
W16EXPORT WORD _DBMCLOSE(LPVOID handle, LPVOID table);
// text holds at least DB_MEMO_TEXT bytes.
W16EXPORT WORD _DBGETM(LPVOID handle, LPCSTR memo_field, LPSTR text, LPVOID table);
W16EXPORT WORD _DBPUTM(LPVOID handle, LPCSTR text, LPSTR memo_field, LPVOID table);

// ---------------------------------------------------------------------------------------
// Conversions. key: 8 bytes whose first byte holds the field's type letter on entry.
W16EXPORT WORD _DBATOKEY(LPCSTR text, LPVOID key);
// text: byte 0 holds the decimals and byte 1 the type letter on entry; it receives up to
// 64 characters and a NUL.
W16EXPORT WORD _DBKEYTOA(LPCVOID key, LPSTR text);
// The text is cut at its exponent letter.
W16EXPORT WORD _DBATOFLD(LPSTR text, int16_t width, int16_t decimals, LPSTR field);
W16EXPORT WORD _DBFLDTOA(LPCSTR field, int16_t width, LPSTR text);
W16EXPORT void _DBSTRCPY(LPSTR field, char justification, int16_t width, LPCSTR text);

// Library entry and exit.
W16EXPORT int LIBMAIN(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR command_line);
W16EXPORT int WEP(int parameter);

#ifdef __cplusplus
}
static_assert(sizeof(DBFIELDDEF) == 14, "the field description is 14 bytes");
#endif
