// The DOS services for files, folders, drives and free space, on DOS paths (OEM).
#include <w16/kernel_file.h>
#include <w16/kernel_testing.h>

#include "kernel/disk_space.h"

#include "kernel/codepage.h"
#include "kernel/dos_names.h"
#include "kernel/dos_time.h"
#include "kernel/drive_table.h"
#include "kernel/file_faults.h"
#include "kernel/file_handles.h"
#include "kernel/path_resolution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <map>

namespace w16::dos {
namespace {

// Searches in progress. The find record carries the search's number in its reserved
// bytes, so DosFindNext needs nothing else; the matches are taken when the search
// starts. Searches that are never run to their end are dropped, oldest first.
struct FoundEntry {
  uint8_t attrib;
  DosStamp stamp;
  uint32_t size;
  std::string name;
};

struct Search {
  std::vector<FoundEntry> entries;
  size_t next = 0;
};

constexpr size_t kLiveSearches = 64;
// Put in reserved[0] only when a search was stored in the table. DosFindNext answers "no more
// files" for a record without it and never reads a number from the other bytes.
constexpr uint8_t kSearchMark = 0xA7;

// Keyed by search number. Numbers are handed out in ascending order, so the first key belongs to
// the oldest search, which is the one DosFindFirst evicts.
std::map<uint32_t, Search>& searches() {
  static std::map<uint32_t, Search> table;
  return table;
}

uint32_t next_search_number() {
  static uint32_t number = 0;
  return ++number;
}

// Fails when stat does. Since stat follows symbolic links, a dangling link is left out of a
// search. A leading dot in host_name makes the entry hidden.
bool entry_attributes(const std::string& host_path, std::string_view host_name, FoundEntry& e) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return false;
  e.attrib = 0;
  e.size = 0;
  if (S_ISDIR(st.st_mode)) {
    e.attrib |= DOS_ATTR_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    e.attrib |= DOS_ATTR_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) e.attrib |= DOS_ATTR_READONLY;
    // Larger files report the highest 32-bit value instead of wrapping: a 5 GB file shows
    // 0xFFFFFFFF, not its low 32 bits.
    e.size = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
  } else {
    e.attrib |= DOS_ATTR_SYSTEM;  // devices, pipes and sockets are no files to open
  }
  if (!host_name.empty() && host_name[0] == '.') e.attrib |= DOS_ATTR_HIDDEN;
  e.stamp = dos_stamp(st.st_mtime);
  return true;
}

// Hidden, system and directory entries appear only if each such bit they carry was asked for. A
// hidden folder searched with only the directory bit leaves the hidden bit over and is refused;
// archive and read-only never exclude an entry.
bool wanted(uint8_t attrib, UINT asked) {
  constexpr uint8_t kOnlyWhenAsked = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
  return (attrib & kOnlyWhenAsked & ~asked) == 0;
}

void fill_record(DOSFINDDATA* found, const FoundEntry& e) {
  found->attrib = e.attrib;
  found->wr_time = e.stamp.time;
  found->wr_date = e.stamp.date;
  found->size = e.size;
  memset(found->name, 0, sizeof found->name);
  // At most one byte less than the field is copied, so the zero fill above leaves a terminator.
  memcpy(found->name, e.name.data(), std::min(e.name.size(), sizeof found->name - 1));
}

// The DOS names of the folders of a resolved path (without the drive), '\' between them.
std::string dos_folders(int drive, const std::vector<std::string>& folders) {
  ResolvedPath p;
  p.drive = drive;
  p.folders = folders;
  p.exists = true;
  // Drops the drive letter, colon and backslash, so a drive's root gives an empty string.
  return p.dos().substr(3);
}

// The last name of a path that does not exist yet, in OEM as it was given.
std::string new_name(const ResolvedPath& path) {
  return path.folders.empty() ? std::string() : cp::utf8_to_oem(path.folders.back());
}

