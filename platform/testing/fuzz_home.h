// What every fuzz target shares: a layer home of its own for the whole run (removed when
// the run ends), files written into its drive C: from the input, and the input cut into
// the several files a reader takes together.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace w16::fuzz {

// Makes the home under KV_FUZZ_TMP (else the system's temporary folder) and points the
// layer at it, with the headless host; call from LLVMFuzzerInitialize.
void start_home();

// A file of drive C:'s root: its host path, its DOS path ("C:\\NAME"), and writing it.
std::string host_path(std::string_view name);
std::string dos_path(std::string_view name);
void write_file(std::string_view name, std::span<const uint8_t> bytes);
void remove_file(std::string_view name);

// The input as `parts` pieces: it starts with a 16-bit length (little-endian) for each
// piece but the last, which takes what is left. Pieces beyond the input are empty. The
// seed packer of scripts/kv fuzz writes inputs of this form.
std::vector<std::span<const uint8_t>> split_input(std::span<const uint8_t> data, size_t parts);

}  // namespace w16::fuzz
