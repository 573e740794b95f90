// KVDBW: the suite's database file engine. Tables (.DBF), single-key B-tree indexes (.NDX)
// and memo files (.DBT) in the dBASE III layout, and the conversions between record text
// and index keys.
//
// Handles. The engine keeps no table of open files: the caller reserves one zero-filled
// slot table per file kind (DB_TABLE_SLOTTABLE_BYTES, DB_INDEX_SLOTTABLE_BYTES,
// DB_MEMO_SLOTTABLE_BYTES; ten slots each) and passes its address as the last argument of
// every call. An open takes the first free slot; the handle it returns is the slot's
// address. The slots hold pointers, so their sizes are this host's, given below, and a
// slot table must be aligned as a pointer is (DB_SLOTTABLE_ALIGN): declare it as an array
// of its slot records (DBTABLESLOT tables[DB_SLOTS]) or with alignas. A table at another
// address is refused: every call with it answers DB_FAIL. The engine does not keep the
// caller's slot table between calls; a handle is good only with the table it came from.
//
// Paths are DOS paths in the ANSI code page ("C:\DATA\ORDERS.DBF"), resolved by the
// layer's drive table; a host path ("/home/ann/orders.dbf") works as well.
//
// Every entry point answers one of the status codes DB_OK to DB_BOF; each call below says
// which. Nothing is ever shown to the user: the caller turns a status into a message.
//
// Writes are buffered: a table's records reach the file at a flush (_DBFLUSH, _DBCLOSE,
// or on the way when the buffer fills or another kind of write or a read elsewhere needs
// it), an index's pages at _DBIFLSH and _DBICLOSE. What a flush reported written survives
// a process that dies afterwards; the header of a table is brought up to date at every
// flush that changes its count, its date at close.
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
#define DB_SLOTTABLE_ALIGN 8    // the alignment every slot table needs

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
  // Records the buffer holds while an insert block grows past recordsPerBuffer (0: the
  // buffer is of bufferSize), so that inserts at one place move the later records once.
  DWORD insertCapacity;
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
  void* heldKeys;       // keys added and not yet in the tree (see _DBAKEY)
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
// Tables. Record numbers count from 1 and always name the records as the caller sees them
// now, pending inserts and removals included. A record image is the record without its
// deletion byte (record length - 1 bytes), each field at the sum of the widths before it,
// no separators, no NUL; number fields carry the decimal sign of the international
// settings.
//
// Moves (an insert before the end, removals) are written through a journal beside the
// table ("ORDERS.jnl" for "ORDERS.DBF") that exists only while a flush moves records; an
// open finishes a move that a dead process left, so a table is always as before a flush
// or as after it. Leave such a file where it is.

// Creates a table with no records (an existing file is replaced). Types C (width 1 to
// 254), N (1 to 254, decimals), D (8), L (1), M (10; the caller creates the memo file
// with _DBMCREAT); at most DB_MAX_FIELDS fields, names of at most 10 characters, widths
// summing to at most DB_MAX_RECORD_TEXT. 0; 1 bad fields or cannot create; 4 short write.
W16EXPORT WORD _DBCREAT(LPCSTR path, WORD field_count, const DBFIELDDEF* fields);
// 0; 1 no free slot, cannot open or read, no memory, a journal of another table's move
// beside it; 2 not a table file.
W16EXPORT WORD _DBOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
// Flushes, writes the header's date and count when anything was written, closes and frees
// the slot (also when the flush failed). 0; 1 bad handle or close failed; 4 a write failed.
W16EXPORT WORD _DBCLOSE(LPVOID handle, LPVOID table);
// Writes every pending append, insert, change and removal. 0; 1 bad handle; 4 a write
// failed: the table keeps every record flushed before, and the pending records stay
// pending (a move that could not be finished leaves the table to the next open, and the
// slot answers 4 until it is closed).
W16EXPORT WORD _DBFLUSH(LPVOID handle, LPVOID table);
// The field table, the image length and the header's date (year - 1900). 0; 1.
W16EXPORT WORD _DBGETF(LPVOID handle, WORD* image_length, BYTE* month, BYTE* day, BYTE* year,
                       BYTE* field_count, DBFIELDDEF* fields, LPVOID table);
