// The DOS view of the host's files: drive letters mapped to host folders, names resolved
// without regard to case, and host names that do not fit 8.3 shown under stable short
// aliases. DOS paths here are OEM text; host paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Internal seams are visible outside libw16 so the layer's own tests can call them.
#pragma GCC visibility push(default)

namespace w16::dos {

// The host path of a DOS path (absolute or relative to the current drive and directory),
// resolving every existing component case-insensitively and by alias; a last component
// that does not exist yet is kept as given (for creating files). Empty when a drive is
// not mapped or a middle component does not exist.
std::optional<std::string> to_host(std::string_view dos_oem);

// The DOS path (drive, directory, 8.3 names or aliases) of an existing host path, or
// empty when no drive maps it.
std::optional<std::string> from_host(std::string_view host);

// The layer's per-user folder (W16_HOME, or a default under the user's data folder),
// which holds WIN.INI, the registration file, drive C: and private temporary files.
const std::string& layer_home();

// The host folder of the running program, and its DOS path ("K:\").
const std::string& program_folder_host();

}  // namespace w16::dos

#pragma GCC visibility pop
