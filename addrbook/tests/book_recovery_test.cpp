// A pack or a layout conversion that a full disk or an ended program interrupts at any of
// its steps: the next open finds every active record, never a missing or mixed book.
#include "address_book.h"

#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "book_fixture.h"

namespace {

using namespace addrbook;
using namespace addrbook_test;

constexpr int kEndedStatus = 86;  // what the layer's ended process exits with
constexpr int kCompleted = 3;

Row person(const std::string& first, const std::string& last, bool deleted = false) {
  return Row{deleted, {" ", first, last}};
}

const std::vector<std::string> kActive = {"Adams,Al", "Brown,Bea", "Carter,Cy"};

class BookRecovery : public BookFolder {
 protected:
  void freshBook(bool old_layout) {
    resetBook();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (old_layout) {
      // The old layout: every record comes back active, so none is deleted here.
      writeTable("Address.DBF", oldFields(), {person("Cy", "Carter"), person("Al", "Adams"), person("Bea", "Brown")});
    } else {
      writeTable("Address.DBF", currentFields(),
                 {person("Cy", "Carter"), person("Old", "Gone", true), person("Al", "Adams"),
                  person("Bea", "Brown"), person("Dead", "Dropped", true)});
    }
  }
  void expectWholeBook(const std::string& when) {
    resetBook();
    bool created = false;
    ASSERT_EQ(openBookForWindow(created), DB_OK) << when;
    EXPECT_FALSE(created) << when;
    EXPECT_EQ(namesInOrder(), kActive) << when;
    EXPECT_EQ(book().total, 3u) << when;
    ASSERT_EQ(closeBook(), DB_OK) << when;
    EXPECT_FALSE(exists("XXTMPXX.DBF")) << when;
    EXPECT_FALSE(exists("XXTMPXX.NDX")) << when;
  }
};

TEST_F(BookRecovery, AProgramEndedAtAnyFileStepOfTheOpenLosesNothing) {
  for (bool old_layout : {false, true}) {
    for (int step = 1;; ++step) {
      const std::string when = (old_layout ? "conversion, step " : "pack, step ") + std::to_string(step);
      freshBook(old_layout);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        w16_end_process_at_file_step(step);
        bool created = false;
        const WORD rc = openBookForWindow(created);
        if (rc == DB_OK) closeBook();
        _exit(rc == DB_OK ? kCompleted : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << when;
      ASSERT_TRUE(WEXITSTATUS(status) == kEndedStatus || WEXITSTATUS(status) == kCompleted) << when << ": " << status;
      expectWholeBook(when);
      if (WEXITSTATUS(status) == kCompleted) break;
      ASSERT_LT(step, 400) << "the open never completed";
    }
  }
}

TEST_F(BookRecovery, AWriteThatFailsAtAnyStepOfTheOpenLeavesTheBookWhole) {
  for (bool old_layout : {false, true}) {
    for (int nth = 1;; ++nth) {
      const std::string when = (old_layout ? "conversion, write " : "pack, write ") + std::to_string(nth);
      freshBook(old_layout);
      w16_fail_write(nth);
      bool created = false;
      const WORD rc = openBookForWindow(created);
      w16_fail_write(0);
      // A failed pack may leave the unpacked book open, deleted records marked.
      if (isOpen()) closeBook();
      expectWholeBook(when);
      if (rc == DB_OK) break;
      ASSERT_LT(nth, 400) << "the open never succeeded";
    }
  }
}

}  // namespace