// Records as the caller sees them: pending appends, inserts and removals counted. 0; 1.
W16EXPORT WORD _DBSIZE(LPVOID handle, DWORD* count, LPVOID table);
// deleted: 1 when the record is marked deleted (its deletion byte is not " "). A deleted
// record is still a record: it is read, counted and numbered like the others. 0; 1 bad
// handle or read failed; 3 record not in 1..size; 4 a pending flush failed.
W16EXPORT WORD _DBGETR(LPVOID handle, DWORD record, LPSTR image, BYTE* deleted, LPVOID table);
// As _DBGETR; direction 0 reads ahead of the record into the buffer, 1 behind it (for
// walking backwards).
W16EXPORT WORD __RECREAD(LPVOID handle, DWORD record, WORD direction, LPSTR image, BYTE* deleted,
                         LPVOID table);
// Puts a new record at a number from 1 to size + 1. At size + 1 it is appended; at a
// number within the table it is INSERTED there and the records from that number on move
// one up (to overwrite a record use _DBUPDR). Consecutive numbers join one pending block.
// The image's number fields are converted in place to "." as decimal point (the caller's
// buffer keeps the converted text). 0; 1; 3 number not in 1..size + 1; 4 a flush failed.
W16EXPORT WORD _DBPUTR(LPVOID handle, DWORD record, LPSTR image, LPVOID table);
// Overwrites record 1..size with the image and clears its deletion mark: an update also
// undeletes. The image is converted as for _DBPUTR. 0; 1; 3; 4.
W16EXPORT WORD _DBUPDR(LPVOID handle, DWORD record, LPSTR image, LPVOID table);
// Marks a record deleted ("*") or not (" "); the record stays in the table and keeps its
// number (only _DBRMVR takes a record out). 0; 1; 3; 4.
W16EXPORT WORD _DBDELETE(LPVOID handle, DWORD record, LPVOID table);
W16EXPORT WORD _DBRECALL(LPVOID handle, DWORD record, LPVOID table);
// Takes record 1..size out of the table: at once every later record's number drops by
// one (record n + 1 is now n) and the size by one, for reads as for writes; the file
// follows at the next flush, which moves all removals of the table in one pass. Indexes
// are not told: the caller removes the record's keys and lowers the record numbers of
// every key above it. 0; 1 bad handle or no memory; 3; 4 a flush of pending writes failed.
W16EXPORT WORD _DBRMVR(LPVOID handle, DWORD record, LPVOID table);

// ---------------------------------------------------------------------------------------
// Indexes. An index is a B-tree of (key, record number) entries and nothing more: it is
// not tied to a table, and the engine never changes it when records change. The caller
// adds the key of every record it appends or inserts, removes the key of every record it
// removes or whose key field changes, and renumbers keys when records move (an insert or
// a removal before the end shifts the record numbers of the later records).
//
// A key buffer holds key-length bytes: text for character keys, an 8-byte double for
// number and date keys (_DBATOKEY makes them). Character keys are compared over the key
// length without regard to case by the layer's collation (lstrcmpi, which is not byte
// order: blanks, then punctuation, digits, letters, accented letters after their base
// letter); a NUL ends a key early. Pad a shorter key with blanks to the key length, as the
// field it comes from is padded, so that equal texts give equal keys. Equal keys are
// ordered by record number.
//
// Position: after open, _DBREWIND, _DBRMVKEY and a failure, before the first key; after
// _DBFWD past the last key. After _DBAKEY no entry is current: position with _DBTKEY,
// _DBREWIND or _DBFWD before stepping.

