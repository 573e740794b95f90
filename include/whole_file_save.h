// Writing a user's file whole, so that a failure at any point leaves the old file as it
// was: the new content goes to a file beside the target (same folder, so the move is one
// step), is committed to the disk, and only then replaces the target. Until `commit`
// succeeds, nothing has touched the target; an unfinished save removes its file.
//
//   WholeFileSave save(path);
//   if (!save.open()) ...;
//   ok = _lwrite(save.file(), ...) == n && ...;
//   if (!ok || !save.commit()) ...;   // the old file is intact
#pragma once

#include <w16/windows.h>

#include <cstdio>
#include <cstring>
#include <string>

class WholeFileSave {
 public:
  explicit WholeFileSave(const char* target) : target_(target ? target : "") {}
  WholeFileSave(const WholeFileSave&) = delete;
  WholeFileSave& operator=(const WholeFileSave&) = delete;
  ~WholeFileSave() { abandon(); }

  // Makes the file beside the target; false when none can be made.
  bool open() {
    if (target_.empty()) return false;
    size_t cut = target_.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : target_.substr(0, cut + 1);
    // A name that names no file yet: _lcreat would truncate one.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      char name[16];
      std::snprintf(name, sizeof name, "~KV%05u.TMP", unsigned((GetTickCount() + attempt * 7919u) % 100000u));
      std::string candidate = folder + name;
      OFSTRUCT of{};
      if (OpenFile(candidate.c_str(), &of, OF_EXIST) != HFILE_ERROR) continue;
      file_ = _lcreat(candidate.c_str(), 0);
      if (file_ == HFILE_ERROR) return false;
      temporary_ = candidate;
      return true;
    }
    return false;
  }

  HFILE file() const { return file_; }

  // Commits the written file and moves it over the target in one step.
  bool commit() {
    if (file_ == HFILE_ERROR) return false;
    bool ok = DosCommit(file_) == 0;
    ok = _lclose(file_) != HFILE_ERROR && ok;
    file_ = HFILE_ERROR;
    ok = ok && DosReplaceFile(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) temporary_.clear();
    else abandon();
    return ok;
  }

  // Drops the unfinished file; the target stays as it was.
  void abandon() {
    if (file_ != HFILE_ERROR) _lclose(file_);
    file_ = HFILE_ERROR;
    if (!temporary_.empty()) {
      OFSTRUCT of{};
      OpenFile(temporary_.c_str(), &of, OF_DELETE);
      temporary_.clear();
    }
  }

 private:
  std::string target_;
  std::string temporary_;
  HFILE file_ = HFILE_ERROR;
};
