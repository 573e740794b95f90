// Printing to the layer's PDF printer, read back by poppler: every label's first word
// where the layout puts it, from a comma-separated file Python wrote, a python3-dbf table,
// the address book, a database selected through its criteria and an envelope; the record
// order of copies, ranges and later first labels.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#include <kvdbw.h>

#include "database_calls.h"
#include "label_fixture.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

struct Word {
  std::string text;
  double x, y;
};

// The words of a page with their top-left corners, in reading order.
std::vector<Word> words(const std::string& pdf, int page) {
  const std::string out = run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " -bbox '" + pdf + "' -");
  std::vector<Word> found;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it)
    found.push_back({(*it)[3], std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str())});
  return found;
}

int pages(const std::string& pdf) {
  const std::string info = run("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::string infoField(const std::string& pdf, const std::string& field) {
  const std::string info = run("pdfinfo '" + pdf + "'");
  std::smatch m;
  return std::regex_search(info, m, std::regex(field + R"(:\s+([^\n]*))")) ? m[1].str() : std::string();
}

const Word* find(const std::vector<Word>& all, const std::string& text) {
  for (const Word& w : all)
    if (w.text == text) return &w;
  return nullptr;
}

class LabelPrinting : public LabelModule {
 protected:
  void SetUp() override {
    LabelModule::SetUp();
    if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    usePdfPrinter();
  }
  std::string pdf() const { return data_ + "/Label Maker.pdf"; }
  // The 30-up sheet of 2.625 x 1 inch labels.
  void thirtyUp() {
    labels::LabelJobRecord& j = state().job;
    j.rows = 10;
    j.columns = 3;
    j.width = 3780;
    j.height = 1440;
    j.gap_x = 180;
    j.gap_y = 0;
    j.page_left = 270;
    j.page_top = 720;
    j.text_left = 144;
    j.text_top = 72;
  }
  void csvSource(int records) {
    std::string script = "import csv\nw = csv.writer(open('" + data_ + "/people.csv', 'w', newline='', encoding='cp1252'))\n";
    script += "for k in range(1, " + std::to_string(records + 1) + "):\n    w.writerow(['R%d' % k, 'Town %d' % k, ''])\n";
    std::ofstream(data_ + "/make.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + data_ + "/make.py").c_str()), 0);
    std::strcpy(state().job.source, (dosPath(data_) + "\\people.csv").c_str());
    state().job.source_type = state().job.merge.type = 1;
    labels::setMergeMenuState();
  }
  // Print with the PRNTMERG answers: copies, first label, and a range (0 = all).
  void print(int copies, int first, int from = 0, int to = 0) {
    modal() = ModalScript{{[=](HWND d) {
      SetDlgItemInt(d, 105, copies, FALSE);
      SetDlgItemInt(d, 109, first, FALSE);
      if (from) {
        click(d, 101);
        SetDlgItemInt(d, 103, from, FALSE);
        SetDlgItemInt(d, 104, to, FALSE);
      }
      SendMessage(d, WM_COMMAND, IDOK, 0);
    }}};
    command(CMD_PRINT);
  }
  // The position whose first-word place the word is at, or -1.
  int positionOf(const Word& w) const {
    const labels::LabelJobRecord& j = state().job;
    for (int p = 0; p < j.rows * j.columns; ++p)
      if (std::abs(w.x - place(p).first) < 1.5 && std::abs(w.y - place(p).second) < 1.5) return p;
    return -1;
  }
  // Where the layout puts the first word of the label at position p (from 0) of a page.
  std::pair<double, double> place(int p) const {
    const labels::LabelJobRecord& j = state().job;
    const int row = p / j.columns, column = p % j.columns;
    return {(j.page_left + column * (j.width + j.gap_x) + j.text_left) / 20.0,
            (j.page_top + row * (j.height + j.gap_y) + j.text_top) / 20.0};
  }
};

TEST_F(LabelPrinting, ThirtyUpSheetFromACommaSeparatedFile) {
  ASSERT_TRUE(start());
  thirtyUp();
  csvSource(30);
  SetWindowText(labels::lineField(0), "{1}");
  SetWindowText(labels::lineField(1), "{2}");
  print(1, 1);
  ASSERT_TRUE(fs::exists(pdf())) << (modal().seen.empty() ? "" : modal().seen.back());
  EXPECT_EQ(pages(pdf()), 1);
  EXPECT_EQ(infoField(pdf(), "Title"), "Label Maker");
  EXPECT_NE(infoField(pdf(), "Page size").find("612 x 792"), std::string::npos) << infoField(pdf(), "Page size");
  const std::vector<Word> page = words(pdf(), 1);
  for (int k = 0; k < 30; ++k) {
    const Word* w = find(page, "R" + std::to_string(k + 1));
    ASSERT_TRUE(w) << k;
    EXPECT_NEAR(w->x, place(k).first, 1.5) << k;
    EXPECT_NEAR(w->y, place(k).second, 1.5) << k;
  }
  const std::vector<std::pair<UINT, WPARAM>> in_use = [&] {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (auto& m : frame_messages_)
      if (m.first == FM_FILEINUSE) out.push_back(m);
    return out;
  }();
  ASSERT_GE(in_use.size(), 4u) << "counted and printed, each announced";
  EXPECT_EQ(in_use[in_use.size() - 2].second, 0u);
  EXPECT_EQ(in_use.back().second, 1u);
}

TEST_F(LabelPrinting, FromLabelFiveWithCopiesOverTwoPages) {
  ASSERT_TRUE(start());
  thirtyUp();
  csvSource(3);
  SetWindowText(labels::lineField(0), "{1}");
  print(10, 5);  // 3 records x 10 copies = 30 labels from position 5
  ASSERT_EQ(pages(pdf()), 2);
  // Each word's position on its page, and the record there: the copies go round the
  // records, page 0 from position 5 (index 4), page 1 from position 1.
  int count = 0;
  for (int page = 1; page <= 2; ++page)
    for (const Word& w : words(pdf(), page)) {
      const int position = positionOf(w);
      ASSERT_GE(position, 0) << w.text << " at " << w.x << ", " << w.y;
      const int index = page == 1 ? position - 4 : 26 + position;
      EXPECT_EQ(w.text, "R" + std::to_string(index % 3 + 1)) << page << " " << position;
      ++count;
    }
  EXPECT_EQ(count, 30);
}

TEST_F(LabelPrinting, RangeThreeToSeven) {
  ASSERT_TRUE(start());
  thirtyUp();
  csvSource(9);
  SetWindowText(labels::lineField(0), "{1}");
  print(1, 1, 3, 7);
  std::vector<std::string> order(5);
  for (const Word& w : words(pdf(), 1)) {
    const int position = positionOf(w);
    ASSERT_TRUE(position >= 0 && position < 5) << w.text;
    order[position] = w.text;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"R3", "R4", "R5", "R6", "R7"}));
}

