// Fuzz target: arbitrary bytes read as a KVRVK document must end in a result, never in
// a read or write outside a buffer, a leak or unbounded growth.
// Build: scripts/kv fuzz; run: build-fuzz/bin/fuzz_corrabel_reader [corpus folder]
// (seeds: build-fuzz/converters/seeds/corrabel).
#include "fuzz_import.h"
#include "corrabel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HINSTANCE instance = kvfuzz::library("KVRVK");
  kvfuzz::run(instance, &kvrvk::import_corrabel, data, size);
  return 0;
}