// Creates an empty index: type letter C (key length 1 to DB_MAX_KEYLEN), N or D (number
// and date keys, 8 bytes whatever the length given). 0; 1 bad letter or length, cannot
// create; 4 short write; 6 expression empty or longer than DB_MAX_KEYEXPR.
W16EXPORT WORD _DBICREAT(LPCSTR path, LPCSTR expression, WORD key_length, WORD type_letter);
// 0; 1 no free slot, cannot open or read, no memory; 5 not an index file.
W16EXPORT WORD _DBIOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
// Flushes and closes. 0; 1 bad handle or close failed; 4 a write failed (the file holds
// the index of the last flush that succeeded).
W16EXPORT WORD _DBICLOSE(LPVOID handle, LPVOID table);
// Writes every changed page, then the header. 0; 1; 4. A failed flush takes the index
// back to its last flush, in memory and on disk.
W16EXPORT WORD _DBIFLSH(LPVOID handle, LPVOID table);
// type_letter: "N" for number and date keys, "C" otherwise; expression: at least
// DB_MAX_KEYEXPR + 1 bytes. 0; 1; 5 the expression has no end.
W16EXPORT WORD _DBKEXPR(LPVOID handle, LPSTR type_letter, LPSTR expression, WORD* expression_length,
                        BYTE* key_length, LPVOID table);
// Adds an entry; an entry with the same key and record number is there once only. The
// entry may be held in memory and go into the tree later with the other held entries,
// in key order (which makes building an index by many additions about as fast as sorting
// its keys): at the next call on this index that searches, steps, removes, flushes or
// closes (the combined calls included), or when the held entries fill their limit (4 MB)
// at a later _DBAKEY. A write that fails then is answered by that call. 0 (also when it
// was there); 1; 3 record number 0; 4 a write failed while held entries went into the
// tree: as after every failure, the index is back at its last flush.
W16EXPORT WORD _DBAKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table);
// Removes the entry with this key and record number. 0; 1; 4; 7 no such entry.
W16EXPORT WORD _DBRMVKEY(LPVOID handle, LPCVOID key, DWORD record, LPVOID table);
// Finds the first entry whose key is equal or greater (record numbers are not compared)
// and makes it current. 0 equal, with its record number; 8 the next greater key's record
// number; 9 every key is smaller; 7 the index is empty; 1; 4.
W16EXPORT WORD _DBTKEY(LPVOID handle, LPCVOID key, DWORD* record, LPVOID table);
// Steps to the next (previous) entry and answers its key and record number; from before
// the first key _DBNKEY gives the first, from past the last _DBPKEY gives the last.
// 0; 9 (_DBNKEY) past the last key; 11 (_DBPKEY) before the first; 7 empty index; 1; 4.
W16EXPORT WORD _DBNKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
W16EXPORT WORD _DBPKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
// The current entry. 0; 1; 9 past the last key; 11 before the first (or nothing current).
W16EXPORT WORD _DBCKEY(LPVOID handle, LPVOID key, DWORD* record, LPVOID table);
// Before the first key, past the last key. 0; 1.
W16EXPORT WORD _DBREWIND(LPVOID handle, LPVOID table);
W16EXPORT WORD _DBFWD(LPVOID handle, LPVOID table);

// Index step and record access in one call; the last argument is the table slot table
// (the index handle is checked against itself only). A record number from the index
// outside the table gives 10 (DB_BADKEYREC).
// _DBGETNR, _DBGETPR: _DBNKEY / _DBPKEY, then read that record: the step's own status
// when it is not 0; else 0, 1, 4, 10.
// _DBGETRK: _DBTKEY, then read the record of an equal key: 0, 1, 4, 7 (no equal key), 10.
// _DBPUTRK: with an equal key, overwrite its record (_DBUPDR); otherwise append the record
// (_DBPUTR at size + 1) and add the key for it. 0, 1, 4, 10.
W16EXPORT WORD _DBGETNR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted,
                        LPVOID tables);
