// The layer's whole-file save for files it keeps on the host (profiles, metafiles): the
// new content is written beside the file, brought onto the disk, and moved over the old
// file in one step, so that the file holds its old content or the new whatever happens.
// The forced file faults of kernel_testing.h apply.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace w16::dos {

// False when the new content could not be written whole; the old file then stays as it
// was. A new file gets the mode the user's umask gives; an existing one keeps its own.
bool save_whole_host_file(const std::string& host_path, std::span<const uint8_t> bytes);

}  // namespace w16::dos
