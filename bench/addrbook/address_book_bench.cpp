// The address book on a book of 10,000 cards.
//
//   Find without a match, Find Next   against one walk of Address.NDX reading every record
//                                     (_DBNKEY and _DBGETR), the least a search in name
//                                     order needs: goal within 2x
//   Entering the list view            against the same walk
//   Opening (count, pack, reopen)     against the engine's bare copy of the table and
//                                     build of its index
//   Next in the card view             against one 60 Hz frame, 16.7 ms
#include <kvdbw.h>
#include <w16/windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "addr_module.h"
#include "address_book.h"

namespace fs = std::filesystem;
using namespace addrbook;

namespace {

constexpr int kCards = 10000;
std::string g_master;  // host folder of the book as written once
std::string g_work;    // host folder the benchmarks open

std::string dos(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

// Every file of the book's folder (the layer picks the case of the host names).
void copyBook(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), to + "/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
}

// The book, written through the storage once: 10,000 cards in random name order.
void makeBook() {
  Book& b = book();
  b.folder = dos(g_master) + "\\";
  bool created = false;
  if (openBook(created) != DB_OK) std::abort();
  std::mt19937 random(7);
  const char* cities[] = {"Springfield", "Rivertown", "Lakeside", "Hillview"};
  for (int i = 0; i < kCards; ++i) {
    ADDRRECORD r;
    clearRecord(r);
    std::snprintf(r.lname, sizeof r.lname, "Last%05u", unsigned(random() % 100000));
    std::snprintf(r.fname, sizeof r.fname, "First%d", i);
    std::snprintf(r.address, sizeof r.address, "%d Main Street", i);
    std::snprintf(r.city, sizeof r.city, "%s", cities[i % 4]);
    std::snprintf(r.hmphone, sizeof r.hmphone, "555-%04d", i);
    std::snprintf(r.note, sizeof r.note, "A note for card %d that is long enough", i);
    Image image;
    recordToImage(r, image);
    if (writeRecord(image, i > 0) != DB_OK) std::abort();
  }
  if (closeBook() != DB_OK) std::abort();
}

void openWork() {
  Book& b = book();
  if (isOpen()) closeBook();
  b.card = CardHooks{};
  b.folder = dos(g_work) + "\\";
  bool created = false;
  if (openBook(created) != DB_OK) std::abort();
}

void BM_WalkIndexReadingEveryRecord(benchmark::State& state) {
  openWork();
  Book& b = book();
  for (auto _ : state) {
    _DBREWIND(b.index, b.index_slots);
    Key key{};
    Image image;
    DWORD number = 0;
    int n = 0;
    while (_DBNKEY(b.index, key.data(), &number, b.index_slots) == DB_OK) {
      BYTE deleted = 0;
      _DBGETR(b.table, number, image.data(), &deleted, b.table_slots);
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WalkIndexReadingEveryRecord)->Unit(benchmark::kMillisecond);

void BM_FindWithoutMatch(benchmark::State& state) {
  openWork();
  for (auto _ : state) benchmark::DoNotOptimize(searchBook("zzqx", false, true));
}
BENCHMARK(BM_FindWithoutMatch)->Unit(benchmark::kMillisecond);

void BM_FindNextWithoutMatch(benchmark::State& state) {
  openWork();
  moveFirst();
  for (auto _ : state) {
    positionAtCurrent();
    benchmark::DoNotOptimize(searchBook("zzqx", true, false));
  }
}
BENCHMARK(BM_FindNextWithoutMatch)->Unit(benchmark::kMillisecond);

void BM_EnterListView(benchmark::State& state) {
  openWork();
  WindowState& w = windowState();
  w.list = CreateWindow("listbox", "", WS_POPUP | WS_VSCROLL | LBS_HASSTRINGS, 0, 0, 400, 300, 0, 0, 0, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(fillList());
  DestroyWindow(w.list);
  w.list = 0;
}
BENCHMARK(BM_EnterListView)->Unit(benchmark::kMillisecond);

void BM_OpenTenThousandCards(benchmark::State& state) {
  if (isOpen()) closeBook();
  for (auto _ : state) {
    state.PauseTiming();
    copyBook(g_master, g_work);
    book().folder = dos(g_work) + "\\";
    state.ResumeTiming();
    bool created = false;
    if (openBookForWindow(created) != DB_OK) std::abort();
    state.PauseTiming();
    closeBook();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTenThousandCards)->Unit(benchmark::kMillisecond);

// The engine's bare work behind a pack: a new table with every record, its index built.
void BM_EngineCopyAndIndex(benchmark::State& state) {
  if (isOpen()) closeBook();
  const std::string from = dos(g_master) + "\\Address.DBF";
  const std::string to = dos(g_work) + "\\COPY.DBF", to_index = dos(g_work) + "\\COPY.NDX";
  alignas(8) static BYTE tables[DB_TABLE_SLOTTABLE_BYTES], indexes[DB_INDEX_SLOTTABLE_BYTES];
  for (auto _ : state) {
    LPVOID source = nullptr, table = nullptr, index = nullptr;
    _DBCREAT(to.c_str(), kFieldCount, fieldDefinitions());
    _DBICREAT(to_index.c_str(), std::string(keyExpression()).c_str(), WORD(kKeyBytes), 'C');
    _DBOPEN(from.c_str(), &source, tables);
    _DBOPEN(to.c_str(), &table, tables);
    _DBIOPEN(to_index.c_str(), &index, indexes);
    DWORD count = 0;
    _DBSIZE(source, &count, tables);
    Image image;
    for (DWORD n = 1; n <= count; ++n) {
      BYTE deleted = 0;
      _DBGETR(source, n, image.data(), &deleted, tables);
      const Key key = imageKey(image.data());
      _DBPUTR(table, n, image.data(), tables);
      _DBAKEY(index, key.data(), n, indexes);
    }
    _DBFLUSH(table, tables);
    _DBIFLSH(index, indexes);
    _DBCLOSE(source, tables);
    _DBCLOSE(table, tables);
    _DBICLOSE(index, indexes);
  }
}
BENCHMARK(BM_EngineCopyAndIndex)->Unit(benchmark::kMillisecond);

// Next as the card view runs it, on a card whose fields are a record in memory: save the
// edits (nothing changed), step, probe one further and back, read the record into the card.
ADDRRECORD g_card;
void BM_NextInTheCardView(benchmark::State& state) {
  openWork();
  Book& b = book();
  b.card.show = [](const ADDRRECORD& r) { g_card = r; };
  b.card.take = [](ADDRRECORD& r) {
    const char mark = r.mark;
    r = g_card;
    r.mark = mark;
  };
  moveFirst();
  readCurrent();
  for (auto _ : state) {
    saveEdits();
    if (moveNext() != DB_OK) {
      moveFirst();
      readCurrent();
      continue;
    }
    if (moveNext() == DB_OK) movePrevious();
    readCurrent();
  }
  b.card = CardHooks{};
}
BENCHMARK(BM_NextInTheCardView)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (fs::temp_directory_path() / "kvaddr-bench.XXXXXX").string();
  if (!mkdtemp(home.data())) return 2;
  setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  g_master = home + "/master";
  g_work = home + "/work";
  fs::create_directories(g_master);
  makeBook();
  copyBook(g_master, g_work);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (isOpen()) closeBook();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
