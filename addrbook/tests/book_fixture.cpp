/*
 * Gives the tests a private book folder and ways to fill and read it that do not go through the
 * code under test. Tables are written, and tables and indexes read back, by short Python and Perl
 * scripts which runTool() starts as child programs, taking what they print as lines. BookFolder
 * ties this to the one global book(): SetUp() makes a numbered folder and points the book at it,
 * and TearDown() closes what a test left open. The same folder goes by two names, a host path for
 * the scripts and a path on drive Z: for the book.
 */
#include "book_fixture.h"

#include <w16/kernel.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

extern char** environ;

namespace addrbook_test {
namespace {

// Full paths are needed: posix_spawn() does not search PATH, and toolWorks() checks this very file
// for execute permission.
const char kPython[] = "/usr/bin/python3";
const char kPerl[] = "/usr/bin/perl";

// argv: path, fields as "NAME:width,...", then one argument a record: "*" or " " and the
// values separated by \x1f.
const char kStructWriter[] = R"(
import sys, struct, datetime
path, spec = sys.argv[1], sys.argv[2]
fields = [(n, int(w)) for n, w in (f.split(":") for f in spec.split(","))]
rows = sys.argv[3:]
head_len = 32 + 32 * len(fields) + 1
rec_len = 1 + sum(w for _, w in fields)
d = datetime.date.today()
out = bytearray(struct.pack("<BBBBIHH20x", 3, d.year - 1900, d.month, d.day, len(rows), head_len, rec_len))
for n, w in fields:
    out += struct.pack("<11sc4xBB14x", n.encode("ascii"), b"C", w, 0)
out += b"\r"
for r in rows:
    mark, values = r[0], r[1:].split("\x1f")
    out += mark.encode("ascii")
    for (n, w), v in zip(fields, values + [""] * len(fields)):
        out += v.encode("cp1252")[:w].ljust(w, b" ")
out += b"\x1a"
open(path, "wb").write(out)
)";

// Trailing blanks are stripped from each value, so an unselected record's mark prints as nothing:
// "0||Ann|..." is a live, unselected Ann.
const char kDbfReader[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage="cp1252")
t.open()
for r in t:
    print(("1" if dbf.is_deleted(r) else "0") + "|" + "|".join(str(v).rstrip() for v in r))
t.close()
)";

const char kIndexWalker[] = R"(
use strict;
use XBase::Index;
my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $record) = $index->fetch) { $key =~ s/\s+$//; print "$key|$record\n"; }
)";