W16EXPORT WORD _DBGETPR(LPVOID table_handle, LPVOID index_handle, LPSTR image, BYTE* deleted,
                        LPVOID tables);
W16EXPORT WORD _DBGETRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image,
                        BYTE* deleted, LPVOID tables);
W16EXPORT WORD _DBPUTRK(LPVOID table_handle, LPVOID index_handle, LPCVOID key, LPSTR image,
                        LPVOID tables);

// ---------------------------------------------------------------------------------------
// Memo files. A memo field is 10 characters: the text's first block, right-aligned. A
// changed text is written anew at the end of the file (_DBPUTM gives the new field value
// to store in the record); old blocks are never reused.
// 0; 1 cannot create; 4 short write.
W16EXPORT WORD _DBMCREAT(LPCSTR path);
// 0; 1 no free slot, cannot open or read.
W16EXPORT WORD _DBMOPEN(LPCSTR path, LPVOID* handle, LPVOID table);
// 0; 1 bad handle or close failed; 4 the header could not be written.
W16EXPORT WORD _DBMCLOSE(LPVOID handle, LPVOID table);
// text holds at least DB_MEMO_TEXT bytes. A field of ten blanks reads block 0. 0; 1 bad
// field, read failure, or a text longer than 4999 characters (the buffer then holds its
// first 4999 characters without a NUL).
W16EXPORT WORD _DBGETM(LPVOID handle, LPCSTR memo_field, LPSTR text, LPVOID table);
// Writes a NUL-terminated text of any length. 0; 1; 4.
W16EXPORT WORD _DBPUTM(LPVOID handle, LPCSTR text, LPSTR memo_field, LPVOID table);

// ---------------------------------------------------------------------------------------
// Conversions. key: 8 bytes whose first byte holds the field's type letter on entry.
// Number text (any letter but D) always converts: reading stops at the first character
// that does not fit, and text without digits gives 0. A date (D or d) is eight digits,
// CCYYMMDD; its key is the Julian day number (1900-01-01 is 2415021). A blank or invalid
// date gives 1 and leaves the key buffer as it was: key such a record with 0 (eight zero
// bytes, the double 0.0), which sorts before every date.
W16EXPORT WORD _DBATOKEY(LPCSTR text, LPVOID key);
// text: byte 0 holds the decimals and byte 1 the type letter on entry; it receives up to
// 64 characters and a NUL. 0; 1 a date key outside the years 1 to 9999 (the text is
// empty).
W16EXPORT WORD _DBKEYTOA(LPCVOID key, LPSTR text);
// Number text to a right-aligned field of width bytes (no NUL). The text is cut at its
// exponent letter. 0; 1 the number does not fit or is not a number.
W16EXPORT WORD _DBATOFLD(LPSTR text, int16_t width, int16_t decimals, LPSTR field);
// A field's text without its leading blanks, NUL-terminated. 0; 1 the field is blank.
W16EXPORT WORD _DBFLDTOA(LPCSTR field, int16_t width, LPSTR text);
// Text into a field of width bytes, blank-filled: justification "r" or "R" right-aligned
// (its last characters when too long), any other letter left-aligned (its first). No NUL.
W16EXPORT void _DBSTRCPY(LPSTR field, char justification, int16_t width, LPCSTR text);

// Library entry and exit.
W16EXPORT int LIBMAIN(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR command_line);
W16EXPORT int WEP(int parameter);

#ifdef __cplusplus
}
static_assert(sizeof(DBFIELDDEF) == 14, "the field description is 14 bytes");
static_assert(alignof(DBTABLESLOT) <= DB_SLOTTABLE_ALIGN && alignof(DBINDEXSLOT) <= DB_SLOTTABLE_ALIGN &&
                  alignof(DBMEMOSLOT) <= DB_SLOTTABLE_ALIGN,
              "slot tables aligned to DB_SLOTTABLE_ALIGN hold every slot aligned");
#endif
