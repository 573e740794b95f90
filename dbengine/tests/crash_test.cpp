// A child process runs a long seeded series of appends, updates, memo writes and key
// insertions with flushes between them, and is killed at a seeded write of the engine.
// Afterwards the table, memo file and index must open and hold everything that a flush
// reported written. A second series inserts and removes records in the middle of a table,
// so that the kill falls into moves of records and their journal.
#include <kvdbw.h>

#include "dos_file.h"
#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kvdbw_test;

namespace {

// A child that finishes reports this number, so a run without a kill promises the whole series.
constexpr int kOperations = 1500;
// The widths of ID, VER, NAME and NOTES, 36 bytes in all. They put the version at offset 8, the
// key at 14 and the memo field at 26, the offsets check_files reads. The field list in the test
// must change with them.
constexpr size_t kImage = 8 + 6 + 12 + 10;

struct Files {
  std::string dbf, dbt, ndx;
};

// Gives 12 characters, the key length of the index: eight hex digits of the product modulo 2^32,
// then four decimal digits of the id. Id 1 gives "9E3779B10001". The multiplier is odd, so
// different ids never share their first eight digits, and check_files can demand that each record
// has one key.
std::string name_key(DWORD id) {
  // Scattered keys, so that insertions split pages all over the tree.
  char text[13];
  std::snprintf(text, sizeof text, "%08X%04u", id * 2654435761u, id % 10000);
  return text;
}

std::string memo_text(DWORD id, int version) {
  std::string text = "memo " + std::to_string(id) + "/" + std::to_string(version) + ":";
  // Id 3 in version 2 gives 111 + 202 = 313 bytes. Lengths stay below 1400, and where the result
  // is shorter than the "memo id/version:" prefix, the prefix alone is the text. Both sides
  // compute the text from id and version, so nothing needs to be stored for the comparison.
  size_t length = (id * 37 + size_t(version) * 101) % 1400;
  while (text.size() < length) text += char('a' + text.size() % 26);
  return text;
}

// The memo field is ten raw bytes without a terminator, so it is appended by length and not
// through the format. The formatted part is 8 + 6 + 12 = 26 bytes.
std::string image(DWORD id, int version, const char* memo_field) {
  char text[kImage + 1];
  std::snprintf(text, sizeof text, "%8u%6d%-12s", id, version, name_key(id).c_str());
  return std::string(text, 26) + std::string(memo_field, 10);
}

// The series of operations, the same in the child and in the check.
struct Series {
  explicit Series(uint32_t seed) : random(seed) {}
  enum Kind { kAppend, kUpdate, kFlush };
  struct Step {
    Kind kind;
    DWORD id;
  };
  // The draws depend on the seed and on count alone, so replaying a seed gives the same steps in
  // any process. An append or a flush takes one draw and an update two; a change to that order
  // must reach child and check alike, which sharing this method ensures.
  Step next() {
    unsigned r = random() % 100;
    // An empty table always gets an append, which also keeps the modulo of the update below from
    // dividing by zero. Ids run 1, 2, 3 and so on, so an id is also its record number.
    if (count == 0 || r < 45) return {kAppend, ++count};
    if (r < 90) return {kUpdate, DWORD(1 + random() % count)};
    return {kFlush, 0};
  }
  std::mt19937 random;
  DWORD count = 0;
};

// Zero never kills, because the counter is raised before it is compared and so starts at 1.
int g_kill_at = 0;
int g_writes = 0;
bool count_write() {
  // SIGKILL cannot be caught, so no destructor, exit handler or late flush of the child runs after
  // it. What the files hold then is what had already been handed to the system.
  if (++g_writes == g_kill_at) raise(SIGKILL);
  return false;
}

// The child: runs the series, telling the parent through the pipe after every flush how
// many steps are safely written; closes the files at the end.
[[noreturn]] void run_child(const Files& files, uint32_t seed, int kill_at, int report) {
  g_kill_at = kill_at;
  // The observer is set in the child only and before the opens. Writes of opening and closing
  // therefore count towards the kill, while the parent's creating and checking do not.
  kvdbw::set_write_observer(count_write);
  SlotTables slots;
  LPVOID table, memo, index;
  // Each kind of failure leaves through its own exit code, which the parent's check of the exit
  // status prints. _exit skips the exit handlers and stream buffers that the fork copied from the
  // test process.
  if (_DBOPEN(dos(files.dbf).c_str(), &table, slots.tables) || _DBMOPEN(dos(files.dbt).c_str(), &memo, slots.memos) ||
      _DBIOPEN(dos(files.ndx).c_str(), &index, slots.indexes))
    _exit(3);
  Series series(seed);
  std::map<DWORD, int> versions;
  for (int i = 1; i <= kOperations; ++i) {
    auto step = series.next();
    if (step.kind == Series::kAppend) {
      std::string rec = image(step.id, 0, "          ");
      if (_DBPUTR(table, step.id, rec.data(), slots.tables)) _exit(4);
      std::string key = name_key(step.id);
      if (_DBAKEY(index, key.data(), step.id, slots.indexes)) _exit(5);
    } else if (step.kind == Series::kUpdate) {
      // A new map entry starts at 0, so the first update of a record writes version 1, just as
      // promised() counts it.
      int version = ++versions[step.id];
      char field[10];
      // The memo goes first because it fills the field that the record image must carry.
      if (_DBPUTM(memo, memo_text(step.id, version).c_str(), field, slots.memos)) _exit(6);
      std::string rec = image(step.id, version, field);
      if (_DBUPDR(table, step.id, rec.data(), slots.tables)) _exit(7);
    } else {
      // The step number goes out only after both flushes succeeded. A kill between them leaves the
      // earlier promise standing.
      if (_DBFLUSH(table, slots.tables) || _DBIFLSH(index, slots.indexes)) _exit(8);
      // A write this small to a pipe is not split, so the parent gets a whole number or none.
      // Numbers sent before the kill stay readable after it.
      if (write(report, &i, sizeof i) != sizeof i) _exit(9);
    }
  }
  // Closing must succeed before the full count is reported, since the steps after the last flush
  // are only promised through it.
  if (_DBCLOSE(table, slots.tables) || _DBMCLOSE(memo, slots.memos) || _DBICLOSE(index, slots.indexes)) _exit(10);
  int all = kOperations;
  if (write(report, &all, sizeof all) != sizeof all) _exit(9);
  _exit(0);
}

// What the first steps of the series promise: the records and their least versions.
struct Promise {
  DWORD count = 0;
  std::map<DWORD, int> versions;
};

// Replays the series without touching files. With 0 steps, when the child died before its first
// report, the promise is empty and check_files only tests that what is there is consistent.
Promise promised(uint32_t seed, int steps) {
  Series series(seed);
  Promise p;
  for (int i = 1; i <= steps; ++i) {
    auto step = series.next();
    if (step.kind == Series::kAppend) {
      p.count = step.id;
      p.versions[step.id] = 0;
    } else if (step.kind == Series::kUpdate) {
      ++p.versions[step.id];
    }
  }
  return p;
}

// The ASSERT macros leave only this function, so the caller has to test HasFatalFailure before it
// goes on.
void check_files(const Files& files, const Promise& promise) {
  SlotTables slots;
  LPVOID table, memo, index;
  ASSERT_EQ(_DBOPEN(dos(files.dbf).c_str(), &table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMOPEN(dos(files.dbt).c_str(), &memo, slots.memos), DB_OK);
  ASSERT_EQ(_DBIOPEN(dos(files.ndx).c_str(), &index, slots.indexes), DB_OK);
  DWORD size;
  ASSERT_EQ(_DBSIZE(table, &size, slots.tables), DB_OK);
  // Records appended after the last reported flush may have reached the file too, so the table may
  // be longer than promised but not shorter.
  ASSERT_GE(size, promise.count);
  static char text[DB_MEMO_TEXT];
  for (DWORD id = 1; id <= size; ++id) {
    char rec[kImage + 1] = {};
    BYTE deleted;
    ASSERT_EQ(_DBGETR(table, id, rec, &deleted, slots.tables), DB_OK) << id;
    const DWORD stored_id = DWORD(std::stoul(std::string(rec, 8)));
    const int version = std::stoi(std::string(rec + 8, 6));
    ASSERT_EQ(stored_id, id);
    ASSERT_EQ(std::string(rec + 14, 12), name_key(id));
    // The promised version is a lower bound, because a later update may already be in the file.
    if (id <= promise.count) {
      ASSERT_GE(version, promise.versions.at(id)) << id;
    }
    ASSERT_EQ(_DBGETM(memo, rec + 26, text, slots.memos), DB_OK) << id;
    // The expected text follows the version found in the record, not the promised one. Record and
    // memo must thus agree even for updates after the last flush; version 0 has a blank memo field
    // and reads as empty text.
    ASSERT_EQ(std::string(text), version ? memo_text(id, version) : "") << id << " record " << std::string(rec, kImage);
  }
  // The index holds every promised key in order; keys of later records may be there.
  std::set<DWORD> seen;
  // The zeroed previous key sorts before any real one, so the first comparison passes.
  char key[13] = {}, previous[13] = {};
  DWORD record;
  WORD rc;
  while ((rc = _DBNKEY(index, key, &record, slots.indexes)) == DB_OK) {
    ASSERT_GE(std::memcmp(key, previous, 12), 0);
    std::memcpy(previous, key, 12);
    ASSERT_EQ(std::string(key, 12), name_key(record));
    ASSERT_LE(record, size) << "a key of a record the table does not hold";
    ASSERT_TRUE(seen.insert(record).second) << "key of record " << record << " twice";
  }
  // The loop stops on any code but DB_OK, so this tells the regular end from a failed read.
  ASSERT_EQ(rc, DB_EOF);
  for (DWORD id = 1; id <= promise.count; ++id) ASSERT_TRUE(seen.count(id)) << "key of record " << id;
  EXPECT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
  EXPECT_EQ(_DBMCLOSE(memo, slots.memos), DB_OK);
  EXPECT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
}

}  // namespace

TEST(CrashTest, FlushedDataSurvivesAKilledProcess) {
  const std::string folder = test_folder();
  // The fixed seed gives the same runs each time, and the trace below names the seed and kill
  // point of a failing one.
  std::mt19937 seeds(20261221);
  int kills = 0;
  for (int run = 0; run < 24; ++run) {
    const uint32_t seed = seeds();
    // Kill points lie in 1..3000. A child that makes fewer writes than its number finishes
    // normally and takes the other branch below.
    const int kill_at = 1 + int(seeds() % 3000);
    SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed) + ", killed at write " + std::to_string(kill_at));
    Files files{folder + "/c.dbf", folder + "/c.dbt", folder + "/c.ndx"};
    const DBFIELDDEF fields[] = {field("ID", 'N', 8), field("VER", 'N', 6), field("NAME", 'C', 12),
                                 field("NOTES", 'M', 10)};
    ASSERT_EQ(_DBCREAT(dos(files.dbf).c_str(), 4, fields), DB_OK);
    ASSERT_EQ(_DBMCREAT(dos(files.dbt).c_str()), DB_OK);
    ASSERT_EQ(_DBICREAT(dos(files.ndx).c_str(), "NAME", 12, 'C'), DB_OK);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_child(files, seed, kill_at, pipe_fds[1]);
    }
    // The parent must drop its copy of the write end, or the read loop would never see the end of
    // the pipe after the child is gone.
    close(pipe_fds[1]);
    int safe = 0, reported;
    while (read(pipe_fds[0], &reported, sizeof reported) == sizeof reported) safe = reported;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
      ASSERT_EQ(safe, kOperations);
    }
    // The child has been waited for, so this is the first open after its death and nothing else
    // writes to the files.
    check_files(files, promised(seed, safe));
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(kills, 16) << "most runs end killed";
}

