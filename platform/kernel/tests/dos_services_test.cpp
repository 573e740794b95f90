/*
 * Exercises the DOS file services on real files: rename, delete, search, free space, file
 * identity, time stamps and directories. The fixture puts two files in a folder that the tests
 * reach as D:\DATA, and most tests run a table of calls with the expected DOS error, then look at
 * the host files to see what really changed. Drive numbers differ by call: DosGetDrive and
 * DosSetDrive count from 0 for A:, while DosGetDiskFree and DosGetCurDir count from 1 and take 0
 * as the current drive where the tests use it.
 */
#include <w16/kernel_file.h>
#include <w16/kernel_testing.h>

#include "kernel/disk_space.h"

#include "mapped_drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

class DosServices : public MappedDrive {
 protected:
  // The host names are in mixed case on purpose: the tests ask for them in DOS upper case, so
  // every lookup has to ignore case.
  void SetUp() override {
    MappedDrive::SetUp();
    make_file("Data/Sales.kdf", "sales");
    make_file("Data/Old.kdf", "old");
  }

  // Every name DosFindFirst and DosFindNext give, with its attribute.
  std::vector<std::pair<std::string, int>> find_all(const char* pattern, UINT attributes,
                                                    UINT& first_error) {
    std::vector<std::pair<std::string, int>> found;
    DOSFINDDATA record;
    // Handed back separately, because an empty list alone would not tell a missing folder from a
    // pattern without matches.
    first_error = DosFindFirst(pattern, attributes, &record);
    // The same record goes into each DosFindNext call, since the search continues from it.
    for (UINT error = first_error; error == 0; error = DosFindNext(&record))
      found.emplace_back(record.name, record.attrib);
    return found;
  }
};

TEST_F(DosServices, RenameNeverReplacesAnExistingFile) {
  struct Case {
    const char* from;
    const char* to;
    UINT error;
  };
  // Each row must fail, so the loop can check after each one that both files still hold their own
  // text.
  const Case kCases[] = {
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\OLD.KDF", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\old.kdf", DOS_ERROR_ACCESS_DENIED},  // same name in DOS
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\sales.kdf", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA\\NONE.KDF", "D:\\DATA\\NEW.KDF", DOS_ERROR_FILE_NOT_FOUND},
      {"D:\\NOWHERE\\SALES.KDF", "D:\\DATA\\NEW.KDF", DOS_ERROR_PATH_NOT_FOUND},
      {"D:\\DATA\\SALES.KDF", "D:\\NOWHERE\\NEW.KDF", DOS_ERROR_PATH_NOT_FOUND},
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\*.KDF", DOS_ERROR_PATH_NOT_FOUND},
      {"D:\\DATA\\SALES.KDF", "Q:\\NEW.KDF", DOS_ERROR_INVALID_DRIVE},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DosRename(c.from, c.to), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(read_file("Data/Sales.kdf"), "sales");
    EXPECT_EQ(read_file("Data/Old.kdf"), "old");
  }
}

TEST_F(DosServices, RenameMovesFilesAndFolders) {
  // The steps build on each other: this makes "sales 1993.kdf", whose alias SALES1~1.KDF the next
  // rename uses, and the last one moves the folder with Old.kdf still in it.
  EXPECT_EQ(DosRename("D:\\data\\sales.kdf", "D:\\DATA\\Sales 1993.kdf"), 0);
  EXPECT_EQ(read_file("Data/sales 1993.kdf"), "sales");  // a new name is made in lower case
  EXPECT_FALSE(exists("Data/Sales.kdf"));
  EXPECT_EQ(DosRename("D:\\DATA\\SALES1~1.KDF", "D:\\SALES.KDF"),
            0);  // by alias, to another folder
  EXPECT_EQ(read_file("sales.kdf"), "sales");
  EXPECT_EQ(DosRename("D:\\DATA", "D:\\ARCHIVE"), 0);
  EXPECT_EQ(read_file("archive/Old.kdf"), "old");
}

