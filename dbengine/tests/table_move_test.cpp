// Moving records for removals and inserts before the end: k removals flushed together
// leave the same bytes as k flushed one by one, reads in between see the new numbers,
// and a write that fails at any point of a move leaves the table as before or as after,
// readable by python3-dbf.
#include <kvdbw.h>

#include "dos_file.h"
#include "engine_test_helper.h"

#include <gtest/gtest.h>
#include <w16/kernel_testing.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kvdbw_test;

namespace {

constexpr size_t kImage = 8 + 10;

std::string image(int id) {
  char text[32];
  std::snprintf(text, sizeof text, "%8d%-10s", id, ("tag" + std::to_string(id % 977)).c_str());
  return std::string(text, kImage);
}

int id_of(const std::string& rec) { return std::stoi(rec.substr(0, 8)); }

class Moves : public testing::Test {
 protected:
  void SetUp() override { folder = test_folder(); }
  void TearDown() override { kvdbw::set_write_observer(nullptr); }

  // A closed table of records with ids 1..count.
  void make_table(const std::string& path, int count) {
    const DBFIELDDEF fields[] = {field("ID", 'N', 8), field("TAG", 'C', 10)};
    ASSERT_EQ(_DBCREAT(dos(path).c_str(), 2, fields), DB_OK);
    LPVOID h = open(path);
    for (int i = 1; i <= count; ++i) {
      std::string rec = image(i);
      ASSERT_EQ(_DBPUTR(h, DWORD(i), rec.data(), slots.tables), DB_OK);
    }
    ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  }

  LPVOID open(const std::string& path) {
    LPVOID h = nullptr;
    EXPECT_EQ(_DBOPEN(dos(path).c_str(), &h, slots.tables), DB_OK);
    return h;
  }

  // The ids of the table's records in order; -1 for one that cannot be read.
  std::vector<int> ids(LPVOID h) {
    DWORD size = 0;
    EXPECT_EQ(_DBSIZE(h, &size, slots.tables), DB_OK);
    std::vector<int> out;
    for (DWORD n = 1; n <= size; ++n) out.push_back(read_id(h, n, 0));
    return out;
  }

  int read_id(LPVOID h, DWORD n, WORD direction) {
    char rec[kImage + 1] = {};
    BYTE deleted;
    if (__RECREAD(h, n, direction, rec, &deleted, slots.tables) != DB_OK) return -1;
    return id_of(std::string(rec, kImage));
  }

  std::vector<int> ids_of_file(const std::string& path) {
    LPVOID h = open(path);
    if (!h) return {};
    auto out = ids(h);
    EXPECT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
    return out;
  }

