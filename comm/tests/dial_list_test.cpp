/*
 * Checks how a dial list is turned into bytes and back, and how it is loaded from and saved to
 * disk. Fixture builds the expected bytes by hand, so the reader and the writer are measured
 * against the layout and not just against each other. The first two tests stay in memory; the
 * DialFile tests work in a temporary folder, pass its DOS path to the load and save calls, and
 * then look at the raw file through the host's file system.
 */
#include "dial_list.h"

#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace kvterm;
namespace fs = std::filesystem;

// A DIAL.DIR written by hand from the layout: little-endian words, texts without NUL.
struct Fixture {
  std::vector<uint8_t> b;
  // Low byte first: 9600 is 0x2580 and goes in as 80 25. Returning the object lets the calls be
  // chained in file order.
  Fixture& word(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  // The length goes in front of the bytes: "guest" becomes 05 00 and then five letters.
  Fixture& text(const std::string& t) {
    word(uint16_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  // Four words come first (rate, parity, data bits, stop bits), then four texts (name, phone, user
  // id, script). The fixed 2, 7 and 1 differ from one another, so two swapped fields would show up
  // in the test.
  Fixture& entry(uint16_t rate, const std::string& name, const std::string& phone) {
    return word(rate).word(2).word(7).word(1).text(name).text(phone).text("guest").text("C:\\BBS.SCR");
  }
};

TEST(DialList, ReadsAndWritesTheLayoutByteForByte) {
  Fixture f;
  f.word(2).entry(9600, "Club BBS", "555-0101").entry(2400, "Library", "555-0202");
  std::vector<DialEntry> entries;
  ASSERT_TRUE(readDialList(f.b, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].rate, 9600);
  EXPECT_EQ(entries[0].parity, 2);
  EXPECT_EQ(entries[0].data_bits, 7);
  EXPECT_EQ(entries[0].stop_bits, 1);
  EXPECT_EQ(entries[1].name, "Library");
  EXPECT_EQ(entries[1].phone, "555-0202");
  EXPECT_EQ(entries[1].user_id, "guest");
  EXPECT_EQ(entries[1].script, "C:\\BBS.SCR");
  EXPECT_EQ(writeDialList(entries), f.b);
}

TEST(DialList, DamagedFilesLoadWhatIsWhole) {
  // Has no count word in front, because its bytes are appended below to a count of 0xFFFF.
  Fixture three;
  three.entry(300, "a", "1").entry(600, "b", "2").entry(1200, "c", "3");
  Fixture forty;
  forty.word(40);
  for (int i = 0; i < 40; ++i) forty.entry(300, "n" + std::to_string(i), "x");
  Fixture minus_one;
  minus_one.word(0xFFFF).b.insert(minus_one.b.end(), three.b.begin(), three.b.end());
  // The chained calls return a reference to the temporary, so its contents are copied into the
  // named Fixture before the temporary ends with the statement.
  Fixture long_length = Fixture().word(2).entry(300, "a", "1");
  // The second entry has its four words, but its name claims 65535 bytes and none follow.
  long_length.word(300).word(0).word(8).word(1).word(65535);
  Fixture cut_short = Fixture().word(3).entry(300, "a", "1").entry(600, "b", "2");
  cut_short.word(1200).word(0);
  Fixture tail = Fixture().word(1).entry(300, "a", "1");
  tail.word(0xBEEF);
  Fixture zero = Fixture().word(0);
  // Holds references, so the fixtures above must outlive the table.
  struct Case {
    const char* name;
    const Fixture& file;
    size_t entries;
  };
  const Case cases[] = {
      {"count -1 reads as 30: the three present", minus_one, 3},
      {"count 40 reads the first 30", forty, 30},
      {"a length past the end ends the list", long_length, 1},
      {"an entry cut short ends the list", cut_short, 2},
      {"count 0", zero, 0},
      {"bytes after the last entry are ignored", tail, 1},
  };
  for (const Case& c : cases) {
    std::vector<DialEntry> entries;
    EXPECT_TRUE(readDialList(c.file.b, entries)) << c.name;
    EXPECT_EQ(entries.size(), c.entries) << c.name;
  }
  std::vector<DialEntry> entries;
  // One byte cannot hold the count word. That makes the read fail, while damage after the count
  // still returns true with a shorter list.
  EXPECT_FALSE(readDialList(std::vector<uint8_t>{0x01}, entries)) << "no count";
}

class DialFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("kvdial" + std::to_string(getpid()));
    fs::create_directories(folder_);
    dos_ = "Z:" + folder_.string() + "/";
    for (char& c : dos_) c = c == '/' ? '\\' : c;
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Tries both spellings, since the host's file names may be case-sensitive. A missing file gives
  // an empty vector just as an empty file does.
  std::vector<uint8_t> file_bytes() {
    std::ifstream in(folder_ / "dial.dir", std::ios::binary);
    if (!in) in.open(folder_ / "DIAL.DIR", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path folder_;
  std::string dos_;
};

TEST_F(DialFile, AMissingFileGivesTheDefaultListAndIsCreatedEmpty) {
  std::vector<DialEntry> entries;
  ASSERT_TRUE(loadDialList(dos_.c_str(), 1200, "New Entry", entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "New Entry");
  EXPECT_EQ(entries[0].phone, "555-1212");
  EXPECT_EQ(entries[0].rate, 1200);
  EXPECT_EQ(entries[0].user_id, " ");
  EXPECT_EQ(entries[0].script, " ");
  EXPECT_TRUE(file_bytes().empty());
  // Empty bytes alone would also fit a file that was never made; the one directory entry proves
  // that it was created.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(DialFile, SavedListsReadBack) {
  std::vector<DialEntry> entries = defaultDialList(9600, "Home");
  entries.push_back(entries[0]);
  entries[1].name = "Work";
  ASSERT_EQ(saveDialList(dos_.c_str(), entries), 1);
  std::vector<DialEntry> back;
  // The rate and name passed here differ from the saved ones, so falling back to the default list
  // could not pass for a successful load.
  ASSERT_TRUE(loadDialList(dos_.c_str(), 300, "New Entry", back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name, "Work");
  EXPECT_EQ(file_bytes(), writeDialList(entries));
}

TEST_F(DialFile, AFailedSaveKeepsTheOldFile) {
  std::vector<DialEntry> entries = defaultDialList(9600, "Kept");
  ASSERT_EQ(saveDialList(dos_.c_str(), entries), 1);
  std::vector<uint8_t> before = file_bytes();
  entries[0].name = "Lost";
  // The failure is switched on for this one save and off again before the file is compared.
  w16_fail_write(1);
  EXPECT_EQ(saveDialList(dos_.c_str(), entries), 0);
  w16_fail_write(0);
  EXPECT_EQ(file_bytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
      << "the unfinished file is gone";
  // A process ended at each step of the save leaves the old list or the new one.
  for (int step = 1; step <= 4; ++step) {
    // The save runs in a child, so ending the process does not end the test. _exit keeps the child
    // from going on to TearDown, which would delete the folder the parent still needs.
    pid_t child = fork();
    if (child == 0) {
      w16_end_process_at_file_step(step);
      _exit(saveDialList(dos_.c_str(), entries) == 1 ? 0 : 1);
    }
    int status = 0;
    // The exit status is not judged; the file left behind decides. It is not put back between
    // rounds, so once a round leaves "Lost", later rounds start from that list.
    waitpid(child, &status, 0);
    std::vector<DialEntry> now;
    ASSERT_TRUE(readDialList(file_bytes(), now)) << "step " << step;
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].name == "Kept" || now[0].name == "Lost") << "step " << step;
  }
}

}  // namespace
