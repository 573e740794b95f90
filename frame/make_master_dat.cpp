// Build tool: writes master.dat, one document header sample per installed module, in the
// order of [Installed Applications] of the shipped kaveldor.ini.
#include <document_header.h>

#include <cstdio>

namespace {

constexpr const char* kTypeNames[] = {
    "KAVELDOR AD DEFINITION",  // address book
    "Kaveldor Chart Id",       // charts: the type name of .CHT files
    "KAVELDOR SS DEFINITION",  // spreadsheet
    "KAVELDOR DB DEFINITION",  // database
    "KAVELDOR LB DEFINITION",  // labels
    "KAVELDOR TM DEFINITION",  // terminal
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_master_dat OUTPUT\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  constexpr unsigned count = sizeof kTypeNames / sizeof kTypeNames[0];
  uint8_t head[2] = {uint8_t(count), uint8_t(count >> 8)};
  bool ok = std::fwrite(head, 1, 2, out) == 2;
  for (const char* name : kTypeNames) {
    uint8_t record[kv::kHeaderBytes];
    kv::writeDocumentHeader(std::span<uint8_t, kv::kHeaderBytes>(record), name, 1000, "");
    ok = ok && std::fwrite(record, 1, sizeof record, out) == sizeof record;
  }
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