namespace {

// Inserts and removals in the middle of a table, killed at a seeded write: the table
// afterwards holds exactly the records of some point of the series at or after the last
// flush the child reported, in order.
constexpr int kMoveSteps = 160;
constexpr int kMoveTable = 1500;
constexpr size_t kMoveImage = 8 + 10;

// Id 42 gives six blanks, "42", then "r42" padded to ten characters.
std::string move_image(int id) {
  char text[32];
  std::snprintf(text, sizeof text, "%8d%-10s", id, ("r" + std::to_string(id)).c_str());
  return std::string(text, kMoveImage);
}

struct MoveSeries {
  explicit MoveSeries(uint32_t seed) : random(seed) {}
  enum Kind { kInsert, kRemove, kFlush };
  struct Step {
    Kind kind;
    DWORD at;
    int count;
  };
  // The step, applied to the model of the table's ids.
  Step next(std::vector<int>& ids) {
    unsigned r = random() % 100;
    if (r < 40) {
      // The braces fix the order of the draws, position before count. Positions run to size + 1,
      // which appends.
      Step s{kInsert, DWORD(1 + random() % (ids.size() + 1)), int(1 + random() % 4)};
      // With at 3 and count 2, the new ids land at indexes 2 and 3, which are file records 3 and
      // 4.
      for (int i = 0; i < s.count; ++i) ids.insert(ids.begin() + (s.at - 1 + i), ++last_id);
      return s;
    }
    if (r < 80 && ids.size() > 4) {
      // A position of at most size - 3 and a count of at most 3 keep the range inside the table:
      // with 5 ids the last one removed is at most number 4.
      Step s{kRemove, DWORD(1 + random() % (ids.size() - 3)), int(1 + random() % 3)};
      ids.erase(ids.begin() + (s.at - 1), ids.begin() + (s.at - 1 + s.count));
      return s;
    }
    // A removal drawn for a table of four records or fewer also ends up here as a flush.
    return {kFlush, 0, 0};
  }
  std::mt19937 random;
  int last_id = kMoveTable;
};

[[noreturn]] void run_move_child(const std::string& path, uint32_t seed, int kill_at, int report) {
  g_kill_at = kill_at;
  g_writes = 0;
  kvdbw::set_write_observer(count_write);
  SlotTables slots;
  LPVOID table;
  if (_DBOPEN(dos(path).c_str(), &table, slots.tables)) _exit(3);
  MoveSeries series(seed);
  std::vector<int> ids;
  for (int i = 1; i <= kMoveTable; ++i) ids.push_back(i);
  // Runs in step with last_id of the series: both start at kMoveTable and rise by one for each
  // inserted record, in the same order.
  int id = kMoveTable;
  for (int i = 1; i <= kMoveSteps; ++i) {
    auto step = series.next(ids);
    if (step.kind == MoveSeries::kInsert) {
      for (int k = 0; k < step.count; ++k) {
        std::string rec = move_image(++id);
        if (_DBPUTR(table, step.at + DWORD(k), rec.data(), slots.tables)) _exit(4);
      }
    } else if (step.kind == MoveSeries::kRemove) {
      // The position stays the same because each removal pulls the next record down to it. At 5
      // with count 3 this takes the old records 5, 6 and 7, as the erase in the model does.
      for (int k = 0; k < step.count; ++k)
        if (_DBRMVR(table, step.at, slots.tables)) _exit(5);
    } else {
      if (_DBFLUSH(table, slots.tables)) _exit(8);
      if (write(report, &i, sizeof i) != sizeof i) _exit(9);
    }
  }
  if (_DBCLOSE(table, slots.tables)) _exit(10);
  int all = kMoveSteps;
  if (write(report, &all, sizeof all) != sizeof all) _exit(9);
  _exit(0);
}

std::vector<int> table_ids(const std::string& path) {
  SlotTables slots;
  LPVOID table;
  std::vector<int> out;
  EXPECT_EQ(_DBOPEN(dos(path).c_str(), &table, slots.tables), DB_OK);
  // EXPECT does not leave the function, so an unopened table must be caught here before its handle
  // is used.
  if (::testing::Test::HasFailure()) return out;
  DWORD size = 0;
  EXPECT_EQ(_DBSIZE(table, &size, slots.tables), DB_OK);
  for (DWORD n = 1; n <= size; ++n) {
    char rec[kMoveImage + 1] = {};
    BYTE deleted;
    EXPECT_EQ(_DBGETR(table, n, rec, &deleted, slots.tables), DB_OK) << n;
    out.push_back(std::stoi(std::string(rec, 8)));
  }
  EXPECT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
  return out;
}

std::vector<int> python_table_ids(const std::string& path, int& status) {
  const char script[] = "import sys, dbf\n"
                        "t = dbf.Table(sys.argv[1]); t.open()\n"
                        "print(' '.join(str(int(r[0])) for r in t)); t.close()\n";
  std::string text = run_tool({"/usr/bin/python3", "-c", script, path}, status);
  std::vector<int> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(" \n", at);
    if (end == std::string::npos) end = text.size();
    // Skips the empty pieces between neighbouring separators, so an empty table, printed as a bare
    // newline, gives no ids.
    if (end > at) out.push_back(std::stoi(text.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

}  // namespace

// Thirty killed runs from one seed sequence, in three groups of ten that ctest runs side by
// side: each group draws the same seeds and kill points the single sequence gives its runs.
class KilledMoves : public ::testing::TestWithParam<int> {};
constexpr int kRunsPerGroup = 10;

TEST_P(KilledMoves, InsertsAndRemovalsLoseNothing) {
  const std::string folder = test_folder();
  const bool python = tool_works({"/usr/bin/python3", "-c", "import dbf"});
  std::mt19937 seeds(20261227);
  const int first = GetParam() * kRunsPerGroup;
  // Group 2 starts at run 20 and skips 40 draws. A third draw per run would have to change this
  // factor as well.
  seeds.discard(2 * unsigned(first));  // two draws a run
  int kills = 0;
  for (int run = first; run < first + kRunsPerGroup; ++run) {
    const uint32_t seed = seeds();
    const int kill_at = 1 + int(seeds() % 900);
    SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed) + ", killed at write " +
                 std::to_string(kill_at));
    const std::string path = folder + "/m.dbf";
    const DBFIELDDEF fields[] = {field("ID", 'N', 8), field("NAME", 'C', 10)};
    ASSERT_EQ(_DBCREAT(dos(path).c_str(), 2, fields), DB_OK);
    {
      SlotTables slots;
      LPVOID table;
      ASSERT_EQ(_DBOPEN(dos(path).c_str(), &table, slots.tables), DB_OK);
      for (int i = 1; i <= kMoveTable; ++i) {
        std::string rec = move_image(i);
        ASSERT_EQ(_DBPUTR(table, DWORD(i), rec.data(), slots.tables), DB_OK);
      }
      ASSERT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
    }

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_move_child(path, seed, kill_at, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    int safe = 0, reported;
    while (read(pipe_fds[0], &reported, sizeof reported) == sizeof reported) safe = reported;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      ++kills;
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
      ASSERT_EQ(safe, kMoveSteps);
    }

    // This is the first open after the kill, so a journal the child left is dealt with here before
    // any record is read.
    const std::vector<int> now = table_ids(path);
    if (HasFatalFailure() || HasFailure()) return;
    // The table is the model at some step at or after the last reported flush.
    MoveSeries series(seed);
    std::vector<int> model;
    for (int i = 1; i <= kMoveTable; ++i) model.push_back(i);
    // The untouched table is accepted only if no flush was reported.
    bool found = safe == 0 && now == model;
    for (int i = 1; i <= kMoveSteps && !found; ++i) {
      series.next(model);
      // Earlier steps are replayed to advance the model but not accepted, since matching one would
      // mean that flushed changes were lost.
      if (i >= safe && now == model) found = true;
    }
    ASSERT_TRUE(found) << "records: " << now.size() << ", last flush reported at step " << safe;
    if (python && run % 4 == 0) {
      int tool_status;
      EXPECT_EQ(python_table_ids(path, tool_status), now);
      EXPECT_EQ(tool_status, 0);
    }
  }
  EXPECT_GE(kills, kRunsPerGroup / 2) << "most runs end killed";
}

INSTANTIATE_TEST_SUITE_P(CrashTest, KilledMoves, ::testing::Range(0, 3));
