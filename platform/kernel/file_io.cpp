// OpenFile and the _l file calls.
//
// An HFILE is a small number from a table of open host files, starting at 5 as DOS
// handles do (0 to 4 are the standard devices); a closed number comes back only after
// the others have been used, so a stale handle fails instead of reaching another file.
#include "kernel/file_handles.h"

#include <w16/kernel_file.h>

#include "kernel/codepage.h"
#include "kernel/dos_names.h"
#include "kernel/dos_time.h"
#include "kernel/file_faults.h"
#include "kernel/handle_table.h"
#include "kernel/path_resolution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace w16::dos {
namespace {

// Owns one host descriptor: removing the entry from the table closes the file. A copy would close
// the same descriptor twice, so the table holds it by pointer.
struct OpenHostFile {
  int fd = -1;
  ~OpenHostFile() {
    if (fd >= 0) close(fd);
  }
};

// The range gives 1019 numbers, fewer than the table's reuse delay of 1024, so a closed number
// comes back only once all 1019 have been handed out, the one closed longest ago first.
HandleTable<OpenHostFile>& open_files() {
  static HandleTable<OpenHostFile> table(5, 1023);
  return table;
}

// Takes the descriptor over: it is closed when the table has no number left.
HFILE add_file(int fd) {
  auto file = std::make_unique<OpenHostFile>();
  file->fd = fd;
  HANDLE h = open_files().add(std::move(file));
  return h ? HFILE(h) : HFILE_ERROR;
}

int descriptor(HFILE file) {
  // The range check must come before the cast to a 16-bit HANDLE, which would cut 0x10005 down to
  // 5 and reach another file.
  if (file <= 0 || file > 0xFFFF) return -1;
  OpenHostFile* f = open_files().get(HANDLE(file));
  return f ? f->fd : -1;
}

int access_flags(UINT style) {
  // Only the low two bits choose the access; the value 3 falls to read-only, and the other style
  // bits play no part here.
  switch (style & 3) {
    case OF_WRITE:
      return O_WRONLY;
    case OF_READWRITE:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 0x34, 0x12.
void put_word(BYTE* at, WORD w) {
  at[0] = BYTE(w & 0xFF);
  at[1] = BYTE(w >> 8);
}

// Opens a resolved path: the DOS error, or kDosOk with the descriptor in fd.
int open_resolved(const ResolvedPath& path, int flags, int& fd) {
  if (!path.exists && !(flags & O_CREAT)) return kDosFileNotFound;
  if (!path.exists && !creatable_name(cp::utf8_to_oem(path.folders.back())))
    return kDosPathNotFound;
  if (path.folders.empty()) return kDosAccessDenied;  // a drive's root
  std::string host = path.host();
  struct stat st;
  if (stat(host.c_str(), &st) == 0) {
    // The host would open a folder for reading without complaint, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
    // The read-only attribute holds for every caller, as in DOS.
    if ((flags & (O_WRONLY | O_RDWR)) && !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  }
  // Counted before the open, so that a process ended at this step leaves the file neither created
  // nor emptied.
  if (flags & (O_CREAT | O_TRUNC)) w16::faults::file_step();
  fd = open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return dos_error_from_errno(errno);
  return kDosOk;
}

// The shared path of _lopen and _lcreat. Every failure becomes HFILE_ERROR; the DOS error itself
// is reported only by OpenFile.
HFILE open_by_name(LPCSTR ansi_name, int flags) {
  ResolvedPath path;
  if (resolve(oem_from_ansi(ansi_name), path) != kDosOk) return HFILE_ERROR;
  int fd;
  if (open_resolved(path, flags, fd) != kDosOk) return HFILE_ERROR;
  return add_file(fd);
}

}  // namespace

int host_descriptor(HFILE file) { return descriptor(file); }

}  // namespace w16::dos

using namespace w16::dos;

// Resolves the name and records the full DOS path in the OFSTRUCT first, then parses only, deletes
// or opens as the style asks. A failure returns HFILE_ERROR with the DOS error in nErrCode.
HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style) {
  OFSTRUCT scratch;
  if (!of) of = &scratch;
  // A reopen takes the stored path as it is, already OEM, and copies it before the structure is
  // overwritten below. The length is bounded because the field may lack a terminating zero.
  std::string oem = (style & OF_REOPEN)
                        ? std::string(of->szPathName, strnlen(of->szPathName, OFS_MAXPATHNAME))
                        : oem_from_ansi(name);
  of->cBytes = sizeof(OFSTRUCT);
  of->fFixedDisk = 1;
  of->nErrCode = 0;
  auto fail = [of](int error) {
    of->nErrCode = UINT(error);
    return HFILE_ERROR;
  };

  ResolvedPath path;
  if (int error = resolve(oem, path)) return fail(error);
  std::string full = path.dos();
  // A path of exactly OFS_MAXPATHNAME characters is refused too, since the field needs room for
  // the final zero.
  if (full.size() >= OFS_MAXPATHNAME) return fail(kDosPathNotFound);
  memset(of->szPathName, 0, sizeof of->szPathName);
  memcpy(of->szPathName, full.data(), full.size());
  memset(of->reserved, 0, sizeof of->reserved);
  if (style & OF_PARSE) return 0;

  if (style & OF_DELETE) {
    if (!path.exists) return fail(kDosFileNotFound);
    std::string host = path.host();
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return fail(dos_error_from_errno(errno));
    // The host's unlink looks at the folder's permissions, not the file's, so the read-only
    // attribute must be tested here.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return fail(kDosAccessDenied);
    w16::faults::file_step();
    if (unlink(host.c_str()) != 0) return fail(dos_error_from_errno(errno));
    // A plain success value, not a handle: nothing was opened.
    return 1;
  }

  // OF_CREATE overrides the access bits: the file is opened for reading and writing, and an
  // existing one is emptied.
  int flags = (style & OF_CREATE) ? (O_RDWR | O_CREAT | O_TRUNC) : access_flags(style);
  int fd;
  if (int error = open_resolved(path, flags, fd)) return fail(error);
  if (!path.exists) {
    // Created: the full path now holds the entry's own DOS name.
    path.exists = true;
    full = path.dos();
    // If the new name does not fit, the path stored before the open stays.
    if (full.size() < OFS_MAXPATHNAME) {
      memset(of->szPathName, 0, sizeof of->szPathName);
      memcpy(of->szPathName, full.data(), full.size());
    }
  }
  struct stat st;
  if (fstat(fd, &st) == 0) {
    DosStamp stamp = dos_stamp(st.st_mtime);
    // The date goes in bytes 0 and 1, the time in bytes 2 and 3; both stay zero when fstat fails.
    put_word(of->reserved, stamp.date);
    put_word(of->reserved + 2, stamp.time);
  }
  HFILE h = add_file(fd);
  if (h == HFILE_ERROR) return fail(kDosTooManyOpenFiles);
  // The file is closed again, so the number returned only tells that the open succeeded and must
  // not be used for I/O.
  if (style & OF_EXIST) {
    open_files().remove(HANDLE(h));
  }
  return h;
}

HFILE _lopen(LPCSTR name, int mode) { return open_by_name(name, access_flags(UINT(mode))); }

HFILE _lcreat(LPCSTR name, int attribute) {
  HFILE h = open_by_name(name, O_RDWR | O_CREAT | O_TRUNC);
  if (h != HFILE_ERROR && (attribute & DOS_ATTR_READONLY)) {
    struct stat st;
    int fd = descriptor(h);
    // The attribute is set after the open, so this handle can still write while later opens for
    // writing are refused. Mode 0644 becomes 0444.
    if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  return h;
}

// Reads on until the count is met or the file ends, so a short count means end of file. An error
// gives HFILE_ERROR even when some bytes were already read.
UINT _lread(HFILE file, void* buffer, UINT count) {
  int fd = descriptor(file);
  if (fd < 0 || (!buffer && count)) return UINT(HFILE_ERROR);
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return UINT(HFILE_ERROR);
    if (n == 0) break;
    done += size_t(n);
  }
  return UINT(done);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
  int fd = descriptor(file);
  if (fd < 0) return UINT(HFILE_ERROR);
  // A write of no bytes sets the file's end at the current position, as in DOS: at position 100 a
  // file of 300 bytes keeps its first 100.
  if (count == 0) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(fd, at) != 0) return UINT(HFILE_ERROR);
    return 0;
  }
  if (!buffer) return UINT(HFILE_ERROR);
  // A forced fault answers as a full disk does: what fits, then the short count.
  size_t fits = w16::faults::writable(count);
  size_t done = 0;
  while (done < fits) {
    ssize_t n = write(fd, static_cast<const char*>(buffer) + done, fits - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += size_t(n);
  }
  // An error after some bytes went out shows as a short count; HFILE_ERROR means that none did.
  // With room for 40 bytes, a write of 100 returns 40.
  return done ? UINT(done) : UINT(HFILE_ERROR);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  int fd = descriptor(file);
  if (fd < 0 || origin < 0 || origin > 2) return HFILE_ERROR;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t at = lseek(fd, offset, kWhence[origin]);
  // A position above 0x7FFFFFFF does not fit the LONG result.
  if (at < 0 || at > 0x7FFFFFFF) return HFILE_ERROR;
  return LONG(at);
}