  std::string folder;
  SlotTables slots;
};

std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// What python3-dbf reads of a table: the ids, in order.
std::vector<int> python_ids(const std::string& path, int& status) {
  const char script[] = "import sys, dbf\n"
                        "t = dbf.Table(sys.argv[1]); t.open()\n"
                        "print(' '.join(str(int(r[0])) for r in t)); t.close()\n";
  std::string text = run_tool({"/usr/bin/python3", "-c", script, path}, status);
  std::vector<int> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(" \n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(std::stoi(text.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

bool python_dbf() { return tool_works({"/usr/bin/python3", "-c", "import dbf"}); }

int g_fail_from = 0, g_fail_until = 0, g_writes = 0;
// Fails the writes numbered from g_fail_from up to g_fail_until (0: no end).
bool fail_chosen_writes() {
  ++g_writes;
  return g_fail_from && g_writes >= g_fail_from && (g_fail_until == 0 || g_writes <= g_fail_until);
}

}  // namespace

TEST_F(Moves, RemovalsFlushedTogetherLeaveTheBytesOfRemovalsFlushedOneByOne) {
  struct Case {
    const char* name;
    int records;
    std::vector<DWORD> positions;  // caller's numbers, in the order removed
  };
  std::vector<DWORD> many;
  std::mt19937 random(3);
  for (int i = 0; i < 120; ++i) many.push_back(DWORD(1 + random() % (400 - i)));
  const Case cases[] = {
      {"one in the middle", 50, {20}},
      {"the first", 50, {1}},
      {"the last", 50, {50}},
      {"a run at the start", 300, {1, 1, 1, 1, 1, 1}},
      {"every other", 40, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"from the back", 30, {30, 29, 28, 1}},
      {"all of them", 12, {5, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"scattered in a table of 400", 400, many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string together = folder + "/together.dbf", apart = folder + "/apart.dbf";
    make_table(together, c.records);
    make_table(apart, c.records);
    std::vector<int> model = range(1, c.records);

    LPVOID t = open(together), a = open(apart);
    for (DWORD n : c.positions) {
      ASSERT_EQ(_DBRMVR(t, n, slots.tables), DB_OK);
      ASSERT_EQ(_DBRMVR(a, n, slots.tables), DB_OK);
      ASSERT_EQ(_DBFLUSH(a, slots.tables), DB_OK);
      model.erase(model.begin() + (n - 1));
      // Reads before the flush see the new numbers, forwards and backwards.
      DWORD size = 0;
      ASSERT_EQ(_DBSIZE(t, &size, slots.tables), DB_OK);
      ASSERT_EQ(size, model.size());
      for (DWORD k : {DWORD(1), n, n + 1, DWORD(model.size())})
        if (k >= 1 && k <= model.size()) {
          EXPECT_EQ(read_id(t, k, 0), model[k - 1]) << k;
          EXPECT_EQ(read_id(t, k, 1), model[k - 1]) << k;
        }
      char rec[kImage + 1];
      BYTE deleted;
      EXPECT_EQ(_DBGETR(t, DWORD(model.size() + 1), rec, &deleted, slots.tables), DB_BADRECNO);
    }
    EXPECT_EQ(ids(t), model);
    ASSERT_EQ(_DBCLOSE(t, slots.tables), DB_OK);
    ASSERT_EQ(_DBCLOSE(a, slots.tables), DB_OK);
    EXPECT_TRUE(file_bytes(together) == file_bytes(apart)) << "the files differ";
    EXPECT_EQ(ids_of_file(together), model);
    EXPECT_EQ(file_bytes(together).size(), 32u * 3 + 2 + model.size() * (kImage + 1) + 1) << "cut after the end mark";
    EXPECT_FALSE(std::filesystem::exists(folder + "/together.jnl"));
  }
}

int g_counted = 0;
bool count_writes() {
  ++g_counted;
  return false;
}

TEST_F(Moves, ABlockOfInsertsAtOnePlaceMovesTheTableOnce) {
  const std::string path = folder + "/i.dbf";
  make_table(path, 2000);
  LPVOID h = open(path);
  g_counted = 0;
  kvdbw::set_write_observer(count_writes);
  for (int i = 0; i < 3000; ++i) {
    std::string rec = image(100000 + i);
    ASSERT_EQ(_DBPUTR(h, DWORD(501 + i), rec.data(), slots.tables), DB_OK);
  }
  std::vector<int> expected = range(1, 500);
  for (int i = 0; i < 3000; ++i) expected.push_back(100000 + i);
  for (int i = 501; i <= 2000; ++i) expected.push_back(i);
  EXPECT_EQ(ids(h), expected);  // reads flush the block
  kvdbw::set_write_observer(nullptr);
  // One move: the journal, a step or two, the records, the end mark and the count; a
  // move at every buffer-full would make hundreds of writes.
  EXPECT_LT(g_counted, 20);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  EXPECT_EQ(ids_of_file(path), expected);
}

TEST_F(Moves, WritesAfterRemovalsUseTheNewNumbers) {
  const std::string path = folder + "/w.dbf";
  make_table(path, 20);
  LPVOID h = open(path);
  ASSERT_EQ(_DBRMVR(h, 3, slots.tables), DB_OK);
  ASSERT_EQ(_DBRMVR(h, 3, slots.tables), DB_OK);  // ids 3 and 4 gone
  std::string rec = image(500);
  ASSERT_EQ(_DBUPDR(h, 3, rec.data(), slots.tables), DB_OK);  // was id 5
  rec = image(600);
  ASSERT_EQ(_DBPUTR(h, 1, rec.data(), slots.tables), DB_OK);  // an insert at the front
  ASSERT_EQ(_DBRMVR(h, 19, slots.tables), DB_OK);             // the last: id 20
  ASSERT_EQ(_DBDELETE(h, 2, slots.tables), DB_OK);            // id 1
  std::vector<int> expected = {600, 1, 2, 500};
  for (int i = 6; i <= 19; ++i) expected.push_back(i);
  EXPECT_EQ(ids(h), expected);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  EXPECT_EQ(ids_of_file(path), expected);
}

// A flush of an insert before record 1, or of removals, with a write failing at every
// point in turn: the flush either finishes from its journal or leaves the table as it
// was, and every record flushed before stays. With the disk "full" from that write on,
// the flush reports 4 and the table is as before or as after once it opens again.
TEST_F(Moves, AFailedWriteAtAnyPointOfAMoveLosesNothing) {
  const bool python = python_dbf();
  struct Kind {
    const char* name;
    bool insert;
  };
  for (const Kind kind : {Kind{"insert", true}, Kind{"removals", false}}) {
    for (bool persistent : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (persistent ? ", every write from then on fails" : ", one write fails"));
      const std::vector<int> before = range(1, 1500);
      std::vector<int> after;
      // The inserted records reach the file a buffer-full (26) at a time: a table may
      // also hold the first buffer-fulls alone.
      std::vector<std::vector<int>> between;
      if (kind.insert) {
        after = range(10001, 10060);
        after.insert(after.end(), before.begin(), before.end());
        for (int m : {26, 52}) {
          between.push_back(range(10001, 10000 + m));
          between.back().insert(between.back().end(), before.begin(), before.end());
        }
      } else {
        for (int id : before)
          if (id % 25 != 3) after.push_back(id);
      }
      auto run = [&](const std::string& path) {
        LPVOID h = open(path);
        WORD rc = DB_OK;
        if (kind.insert) {
          for (int i = 0; i < 60 && rc == DB_OK; ++i) {
            std::string rec = image(10001 + i);
            rc = _DBPUTR(h, DWORD(i + 1), rec.data(), slots.tables);
          }
        } else {
          for (DWORD n = 3; n <= 1500 - 60 && rc == DB_OK; n += 24) rc = _DBRMVR(h, n, slots.tables);
        }
        if (rc == DB_OK) rc = _DBFLUSH(h, slots.tables);
        WORD closed = _DBCLOSE(h, slots.tables);
        return rc == DB_OK ? closed : rc;
      };
      const std::string master = folder + "/master.dbf";
      make_table(master, 1500);
      // How many writes the flush makes.
      const std::string count_path = folder + "/count.dbf";
      std::filesystem::copy_file(master, count_path, std::filesystem::copy_options::overwrite_existing);
      g_writes = g_fail_from = g_fail_until = 0;
      kvdbw::set_write_observer(fail_chosen_writes);
      ASSERT_EQ(run(count_path), DB_OK);
      kvdbw::set_write_observer(nullptr);
      ASSERT_EQ(ids_of_file(count_path), after);
      const int writes = g_writes;
      ASSERT_GT(writes, 4);

      for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes));
        const std::string path = folder + "/f.dbf";
        std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
        g_writes = 0;
        g_fail_from = k;
        g_fail_until = persistent ? 0 : k;
        kvdbw::set_write_observer(fail_chosen_writes);
        const WORD rc = run(path);
        kvdbw::set_write_observer(nullptr);
        if (persistent) {
          EXPECT_EQ(rc, DB_WRITEERR);
        }
        const std::vector<int> now = ids_of_file(path);
        ASSERT_TRUE(now == before || now == after || std::find(between.begin(), between.end(), now) != between.end())
            << "records: " << now.size();
        if (!persistent && rc == DB_OK) {
          EXPECT_EQ(now, after);
        }
        EXPECT_FALSE(std::filesystem::exists(folder + "/f.jnl"));
        if (python && k % 7 == 1) {
          int status;
          EXPECT_EQ(python_ids(path, status), now);
          EXPECT_EQ(status, 0);
        }
      }
    }
  }
}

