// WinExec: the suite's programs started beside this one, never through a shell.
//
// Only programs in the program's own folder can be started: a command line names one of
// the suite's programs, and anything else (a Windows program, a host tool) does not exist
// here. Started processes are remembered by instance number and reaped when they end.
#include <w16/winexec.h>

#include "kernel/codepage.h"
#include "kernel/dos_path.h"
#include "kernel/handle_table.h"
#include "shell/command_line.h"
#include "shell/win_exec.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace w16::shell {

namespace {

constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kOutOfMemory = 8;
constexpr UINT kBadFormat = 11;

struct Started {
  pid_t pid;
  std::string command_line;
};

HandleTable<Started>& started() {
  static HandleTable<Started> table;
  return table;
}

// Forgets processes that have ended, so none is left a zombie.
void reap_ended() {
  std::vector<HANDLE> ended;
  started().for_each([&](HANDLE h, Started& s) {
    int status;
    pid_t r = waitpid(s.pid, &status, WNOHANG);
    if (r == s.pid || (r < 0 && errno == ECHILD)) ended.push_back(h);
  });
  for (HANDLE h : ended) started().remove(h);
}

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (toupper(uint8_t(a[i])) != toupper(uint8_t(b[i]))) return false;
  return true;
}

std::string oem_of(std::string_view ansi) { return cp::utf8_to_oem(cp::ansi_to_utf8(ansi)); }

bool is_executable_file(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  return std::filesystem::equivalent(a, b, ea) && !ea && !eb;
}

// The host file of the program a command line's first word names, or an error code.
UINT find_program(const std::string& word, std::string& host) {
  std::string dos = oem_of(word);
  if (dos.find_first_of(":\\/") == std::string::npos) {
    std::optional<std::string> folder = w16::dos::from_host(w16::dos::program_folder_host());
    if (!folder) return kFileNotFound;
    if (!folder->empty() && folder->back() != '\\') *folder += '\\';
    dos = *folder + dos;
  }
  std::vector<std::string> candidates{dos};
  if (dos.size() > 4) {
    std::string ext = dos.substr(dos.size() - 4);
    for (char& c : ext) c = char(toupper(uint8_t(c)));
    if (ext == ".EXE") candidates.push_back(dos.substr(0, dos.size() - 4));
  }
  bool folder_seen = false;
  for (const std::string& name : candidates) {
    std::optional<std::string> path = w16::dos::to_host(name);
    if (!path) continue;
    std::filesystem::path p(*path);
    std::error_code ec;
    if (!std::filesystem::is_directory(p.parent_path(), ec)) continue;
    folder_seen = true;
    if (!same_folder(p.parent_path(), w16::dos::program_folder_host())) continue;
    if (is_executable_file(*path)) {
      host = *path;
      return 0;
    }
  }
  return folder_seen ? kFileNotFound : kPathNotFound;
}

// An argument as the started program sees it: the host path when the word is a DOS path
// of an existing file or folder, otherwise the word itself.
std::string argument_of(const std::string& word) {
  std::string dos = oem_of(word);
  if (dos.find_first_of(":\\") != std::string::npos) {
    if (std::optional<std::string> host = w16::dos::to_host(dos)) {
      struct stat st;
      if (stat(host->c_str(), &st) == 0) return *host;
    }
  }
  return cp::ansi_to_utf8(word);
}

}  // namespace

bool still_running(std::string_view command_line) {
  reap_ended();
  bool found = false;
  started().for_each([&](HANDLE, Started& s) { found = found || same_text(s.command_line, command_line); });
  return found;
}

}  // namespace w16::shell

using namespace w16::shell;

UINT WinExec(LPCSTR commandLine, UINT /*show*/) {
  reap_ended();
  if (!commandLine) return kFileNotFound;
  std::vector<std::string> words = split_command_line(commandLine);
  if (words.empty()) return kFileNotFound;
  std::string program;
  if (UINT error = find_program(words[0], program)) return error;

  std::vector<std::string> args{program};
  for (size_t i = 1; i < words.size(); ++i) args.push_back(argument_of(words[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid;
  int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err) return err == ENOEXEC ? kBadFormat : kOutOfMemory;
  HANDLE instance = started().add(Started{pid, commandLine});
  // Numbers are handed out again only long after; when the table is full the process
  // still runs, under an instance number of its own kind.
  return instance ? instance : 32;
}
