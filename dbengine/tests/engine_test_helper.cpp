/*
 * Gives the engine's tests a clean folder per test, host files as raw bytes, and the output of
 * outside programs. Programs run through run_tool, which collects their standard output over a
 * pipe and hands back an exit status; tool_works and xbase_walk are built on it, so tests can skip
 * when a tool is not installed. Test files are named by host path, and dos() turns such a path
 * into the form the engine calls take.
 */
#include "engine_test_helper.h"

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvdbw_test {

std::string test_folder() {
  const char* home = std::getenv("W16_HOME");
  std::string base = home ? home : std::filesystem::temp_directory_path().string();
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->name()) : "test";
  // The name of a parameterized test holds a slash, as in "Name/0". Turned into "Name_0" it gives
  // each parameter its own folder, so they can run side by side.
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  std::string folder = base + "/db_" + name;
  // Also clears what an earlier run left, so a second call within one test empties its folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// "/tmp/a.dbf" becomes "Z:\tmp\a.dbf". The host path must be absolute, since the slash after the
// colon comes from it.
std::string dos(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

std::vector<uint8_t> file_bytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& host, const std::vector<uint8_t>& bytes) {
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void patch_bytes(const std::string& host, size_t offset, const std::vector<uint8_t>& bytes) {
  // Opening for reading and writing keeps the rest of the file; it must exist already.
  std::fstream f(host, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string run_tool(const std::vector<std::string>& argv, int& status) {
  int pipe_fds[2];
  status = -1;
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is collected; error messages go where the test's own go.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this the read loop below would never reach the end of the pipe.
  close(pipe_fds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    int wstatus = 0;
    // Waiting comes after reading, because a program that fills the pipe would block and never
    // exit.
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  close(pipe_fds[0]);
  return out;
}

bool tool_works(const std::vector<std::string>& argv) {
  if (argv.empty() || access(argv[0].c_str(), X_OK) != 0) return false;
  int status;
  run_tool(argv, status);
  return status == 0;
}

DBFIELDDEF field(const char* name, char type, int width, int decimals) {
  DBFIELDDEF f{};
  // The zeroed struct and the one byte held back keep a long name terminated.
  std::strncpy(f.name, name, sizeof f.name - 1);
  f.type = type;
  f.width = uint8_t(width);
  f.decimals = uint8_t(decimals);
  return f;
}

void set_decimal_sign(char sign) {
  IntlSettings* intl = _ITGETSYSINTL();
  ASSERT_NE(intl, nullptr);
  intl->sDecimal[0] = sign;
  intl->sDecimal[1] = 0;
}

namespace {

const char kXBaseWalk[] = R"(
use strict;
use XBase::Index;
my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $record) = $index->fetch) { print "$key|$record\n"; }
)";

}  // namespace

bool xbase_available() { return tool_works({"/usr/bin/perl", "-MXBase::Index", "-e", "1"}); }

std::vector<std::string> xbase_walk(const std::string& host, int& status) {
  std::string text = run_tool({"/usr/bin/perl", "-e", kXBaseWalk, host}, status);
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace kvdbw_test