bool is_directory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// rename that never replaces an existing entry.
int rename_no_replace(const std::string& from, const std::string& to) {
  // The flag makes the existence test and the rename one step, so an entry created in between is
  // not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (!is_directory(from)) {
    // link fails with EEXIST when the target name is taken. The old name goes only after the new
    // one exists, so the file has a name throughout.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
  }
  struct stat st;
  // Folders cannot be hard-linked, so here the target is looked up first. lstat also counts a
  // dangling symbolic link as an existing entry.
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The free space tests make DosGetDiskFree report; negative: the disk's own.
int64_t& forced_disk_free() {
  static int64_t bytes = -1;
  return bytes;
}

}  // namespace

// Doubles the cluster size until the cluster count fits 16 bits or the size limit is reached. For
// 1 GB (2^30 bytes), 32 sectors would still give 65536 clusters, one too many, so it settles on 64
// sectors and 32768 clusters.
DOSDISKFREE dos_disk_space(uint64_t avail, uint64_t total) {
  // Clusters grow to 64 sectors (32 KB), as DOS reports its largest disks: 65535 x 64 x
  // 512 is just below 2 GB, so the product fits a signed 32-bit long as well.
  constexpr uint64_t kSector = 512, kMaxClusters = 0xFFFF, kMaxPerCluster = 64;
  uint64_t per_cluster = 1;
  while (per_cluster < kMaxPerCluster && total / (per_cluster * kSector) > kMaxClusters)
    per_cluster *= 2;
  uint64_t cluster = per_cluster * kSector;
  uint64_t total_clusters = std::min(total / cluster, kMaxClusters);
  DOSDISKFREE space;
  space.sectors_per_cluster = WORD(per_cluster);
  space.bytes_per_sector = WORD(kSector);
  space.total_clusters = WORD(total_clusters);
  // Free clusters are held to the clamped total, so a huge disk never reports more free than it
  // has. The byte fields below keep the unclamped figures.
  space.avail_clusters = WORD(std::min(avail / cluster, total_clusters));
  space.avail_bytes = avail;
  space.total_bytes = total;
  return space;
}

}  // namespace w16::dos

using namespace w16::dos;

// Splits the path into folder and pattern, collects every match at once and returns the first.
// Later matches wait in the search table for DosFindNext, so changes to the folder in the meantime
// do not alter the list of results.
UINT DosFindFirst(LPCSTR path, UINT attributes, DOSFINDDATA* found) {
  if (!path || !found) return kDosPathNotFound;
  std::string_view p = path;
  size_t cut = p.find_last_of("\\/");
  // With no slash, a drive prefix ends the folder part: "C:*.TXT" splits into "C:" and "*.TXT",
  // and the folder then becomes "C:." for the current directory of C:.
  if (cut == std::string_view::npos && p.size() >= 2 && p[1] == ':') cut = 1;
  std::string folder_path(cut == std::string_view::npos ? std::string_view()
                                                        : p.substr(0, cut + 1));
  std::string pattern = oem_upper(cut == std::string_view::npos ? p : p.substr(cut + 1));
  // A path that ends in a slash or is only a drive names nothing to search for.
  if (pattern.empty()) return kDosPathNotFound;
  // "C:" and "C:\" name the current directory and the root of C:; "" the current one.
  if (folder_path.empty() || folder_path.back() == ':') folder_path += '.';

  ResolvedPath folder;
  if (int error = resolve(folder_path, folder)) return UINT(error);
  std::string host_folder = folder.host();
  if (!folder.exists || !is_directory(host_folder)) return kDosPathNotFound;
  const std::vector<FolderEntry>* entries = list_folder(host_folder);
  if (!entries) return kDosPathNotFound;

  Search search;
  // The folder's names without the last one, which is where ".." leads; it stays empty for a
  // drive's root.
  std::vector<std::string> parent(folder.folders.begin(),
                                  folder.folders.end() - (folder.folders.empty() ? 0 : 1));
  auto consider = [&](const std::string& host_name, const std::string& dos_name) {
    FoundEntry e;
    bool dots = host_name == "." || host_name == "..";
    std::string host = host_name == "."    ? host_folder
                       : host_name == ".." ? join_host(drive_root(folder.drive), parent)
                                           : join_host(host_folder, {host_name});
    // The dot entries pass an empty name, or their leading dot would mark them hidden and a plain
    // directory search would lose them.
    if (!entry_attributes(host, dots ? "" : host_name, e)) return;
    if (!wanted(e.attrib, attributes)) return;
    e.name = dos_name;
    search.entries.push_back(std::move(e));
  };
  if (has_wildcard(pattern)) {
    // The root of a drive has no "." and ".." entries, even when its host folder lies deep in the
    // host's tree.
    if (!folder.folders.empty()) {
      for (const char* dots : {".", ".."})
        if (matches_wildcard(pattern, dots)) consider(dots, dots);
    }
    for (const FolderEntry& e : *entries)
      if (matches_wildcard(pattern, e.dos)) consider(e.host, e.dos);
  } else if (std::optional<std::string> host = find_in_folder(host_folder, pattern)) {
    // The DOS name is looked up from the host name found, because the pattern may have matched a
    // long host name whose entry shows under an alias.
    consider(*host, dos_name_in_folder(host_folder, *host));
  }
  // A search without matches returns before the caller's record is touched.
  if (search.entries.empty()) return kDosNoMoreFiles;

  fill_record(found, search.entries[0]);
  search.next = 1;
  memset(found->reserved, 0, sizeof found->reserved);
  // A single match needs no stored search: the zeroed reserved bytes already make DosFindNext
  // report the end.
  if (search.entries.size() > 1) {
    auto& table = searches();
    // Evicting before the insertion keeps the table at 64 searches or fewer. The evicted search's
    // record still carries its number, but DosFindNext no longer finds it and ends the listing.
    if (table.size() >= kLiveSearches) table.erase(table.begin());
    uint32_t number = next_search_number();
    table[number] = std::move(search);
    found->reserved[0] = kSearchMark;
    // Lowest byte first, as DosFindNext reads it back: number 258 is stored as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) found->reserved[1 + i] = uint8_t(number >> (8 * i));
  }
  return kDosOk;
}

