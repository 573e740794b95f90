// Where Set Database starts: a job without a source in the data folder, where the address
// book and the databases live; a job with one in its source's folder.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "label_fixture.h"

namespace labels_test {
namespace {

using labels::state;

constexpr int kNameBox = 0x480;
constexpr int kFolderText = 1088;

class SourceFolder : public LabelModule {};

TEST_F(SourceFolder, SetDatabaseStartsInTheSourceFolderOrElseTheDataFolder) {
  ASSERT_TRUE(start());
  const std::string elsewhere = program_ + "/elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere + "/people.dbf") << "x";
  std::ofstream(data_ + "/address.adf") << "x";
  struct Case {
    std::string source;  // the job's source before the dialog
    std::string folder;  // host folder the dialog lists
    std::string name;    // the name box: a folder not the current one stays in the name
  } cases[] = {
      {"", data_, "*.KDF"},
      {dosPath(elsewhere) + "\\PEOPLE.DBF", elsewhere, dosPath(elsewhere) + "\\PEOPLE.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::memset(state().job.source, 0, sizeof state().job.source);
    std::strcpy(state().job.source, c.source.c_str());
    state().job.source_type = c.source.empty() ? -2 : 0;
    std::string folder, name;
    modal() = ModalScript{};
    if (state().job.hasSource()) modal().steps.push_back([](HWND box) { SendMessage(box, WM_COMMAND, IDYES, 0); });
    modal().steps.push_back([&](HWND d) {
      folder = windowText(GetDlgItem(d, kFolderText));
      name = windowText(GetDlgItem(d, kNameBox));
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    command(CMD_SET_DATABASE);
    EXPECT_EQ(lstrcmpi(folder.c_str(), dosPath(c.folder).c_str()), 0) << folder;
    EXPECT_EQ(name, c.name);
    // Cancel keeps the source as it was.
    EXPECT_EQ(std::string(state().job.source), c.source);
  }
}

}  // namespace
}  // namespace labels_test