TEST_F(DosServices, DeleteTakesOnlyWritableFiles) {
  make_file("Data/Locked.kdf", "x");
  // Without write permission the file shows as read-only in DOS, and DosDelete refuses it,
  // although the host would let the folder's owner remove it.
  chmod(host("Data/Locked.kdf").c_str(), 0444);
  struct Case {
    const char* path;
    UINT error;
  };
  // The one row that succeeds comes last. The wildcard row must not be expanded: Old.kdf would
  // match it and has to survive.
  const Case kCases[] = {
      {"D:\\DATA\\LOCKED.KDF", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA\\NONE.KDF", DOS_ERROR_FILE_NOT_FOUND},
      {"D:\\DATA\\*.KDF", DOS_ERROR_FILE_NOT_FOUND},
      {"D:\\NOWHERE\\SALES.KDF", DOS_ERROR_PATH_NOT_FOUND},
      {"d:\\data\\sales.kdf", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(DosDelete(c.path), c.error) << c.path;
  EXPECT_FALSE(exists("Data/Sales.kdf"));
  EXPECT_TRUE(exists("Data/Locked.kdf"));
  EXPECT_TRUE(exists("Data/Old.kdf"));
}

TEST_F(DosServices, FindReturnsTheEntriesTheAttributesAskFor) {
  make_folder("Data/Reports");
  make_file("Data/.hidden.kdf");
  make_file("Data/Long file name.kdf", "12345");
  make_file("Data/Locked.kdf");
  chmod(host("Data/Locked.kdf").c_str(), 0444);
  using Found = std::vector<std::pair<std::string, int>>;
  struct Case {
    const char* pattern;
    UINT attributes;
    UINT first_error;
    Found found;
  };
  // Ordinary files carry the archive bit, and other attributes are added to it.
  const int kFile = DOS_ATTR_ARCHIVE;
  // The attributes widen the search: with 0, hidden files and folders are left out, but read-only
  // files are still found. A host name with a leading dot counts as hidden. The comparison
  // includes the order, which here is that of the DOS names.
  const Case kCases[] = {
      {"D:\\DATA\\*.KDF",
       0,
       0,
       {{"LOCKED.KDF", kFile | DOS_ATTR_READONLY},
        {"LONGFI~1.KDF", kFile},
        {"OLD.KDF", kFile},
        {"SALES.KDF", kFile}}},
      {"D:\\DATA\\*.*",
       DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN,
       0,
       {{".", DOS_ATTR_DIRECTORY},
        {"..", DOS_ATTR_DIRECTORY},
        {"HIDDEN~1.KDF", kFile | DOS_ATTR_HIDDEN},
        {"LOCKED.KDF", kFile | DOS_ATTR_READONLY},
        {"LONGFI~1.KDF", kFile},
        {"OLD.KDF", kFile},
        {"REPORTS", DOS_ATTR_DIRECTORY},
        {"SALES.KDF", kFile}}},
      {"D:\\*.*", DOS_ATTR_DIRECTORY, 0, {{"DATA", DOS_ATTR_DIRECTORY}}},  // no dots at the root
      {"D:\\data\\s?les.*", 0, 0, {{"SALES.KDF", kFile}}},
      {"D:\\DATA\\long file name.kdf", 0, 0, {{"LONGFI~1.KDF", kFile}}},
      {"D:\\DATA\\REPORTS", 0, DOS_ERROR_NO_MORE_FILES, {}},
      {"D:\\DATA\\*.DBF", 0, DOS_ERROR_NO_MORE_FILES, {}},
      {"D:\\NOWHERE\\*.*", 0, DOS_ERROR_PATH_NOT_FOUND, {}},
      {"Q:\\*.*", 0, DOS_ERROR_INVALID_DRIVE, {}},
  };
  for (const Case& c : kCases) {
    UINT error;
    // find_all() sets error, so this check has to come before the one that reads it.
    EXPECT_EQ(find_all(c.pattern, c.attributes, error), c.found) << c.pattern;
    EXPECT_EQ(error, c.first_error) << c.pattern;
  }
}

TEST_F(DosServices, FindRecordHoldsSizeAndStamp) {
  DOSFINDDATA record;
  // Filled with a non-zero pattern so that a zero found later was written by the call and was not
  // there by chance.
  memset(&record, 0x55, sizeof record);
  ASSERT_EQ(DosFindFirst("D:\\DATA\\SALES.KDF", 0, &record), 0);
  uint32_t size = record.size;  // fields of a packed record, copied before use
  WORD date = record.wr_date, time = record.wr_time;
  EXPECT_EQ(size, 5u);
  // Ten characters take in the NUL at index 9; name[12] below lies beyond it and must be cleared
  // as well.
  EXPECT_EQ(std::string(record.name, 10), std::string("SALES.KDF\0", 10));
  EXPECT_EQ(record.name[12], 0);
  struct stat st;
  ASSERT_EQ(stat(host("Data/Sales.kdf").c_str(), &st), 0);
  tm local;
  localtime_r(&st.st_mtime, &local);
  // A DOS date counts years from 1980 and tm_year from 1900, so 1993 is 93 - 80 = 13. The time
  // holds seconds in steps of two, so an odd second is rounded down.
  EXPECT_EQ(date, ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  EXPECT_EQ(time, (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

TEST_F(DosServices, InterleavedSearchesKeepTheirOwnPlace) {
  make_file("Data/Third.kdf");
  DOSFINDDATA a, b;
  ASSERT_EQ(DosFindFirst("D:\\DATA\\*.KDF", 0, &a), 0);
  ASSERT_EQ(DosFindFirst("D:\\DATA\\*.KDF", 0, &b), 0);
  EXPECT_STREQ(a.name, "OLD.KDF");
  // Only search a moves on here. If the two shared a position, the next call on b would give
  // THIRD.KDF and not SALES.KDF.
  ASSERT_EQ(DosFindNext(&a), 0);
  EXPECT_STREQ(a.name, "SALES.KDF");
  ASSERT_EQ(DosFindNext(&b), 0);
  EXPECT_STREQ(b.name, "SALES.KDF");
  ASSERT_EQ(DosFindNext(&a), 0);
  EXPECT_STREQ(a.name, "THIRD.KDF");
  EXPECT_EQ(DosFindNext(&a), DOS_ERROR_NO_MORE_FILES);
  // A finished search stays finished and does not start over.
  EXPECT_EQ(DosFindNext(&a), DOS_ERROR_NO_MORE_FILES);
}

TEST_F(DosServices, DiskFreeProductsFitIn32Bits) {
  DOSDISKFREE space;
  ASSERT_EQ(DosGetDiskFree(4, &space), 0);  // D:
  struct statvfs vfs;
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  uint64_t total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  EXPECT_EQ(space.total_bytes, total);
  EXPECT_EQ(space.bytes_per_sector, 512);
  uint32_t cluster = uint32_t(space.sectors_per_cluster) * space.bytes_per_sector;
  ASSERT_GT(cluster, 0u);
  // Widened to 64 bits first; in 32 bits the product could wrap and pass the very check it is
  // meant for.
  uint64_t free_bytes = uint64_t(space.avail_clusters) * cluster;
  EXPECT_LE(free_bytes, 0x7FFFFFFFull);  // a signed 32-bit product does not wrap either
  EXPECT_LE(uint64_t(space.total_clusters) * cluster, 0x7FFFFFFFull);
  EXPECT_LE(space.avail_clusters, space.total_clusters);
  // Exact when it fits: the clamped figure only ever says less than there is.
  EXPECT_LE(free_bytes, space.avail_bytes);
  // The largest product is 65535 clusters of 32768 bytes, 0x7FFF8000. Below this limit the cluster
  // count is not clamped, so rounding down loses less than one cluster.
  if (space.avail_bytes < 0x7FFF0000ull) {
    EXPECT_GT(free_bytes + cluster, space.avail_bytes);
  }
  EXPECT_EQ(DosGetDiskFree(17, &space), DOS_ERROR_INVALID_DRIVE);  // Q:
}

TEST_F(DosServices, TheFreeSpaceControlStandsForTheDisksOwn) {
  DOSDISKFREE real, forced;
  ASSERT_EQ(DosGetDiskFree(4, &real), 0);
  w16_set_disk_free(30000);
  ASSERT_EQ(DosGetDiskFree(4, &forced), 0);
  EXPECT_EQ(forced.avail_bytes, 30000u);
  EXPECT_EQ(forced.total_bytes, real.total_bytes);
  // Only an upper bound, as the cluster size depends on the real disk: 512-byte clusters give 58 *
  // 512 = 29696, while 32768-byte ones give 0.
  EXPECT_LE(uint64_t(forced.avail_clusters) * forced.sectors_per_cluster * forced.bytes_per_sector, 30000u);
  // -1 gives the disk its own figure back; the control lasts beyond a single call, so leaving it
  // set would reach later tests.
  w16_set_disk_free(-1);
  ASSERT_EQ(DosGetDiskFree(4, &forced), 0);
  EXPECT_EQ(forced.total_bytes, real.total_bytes);
  EXPECT_NE(forced.avail_bytes, 30000u);
}

TEST_F(DosServices, SameFileByHostIdentity) {
  make_folder("Data/Sub");
  setenv("W16_DRIVE_E", host("Data").c_str(), 1);  // a second drive over the folder
  // The mapping of E: takes effect with this reload, so the variable has to be set before it, and
  // the end of the test unsets it and reloads again.
  w16::dos::reload_drive_table();
  // Counts from 0, so 3 is D:, the drive that the bare SALES.KDF below refers to.
  w16::dos::set_current_drive(3);
  ASSERT_EQ(DosChDir("D:\\DATA"), 0);
  struct Case {
    const char* first;
    const char* second;
    BOOL same;
  };
  // Existing files compare by what they are on the host, so a second drive or a ".." makes no
  // difference. Files that do not exist yet compare by the host name they would get. A path whose
  // folder or drive is missing is never the same, not even as itself.
  const Case kCases[] = {
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\SALES.KDF", TRUE},
      {"D:\\DATA\\SALES.KDF", "d:\\data\\sales.kdf", TRUE},
      {"D:\\DATA\\SALES.KDF", "SALES.KDF", TRUE},                  // relative to the current folder
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\SUB\\..\\SALES.KDF", TRUE},
      {"D:\\DATA\\SALES.KDF", "E:\\SALES.KDF", TRUE},                // through another drive
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\OLD.KDF", FALSE},
      {"D:\\DATA\\NEW.KDF", "E:\\new.kdf", TRUE},                  // neither exists: one host name
      {"D:\\DATA\\NEW.KDF", "D:\\DATA\\new.kdf", TRUE},
      {"D:\\DATA\\SALES.KDF", "D:\\DATA\\NEW.KDF", FALSE},
      {"D:\\NOWHERE\\SALES.KDF", "D:\\NOWHERE\\SALES.KDF", FALSE},
      {"Q:\\SALES.KDF", "Q:\\SALES.KDF", FALSE},
  };
  for (const Case& c : kCases) EXPECT_EQ(DosSameFile(c.first, c.second), c.same) << c.first << " / " << c.second;
  unsetenv("W16_DRIVE_E");
  w16::dos::reload_drive_table();
}

TEST(DiskSpace, ClustersAreClampedAsDosReportsLargeDisks) {
  struct Case {
    uint64_t avail, total;
    WORD avail_clusters, total_clusters, sectors_per_cluster;
  };
  constexpr uint64_t kMB = 1 << 20, kGB = uint64_t(1) << 30;
  // The total decides the cluster size, because its count must fit 16 bits: 1 GB is 2097152
  // sectors, which at 32 a cluster is 65536, one too many, so 64 are used and the count is 32768.
  // At 64 the size grows no further and the counts stop at 65535.
  const Case kCases[] = {
      {0, 0, 0, 0, 1},
      {1 * kMB, 10 * kMB, 2048, 20480, 1},       // small: one sector a cluster
      {512 * kMB, 1 * kGB, 16384, 32768, 64},    // 2^21 sectors: 32 a cluster make 65536
      {16384, 65535 * 16384ull, 1, 65535, 32},   // just fits 32 sectors a cluster
      {16384, 65536 * 16384ull, 0, 32768, 64},   // one cluster more: 64 a cluster
      {100 * kGB, 500 * kGB, 65535, 65535, 64},  // beyond 2 GB: both clamped
      {1 * kGB, 500 * kGB, 32768, 65535, 64},    // free space still exact in clusters
      {500 * kGB, 100 * kGB, 65535, 65535, 64},  // more free than total (quotas): clamped
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.avail) + " of " + std::to_string(c.total));
    DOSDISKFREE d = w16::dos::dos_disk_space(c.avail, c.total);
    EXPECT_EQ(d.bytes_per_sector, 512);
    EXPECT_EQ(d.sectors_per_cluster, c.sectors_per_cluster);
    EXPECT_EQ(d.total_clusters, c.total_clusters);
    EXPECT_EQ(d.avail_clusters, c.avail_clusters);
    // The byte fields keep the exact figures even where the cluster counts are clamped.
    EXPECT_EQ(d.avail_bytes, c.avail);
    EXPECT_EQ(d.total_bytes, c.total);
    // The products a caller forms in 32 bits.
    int32_t free_bytes =
        int32_t(uint32_t(d.avail_clusters) * d.sectors_per_cluster * d.bytes_per_sector);
    // 65535 * 64 * 512 is 2147450880, just under 2^31, so a caller who uses signed arithmetic
    // never sees negative free space.
    EXPECT_GE(free_bytes, 0);
    EXPECT_LE(uint64_t(free_bytes), c.avail);
  }
}

TEST_F(DosServices, FileTimeRoundTripsAsDosStamps) {
  HFILE h = _lopen("D:\\DATA\\SALES.KDF", READ_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  const WORD date = ((1993 - 1980) << 9) | (7 << 5) | 14;  // 14 July 1993
  // An even second, so that halving loses nothing and the stamp comes back exactly.
  const WORD time = (15 << 11) | (42 << 5) | (58 / 2);     // 15:42:58
  EXPECT_EQ(DosSetFileTime(h, time, date), 0);
  WORD t = 0, d = 0;
  EXPECT_EQ(DosGetFileTime(h, &t, &d), 0);
  EXPECT_EQ(t, time);
  EXPECT_EQ(d, date);
  // 30 February fits the bit fields but is no date, so it is refused.
  EXPECT_EQ(DosSetFileTime(h, time, ((1993 - 1980) << 9) | (2 << 5) | 30), DOS_ERROR_INVALID_DATA);
  _lclose(h);
  // The handle is closed by now, and the call must say so instead of giving the old stamp.
  EXPECT_EQ(DosGetFileTime(h, &t, &d), DOS_ERROR_INVALID_HANDLE);
}

TEST_F(DosServices, CurrentDriveAndDirectory) {
  char dir[64];
  EXPECT_EQ(DosGetDrive(), 3u);
  EXPECT_EQ(DosChDir("D:\\data\\"), 0);
  // 0 means the current drive. The answer has neither the drive nor a leading backslash.
  EXPECT_EQ(DosGetCurDir(0, dir), 0);
  EXPECT_STREQ(dir, "DATA");
  EXPECT_EQ(DosMkDir("My Reports"), 0);  // relative to the current directory
  EXPECT_EQ(DosChDir("MYREPO~1"), 0);
  EXPECT_EQ(DosGetCurDir(4, dir), 0);
  EXPECT_STREQ(dir, "DATA\\MYREPO~1");
  EXPECT_EQ(DosChDir("D:\\NOWHERE"), DOS_ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosChDir("D:\\DATA\\SALES.KDF"), DOS_ERROR_PATH_NOT_FOUND);
  // The current directory cannot be removed, and neither can a folder above it, as the next line
  // shows.
  EXPECT_EQ(DosRmDir("D:\\DATA\\MYREPO~1"), DOS_ERROR_CURRENT_DIRECTORY);
  EXPECT_EQ(DosRmDir("D:\\DATA"), DOS_ERROR_CURRENT_DIRECTORY);

  // Changing C:'s directory leaves the current drive alone.
  EXPECT_EQ(DosMkDir("C:\\WORK"), 0);
  EXPECT_EQ(DosChDir("C:\\WORK"), 0);
  EXPECT_EQ(DosGetDrive(), 3u);
  // Counted from 1 this is C:, whereas the 3 from DosGetDrive just above is D:.
  EXPECT_EQ(DosGetCurDir(3, dir), 0);
  EXPECT_STREQ(dir, "WORK");
  EXPECT_EQ(DosSetDrive(2), 0);
  EXPECT_EQ(DosGetCurDir(0, dir), 0);
  EXPECT_STREQ(dir, "WORK");
  // 16 counted from 0 and 17 counted from 1 are both Q:, which is not mapped. The failed call
  // leaves C: current.
  EXPECT_EQ(DosSetDrive(16), DOS_ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosGetDrive(), 2u);
  EXPECT_EQ(DosGetCurDir(17, dir), DOS_ERROR_INVALID_DRIVE);
  // Takes C: back to its root first; as the current directory, C:\WORK could not be removed.
  EXPECT_EQ(DosChDir("\\"), 0);
  EXPECT_EQ(DosRmDir("C:\\WORK"), 0);
}

TEST_F(DosServices, MakeAndRemoveFolders) {
  struct Case {
    // A function pointer lets both calls share one table.
    UINT (*call)(LPCSTR);
    const char* path;
    UINT error;
  };
  // The rows run in order: D:\New is made by one row and removed by the last, under its upper-case
  // name.
  const Case kCases[] = {
      {DosMkDir, "D:\\DATA", DOS_ERROR_ACCESS_DENIED},
      {DosMkDir, "D:\\DATA\\SALES.KDF", DOS_ERROR_ACCESS_DENIED},
      {DosMkDir, "D:\\NOWHERE\\NEW", DOS_ERROR_PATH_NOT_FOUND},
      {DosMkDir, "D:\\NEW?", DOS_ERROR_PATH_NOT_FOUND},
      {DosMkDir, "D:\\New", 0},
      {DosRmDir, "D:\\DATA", DOS_ERROR_ACCESS_DENIED},  // not empty
      {DosRmDir, "D:\\DATA\\SALES.KDF", DOS_ERROR_PATH_NOT_FOUND},
      {DosRmDir, "D:\\NONE", DOS_ERROR_PATH_NOT_FOUND},
      {DosRmDir, "D:\\", DOS_ERROR_ACCESS_DENIED},
      {DosRmDir, "D:\\NEW", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.call(c.path), c.error) << c.path;
  EXPECT_FALSE(exists("New"));
  EXPECT_TRUE(exists("Data/Sales.kdf"));
}

}  // namespace