TEST_F(LabelPrinting, BlankMergedLinesTakeNoRoomAndEmptyLinesDo) {
  ASSERT_TRUE(start());
  thirtyUp();
  csvSource(1);
  SetWindowText(labels::lineField(0), "{1}");
  SetWindowText(labels::lineField(1), "{3}");       // blank for every record: left out
  SetWindowText(labels::lineField(2), "{2}");
  SetWindowText(labels::lineField(4), "{NOSUCH} {1");  // printed as it stands, after line 3's blank
  print(1, 1);
  const std::vector<Word> page = words(pdf(), 1);
  const Word* name = find(page, "R1");
  const Word* town = find(page, "Town");
  const Word* nosuch = find(page, "{NOSUCH}");
  ASSERT_TRUE(name && town && nosuch);
  const double line = town->y - name->y;
  EXPECT_GT(line, 5.0);
  EXPECT_NEAR(nosuch->y - town->y, 2 * line, 1.5) << "the empty line 3 takes its height";
  EXPECT_TRUE(find(page, "{1"));
}

TEST_F(LabelPrinting, EnvelopeFromAndToAddresses) {
  ASSERT_TRUE(start());
  labels::setJobDefaults(state().job, 1, printer_);
  labels::modeStep(0);
  SetWindowText(labels::lineField(0), "Sender");
  SetWindowText(labels::lineField(5), "Receiver");
  print(1, 1);
  const std::vector<Word> page = words(pdf(), 1);
  const Word* from = find(page, "Sender");
  const Word* to = find(page, "Receiver");
  ASSERT_TRUE(from && to);
  const labels::LabelJobRecord& j = state().job;
  EXPECT_NEAR(from->x, j.page_left / 20.0, 1.5);
  EXPECT_NEAR(from->y, j.page_top / 20.0, 1.5);
  EXPECT_NEAR(to->x, j.gap_x / 20.0, 1.5) << "the To address at (To left, To top) of the page";
  EXPECT_NEAR(to->y, j.gap_y / 20.0, 1.5);
}