// Drive Z: stands for the host's root, so "/tmp/book1" becomes "Z:\tmp\book1".
std::string dosPath(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace

Fields currentFields() {
  return {{"MERGE", 1},   {"FNAME", 45},   {"LNAME", 45}, {"SALUT", 45},   {"COMPANY", 45},
          {"TITLE", 45},  {"ADDRESS", 45}, {"CITY", 45},  {"STATE", 45},   {"ZIP", 45},
          {"COUNTRY", 45}, {"HmPHONE", 45}, {"FAX", 45},   {"NOTE", 60},    {"WkPHONE", 45}};
}

// Differs from the current layout in having no WkPHONE and in the narrower CITY (26), STATE (3)
// and ZIP (11).
Fields oldFields() {
  return {{"MERGE", 1},  {"FNAME", 45}, {"LNAME", 45},   {"SALUT", 45},   {"COMPANY", 45},
          {"TITLE", 45}, {"ADDRESS", 45}, {"CITY", 26}, {"STATE", 3},    {"ZIP", 11},
          {"COUNTRY", 45}, {"HmPHONE", 45}, {"FAX", 45}, {"NOTE", 60}};
}

std::string runTool(const std::vector<std::string>& argv, int& status) {
  int pipe_fds[2];
  // Stays -1 unless the child starts and exits by itself, so a tool that cannot be started never
  // looks like a success.
  status = -1;
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own copy of the write end. While it is open the read loop below
  // never sees the end of the output.
  close(pipe_fds[1]);
  std::string out;
  // The output is drained before waitpid(). A child that prints more than the pipe holds would
  // block on its write and never exit.
  if (rc == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  close(pipe_fds[0]);
  return out;
}

bool toolWorks(const std::vector<std::string>& argv) {
  if (access(argv[0].c_str(), X_OK) != 0) return false;
  int status = 0;
  runTool(argv, status);
  return status == 0;
}

// Both modules have to import, since tests that ask this also use dbfread.
bool pythonDbf() { return toolWorks({kPython, "-c", "import dbf, dbfread"}); }
bool perlXbase() { return toolWorks({kPerl, "-MXBase::Index", "-e", "1"}); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<uint8_t> fileBytes(const std::string& host) {
  // A file that cannot be opened gives an empty vector rather than an error.
  std::ifstream in(host, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BookFolder::SetUp() {
  // A short name: the frame hands the data directory over in 80 characters.
  static int count = 0;
  const char* home = std::getenv("W16_HOME");
  folder_ = std::string(home ? home : "/tmp") + "/book" + std::to_string(++count);
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  resetBook();
}

// Closes the handles before the state is overwritten, since they would be lost with it. The card
// hooks are carried over, so a test can reset in mid-run and keep its card.
void BookFolder::resetBook() {
  addrbook::Book& b = addrbook::book();
  if (b.table) _DBCLOSE(b.table, b.table_slots);
  if (b.index) _DBICLOSE(b.index, b.index_slots);
  const addrbook::CardHooks hooks = b.card;
  b = addrbook::Book{};
  b.card = hooks;
  b.folder = dosPath(folder_) + "\\";
}

void BookFolder::TearDown() {
  addrbook::Book& b = addrbook::book();
  // Closes through the database calls and not through closeBook(), so a test that failed half way
  // is not followed by a pack.
  if (b.table) _DBCLOSE(b.table, b.table_slots);
  if (b.index) _DBICLOSE(b.index, b.index_slots);
  b.table = b.index = nullptr;
  b.card = addrbook::CardHooks{};
}

std::string BookFolder::host(const std::string& name) const {
  // With an error code given, a missing folder yields an empty walk instead of an exception, and
  // the plain name is returned.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
    if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path().string();
  return folder_ + "/" + name;
}

bool BookFolder::exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

void BookFolder::writeTable(const std::string& name, const Fields& fields, const std::vector<Row>& rows) {
  std::string spec;
  for (const auto& [field, width] : fields) spec += (spec.empty() ? "" : ",") + field + ":" + std::to_string(width);
  std::vector<std::string> argv = {kPython, "-c", kStructWriter, host(name), spec};
  for (const Row& r : rows) {
    std::string arg = r.deleted ? "*" : " ";
    // The first value follows the deletion flag directly and only later ones get a separator,
    // because the script takes character 0 as the flag and splits the rest.
    for (size_t i = 0; i < r.values.size(); ++i) arg += (i ? "\x1f" : "") + r.values[i];
    argv.push_back(arg);
  }
  int status = 0;
  runTool(argv, status);
  ASSERT_EQ(status, 0) << "the fixture writer failed";
}

std::vector<std::string> BookFolder::readWithDbf(const std::string& name) {
  int status = 0;
  auto out = lines(runTool({kPython, "-c", kDbfReader, host(name)}, status));
  EXPECT_EQ(status, 0);
  return out;
}

std::vector<std::string> BookFolder::walkIndex() {
  int status = 0;
  auto out = lines(runTool({kPerl, "-e", kIndexWalker, host("Address.NDX")}, status));
  EXPECT_EQ(status, 0);
  return out;
}

std::vector<std::string> BookFolder::namesInOrder() {
  std::vector<std::string> names;
  addrbook::Book& b = addrbook::book();
  if (addrbook::moveFirst() != DB_OK) return names;
  // Takes at most active steps, so a faulty index cannot keep it going for ever. It reads into its
  // own record and leaves book().record alone, but the cursor has moved afterwards.
  for (DWORD n = 0; n < b.active; ++n) {
    addrbook::ADDRRECORD r;
    if (addrbook::readRecord(b.current, r) != DB_OK) break;
    names.push_back(std::string(r.lname) + "," + r.fname);
    if (addrbook::moveNext() != DB_OK) break;
  }
  return names;
}

}  // namespace addrbook_test
