// The test container answers a wrong step file, a step that cannot run and a damaged
// document with a clear line in its log and a nonzero exit.
#include "container_run.h"

#include <w16/host.h>

namespace {

using container_run::run_container;

// Each test runs the real container program on a small step file, then compares its exit code and
// log lines. Exit code 2 means the step file was wrong, 1 that a step failed while running, and 0
// success; the log's end line repeats that code.
TEST(ContainerErrors, AWrongStepFileRunsNothingAndNamesEachBadLine) {
  container_run::Run run = run_container("BADSTEPS", "# two mistakes\npaste embeded\nquit\nwait notification 1 opened\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.has("error 2 paste takes embedded or link")) << run.all();
  EXPECT_TRUE(run.has("error 4 unknown notification \"opened\"")) << run.all();
  EXPECT_TRUE(run.starting("step ").empty()) << run.all();
  EXPECT_TRUE(run.has("end 2")) << run.all();
}

TEST(ContainerErrors, AStepThatCannotRunEndsTheRunAndSaysWhy) {
  struct Case {
    const char* steps;
    const char* says;
  };
  const Case cases[] = {
      {"close 3\nquit\n", "error 1 no object 3"},
      {"load C:\\NOWHERE.KVO\n", "error 1 cannot read C:\\NOWHERE.KVO"},
      {"# a file that is no document\nload C:\\STEPSRUN.TXT\n", "error 2 C:\\STEPSRUN.TXT is no container document"},
      {"wait notification 1 saved 1\n", "error 1 no object 1"},
  };
  for (const Case& c : cases) {
    container_run::Run run = run_container("STEPSRUN", c.steps);
    EXPECT_EQ(run.exit_code, 1) << c.steps;
    EXPECT_TRUE(run.has(c.says)) << c.steps << run.all();
    EXPECT_TRUE(run.has("end 1")) << run.all();
  }
}

TEST(ContainerErrors, AnEmptyDocumentSavesAndLoads) {
  container_run::Run run = run_container("EMPTYDOC", "save C:\\EMPTY.KVO\nload C:\\EMPTY.KVO\nquit\n");
  EXPECT_EQ(run.exit_code, 0) << run.all();
  // The leading zeros stand for no step line and no object, since registering and revoking the
  // document belong to neither.
  EXPECT_TRUE(run.has("status 0 0 OleRegisterClientDoc 0")) << run.all();
  EXPECT_TRUE(run.has("status 0 0 OleRevokeClientDoc 0")) << run.all();
  EXPECT_TRUE(run.has("end 0"));
}

}  // namespace