UINT DosFindNext(DOSFINDDATA* found) {
  if (!found || found->reserved[0] != kSearchMark) return kDosNoMoreFiles;
  uint32_t number = 0;
  for (int i = 0; i < 4; ++i) number |= uint32_t(found->reserved[1 + i]) << (8 * i);
  auto& table = searches();
  auto it = table.find(number);
  if (it == table.end()) return kDosNoMoreFiles;
  Search& search = it->second;
  if (search.next >= search.entries.size()) {
    // Frees the search and clears the mark, so a further call with this record stops at the first
    // test.
    table.erase(it);
    found->reserved[0] = 0;
    return kDosNoMoreFiles;
  }
  // fill_record leaves the reserved bytes alone, so the record can be passed in again for the next
  // match.
  fill_record(found, search.entries[search.next++]);
  return kDosOk;
}

UINT DosRename(LPCSTR old_path, LPCSTR new_path) {
  if (!old_path || !new_path) return kDosPathNotFound;
  ResolvedPath from, to;
  if (int error = resolve(old_path, from)) return UINT(error);
  // An empty folder list means the root of a drive, which cannot be renamed.
  if (!from.exists || from.folders.empty()) return kDosFileNotFound;
  if (int error = resolve(new_path, to)) return UINT(error);
  if (to.exists) return kDosAccessDenied;
  if (!creatable_name(new_name(to))) return kDosPathNotFound;
  w16::faults::file_step();
  int error = rename_no_replace(from.host(), to.host());
  // The target was absent when resolved but can appear before the rename; that case gets the same
  // answer as the check above.
  if (error == EEXIST || error == ENOTEMPTY) return kDosAccessDenied;
  return error ? UINT(dos_error_from_errno(error)) : 0;
}

