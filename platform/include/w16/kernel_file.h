// KERNEL files: OpenFile and the _l file calls on DOS paths, the DOS services for
// files, folders, drives and free space, and temporary file names.
//
// OpenFile, _lopen and _lcreat take ANSI names (Windows-1252), as Windows 3.x does, and
// OFSTRUCT.szPathName holds the OEM (code page 437) form of the full path. The Dos*
// services take OEM names, like the DOS calls they stand for, and answer a DOS error
// code: 0 when they succeed.
#pragma once

#include <w16/wintypes.h>

// OpenFile styles.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// _lopen modes.
#define READ 0
#define WRITE 1
#define READ_WRITE 2

#define OFS_MAXPATHNAME 128

typedef struct tagOFSTRUCT {
  BYTE cBytes;                       // size of the record
  BYTE fFixedDisk;                   // nonzero: the file is on a fixed disk
  UINT nErrCode;                     // DOS error code of a failure
  BYTE reserved[4];                  // DOS time and date words of the file
  char szPathName[OFS_MAXPATHNAME];  // full DOS path, OEM
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

#ifdef __cplusplus
static_assert(sizeof(OFSTRUCT) == 136, "the Windows 3.x record");
#endif

// OpenFile: opens, creates, deletes, tests for or only parses the named file and fills
// the record; the file handle (OF_EXIST: a positive number, the file closed again;
// OF_DELETE: 1; OF_PARSE: 0), or HFILE_ERROR with the DOS error in nErrCode.
// Share modes are accepted; OF_PROMPT and OF_VERIFY are ignored.
W16API HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style);
W16API HFILE _lopen(LPCSTR name, int mode);
// Creates or truncates a file and opens it for reading and writing; attribute 1 makes
// it read-only once created.
W16API HFILE _lcreat(LPCSTR name, int attribute);
// Bytes read or written, or HFILE_ERROR (as a UINT). _lwrite with a count of 0 cuts the
// file at the current position.
W16API UINT _lread(HFILE file, void* buffer, UINT count);
W16API UINT _lwrite(HFILE file, const void* buffer, UINT count);
// Origin 0 the start, 1 the current position, 2 the end; the new position or
// HFILE_ERROR.
W16API LONG _llseek(HFILE file, LONG offset, int origin);
W16API HFILE _lclose(HFILE file);

// For the layer's own libraries: a read or write at an offset in one call, leaving the
// file position where it was. Bytes read (fewer at the end of the file) or written, or
// HFILE_ERROR (as a UINT); a write that the disk cut short answers the bytes it wrote.
W16API UINT w16_read_at(HFILE file, uint64_t offset, void* buffer, UINT count);
W16API UINT w16_write_at(HFILE file, uint64_t offset, const void* buffer, UINT count);
// Sets the file's length (longer or shorter), the position untouched: 0 or HFILE_ERROR.
W16API HFILE w16_set_length(HFILE file, uint64_t length);
// Brings what was written to the file onto the disk (DOS commit file): 0 or HFILE_ERROR.
W16API HFILE w16_commit_file(HFILE file);
// Takes an open file for this handle alone until it is closed, against every other
// handle that asks the same (in this process or another; a lock the layer's libraries
// honour, not a share mode): 0, or HFILE_ERROR when another handle holds it.
W16API HFILE w16_lock_file(HFILE file);

// DOS attributes.
#define DOS_ATTR_NORMAL 0x00
#define DOS_ATTR_READONLY 0x01
#define DOS_ATTR_HIDDEN 0x02
#define DOS_ATTR_SYSTEM 0x04
#define DOS_ATTR_VOLUME 0x08
#define DOS_ATTR_DIRECTORY 0x10
#define DOS_ATTR_ARCHIVE 0x20

// DOS error codes.
#define DOS_ERROR_FILE_NOT_FOUND 0x02
#define DOS_ERROR_PATH_NOT_FOUND 0x03
#define DOS_ERROR_TOO_MANY_OPEN_FILES 0x04
#define DOS_ERROR_ACCESS_DENIED 0x05
#define DOS_ERROR_INVALID_HANDLE 0x06
#define DOS_ERROR_INVALID_DATA 0x0D
#define DOS_ERROR_INVALID_DRIVE 0x0F
#define DOS_ERROR_CURRENT_DIRECTORY 0x10
#define DOS_ERROR_NOT_SAME_DEVICE 0x11
#define DOS_ERROR_NO_MORE_FILES 0x12
#define DOS_ERROR_FILE_EXISTS 0x50

