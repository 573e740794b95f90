// DOS paths resolved to host paths, with the DOS error codes of a failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

// DOS error codes the file services answer.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidData = 0x0D,
  kDosInvalidDrive = 0x0F,
  kDosCurrentDirectory = 0x10,
  kDosNotSameDevice = 0x11,
  kDosNoMoreFiles = 0x12,
  kDosFileExists = 0x50,
};

struct ResolvedPath {
  int drive = 0;                     // 0 = A:
  std::vector<std::string> folders;  // host names below the drive root, the last entry included
  bool exists = false;               // false: the last name does not exist; its host name is
                                     // the name given, in lower case
  std::string host() const;
  // The DOS path of the entry: drive, DOS names of the folders, then the DOS name of the
  // last entry or, when it does not exist, its name as given, upper-cased.
  std::string dos() const;
};

// Resolves an OEM DOS path, absolute or relative to the current drive and directory;
// "." and ".." are followed and ".." stops at the root. Every folder on the way must
// exist; the last entry need not. Answers kDosOk, kDosPathNotFound or kDosInvalidDrive.
int resolve(std::string_view dos_path, ResolvedPath& out);

// Whether a name may be given to a new file or folder: not empty, no wildcard, none of
// the characters DOS reserves for paths and devices.
bool creatable_name(std::string_view oem_name);

// A file name given in ANSI, as OpenFile and the profile calls take it, in the OEM form
// the DOS services take, converted as AnsiToOem converts it. Null reads as empty.
std::string oem_from_ansi(const char* ansi);
// And back, for names handed to a caller that works in ANSI.
std::string ansi_from_oem(std::string_view oem);

// The DOS error code for an errno value of a failed host call.
int dos_error_from_errno(int error, int not_found = kDosFileNotFound);

}  // namespace w16::dos

#pragma GCC visibility pop