UINT DosDelete(LPCSTR path) {
  if (!path) return kDosPathNotFound;
  ResolvedPath target;
  if (int error = resolve(path, target)) return UINT(error);
  if (!target.exists) return kDosFileNotFound;
  std::string host = target.host();
  struct stat st;
  if (target.folders.empty() || stat(host.c_str(), &st) != 0) return kDosFileNotFound;
  // On the host, unlink depends on the folder's permissions and not the file's, so the read-only
  // attribute has to be enforced here.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  w16::faults::file_step();
  return unlink(host.c_str()) == 0 ? 0 : UINT(dos_error_from_errno(errno));
}

// Existing files are compared by device and inode, so two paths through different drives, links or
// aliases still count as the same file. If just one exists they differ, and a path that does not
// resolve gives FALSE.
BOOL DosSameFile(LPCSTR first, LPCSTR second) {
  if (!first || !second) return FALSE;
  ResolvedPath a, b;
  if (resolve(first, a) || resolve(second, b)) return FALSE;
  const std::string host_a = a.host(), host_b = b.host();
  struct stat sa, sb;
  const bool a_exists = stat(host_a.c_str(), &sa) == 0, b_exists = stat(host_b.c_str(), &sb) == 0;
  if (a_exists != b_exists) return FALSE;
  if (a_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // With neither file on disk there is no inode to compare, so the resolved host paths decide,
  // ignoring ASCII case at least.
  return strcasecmp(host_a.c_str(), host_b.c_str()) == 0;
}

UINT DosReplaceFile(LPCSTR finished_path, LPCSTR target_path) {
  if (!finished_path || !target_path) return kDosPathNotFound;
  ResolvedPath from, to;
  if (int error = resolve(finished_path, from)) return UINT(error);
  if (!from.exists || from.folders.empty()) return kDosFileNotFound;
  if (int error = resolve(target_path, to)) return UINT(error);
  if (to.folders.empty()) return kDosAccessDenied;
  // Drive letters are compared, not file systems: two letters mapped to the same host folder are
  // still refused.
  if (from.drive != to.drive) return kDosNotSameDevice;
  std::string source = from.host(), target = to.host();
  struct stat st;
  if (stat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (to.exists) {
    if (stat(target.c_str(), &st) != 0) return kDosFileNotFound;
    // The read-only attribute protects a file from being replaced, as from being deleted.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
    // Comes after the read-only test, so replacing a read-only file with itself is refused as
    // well.
    if (source == target) return kDosOk;
  } else if (!creatable_name(new_name(to))) {
    return kDosPathNotFound;
  }
  w16::faults::file_step();
  // rename swaps the entry in one step: the target name leads to either the old file or the
  // finished one, never to a partly written one.
  if (rename(source.c_str(), target.c_str()) != 0) return UINT(dos_error_from_errno(errno));
  // The folder's entry is what changed: it must reach the disk too.
  std::string folder = target.substr(0, target.find_last_of('/'));
  // A target directly under the host's root, such as "/a.txt", leaves an empty folder string, so
  // "/" is opened instead. The rename is already done by now, so a failure to open or sync the
  // folder does not change the result.
  int dir = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return kDosOk;
}

// Flushes the file's own contents. DosReplaceFile syncs only the folder, so data that must survive
// a crash has to be committed here before the replacement.
UINT DosCommit(HFILE file) {
  int fd = host_descriptor(file);
  if (fd < 0) return kDosInvalidHandle;
  w16::faults::file_step();
  return fsync(fd) == 0 ? 0 : UINT(dos_error_from_errno(errno));
}

UINT DosGetDiskFree(UINT drive, DOSDISKFREE* free_space) {
  if (!free_space) return kDosInvalidDrive;
  // Drive 0 is the current drive and 1 is A:, whereas DosGetDrive and DosSetDrive count A: as 0.
  int d = drive == 0 ? current_drive() : int(drive) - 1;
  const std::string& root = drive_root(d);
  struct statvfs vfs;
  if (root.empty() || statvfs(root.c_str(), &vfs) != 0) return kDosInvalidDrive;
  // A forced value replaces only the free space; the total still comes from the real disk.
  const uint64_t avail = forced_disk_free() >= 0 ? uint64_t(forced_disk_free())
                                                 : uint64_t(vfs.f_bavail) * vfs.f_frsize;
  *free_space = dos_disk_space(avail, uint64_t(vfs.f_blocks) * vfs.f_frsize);
  return kDosOk;
}

UINT DosGetFileTime(HFILE file, WORD* time, WORD* date) {
  int fd = host_descriptor(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return kDosInvalidHandle;
  DosStamp stamp = dos_stamp(st.st_mtime);
  if (time) *time = stamp.time;
  if (date) *date = stamp.date;
  return kDosOk;
}

UINT DosSetFileTime(HFILE file, WORD time, WORD date) {
  int fd = host_descriptor(file);
  if (fd < 0) return kDosInvalidHandle;
  time_t t = host_time({time, date});
  if (t == -1) return kDosInvalidData;
  // UTIME_OMIT leaves the access time as it is; only the modification time changes.
  timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
  return futimens(fd, times) == 0 ? 0 : UINT(dos_error_from_errno(errno));
}

UINT DosGetDrive(void) { return UINT(current_drive()); }

UINT DosSetDrive(UINT drive) {
  if (drive_root(int(drive)).empty()) return kDosInvalidDrive;
  set_current_drive(int(drive));
  return kDosOk;
}

UINT DosGetCurDir(UINT drive, LPSTR directory) {
  int d = drive == 0 ? current_drive() : int(drive) - 1;
  if (drive_root(d).empty()) return kDosInvalidDrive;
  // A null buffer turns the call into a test of whether the drive is mapped.
  if (!directory) return kDosOk;
  std::string path = dos_folders(d, current_directory(d));
  // The buffer must hold 64 bytes for the longest result: 63 characters and the terminator. The
  // directory comes without a drive or leading backslash.
  size_t n = std::min<size_t>(path.size(), 63);
  memcpy(directory, path.data(), n);
  directory[n] = 0;
  return kDosOk;
}

// Changes the directory of the drive named in the path; the current drive stays the same.
UINT DosChDir(LPCSTR path) {
  if (!path) return kDosPathNotFound;
  ResolvedPath target;
  if (int error = resolve(path, target)) return UINT(error);
  if (!target.exists || !is_directory(target.host())) return kDosPathNotFound;
  // DOS keeps a current directory in 64 bytes.
  if (dos_folders(target.drive, target.folders).size() > 63) return kDosPathNotFound;
  set_current_directory(target.drive, target.folders);
  return kDosOk;
}

UINT DosMkDir(LPCSTR path) {
  if (!path) return kDosPathNotFound;
  ResolvedPath target;
  if (int error = resolve(path, target)) return UINT(error);
  if (target.exists) return kDosAccessDenied;
  if (!creatable_name(new_name(target))) return kDosPathNotFound;
  return mkdir(target.host().c_str(), 0777) == 0
             ? 0
             : UINT(dos_error_from_errno(errno, kDosPathNotFound));
}

UINT DosRmDir(LPCSTR path) {
  if (!path) return kDosPathNotFound;
  ResolvedPath target;
  if (int error = resolve(path, target)) return UINT(error);
  if (!target.exists || !is_directory(target.host())) return kDosPathNotFound;
  if (target.folders.empty()) return kDosAccessDenied;
  // Neither the current directory of its drive nor a folder that holds it.
  const std::vector<std::string>& current = current_directory(target.drive);
  // Prefix test on the folder names: removing A\B is refused while the current directory is A\B or
  // A\B\C, but allowed from A, whose list is shorter.
  if (current.size() >= target.folders.size() &&
      std::equal(target.folders.begin(), target.folders.end(), current.begin()))
    return kDosCurrentDirectory;
  if (rmdir(target.host().c_str()) == 0) return 0;
  if (errno == ENOTEMPTY || errno == EEXIST) return kDosAccessDenied;
  return UINT(dos_error_from_errno(errno, kDosPathNotFound));
}

// Zero is a real setting that simulates a full disk; any negative value restores the disk's own
// figure.
W16API void w16_set_disk_free(int64_t bytes) { w16::dos::forced_disk_free() = bytes < 0 ? -1 : bytes; }
