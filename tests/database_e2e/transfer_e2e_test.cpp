// Moving data in and out of the database module as a user does, in the real frame by
// keys: a DOS dBase table and a QZB:Tessaly file opened as new databases, an export that
// Python's csv module and LibreOffice read, its import back, and a backup opened again.
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "database_frame_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace database_e2e;

// The file type of a file dialog (1-based), then the name.
void typeNameOfType(HWND dialog, int type, const std::string& name) {
  SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, type - 1, 0);
  SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(dialog, cmb1), CBN_SELCHANGE));
  typeName(dialog, name);
}

// Rows of a table as python3-dbf reads them, in the given code page.
constexpr char kTableRows[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage=sys.argv[2])
t.open()
for r in t:
    out = []
    for v in r:
        if v is None: v = ''
        elif isinstance(v, str): v = v.rstrip()
        elif isinstance(v, bool): v = 'T' if v else 'F'
        elif isinstance(v, float): v = '%.2f' % v
        elif hasattr(v, 'strftime'): v = v.strftime('%m/%d/%Y')
        out.append(str(v))
    print('|'.join(out))
t.close()
)";

// Rows of a comma-separated file as Python's csv module reads it.
constexpr char kCsvRows[] = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    for row in csv.reader(f):
        print('|'.join(v if not v[:1].isdigit() and not v[:1] == '-' or '/' in v else '%.2f' % float(v) for v in row))
)";

class TransferEndToEnd : public DatabaseFrame {
 protected:
  TransferEndToEnd() : DatabaseFrame("KT") {}
  void SetUp() override {
    DatabaseFrame::SetUp();
    fs::create_directories(data_ + "/back");
  }
  std::string file(const std::string& name) const {
    for (const auto& e : fs::recursive_directory_iterator(data_)) {
      const std::string relative = fs::relative(e.path(), data_).string();
      if (strcasecmp(relative.c_str(), name.c_str()) == 0) return e.path().string();
    }
    return data_ + "/" + name;
  }
  std::string tableRows(const std::string& name, const char* codepage = "cp1252") {
    return run("/usr/bin/python3 -c \"$(cat <<'EOF'\n" + std::string(kTableRows) + "\nEOF\n)\" " + file(name) + " " + codepage);
  }
};

