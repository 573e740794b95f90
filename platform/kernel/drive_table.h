// The drive letters of the layer and the current drive and directory.
//
// Defaults: Z: is the host's root, C: a per-user folder under the layer home, K: the
// program's own folder. A drive is mapped or unmapped by the layer's settings file
// (w16.ini in the layer home, section [drives], "D=/some/folder") and, over that, by the
// environment (W16_DRIVE_D=/some/folder); an empty value unmaps the letter.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Seams of the layer, callable from its tests and other areas.
#pragma GCC visibility push(default)

namespace w16::dos {

constexpr int kDriveCount = 26;
constexpr int kDriveC = 2;
constexpr int kProgramDrive = 'K' - 'A';

// The host folder of drive 0 (A:) to 25 (Z:), without a trailing slash except for "/";
// empty when the drive is not mapped.
const std::string& drive_root(int drive);

// The current drive (0 = A:) and the current directory of a drive, as host names of
// the folders below its root.
int current_drive();
void set_current_drive(int drive);
const std::vector<std::string>& current_directory(int drive);
void set_current_directory(int drive, std::vector<std::string> folders);

// Reads the table again from the environment and the settings file, and takes the
// current drive and directory from the process's working folder. Tests call it after
// changing the environment.
void reload_drive_table();

// The drive whose root holds a host path (made absolute, symbolic links resolved) and
// the host names below that root; the drive with the longest root wins.
bool locate_host(const std::string& host, int& drive, std::vector<std::string>& folders);

// The host path of a folder below a drive root.
std::string join_host(const std::string& root, const std::vector<std::string>& folders);

}  // namespace w16::dos

#pragma GCC visibility pop