// The disk fills during the flush of an insert of 60 records before record 1 of 1,500
// (or of 58 removals): the flush reports 4, nothing is retried over a half-done move, and
// once there is room again the table opens as before or as after, whole.
TEST_F(Moves, ADiskThatFillsDuringAMoveLosesNothing) {
  const bool python = python_dbf();
  const std::string master = folder + "/master.dbf";
  make_table(master, 1500);
  const std::vector<int> before = range(1, 1500);
  for (bool insert : {true, false}) {
    std::vector<int> after;
    std::vector<std::vector<int>> between;
    if (insert) {
      for (int m : {26, 52, 60}) {
        std::vector<int> state = range(10001, 10000 + m);
        state.insert(state.end(), before.begin(), before.end());
        (m == 60 ? after : between.emplace_back()) = state;
      }
    } else {
      for (int id : before)
        if (id % 25 != 3) after.push_back(id);
    }
    for (long long room : {0LL, 40LL, 300LL, 2000LL, 9000LL, 30000LL, 60000LL, 120000LL, 200000LL}) {
      SCOPED_TRACE(std::string(insert ? "insert" : "removals") + ", room for " + std::to_string(room) + " bytes");
      const std::string path = folder + "/full.dbf";
      std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
      LPVOID h = open(path);
      ASSERT_NE(h, nullptr);
      w16_limit_written_bytes(room);
      WORD rc = DB_OK;
      if (insert) {
        for (int i = 0; i < 60 && rc == DB_OK; ++i) {
          std::string rec = image(10001 + i);
          rc = _DBPUTR(h, DWORD(i + 1), rec.data(), slots.tables);
        }
      } else {
        for (DWORD n = 3; n <= 1500 - 60 && rc == DB_OK; n += 24) rc = _DBRMVR(h, n, slots.tables);
      }
      if (rc == DB_OK) rc = _DBFLUSH(h, slots.tables);
      WORD closed = _DBCLOSE(h, slots.tables);
      w16_limit_written_bytes(-1);
      if (room < 30000) {
        EXPECT_TRUE(rc == DB_WRITEERR || closed == DB_WRITEERR);
      }
      const std::vector<int> now = ids_of_file(path);
      ASSERT_TRUE(now == before || now == after || std::find(between.begin(), between.end(), now) != between.end())
          << "records: " << now.size();
      EXPECT_FALSE(std::filesystem::exists(folder + "/full.jnl"));
      if (python) {
        int status;
        EXPECT_EQ(python_ids(path, status), now);
        EXPECT_EQ(status, 0);
      }
    }
  }
}

