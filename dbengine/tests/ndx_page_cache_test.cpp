// The index's memory, its page cache and its held keys: their sizes change nothing in
// what the calls answer (the cache's nothing in the files either), independent readers
// walk what they write, and a write that fails at any point leaves an index that walks
// clean.
#include <kvdbw.h>

#include "dos_file.h"
#include "engine_test_helper.h"
#include "ndx_held_keys.h"
#include "ndx_page_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kvdbw_test;

namespace {

constexpr int kKeyLength = 10;
using Entry = std::pair<std::string, DWORD>;

struct Step {
  enum Kind { kAdd, kRemove, kFind, kWalk, kFlush } kind;
  std::string key;
  DWORD record;
};

std::string make_key(unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "K%04u", n);
  std::string key = text;
  key.resize(kKeyLength, ' ');
  return key;
}

// A seeded series of additions (with duplicate keys), removals of entries that are
// there, lookups, short walks and flushes.
std::vector<Step> make_series(int additions, int flush_every, uint32_t seed) {
  std::mt19937 random(seed);
  std::set<Entry> model;
  std::vector<Step> steps;
  DWORD record = 0;
  for (int i = 1; i <= additions; ++i) {
    std::string key = make_key(random() % unsigned(additions / 2 + 1));
    steps.push_back({Step::kAdd, key, ++record});
    model.insert({key, record});
    if (random() % 5 == 0) {
      auto it = model.begin();
      std::advance(it, long(random() % model.size()));
      steps.push_back({Step::kRemove, it->first, it->second});
      model.erase(it);
    }
    if (random() % 7 == 0) steps.push_back({Step::kFind, make_key(random() % unsigned(additions / 2 + 1)), 0});
    if (random() % 29 == 0) steps.push_back({Step::kWalk, "", 0});
    if (i % flush_every == 0) steps.push_back({Step::kFlush, "", 0});
  }
  return steps;
}

std::vector<Entry> walk(LPVOID index, SlotTables& slots, WORD& rc) {
  std::vector<Entry> out;
  char key[kKeyLength];
  DWORD record;
  _DBREWIND(index, slots.indexes);
  while ((rc = _DBNKEY(index, key, &record, slots.indexes)) == DB_OK) out.push_back({std::string(key, kKeyLength), record});
  return out;
}

// Runs the steps on a new index and answers what the calls answered, one line each. With
// stop_on_failure the run ends at the first failed write; committed then holds the
// entries of the last flush that succeeded.
struct SeriesRun {
  std::string answers;
  bool failed = false;
  std::set<Entry> committed;
  std::set<Entry> ever_added;
};

SeriesRun run_series(const std::string& path, const std::vector<Step>& steps, kvdbw::WriteObserver observer = nullptr) {
  SeriesRun run;
  EXPECT_EQ(_DBICREAT(dos(path).c_str(), "NAME", kKeyLength, 'C'), DB_OK);
  kvdbw::set_write_observer(observer);
  SlotTables slots;
  LPVOID index;
  if (_DBIOPEN(dos(path).c_str(), &index, slots.indexes) != DB_OK) {
    ADD_FAILURE() << "open";
    return run;
  }
  std::set<Entry> model;
  for (const Step& step : steps) {
    WORD rc = DB_OK;
    DWORD record = 0;
    switch (step.kind) {
      case Step::kAdd:
        rc = _DBAKEY(index, step.key.data(), step.record, slots.indexes);
        model.insert({step.key, step.record});
        run.ever_added.insert({step.key, step.record});
        break;
      case Step::kRemove:
        rc = _DBRMVKEY(index, step.key.data(), step.record, slots.indexes);
        model.erase({step.key, step.record});
        break;
      case Step::kFind:
        rc = _DBTKEY(index, step.key.data(), &record, slots.indexes);
        break;
      case Step::kWalk: {
        char key[kKeyLength];
        for (int i = 0; i < 5 && rc == DB_OK; ++i) rc = _DBNKEY(index, key, &record, slots.indexes);
        break;
      }
      case Step::kFlush:
        rc = _DBIFLSH(index, slots.indexes);
        if (rc == DB_OK) run.committed = model;
        break;
    }
    run.answers += std::to_string(step.kind) + " " + std::to_string(rc) + " " + std::to_string(record) + "\n";
    if (rc == DB_FAIL || rc == DB_WRITEERR) {
      run.failed = true;
      break;
    }
  }
  WORD rc = _DBICLOSE(index, slots.indexes);
  kvdbw::set_write_observer(nullptr);
  if (rc == DB_OK && !run.failed) run.committed = model;
  if (rc != DB_OK) run.failed = true;
  return run;
}

class CacheSize : public testing::Test {
 protected:
  void TearDown() override {
    kvdbw::set_index_cache_pages(0);
    kvdbw::set_held_key_bytes(0);
    kvdbw::set_write_observer(nullptr);
  }
};

int g_fail_at = 0;
int g_writes = 0;
bool fail_chosen_write() { return ++g_writes == g_fail_at; }

}  // namespace