TEST_F(TransferEndToEnd, DosTableConvertedExportedImportedAndBackedUp) {
  ASSERT_EQ(run("/usr/bin/python3 -c \"$(cat <<'EOF'\n"
                "import sys, dbf, datetime\n"
                "t = dbf.Table(sys.argv[1], 'name C(20); amount N(8,2); born D; member L', dbf_type='db3', codepage='cp437')\n"
                "t.open(dbf.READ_WRITE)\n"
                "for i, n in enumerate(['M\\u00fcller', 'Zo\\u00eb, \"Z\"', 'Adams', 'Baker', 'Chase']):\n"
                "    t.append((n, 10.5 + i, datetime.date(1990 + 10 * (i % 3), 1 + i, 2 + i), i % 2 == 0))\n"
                "t.close()\n"
                "print('ok')\n"
                "EOF\n)\" " + data_ + "/src.dbf"),
            "ok\n");
  const std::string source = tableRows("src.dbf", "cp437");
  ASSERT_EQ(std::count(source.begin(), source.end(), '\n'), 5) << source;

  HWND window = startModule();
  ASSERT_NE(window, 0);
  // Ctrl+O, the DOS dBase type, the table; the new database's name.
  g_answers.dialogs.push_back([](HWND d) { typeNameOfType(d, 3, "src.dbf"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "people"); });
  key('O', W16_MOD_CTRL);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  EXPECT_EQ(title(window), "Database  (PEOPLE.KDF)");
  EXPECT_EQ(tableRows("PEOPLE.DBF"), source);

  // Alt+X: every record, the name; Python's csv module reads the values python3-dbf reads.
  g_answers.dialogs.push_back([](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "out.csv"); });
  key('X', W16_MOD_ALT);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  ASSERT_TRUE(fs::exists(file("out.csv")));
  const std::string csvRows =
      run("/usr/bin/python3 -c \"$(cat <<'EOF'\n" + std::string(kCsvRows) + "\nEOF\n)\" " + file("out.csv") + " cp1252");
  EXPECT_EQ(csvRows, source);
  // LibreOffice reads it as Windows-1252 text columns with the same values; its own
  // output, in Windows-1252 with LF line ends, is imported below.
  const bool libreOffice = !run("command -v soffice").empty();
  if (libreOffice) {
    const std::string converted = data_ + "/lo";
    run("HOME=" + data_ + " soffice --headless --infilter=CSV:44,34,1,1,1/2/2/2/3/2/4/2 --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " + converted + " " + file("out.csv") + " >/dev/null 2>&1");
    const std::string fromLibreOffice =
        run("/usr/bin/python3 -c \"$(cat <<'EOF'\n" + std::string(kCsvRows) + "\nEOF\n)\" " + converted + "/out.csv utf-8");
    EXPECT_EQ(fromLibreOffice, source);
    run("HOME=" + data_ + " soffice --headless --infilter=CSV:44,34,1,1,1/2/2/2/3/2/4/2 --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,1' --outdir " + data_ + "/lo1252 " + file("out.csv") + " >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(data_ + "/lo1252/out.csv"));
    std::ifstream written(data_ + "/lo1252/out.csv", std::ios::binary);
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(bytes.str().find('\r'), std::string::npos);
    fs::copy_file(data_ + "/lo1252/out.csv", data_ + "/fromlo.csv");
  }

  // Alt+M imports it back: every record twice (and once more from LibreOffice's file).
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "out.csv"); });
  key('M', W16_MOD_ALT);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  std::string expected = source + source;
  if (libreOffice) {
    g_answers.dialogs.push_back([](HWND d) { typeName(d, "fromlo.csv"); });
    key('M', W16_MOD_ALT);
    EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
    expected += source;
  }

  // Ctrl+S into another folder: its files open again with every record.
  const std::string back = data_ + "/back";
  g_answers.dialogs.push_back([back](HWND d) {
    std::string folder = "Z:" + back;
    for (char& ch : folder) ch = ch == '/' ? '\\' : ch;
    DosSetDrive('Z' - 'A');
    DosChDir(folder.c_str());
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('S', W16_MOD_CTRL);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  EXPECT_EQ(tableRows("PEOPLE.DBF"), expected);
  EXPECT_EQ(tableRows("back/PEOPLE.DBF"), expected);
  EXPECT_EQ(run("cmp " + file("PEOPLE.KDF") + " " + file("back/PEOPLE.KDF") + " && echo same"), "same\n");
  std::string backKdf = "Z:" + back + "/people.kdf";
  for (char& ch : backKdf) ch = ch == '/' ? '\\' : ch;
  g_answers.dialogs.push_back([backKdf](HWND d) { typeName(d, backKdf); });
  key('O', W16_MOD_CTRL);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  EXPECT_EQ(title(window), "Database  (PEOPLE.KDF)");
  // Backing up into its own folder is refused and asked again (Cancel).
  g_answers.dialogs.push_back([back](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
  key('S', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_NE(g_answers.boxes[0].find("Same Directory"), std::string::npos) << g_answers.boxes[0];
}

// A QZB:Tessaly file of two labelled fields and two records, block by block.
std::string tessalyFile() {
  auto item = [](const std::string& text, char kind) {
    std::string s(1, char(0x10));
    for (char ch : text) {
      s += ch == ' ' ? char(0x80) : ch;
      s += char(0x07);
    }
    return s + kind + std::string("\0\0", 2);
  };
  auto block = [](uint8_t kind, size_t at, const std::string& data) {
    std::string b(128, '\0');
    b[0] = char(kind);
    b.replace(at, data.size(), data);
    return b;
  };
  auto value = [](const std::string& v) { return std::string(1, char(1)) + v + std::string(1, '\0'); };
  std::string head(128, '\0');
  head.replace(9, 9, "VOLTIKDB3");
  return head + block(130, 9, item("Last name", char(0x81)) + item("Amount", char(0x82))) +
         block(129, 5, value("Smith") + value("12.5")) + block(129, 5, value("Jones\r") + value("  3"));
}

TEST_F(TransferEndToEnd, TessalyFileOpensAsANewDatabase) {
  std::ofstream(data_ + "/form.fol", std::ios::binary) << tessalyFile();
  HWND window = startModule();
  g_answers.dialogs.push_back([](HWND d) { typeNameOfType(d, 2, "form.fol"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "tess"); });
  key('O', W16_MOD_CTRL);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  EXPECT_EQ(title(window), "Database  (TESS.KDF)");
  EXPECT_EQ(tableRows("TESS.DBF"), "Smith|12.50\nJones|3.00\n");
  // The same name again is refused while its files exist (then Cancel).
  g_answers = Answers{};
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "form.fol"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "tess"); });
  key('O', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_NE(g_answers.boxes[0].find("already exists"), std::string::npos) << g_answers.boxes[0];
}

// The refusals a user meets, each said and then asked again or ended.
TEST_F(TransferEndToEnd, RefusalsAreSaid) {
  ASSERT_EQ(run("/usr/bin/python3 -c \"$(cat <<'EOF'\n"
                "import sys, dbf\n"
                "t = dbf.Table(sys.argv[1], 'name C(10); n N(4,0)', dbf_type='db3')\n"
                "t.open(dbf.READ_WRITE)\n"
                "for i in range(3): t.append(('N%d' % i, i))\n"
                "t.close()\n"
                "print('ok')\n"
                "EOF\n)\" " + data_ + "/src.dbf"),
            "ok\n");
  HWND window = startModule();
  // Naming the new database: another extension (31), the address book's name in the data
  // directory (333), then a good name.
  g_answers.dialogs.push_back([](HWND d) { typeNameOfType(d, 4, "src.dbf"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "some.txt"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "ADDRESS"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "small"); });
  key('O', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 2u);
  EXPECT_EQ(g_answers.boxes[0], "Invalid file type. Must be .KDF.");
  EXPECT_EQ(g_answers.boxes[1], "The Name --ADDRESS-- is reserved for the Address Book.");
  EXPECT_EQ(title(window), "Database  (SMALL.KDF)");

  // A source the conversion refuses is named, and nothing is made of it.
  g_answers = Answers{};
  fs::copy_file(data_ + "/src.dbf", data_ + "/odd.dbf");
  {
    std::fstream odd(data_ + "/odd.dbf", std::ios::in | std::ios::out | std::ios::binary);
    odd.seekp(32 + 32 + 11);  // the second field's type
    odd.put('X');
  }
  std::ofstream(data_ + "/short.fol", std::ios::binary) << std::string(100, '\0');
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "odd.dbf"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "oddnew"); });
  key('O', W16_MOD_CTRL);
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "short.fol"); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "shortnew"); });
  key('O', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 2u);
  EXPECT_EQ(g_answers.boxes[0], "The field 'N' has a type that cannot be converted.");
  EXPECT_EQ(g_answers.boxes[1], "Only 100 bytes were read in.\n");
  EXPECT_FALSE(fs::exists(file("ODDNEW.KDF")));
  EXPECT_FALSE(fs::exists(file("SHORTNEW.KDF")));
  // The database open before stays closed: Open closed it for the conversion.
  EXPECT_EQ(title(window), "Database");
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "small.kdf"); });
  key('O', W16_MOD_CTRL);
  EXPECT_EQ(title(window), "Database  (SMALL.KDF)");

  // Importing one of its own files is refused; so is an empty file (306).
  g_answers = Answers{};
  std::ofstream(data_ + "/empty.csv") << "";
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "small.dbf"); });
  key('M', W16_MOD_ALT);
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "empty.csv"); });
  key('M', W16_MOD_ALT);
  ASSERT_EQ(g_answers.boxes.size(), 2u);
  EXPECT_EQ(g_answers.boxes[0], "ERROR -- A Database May Not Be Imported From Its Own Files.");
  EXPECT_EQ(g_answers.boxes[1], "ERROR -- Error Reading Import File.");

  // Too little room: the import says how much it needs; the backup asks for another folder.
  g_answers = Answers{};
  std::ofstream(data_ + "/rows.csv") << "a,1\r\nb,2\r\n";
  w16_set_disk_free(100);
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "rows.csv"); });
  key('M', W16_MOD_ALT);
  const std::string back = data_ + "/back";
  auto chooseBack = [back](HWND d) {
    std::string folder = "Z:" + back;
    for (char& ch : folder) ch = ch == '/' ? '\\' : ch;
    DosSetDrive('Z' - 'A');
    DosChDir(folder.c_str());
    SendMessage(d, WM_COMMAND, IDOK, 0);
  };
  g_answers.dialogs.push_back(chooseBack);  // then Cancel
  key('S', W16_MOD_CTRL);
  w16_set_disk_free(-1);
  ASSERT_EQ(g_answers.boxes.size(), 2u);
  EXPECT_EQ(g_answers.boxes[0].rfind("Not Enough Free Space on Drive Z: for Import.", 0), 0u) << g_answers.boxes[0];
  EXPECT_EQ(g_answers.boxes[1].rfind("Not Enough Free Space on Drive Z: for Backup.", 0), 0u) << g_answers.boxes[1];
  EXPECT_FALSE(fs::exists(file("back/SMALL.KDF")));

  // A backup over an older one asks first; No leaves it.
  g_answers = Answers{};
  g_answers.dialogs.push_back(chooseBack);
  key('S', W16_MOD_CTRL);
  ASSERT_TRUE(fs::exists(file("back/SMALL.KDF")));
  std::ofstream(file("back/SMALL.KDF")) << "older";
  g_answers.dialogs.push_back(chooseBack);
  g_answers.buttons = {IDNO};
  key('S', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_EQ(g_answers.boxes[0], "\"SMALL\" Database Backup Exists. Do You Wish to Over Write?");
  std::ifstream older(file("back/SMALL.KDF"));
  std::string kept;
  std::getline(older, kept);
  EXPECT_EQ(kept, "older");

  // Exporting into one of its own files is refused; a selection of none says so (305).
  g_answers = Answers{};
  g_answers.dialogs.push_back([](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "small.kdf"); });
  g_answers.buttons = {IDYES};  // Save As: replace it?
  key('X', W16_MOD_ALT);
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 226, "N > 100");  // the selection formula
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "none.csv"); });
  key('X', W16_MOD_ALT);
  ASSERT_EQ(g_answers.boxes.size(), 3u);
  EXPECT_EQ(g_answers.boxes[1], "ERROR -- A Database May Not Be Exported Into Its Own Files.");
  EXPECT_EQ(g_answers.boxes[2], "No Records Meet Current Selection Criteria.");
  EXPECT_FALSE(fs::exists(file("none.csv")));

  // A write that fails while the import stores its records is said, and the database is
  // read anew from its files: the records from before, and those stored before the failure.
  g_answers = Answers{};
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, edt1, "rows.csv");
    w16_fail_write(1);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('M', W16_MOD_ALT);
  w16_fail_write(0);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_EQ(g_answers.boxes[0].rfind("Cann't write to the disk.", 0), 0u) << g_answers.boxes[0];
  EXPECT_EQ(title(window), "Database  (SMALL.KDF)");
  const std::string after = tableRows("SMALL.DBF");
  EXPECT_EQ(after.rfind("N0|0\nN1|1\nN2|2\n", 0), 0u) << after;
  EXPECT_NE(after, "N0|0\nN1|1\nN2|2\na|1\nb|2\n");
}

}  // namespace
