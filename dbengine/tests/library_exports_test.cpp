// The library as callers load it: by file name, its entry points by name and ordinal.
#include <kvdbw.h>

#include <gtest/gtest.h>
#include <w16/kernel_module.h>

#include <cstring>

namespace {

struct Export { const char* name; WORD ordinal; };
// Callers can bind by number as well as by name, so an ordinal must stay with its entry point;
// moving one would send such callers to another function.
constexpr Export kExports[] = {
    {"WEP", 1},        {"LIBMAIN", 2},    {"__DBFOFF", 3},   {"__NDXOFF", 4},   {"__DBTOFF", 5},
    {"_DBCREAT", 10},  {"_DBOPEN", 11},   {"_DBCLOSE", 12},  {"_DBFLUSH", 13},  {"_DBGETF", 14},
    {"_DBSIZE", 15},   {"_DBGETR", 16},   {"__RECREAD", 17}, {"_DBPUTR", 18},   {"_DBUPDR", 19},
    {"_DBDELETE", 20}, {"_DBRECALL", 21}, {"_DBRMVR", 22},   {"_DBICREAT", 30}, {"_DBIOPEN", 31},
    {"_DBICLOSE", 32}, {"_DBIFLSH", 33},  {"_DBKEXPR", 34},  {"_DBAKEY", 35},   {"_DBRMVKEY", 36},
    {"_DBTKEY", 37},   {"_DBNKEY", 38},   {"_DBPKEY", 39},   {"_DBCKEY", 40},   {"_DBREWIND", 41},
    {"_DBFWD", 42},    {"_DBGETNR", 43},  {"_DBGETPR", 44},  {"_DBGETRK", 45},  {"_DBPUTRK", 46},
    {"_DBMCREAT", 50}, {"_DBMOPEN", 51},  {"_DBMCLOSE", 52}, {"_DBGETM", 53},   {"_DBPUTM", 54},
    {"_DBATOKEY", 60}, {"_DBKEYTOA", 61}, {"_DBATOFLD", 62}, {"_DBFLDTOA", 63}, {"_DBSTRCPY", 64},
};

}  // namespace

TEST(LibraryExports, EveryEntryPointByNameAndOrdinal) {
  HINSTANCE library = LoadLibrary("KVDBW.DLL");
  // Under 16-bit Windows rules, LoadLibrary returns an error code below 32 instead of a handle
  // when it fails.
  ASSERT_GE(library, 32) << "KVDBW loads from the program directory";
  for (const auto& e : kExports) {
    FARPROC by_name = GetProcAddress(library, e.name);
    // Needed beside the next check: if both lookups failed, two null pointers would compare equal.
    EXPECT_NE(by_name, nullptr) << e.name;
    // MAKEINTRESOURCE carries the number in the pointer argument, which GetProcAddress then takes
    // as an ordinal.
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(e.ordinal)), by_name) << e.name;
  }
  // A call through the export table reaches the engine.
  auto to_key = reinterpret_cast<WORD (*)(LPCSTR, LPVOID)>(GetProcAddress(library, "_dbatokey"));
  // The lower-case name must find _DBATOKEY, as lookup by name ignores case.
  ASSERT_NE(to_key, nullptr);
  BYTE key[8] = {'D'};
  ASSERT_EQ(to_key("19000101", key), DB_OK);
  double value;
  std::memcpy(&value, key, 8);
  EXPECT_EQ(value, 2415021.0);
  // Comes last because to_key points into the library.
  FreeLibrary(library);
}