// A move left half done is finished by the next open, but not while another process is
// making it: its journal is locked for as long as the move runs.
TEST_F(Moves, AnOpenLeavesAMoveInProgressElsewhereAlone) {
  const std::string path = folder + "/busy.dbf", journal = folder + "/busy.jnl";
  make_table(path, 1500);
  std::vector<int> after;
  for (int id : range(1, 1500))
    if (id % 25 != 3) after.push_back(id);
  // Every write from some point of the move on fails, until one leaves its journal.
  for (int k = 2; !std::filesystem::exists(journal); ++k) {
    ASSERT_LT(k, 200) << "no failed write left a journal";
    LPVOID h = open(path);
    for (DWORD n = 3; n <= 1500 - 60; n += 24) ASSERT_EQ(_DBRMVR(h, n, slots.tables), DB_OK);
    g_writes = 0;
    g_fail_from = k;
    g_fail_until = 0;
    kvdbw::set_write_observer(fail_chosen_writes);
    _DBFLUSH(h, slots.tables);
    _DBCLOSE(h, slots.tables);
    kvdbw::set_write_observer(nullptr);
    if (!std::filesystem::exists(journal)) {
      ASSERT_EQ(ids_of_file(path), after);  // finished at once
      make_table(path, 1500);
    }
  }
  const auto bytes = file_bytes(path);
  {
    // The lock another process's move holds.
    int other = ::open(journal.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    LPVOID h = nullptr;
    EXPECT_EQ(_DBOPEN(dos(path).c_str(), &h, slots.tables), DB_FAIL);
    EXPECT_TRUE(file_bytes(path) == bytes) << "the table was touched";
    EXPECT_TRUE(std::filesystem::exists(journal));
    ::close(other);
  }
  EXPECT_EQ(ids_of_file(path), after);
  EXPECT_FALSE(std::filesystem::exists(journal));
}
