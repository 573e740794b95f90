/*
 * Replaces a host file by filling a hidden temporary beside it, syncing and closing that, and
 * renaming it over the target, with one flag that carries the first failure past the remaining
 * steps.
 */
#include "kernel/host_file_save.h"

#include "kernel/file_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace w16::dos {

bool save_whole_host_file(const std::string& target, std::span<const uint8_t> bytes) {
  size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // "/a/x.ini" gives "/a/.x.ini.XXXXXX"; it must be in the same folder because rename cannot cross
  // file systems.
  std::string temp = folder + (folder == "/" ? "" : "/") + "." + name + ".XXXXXX";

  mode_t mode;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  faults::file_step();
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone, whatever the umask.
  bool ok = fchmod(fd, mode) == 0;
  // A forced fault answers as a full disk does: what fits is written, then no more.
  size_t fits = faults::writable(bytes.size());
  size_t done = 0;
  while (ok && done < fits) {
    ssize_t n = write(fd, bytes.data() + done, fits - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  ok = ok && done == bytes.size();
  if (ok) faults::file_step();
  ok = ok && fsync(fd) == 0;
  // close stands first so that it runs after a failure too.
  ok = close(fd) == 0 && ok;
  if (ok) faults::file_step();
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The folder's entry is what changed: it must reach the disk too.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace w16::dos
