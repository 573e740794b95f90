// Shared pieces of the engine's tests: a folder per test, DOS paths of host files, file
// bytes, slot tables, and running the independent tools.
#pragma once

#include <kvdbw.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvdbw_test {

// A fresh host folder for the running test.
std::string test_folder();
// The DOS path of a host path (through drive Z:, the host's root).
std::string dos(const std::string& host);

std::vector<uint8_t> file_bytes(const std::string& host);
void write_bytes(const std::string& host, const std::vector<uint8_t>& bytes);
void patch_bytes(const std::string& host, size_t offset, const std::vector<uint8_t>& bytes);

// Runs a program with arguments (no shell) and returns what it printed; exit status in
// status.
std::string run_tool(const std::vector<std::string>& argv, int& status);
// Whether the program exists and the command succeeds (a module it needs is there).
bool tool_works(const std::vector<std::string>& argv);

// perl's XBase::Index (libdbd-xbase-perl): whether it is there, and the entries it walks
// in an index, one "key|record" line each (keys as it prints them).
bool xbase_available();
std::vector<std::string> xbase_walk(const std::string& host, int& status);

// Zero-filled slot tables as callers reserve them.
struct SlotTables {
  alignas(8) uint8_t tables[DB_TABLE_SLOTTABLE_BYTES] = {};
  alignas(8) uint8_t indexes[DB_INDEX_SLOTTABLE_BYTES] = {};
  alignas(8) uint8_t memos[DB_MEMO_SLOTTABLE_BYTES] = {};
};

DBFIELDDEF field(const char* name, char type, int width, int decimals = 0);

// Sets the decimal sign of the international settings for the rest of the test.
void set_decimal_sign(char sign);

}  // namespace kvdbw_test
