// The fuzz target's inputs replayed in every test run: its seeds, which must decode (else
// they seed nothing), and the inputs a fuzzing run once found failing, which must now be
// refused or round trip. The target itself aborts on a broken round trip.
#include <gtest/gtest.h>

#include "ole/object_record.h"
#include "ole/ole_wire.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;
using namespace w16::ole;

std::vector<fs::path> inputs_in(const char* folder) {
  fs::path dir = fs::path(std::getenv("KV_SOURCE_DIR")) / "platform/ole/fuzz" / folder;
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

std::vector<uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void replay(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // Named first: the target aborts on the input that breaks it.
  std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

TEST(OleFuzzCorpus, EverySeedDecodesAsAMessageOrARecord) {
  std::vector<fs::path> seeds = inputs_in("seeds");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& file : seeds) {
    std::vector<uint8_t> bytes = bytes_of(file);
    std::span<const uint8_t> all(bytes);
    bool message = decode_wire(all).has_value();
    std::optional<uint32_t> length = record_length(all);
    bool record = length && bytes.size() == kRecordHead + *length && decode_record(all.subspan(kRecordHead));
    EXPECT_TRUE(message || record) << file.filename();
    replay(file, bytes);
  }
}

TEST(OleFuzzCorpus, InputsOnceFoundFailingAreHandled) {
  for (const fs::path& file : inputs_in("found")) replay(file, bytes_of(file));
}

}  // namespace
