// kvconvert as a user runs it: the three outputs, and the exit status and message for
// files it cannot convert.
#include "import_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string err;
};

// Runs the program through the shell, with its error output sent to a scratch file that each call
// overwrites.
Outcome kvconvert(const std::string& arguments) {
  const std::string err = kvtest::scratch_path("stderr.txt");
  const std::string command = std::string(std::getenv("KV_PROGRAM_DIR")) + "/kvconvert " +
                              arguments + " 2>" + err;
  const int raw = std::system(command.c_str());
  // The value from system() is a wait status, so the exit code has to be unpacked. A program ended
  // by a signal gives -1, which none of the expected statuses equals.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, kvtest::read_file(err)};
}

TEST(Kvconvert, WritesTextAndTheMessageList) {
  const std::string in = kvtest::scratch_path("in.rtf");
  kvtest::write_file(in, "{\\rtf1\\ansi {\\b Hello} world\\par Second\\par}");
  const std::string txt = kvtest::scratch_path("out.txt");
  Outcome r = kvconvert("rtf " + in + " " + txt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kvtest::read_file(txt), "Hello world\nSecond\n");

  const std::string dump = kvtest::scratch_path("out.dump");
  // The input and format word are the same as before. Only the ending of the output name differs,
  // and it selects the message list instead of the text.
  r = kvconvert("rtf " + in + " " + dump);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listed = kvtest::read_file(dump);
  EXPECT_NE(listed.find("ca bold 1\ntext \"Hello\"\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("result 1\n"), std::string::npos);
}

TEST(Kvconvert, RefusesWithAMessageAndStatus) {
  const std::string bad = kvtest::scratch_path("bad.rtf");
  kvtest::write_file(bad, "plain text, not RTF");
  const std::string out = kvtest::scratch_path("never.txt");
  struct Case {
    std::string arguments;
    int status;
    const char* says;
  };
  // Status 1 is for an input that cannot be opened or converted, 2 for arguments that are
  // themselves wrong.
  const Case cases[] = {
      {"rtf " + bad + " " + out, 1, "not an RTF file"},
      {"rtf " + kvtest::scratch_path("missing.rtf") + " " + out, 1, "cannot open"},
      {"wordstar " + bad + " " + out, 2, "unknown format"},
      {"rtf " + bad, 2, "usage"},
  };
  for (const Case& c : cases) {
    Outcome r = kvconvert(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A failed conversion must print exactly one line, so a second message would fail here.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  // The cases that name an output share this path, so a refusal must not leave even an empty file
  // behind.
  EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
