// A pack stopped at each of its steps, as a killed program stops it: the next open finds
// every active record, never a missing or mixed book.
#include "address_book.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "book_fixture.h"

namespace {

using namespace addrbook;
using namespace addrbook_test;

class BookRecovery : public BookFolder {};

Row person(const std::string& first, const std::string& last, bool deleted = false) {
  return Row{deleted, {" ", first, last}};
}

const char* g_stop_at = nullptr;

TEST_F(BookRecovery, APackKilledAtAnyStepLosesNothing) {
  const char* kSteps[] = {"copied", "closed", "table replaced", "index replaced"};
  for (const char* step : kSteps) {
    SCOPED_TRACE(step);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    resetBook();
    writeTable("Address.DBF", currentFields(),
               {person("Cy", "Carter"), person("Old", "Gone", true), person("Al", "Adams"),
                person("Bea", "Brown"), person("Dead", "Dropped", true)});
    // The first open builds the index; the pack of the second is the one stopped.
    bool created = false;
    ASSERT_EQ(openBook(created), DB_OK);
    ASSERT_EQ(closeBook(), DB_OK);
    resetBook();
    writeTable("Address.DBF", currentFields(),
               {person("Cy", "Carter"), person("Old", "Gone", true), person("Al", "Adams"),
                person("Bea", "Brown"), person("Dead", "Dropped", true)});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_stop_at = step;
      packStepHook = [](const char* at) {
        if (std::string(at) == g_stop_at) raise(SIGKILL);
      };
      bool made = false;
      openBookForWindow(made);
      _exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    resetBook();
    ASSERT_EQ(openBookForWindow(created), DB_OK);
    EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"Adams,Al", "Brown,Bea", "Carter,Cy"}));
    EXPECT_EQ(book().total, 3u);
    ASSERT_EQ(closeBook(), DB_OK);
    EXPECT_FALSE(exists("XXTMPXX.DBF"));
    EXPECT_FALSE(exists("XXTMPXX.NDX"));
    if (pythonDbf()) {
      EXPECT_EQ(readWithDbf().size(), 3u);
    }
  }
}

}  // namespace