TEST_F(CacheSize, TinyCachesWriteTheSameBytesAndAnswerTheSame) {
  const std::string folder = test_folder();
  const auto steps = make_series(3000, 400, 11);
  const SeriesRun normal = run_series(folder + "/normal.ndx", steps);
  ASSERT_FALSE(normal.failed);
  const auto bytes = file_bytes(folder + "/normal.ndx");
  for (uint32_t pages : {1u, 2u, 5u, 64u}) {
    SCOPED_TRACE(pages);
    kvdbw::set_index_cache_pages(pages);
    const std::string path = folder + "/tiny" + std::to_string(pages) + ".ndx";
    const SeriesRun tiny = run_series(path, steps);
    EXPECT_EQ(tiny.answers, normal.answers);
    EXPECT_TRUE(file_bytes(path) == bytes) << "the files differ";
  }
  kvdbw::set_index_cache_pages(0);

  // Our walk holds the model's entries; XBase::Index walks the same.
  SlotTables slots;
  LPVOID index;
  ASSERT_EQ(_DBIOPEN(dos(folder + "/normal.ndx").c_str(), &index, slots.indexes), DB_OK);
  WORD rc;
  auto ours = walk(index, slots, rc);
  EXPECT_EQ(rc, DB_EOF);
  ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
  EXPECT_EQ(std::set<Entry>(ours.begin(), ours.end()), normal.committed);
  ASSERT_EQ(ours.size(), normal.committed.size());
  if (!xbase_available()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  int status;
  auto theirs = xbase_walk(folder + "/normal.ndx", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(theirs[i], ours[i].first + "|" + std::to_string(ours[i].second)) << i;
}

TEST_F(CacheSize, HeldKeysGoInWhateverTheirLimit) {
  // A limit of one entry puts each key in at the next addition; of three, in small
  // sorted runs; the normal limit holds every key until a search, step or flush.
  const std::string folder = test_folder();
  const auto steps = make_series(3000, 400, 12);
  const SeriesRun normal = run_series(folder + "/normal.ndx", steps);
  ASSERT_FALSE(normal.failed);
  for (size_t entries : {1u, 3u}) {
    SCOPED_TRACE(entries);
    kvdbw::set_held_key_bytes(entries * (4 + kKeyLength));
    const std::string path = folder + "/held" + std::to_string(entries) + ".ndx";
    const SeriesRun held = run_series(path, steps);
    EXPECT_EQ(held.answers, normal.answers);
    SlotTables slots;
    LPVOID index;
    ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &index, slots.indexes), DB_OK);
    WORD rc;
    auto ours = walk(index, slots, rc);
    ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
    ASSERT_EQ(std::set<Entry>(ours.begin(), ours.end()), normal.committed);
    ASSERT_EQ(ours.size(), normal.committed.size());
    if (!xbase_available()) continue;
    int status;
    auto theirs = xbase_walk(path, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(theirs.size(), ours.size());
  }
}

TEST_F(CacheSize, AFailedWriteAtAnyPointLeavesAnIndexThatWalksClean) {
  const std::string folder = test_folder();
  const auto steps = make_series(400, 70, 5);
  // The normal cache; a tiny one; a tiny one with keys put in at every third addition.
  const std::pair<uint32_t, size_t> memories[] = {{0u, 0u}, {2u, 0u}, {2u, 3 * (4 + kKeyLength)}};
  for (auto [pages, held] : memories) {
    kvdbw::set_index_cache_pages(pages);
    kvdbw::set_held_key_bytes(held);
    // How many writes the whole series makes.
    g_writes = 0;
    g_fail_at = 0;
    ASSERT_FALSE(run_series(folder + "/count.ndx", steps, fail_chosen_write).failed);
    const int writes = g_writes;
    ASSERT_GT(writes, 5);
    for (int k = 1; k <= writes; ++k) {
      SCOPED_TRACE("cache " + std::to_string(pages) + ", held " + std::to_string(held) + ", write " + std::to_string(k) + " of " + std::to_string(writes));
      const std::string path = folder + "/f.ndx";
      g_writes = 0;
      g_fail_at = k;
      const SeriesRun run = run_series(path, steps, fail_chosen_write);
      ASSERT_TRUE(run.failed);

      SlotTables slots;
      LPVOID index;
      WORD opened = _DBIOPEN(dos(path).c_str(), &index, slots.indexes);
      if (opened != DB_OK) {
        EXPECT_EQ(opened, DB_BADNDX) << "refused";
        continue;
      }
      WORD rc;
      auto entries = walk(index, slots, rc);
      ASSERT_EQ(rc, entries.empty() ? DB_NOTFOUND : DB_EOF);
      ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
      for (size_t i = 1; i < entries.size(); ++i) ASSERT_LT(entries[i - 1], entries[i]) << "order";
      std::set<Entry> held(entries.begin(), entries.end());
      if (!run.committed.empty()) {
        EXPECT_EQ(held, run.committed) << "the index of the last flush";
      } else {
        // Before the first flush the new index's one page may hold what was added.
        for (const Entry& e : held) EXPECT_TRUE(run.ever_added.count(e)) << e.first << e.second;
      }
      if (k % 25 == 0 && xbase_available()) {
        int status;
        auto theirs = xbase_walk(path, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(theirs.size(), entries.size());
      }
    }
  }
}
