// What the layer's caches remember of a file or folder to notice that it changed.
//
// The host stamps changes with a coarse clock, so two changes within one tick can leave
// the same time. A stamp taken less than a second after the last change therefore never
// vouches for the content read with it: such a file is read again next time.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace w16 {

struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec taken{};

  static FileStamp of(const std::string& path) {
    FileStamp s;
    clock_gettime(CLOCK_REALTIME, &s.taken);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
  }

  // Whether what was read with this stamp is still the content a new stamp describes.
  bool still_valid(const FileStamp& now) const {
    if (!exists || !now.exists) return exists == now.exists;
    bool same = device == now.device && inode == now.inode && size == now.size &&
                modified.tv_sec == now.modified.tv_sec && modified.tv_nsec == now.modified.tv_nsec;
    bool settled = taken.tv_sec > modified.tv_sec + 1 ||
                   (taken.tv_sec == modified.tv_sec + 1 && taken.tv_nsec >= modified.tv_nsec);
    return same && settled;
  }
};

}  // namespace w16