// Reads as _lread does, but at a given offset and without moving the file position. The bound on
// offset keeps offset + done within off_t.
UINT w16_read_at(HFILE file, uint64_t offset, void* buffer, UINT count) {
  int fd = descriptor(file);
  if (fd < 0 || (!buffer && count) || offset > uint64_t(INT64_MAX - count)) return UINT(HFILE_ERROR);
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return UINT(HFILE_ERROR);
    if (n == 0) break;
    done += size_t(n);
  }
  return UINT(done);
}

UINT w16_write_at(HFILE file, uint64_t offset, const void* buffer, UINT count) {
  int fd = descriptor(file);
  if (fd < 0 || (!buffer && count) || offset > uint64_t(INT64_MAX - count)) return UINT(HFILE_ERROR);
  // Unlike _lwrite, an empty write leaves the length alone; it returns before it would count as a
  // file step.
  if (count == 0) return 0;
  // The forced faults of _lwrite apply here too.
  size_t fits = w16::faults::writable(count);
  size_t done = 0;
  while (done < fits) {
    ssize_t n = pwrite(fd, static_cast<const char*>(buffer) + done, fits - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += size_t(n);
  }
  return done ? UINT(done) : UINT(HFILE_ERROR);
}

HFILE w16_set_length(HFILE file, uint64_t length) {
  int fd = descriptor(file);
  if (fd < 0 || length > uint64_t(INT64_MAX)) return HFILE_ERROR;
  w16::faults::file_step();
  // Growing the file fills the new part with zeros; the file position stays where it was.
  return ftruncate(fd, off_t(length)) == 0 ? 0 : HFILE_ERROR;
}

HFILE w16_commit_file(HFILE file) {
  int fd = descriptor(file);
  if (fd < 0) return HFILE_ERROR;
  w16::faults::file_step();
  return fdatasync(fd) == 0 ? 0 : HFILE_ERROR;
}

// Fails at once instead of waiting when the lock is held. The lock belongs to this open of the
// file, so a second open conflicts with it even in the same process.
HFILE w16_lock_file(HFILE file) {
  int fd = descriptor(file);
  if (fd < 0) return HFILE_ERROR;
  int rc;
  do rc = flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : HFILE_ERROR;
}

HFILE _lclose(HFILE file) {
  // A number closed before is refused here; otherwise removing the entry closes the descriptor.
  if (descriptor(file) < 0) return HFILE_ERROR;
  open_files().remove(HANDLE(file));
  return 0;
}
