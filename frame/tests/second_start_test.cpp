#include <module_protocol.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame_fixture.h"
#include "frame_start.h"
#include "frame_state.h"

namespace {
const InstalledModule kA{"FRMTESTA", "Alpha", 5000, "KAVELDOR TA"};
const InstalledModule kB{"FRMTESTB", "Beta", 5000, "KAVELDOR TB"};
}

class SecondStart : public FrameFixture {};

// The second start here runs in the same process; it finds the running frame and hands its
// command line over as a start in another process does.
TEST_F(SecondStart, HandsTheDocumentOverAndEnds) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  write_file("b.doc", document_bytes("KAVELDOR TB"));
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  EXPECT_FALSE(frame::start_frame(instance_, "K:\\b.doc", "K:\\"));
  EXPECT_EQ(messages({AM_CREATEWINDOW, AM_OPENFILE}),
            (std::vector<std::string>{"FRMTESTB:1024", "FRMTESTB:1039"}));
  EXPECT_FALSE(frame::state().embedding);
}

TEST_F(SecondStart, WithoutArgumentsAndAnActiveWindowOnlyShowsTheFrame) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  ASSERT_TRUE(start());
  frame_test::trace().clear();
  EXPECT_FALSE(frame::start_frame(instance_, "", "K:\\"));
  EXPECT_TRUE(messages({AM_CREATEWINDOW}).empty());
}

TEST_F(SecondStart, WithoutArgumentsAndNoActiveModuleOpensTheStartModule) {
  install({kA, kB}, 2, {"FRMTESTA=0,7", "FRMTESTB=1,7"});
  ASSERT_TRUE(start());
  frame::state().active_module = -1;
  frame_test::trace().clear();
  EXPECT_FALSE(frame::start_frame(instance_, "", "K:\\"));
  EXPECT_EQ(messages({AM_CREATEWINDOW}), (std::vector<std::string>{"FRMTESTB:1024"}));
  EXPECT_EQ(frame_test::trace()[1].wParam, 1);
}

namespace {

// Runs the program KAVELDOR with the fixture's program directory and session.
pid_t run_program(const std::string& dir, const std::string& trace_file, const char* argument) {
  std::string program = dir + "/KAVELDOR";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("W16_DRIVE_K", dir.c_str(), 1);
    setenv("FRAME_TEST_TRACE_FILE", trace_file.c_str(), 1);
    setenv("W16_HOST", "headless", 1);
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for the process to end; kills it and answers -1 when it is still running after
// `seconds` (a start that did not hand over would run on for ever).
int wait_for(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    usleep(50000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

TEST_F(SecondStart, AnotherProcessHandsItsCommandLineToTheRunningProgram) {
  install({kA, kB}, 1, {"FRMTESTA=0"});
  // The program directory carries the program itself, as installed (a copy: the layer finds
  // the program's folder from its real file).
  std::string bin = getenv("KV_PROGRAM_DIR");
  std::filesystem::copy_file(bin + "/KAVELDOR", dir_ + "/KAVELDOR");
  write_file("b.doc", document_bytes("KAVELDOR TB"));
  std::string trace_file = dir_ + "/trace.txt";
  pid_t first = run_program(dir_, trace_file, nullptr);
  // The first start is up once its module has been told the restore is done.
  bool up = false;
  for (int i = 0; i < 400 && !up; ++i) {
    up = read_all(trace_file).find("FRMTESTA:1033") != std::string::npos;
    if (!up) usleep(50000);
  }
  int second = up ? wait_for(run_program(dir_, trace_file, "K:\\b.doc"), 20) : -1;
  // The running program opened the document: the second start's own frame never ran.
  std::string trace = read_all(trace_file);
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
  ASSERT_TRUE(up) << trace;
  EXPECT_EQ(second, 0);
  EXPECT_NE(trace.find("FRMTESTB:1039 K:\\b.doc"), std::string::npos) << trace;
}
