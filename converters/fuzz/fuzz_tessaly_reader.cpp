// Fuzz target: arbitrary bytes read as a KVRTY document must end in a result, never in
// a read or write outside a buffer, a leak or unbounded growth.
// Build: scripts/kv fuzz; run: build-fuzz/bin/fuzz_tessaly_reader [corpus folder]
// (seeds: build-fuzz/converters/seeds/tessaly).
#include "fuzz_import.h"
#include "tessaly_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HINSTANCE instance = kvfuzz::library("KVRTY");
  kvfuzz::run(instance, &kvrty::import_tessaly, data, size);
  return 0;
}
