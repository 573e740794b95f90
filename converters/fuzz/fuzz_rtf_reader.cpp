// Fuzz target: arbitrary bytes read as a KVRTF document must end in a result, never in
// a read or write outside a buffer, a leak or unbounded growth.
// Build: scripts/kv fuzz; run: build-fuzz/bin/fuzz_rtf_reader [corpus folder]
// (seeds: build-fuzz/converters/seeds/rtf).
#include "fuzz_import.h"
#include "rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HINSTANCE instance = kvfuzz::library("KVRTF");
  kvfuzz::run(instance, &kvrtf::import_rtf, data, size);
  return 0;
}