// The DOS find record: the first 21 bytes belong to the search, then the entry found.
#pragma pack(push, 1)
typedef struct tagDOSFINDDATA {
  BYTE reserved[21];
  BYTE attrib;    // DOS_ATTR_ bits
  WORD wr_time;   // DOS time word: bits 0-4 seconds / 2, 5-10 minute, 11-15 hour
  WORD wr_date;   // DOS date word: bits 0-4 day, 5-8 month, 9-15 year - 1980
  DWORD size;     // bytes, at most 0xFFFFFFFF
  char name[13];  // 8.3 name or short alias, OEM, NUL-terminated
} DOSFINDDATA;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(DOSFINDDATA) == 43, "the DOS find record");
#endif

// Finds the entries that match a path whose last name may hold wildcards. Normal files
// are always found; hidden, system and directory entries only when the attribute asks
// for them. DOS_ERROR_NO_MORE_FILES when nothing (more) matches.
W16API UINT DosFindFirst(LPCSTR path, UINT attributes, DOSFINDDATA* found);
W16API UINT DosFindNext(DOSFINDDATA* found);

// Renames or moves a file or folder; fails with DOS_ERROR_ACCESS_DENIED when the new
// name exists, which is never replaced.
W16API UINT DosRename(LPCSTR old_path, LPCSTR new_path);
// Deletes a file; DOS_ERROR_ACCESS_DENIED for a read-only file or a folder.
W16API UINT DosDelete(LPCSTR path);
// Whether two DOS paths (OEM, absolute or relative) name one host file: the same file when
// both exist, however they are spelt or through whichever drive; the same host path, without regard to
// case, when neither exists. FALSE when either cannot be resolved.
W16API BOOL DosSameFile(LPCSTR first, LPCSTR second);

// Moves a finished file over another in one step, for the whole-file save: the target
// (created when missing) holds either its old bytes or the new ones, whatever happens,
// and the move itself is on the disk when this returns. Write and commit the new file
// beside the target (same folder) first. DOS_ERROR_FILE_NOT_FOUND when the finished
// file is missing, DOS_ERROR_ACCESS_DENIED for a read-only target or a folder,
// DOS_ERROR_NOT_SAME_DEVICE across drives.
W16API UINT DosReplaceFile(LPCSTR finished_path, LPCSTR target_path);

// Commits an open file: its data is on the disk when this answers 0 (DOS function 68h).
W16API UINT DosCommit(HFILE file);

// Free space of a drive (0 the current drive, 1 A:, 2 B:, ...) in the DOS form. The
// cluster figures are clamped, as DOS clamps them for its largest disks, so that
// clusters x sectors per cluster x bytes per sector stays below 2 GB and never wraps a
// 32-bit product, signed or not; the byte counts are exact.
typedef struct tagDOSDISKFREE {
  WORD avail_clusters;
  WORD total_clusters;
  WORD sectors_per_cluster;
  WORD bytes_per_sector;
  uint64_t avail_bytes;
  uint64_t total_bytes;
} DOSDISKFREE;
W16API UINT DosGetDiskFree(UINT drive, DOSDISKFREE* free_space);

// Date and time of last change of an open file, as DOS time and date words.
W16API UINT DosGetFileTime(HFILE file, WORD* time, WORD* date);
W16API UINT DosSetFileTime(HFILE file, WORD time, WORD date);

// Current drive: 0 = A:, 1 = B:, 2 = C:, ...
W16API UINT DosGetDrive(void);
W16API UINT DosSetDrive(UINT drive);
// The current directory of a drive (0 the current drive, 1 A:, ...) without drive and
// leading backslash ("DATA\\SALES", "" at the root), into 64 bytes.
W16API UINT DosGetCurDir(UINT drive, LPSTR directory);
// Changes the current directory of the drive the path names (not the current drive).
W16API UINT DosChDir(LPCSTR path);
W16API UINT DosMkDir(LPCSTR path);
// Removes an empty folder; DOS_ERROR_ACCESS_DENIED when it is not empty.
W16API UINT DosRmDir(LPCSTR path);

// Temporary files. The name is "X:\\...\\~PPPUUUU.TMP": the first three characters of
// the prefix and the unique number in hexadecimal. With unique 0 a number is chosen and
// the file created (empty, exclusively); otherwise only the name is made. The files live
// in a folder private to the user; TF_FORCEDRIVE in the drive byte is accepted. The
// result is the unique number, 0 on failure. The name is ANSI, at most 144 bytes.
#define TF_FORCEDRIVE 0x80
W16API UINT GetTempFileName(BYTE drive_letter, LPCSTR prefix, UINT unique, LPSTR temp_file_name);
// The letter of the drive that holds the temporary files.
W16API BYTE GetTempDrive(char drive_letter);