TEST_F(LabelPrinting, NothingToPrintAndASourceThatCannotBeOpened) {
  ASSERT_TRUE(start());
  command(CMD_PRINT);
  ASSERT_EQ(modal().seen.size(), 1u);
  EXPECT_NE(modal().seen[0].find("Nothing To Print"), std::string::npos) << modal().seen[0];
  thirtyUp();
  csvSource(2);
  SetWindowText(labels::lineField(0), "{1}");
  // The file goes away between the dialog and the print.
  modal() = ModalScript{{[&](HWND d) {
    fs::remove(data_ + "/people.csv");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_PRINT);
  EXPECT_FALSE(fs::exists(pdf()));
  bool open_error = false;
  for (const std::string& s : modal().seen) open_error = open_error || s.find("File Open Error") != std::string::npos;
  EXPECT_TRUE(open_error);
}

TEST_F(LabelPrinting, RecordsPastThe16BitLimit) {
  ASSERT_TRUE(start());
  thirtyUp();
  std::ofstream(data_ + "/big.py") << "import dbf, sys\n"
                                      "t = dbf.Table(sys.argv[1], 'NAME C(12)', dbf_type='db3')\n"
                                      "t.open(dbf.READ_WRITE)\n"
                                      "for k in range(40000): t.append(('N%05d' % (k + 1),))\n"
                                      "t.close()\n";
  if (std::system(("/usr/bin/python3 " + data_ + "/big.py " + data_ + "/big.dbf").c_str()) != 0)
    GTEST_SKIP() << "python3-dbf is not installed";
  std::strcpy(state().job.source, (dosPath(data_) + "\\big.dbf").c_str());
  state().job.source_type = state().job.merge.type = 0;
  labels::setMergeMenuState();
  SetWindowText(labels::lineField(0), "{NAME}");
  print(1, 1, 39990, 40000);
  ASSERT_EQ(pages(pdf()), 1);
  std::vector<std::string> order(11);
  for (const Word& w : words(pdf(), 1)) {
    const int position = positionOf(w);
    ASSERT_TRUE(position >= 0 && position < 11) << w.text;
    order[position] = w.text;
  }
  for (int k = 0; k < 11; ++k) EXPECT_EQ(order[k], "N" + std::to_string(39990 + k));
}

// A database source through Select Criteria: the formula typed into the module's selection
// dialog chooses the records, its sort key orders them, and a formula choosing nothing
// prints nothing with the no-records message.
TEST_F(LabelPrinting, DatabaseThroughSelectCriteria) {
  ASSERT_TRUE(start());
  thirtyUp();
  const std::string path = dosPath(data_) + "\\FRIENDS.KDF";
  ASSERT_NO_FATAL_FAILURE(makeDatabase(path, {{"Smith", 40}, {"Adams", 30}, {"Jones", 50}, {"Brown", 25}, {"Cole", 61}}));
  labels::LabelJobRecord& j = state().job;
  std::strcpy(j.source, path.c_str());
  j.source_type = labels::kSourceDatabase;
  j.merge.type = -2;
  labels::initCriteria(j.criteria);
  j.criteria.sort[0] = 0;  // NAME, ascending
  labels::setMergeMenuState();
  SetWindowText(labels::lineField(0), "{NAME}");
  SetWindowText(labels::lineField(1), "{AGE}");
  // PRNTCRIT: Select Criteria, the formula typed in the selection dialog, then OK.
  auto printWith = [&](const char* formula) {
    modal() = ModalScript{{[](HWND d) {
                             click(d, 106);
                             SendMessage(d, WM_COMMAND, IDOK, 0);
                           },
                           [formula](HWND d) {
                             SetDlgItemText(d, 226, formula);
                             SendMessage(d, WM_COMMAND, IDOK, 0);
                           }}};
    command(CMD_PRINT);
  };
  printWith("AGE > 26 and AGE < 60");
  EXPECT_STREQ(j.criteria.formula, "AGE > 26 and AGE < 60");
  ASSERT_TRUE(fs::exists(pdf())) << (modal().seen.empty() ? "" : modal().seen.back());
  EXPECT_EQ(pages(pdf()), 1);
  std::vector<std::string> order(30);
  for (const Word& w : words(pdf(), 1)) {
    const int position = positionOf(w);
    if (position >= 0) order[position] = w.text;
  }
  while (!order.empty() && order.back().empty()) order.pop_back();
  EXPECT_EQ(order, (std::vector<std::string>{"Adams", "Jones", "Smith"}));
  fs::remove(pdf());

  printWith("AGE > 100");
  EXPECT_FALSE(fs::exists(pdf()));
  bool none = false;
  for (const std::string& seen : modal().seen) none = none || seen.find("No Merge Records Available") != std::string::npos;
  EXPECT_TRUE(none);
}

// The address book as a source: its records in name order, or only the selected ones.
TEST_F(LabelPrinting, AddressBookAllAndSelected) {
  ASSERT_TRUE(start());
  thirtyUp();
  std::ofstream(data_ + "/book.py")
      << "import dbf, sys\n"
         "spec = 'MERGE C(1); FNAME C(45); LNAME C(45); SALUT C(45); COMPANY C(45); TITLE C(45); ADDRESS C(45); "
         "CITY C(45); STATE C(45); ZIP C(45); COUNTRY C(45); HmPHONE C(45); FAX C(45); NOTE C(60); WkPHONE C(45)'\n"
         "t = dbf.Table(sys.argv[1], spec, codepage='cp1252', dbf_type='db3')\n"
         "t.open(dbf.READ_WRITE)\n"
         "for mark, first, last in [('+', 'Cy', 'Young'), (' ', 'Al', 'Brown'), ('+', 'Bo', 'Adams'), (' ', 'Di', 'Cole')]:\n"
         "    t.append((mark, first, last, '', '', '', 'Street', 'Town', '', '', '', '', '', '', ''))\n"
         "t.close()\n";
  if (std::system(("/usr/bin/python3 " + data_ + "/book.py " + data_ + "/Address.DBF").c_str()) != 0)
    GTEST_SKIP() << "python3-dbf is not installed";
  // The book's index, keyed as the book keys it: last name, then first, 45 characters each.
  const std::string table = dosPath(data_) + "\\Address.DBF", index = dosPath(data_) + "\\Address.NDX";
  alignas(DB_SLOTTABLE_ALIGN) static DBTABLESLOT tables[DB_SLOTS];
  alignas(DB_SLOTTABLE_ALIGN) static DBINDEXSLOT indexes[DB_SLOTS];
  std::memset(tables, 0, sizeof tables);
  std::memset(indexes, 0, sizeof indexes);
  LPVOID t = nullptr, x = nullptr;
  ASSERT_EQ(_DBOPEN(table.c_str(), &t, tables), DB_OK);
  ASSERT_EQ(_DBICREAT(index.c_str(), "LNAME + FNAME", 90, 'C'), DB_OK);
  ASSERT_EQ(_DBIOPEN(index.c_str(), &x, indexes), DB_OK);
  std::vector<char> image(700);
  for (DWORD n = 1; n <= 4; ++n) {
    BYTE deleted;
    ASSERT_EQ(_DBGETR(t, n, image.data(), &deleted, tables), DB_OK);
    const std::string key = std::string(image.data() + 46, 45) + std::string(image.data() + 1, 45);
    ASSERT_EQ(_DBAKEY(x, key.c_str(), n, indexes), DB_OK);
  }
  _DBICLOSE(x, indexes);
  _DBCLOSE(t, tables);
  std::ofstream(data_ + "/Address.ADF") << "book";
  std::strcpy(state().job.source, (dosPath(data_) + "\\Address.ADF").c_str());
  state().job.source_type = state().job.merge.type = -1;
  labels::setMergeMenuState();
  SetWindowText(labels::lineField(0), "{LNAME}");
  auto printed = [&] {
    std::vector<std::string> order(30);
    for (const Word& w : words(pdf(), 1)) {
      const int position = positionOf(w);
      if (position >= 0) order[position] = w.text;
    }
    while (!order.empty() && order.back().empty()) order.pop_back();
    fs::remove(pdf());
    return order;
  };
  print(1, 1);
  EXPECT_EQ(printed(), (std::vector<std::string>{"Adams", "Brown", "Cole", "Young"}));
  modal() = ModalScript{{[](HWND d) {
    click(d, 102);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }}};
  command(CMD_PRINT);
  EXPECT_EQ(printed(), (std::vector<std::string>{"Adams", "Young"}));
}

}  // namespace
}  // namespace labels_test

