// The label maker as a user meets it in the suite: the installed settings file, every
// library the build made, the real frame headless, keys injected through the host. An
// address book of 30 cards (three selected) waits in C:\DATA; the user designs a 30-up
// sheet, merges it from the book, previews it, prints it to PDF, saves, closes, reopens
// and prints again; poppler reads the pages. A card typed in the open book before a merge is
// printed and kept.
#include <kvdbw.h>
#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "frame/frame_start.h"
#include "frame/frame_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAddressBook = 0;  // KVADDR's place
constexpr int kLabels = 4;  // KVLABL's place in the installed [Installed Applications]
constexpr WPARAM kFaceBox = 7249, kSizeBox = 7250;  // the edit strip's face and size boxes

// The buffer cuts a text after 255 characters.
std::string windowText(HWND window) {
  char text[256] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string className(HWND window) {
  char name[40] = {};
  GetClassName(window, name, sizeof name);
  return name;
}

std::string run(const std::string& command) {
  std::string out;
  // The pointer's deleter is pclose, so the function waits for the command to end before it
  // returns. The exit status is dropped: a command that cannot run shows only as missing output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// 30 cards, by python3-dbf, in the book's layout; cards 2, 11 and 20 (from 0) selected.
constexpr char kBook[] = R"(
import dbf, sys
spec = ('MERGE C(1); FNAME C(45); LNAME C(45); SALUT C(45); COMPANY C(45); TITLE C(45); ADDRESS C(45); '
        'CITY C(45); STATE C(45); ZIP C(45); COUNTRY C(45); HmPHONE C(45); FAX C(45); NOTE C(60); WkPHONE C(45)')
t = dbf.Table(sys.argv[1], spec, codepage='cp1252', dbf_type='db3')
t.open(dbf.READ_WRITE)
for k in range(30):
    first, last = 'F%02d' % k, 'L%02d' % ((k * 7) % 30)
    t.append(('+' if k in (2, 11, 20) else ' ', first, last, '', '', '', '%d Main St' % k, 'Town%02d' % k,
              '', '', '', '', '', '', '555-01%02d' % k))
t.close()
)";

// The book's index: LNAME + FNAME, as the address book keys its cards.
void indexBook(const std::string& table, const std::string& index) {
  // The library keeps its open tables and indexes in arrays that the caller owns, so the same
  // array goes to each call about one handle.
  alignas(DB_SLOTTABLE_ALIGN) static DBTABLESLOT tables[DB_SLOTS];
  alignas(DB_SLOTTABLE_ALIGN) static DBINDEXSLOT indexes[DB_SLOTS];
  LPVOID t = nullptr, x = nullptr;
  ASSERT_EQ(_DBOPEN(table.c_str(), &t, tables), DB_OK);
  // The key is 90 characters: LNAME and FNAME at 45 each.
  ASSERT_EQ(_DBICREAT(index.c_str(), "LNAME + FNAME", 90, 'C'), DB_OK);
  ASSERT_EQ(_DBIOPEN(index.c_str(), &x, indexes), DB_OK);
  // One record of kBook takes 646 bytes: 1 for MERGE, 13 fields of 45, and 60 for NOTE. The buffer
  // must grow if the layout passes 700.
  std::vector<char> image(700);
  // Record numbers start at 1, while the cards in kBook count from 0, so card 2 is record 3.
  for (DWORD n = 1; n <= 30; ++n) {
    BYTE deleted;
    ASSERT_EQ(_DBGETR(t, n, image.data(), &deleted, tables), DB_OK);
    // MERGE is byte 0, FNAME bytes 1 to 45 and LNAME bytes 46 to 90. The padding blanks stay in
    // the key, since both parts have a fixed width.
    const std::string key = std::string(image.data() + 46, 45) + std::string(image.data() + 1, 45);
    ASSERT_EQ(_DBAKEY(x, key.c_str(), n, indexes), DB_OK);
  }
  _DBICLOSE(x, indexes);
  _DBCLOSE(t, tables);
}

// A word of a PDF page with the left and top edge of its box.
struct Word {
  std::string text;
  double x, y;
};

std::vector<Word> words(const std::string& pdf) {
  const std::string out = run("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> found;
  // The groups are xMin, yMin and the text. The text is taken as pdftotext escapes it, so an
  // ampersand would read as &amp;.
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it)
    found.push_back({(*it)[3], std::atof((*it)[1].str().c_str()), std::atof((*it)[2].str().c_str())});
  return found;
}

// Runs the whole frame in the test's process. A test calls start(), then hands runSteps() its
// steps; each step queues replies and injects keys, and answer() serves the dialogs those keys
// open. Values are gathered in locals during the steps and checked once the main loop has ended.
class LabelsSuite : public testing::Test {
 protected:
  void SetUp() override {
    // The frame's state is global to the process, so what an earlier test left is cleared first.
    frame::reset_state();
    // W16_HOME must be set, as a std::string cannot take a null pointer.
    home_ = std::getenv("W16_HOME");
    dir_ = home_ + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    // Libraries are linked, while the settings and data files below are copied, so what the suite
    // writes to them stays out of the build's directory. create_symlink throws if a link is
    // already there, so the home must be fresh for each test.
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    fs::copy_file(std::string(bin) + "/kaveldor.ini", dir_ + "/kaveldor.ini");
    fs::copy_file(std::string(bin) + "/master.dat", dir_ + "/master.dat");
    // Drive K: becomes the program directory; start() passes "K:\\" to the frame.
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);  // where the PDF printer puts FILE: jobs
    data_ = home_ + "/drive_c/DATA";
    fs::create_directories(data_);
  }
  void TearDown() override {
    frame::FrameState& f = frame::state();
    // Needed only when a test stopped early: the last step of a full run has already closed the
    // frame.
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    // Removed last, because closing the frame can still raise a box, and the hook holds a pointer
    // to this fixture.
    w16_host_on_modal(nullptr, nullptr);
  }
  bool start() {
    // Set before the frame starts, so that a box shown during the start is answered too.
    w16_host_on_modal(answer, this);
    const bool ok = frame::start_frame(GetModuleHandle("KAVELDOR"), "", "K:\\");
    w16_host_pump();
    return ok;
  }
  void runSteps(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    // The main loop calls this when it has nothing to do, so the keys injected by one step are
    // handled before the next step runs. Once the steps are used up it returns 0 and the loop goes
    // on, so the last step must close the frame or main_loop() does not return.
    w16_host_on_idle(
        [](void* data) {
          auto* self = static_cast<LabelsSuite*>(data);
          if (self->next_ >= self->steps_.size()) return 0;
          // The index moves on before the step is called, so an idle call from inside that step's
          // dialog would take the next step and not repeat this one.
          self->steps_[self->next_++]();
          return 1;
        },
        this);
    frame::main_loop();
    w16_host_on_idle(nullptr, nullptr);
  }
  // Each modal dialog or box is answered by the next reply queued for its caption, else
  // with Enter; its texts are kept.
  static int answer(HWND box, void* data) {
    auto* self = static_cast<LabelsSuite*>(data);
    const std::string title = windowText(box);
    std::string texts;
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      const std::string t = windowText(item);
      if (!t.empty()) texts += (texts.empty() ? "" : "|") + t;
    }
    // Stored as "caption: text|text", for the search for "Error" at the end of each test.
    self->boxes_.push_back(title + ": " + texts);
    for (auto it = self->replies_.begin(); it != self->replies_.end(); ++it)
      if (it->first == title) {
        auto reply = it->second;
        // The reply is copied and taken off the list before it runs, so a second dialog with the
        // same caption gets the next one. Replies with equal captions are therefore used in the
        // order they were queued.
        self->replies_.erase(it);
        reply(box);
        return 0;
      }
    w16_host_key(VK_RETURN, 0);
    return 0;
  }
  // Must be called before the key that opens the dialog, or answer() finds nothing and presses
  // Enter.
  void reply(const std::string& title, std::function<void(HWND)> f) { replies_.push_back({title, std::move(f)}); }
  // Types a name into a file dialog's name field and presses Enter.
  static std::function<void(HWND)> typeName(const std::string& name) {
    // The name is captured by value because the reply runs after the step has queued it. Ctrl+A
    // selects what the field holds, so the typed name replaces it.
    return [name](HWND) {
      w16_host_key('A', W16_MOD_CTRL);
      w16_host_type(name.c_str());
      w16_host_key(VK_RETURN, 0);
    };
  }
  // Read from the frame's table on each call and not kept, so the steps follow whichever window
  // the entry holds at that moment.
  HWND labelWindow() { return frame::state().modules.entries[kLabels].window; }
  // The lines of a label are controls numbered from 320, the first being line(0).
  HWND line(int k) { return GetDlgItem(labelWindow(), 320 + k); }
  // The face and size boxes of the strip the frame shows, as "face|size".
  static std::string stripBoxes() {
    const HWND strip = frame::state().control_strip;
    // The strip answers STRIP_GETWINDOW with the window of the box whose id is in wParam. Two
    // blank boxes give just "|", which the test relies on.
    auto box = [strip](WPARAM id) {
      return windowText(HWND(SendMessage(strip, WM_COMMAND, id, MAKELONG(0, STRIP_GETWINDOW))));
    };
    return box(kFaceBox) + "|" + box(kSizeBox);
  }

  std::string home_, dir_, data_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  std::vector<std::string> boxes_;
  std::vector<std::pair<std::string, std::function<void(HWND)>>> replies_;
};

TEST_F(LabelsSuite, DesignedMergedPreviewedPrintedSavedReopened) {
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-dbf is not installed";
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  // The quoted 'PY' keeps the shell from expanding anything in the script.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"$(cat <<'PY'\n" + std::string(kBook) + "\nPY\n)\" '" + data_ +
                         "/Address.DBF'").c_str()),
            0);
  ASSERT_TRUE(start());
  indexBook("C:\\DATA\\Address.DBF", "C:\\DATA\\Address.NDX");
  std::ofstream(data_ + "/Address.ADF") << "";
  frame::FrameState& f = frame::state();
  // A double click in the middle of the module's window opens it; the class name checked below
  // shows that it did.
  RECT r;
  GetWindowRect(f.modules.entries[kLabels].window, &r);
  w16_host_double_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
  w16_host_pump();
  ASSERT_EQ(className(labelWindow()), "Label Maker");
  const std::string pdf = home_ + "/Label Maker.pdf";

  // The steps capture these by reference and run inside runSteps(), so they must be declared out
  // here, where they outlive each step.
  std::vector<std::string> first_print, selected_print, second_print;
  bool preview_hid_lines = false;
  std::string boxes_before, boxes_after_preview;
  std::string title_after_open, line0_after_open;
  std::uintmax_t saved_size = 0;
  std::string kept_line;
  std::vector<std::function<void()>> steps = {
      [&] { w16_host_key('N', W16_MOD_CTRL); },  // New: "Label" is selected
      [&] {
        reply("Label Layout", [](HWND) {
          // One entry for each field of the dialog, in tab order; an entry without text only tabs
          // past its field and keeps what is there. The 10 and the 3 give the 30 labels of a
          // sheet.
          for (const char* v : {"2.625", "1", "10", "3", ".5", ".1875", "", "", ".125", "0"}) {
            if (*v) {
              w16_host_key('A', W16_MOD_CTRL);
              w16_host_type(v);
            }
            w16_host_key(VK_TAB, 0);
          }
          w16_host_key(VK_RETURN, 0);
        });
        w16_host_key('L', W16_MOD_CTRL);
      },
      [&] {
        reply("Set Database", typeName("C:\\DATA\\Address.ADF"));
        w16_host_key(VK_F2, 0);
      },
      [&] {
        reply("Merge Field", [](HWND d) {
          // WPARAM(-1) starts the search at the top of the list; the message selects the first
          // item that begins with the text.
          SendDlgItemMessage(d, 100, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("FNAME"));
          w16_host_key(VK_RETURN, 0);
        });
        // F3 inserts the field into the line that has the focus, so the first line is focused
        // before it.
        SetFocus(line(0));
        w16_host_key(VK_F3, 0);
      },
      [&] {
        reply("Merge Field", [](HWND d) {
          SendDlgItemMessage(d, 100, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("LNAME"));
          w16_host_key(VK_RETURN, 0);
        });
        // End moves the caret behind the field already there, so the line becomes "{FNAME} {LNAME}
        // ".
        w16_host_key(VK_END, 0);
        w16_host_key(VK_F3, 0);
      },
      [&] {
        // These fields are typed by hand, braces included, in place of the Merge Field dialog.
        w16_host_key(VK_DOWN, 0);
        w16_host_type("{ADDRESS}");
        w16_host_key(VK_DOWN, 0);
        w16_host_type("{CITY}");
        w16_host_key(VK_DOWN, 0);
        w16_host_type("{WkPHONE}");
      },
      [&] {
        // Taken before Ctrl+R opens the preview, to compare with the strip after Escape has left
        // it.
        boxes_before = stripBoxes();
        w16_host_key('R', W16_MOD_CTRL);
      },
      [&] {
        preview_hid_lines = !IsWindowVisible(line(0));
        w16_host_key('Z', W16_MOD_ALT);
      },
      [&] { w16_host_key(VK_ESCAPE, 0); },
      [&] {
        boxes_after_preview = stripBoxes();
        w16_host_key('P', W16_MOD_CTRL);  // Print: All
      },
      [&] {
        first_print.clear();
        for (const Word& w : words(pdf)) first_print.push_back(w.text);
        // Removed after reading, so that the next print cannot be mistaken for this one if it
        // writes nothing.
        fs::remove(pdf);
        // Alt+S chooses the selected cards. The first print had no reply queued, so plain Enter
        // took the dialog's default.
        reply("Print", [](HWND) {
          w16_host_key('S', W16_MOD_ALT);
          w16_host_key(VK_RETURN, 0);
        });
        w16_host_key('P', W16_MOD_CTRL);
      },
      [&] {
        for (const Word& w : words(pdf)) selected_print.push_back(w.text);
        fs::remove(pdf);
        reply("Save As", typeName("C:\\DATA\\MAILING"));
        w16_host_key(VK_F12, 0);
      },
      [&] {
        std::error_code ec;
        // Names are compared without regard to case, as the file on disk may be spelled in another
        // case than the one typed. With no match saved_size stays 0 and the size check fails.
        for (const auto& e : fs::directory_iterator(data_, ec))
          if (lstrcmpi(e.path().filename().c_str(), "MAILING.LBJ") == 0) saved_size = fs::file_size(e.path(), ec);
        w16_host_key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);  // Close: nothing to ask
      },
      [&] {
        // The window is restored and activated again after Close, so that Ctrl+O reaches it.
        SendMessage(f.mdi_client, WM_MDIRESTORE, WPARAM(labelWindow()), 0);
        SendMessage(f.mdi_client, WM_MDIACTIVATE, WPARAM(labelWindow()), 0);
      },
      [&] {
        reply("Open File", typeName("C:\\DATA\\MAILING.LBJ"));
        w16_host_key('O', W16_MOD_CTRL);
      },
      [&] {
        title_after_open = windowText(labelWindow());
        line0_after_open = windowText(line(0));
        w16_host_key('P', W16_MOD_CTRL);
      },
      [&] {
        // The earlier PDF was removed, so these words can only come from the reopened job.
        for (const Word& w : words(pdf)) second_print.push_back(w.text);
        // A new job typed, then Close: Yes to the question, Cancel in Save As.
        w16_host_key('N', W16_MOD_CTRL);
      },
      [&] {
        SetFocus(line(0));
        w16_host_type("Keep me");
        // Two captions, two replies: the question whether to save comes first, and its Yes leads
        // to Save As.
        reply("Label Maker", [](HWND) { w16_host_key('Y', 0); });
        reply("Save As", [](HWND) { w16_host_key(VK_ESCAPE, 0); });
        w16_host_key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
      },
      [&] {
        kept_line = windowText(line(0));
        // The job is still unsaved, so leaving asks again; No lets the frame close and ends the
        // main loop.
        reply("Label Maker", [](HWND) { w16_host_key('N', 0); });
        w16_host_key(VK_F4, W16_MOD_ALT);
      },
  };
  runSteps(steps);

  // The book in name order: the last names L00 to L29 and their first names.
  std::vector<std::string> expected;
  // As 7 and 30 share no factor, each last name belongs to exactly one card: L01 to card 13, since
  // 13 * 7 = 91 leaves 1. That makes 60 names.
  for (int l = 0; l < 30; ++l)
    for (int k = 0; k < 30; ++k)
      if ((k * 7) % 30 == l) {
        char first[8], last[8];
        std::snprintf(first, sizeof first, "F%02d", k);
        std::snprintf(last, sizeof last, "L%02d", l);
        expected.push_back(first);
        expected.push_back(last);
      }
  std::vector<std::string> names;
  // Three characters starting with F or L keep F02 and L14 and drop the rest of a label, such as
  // Main, St and Town02.
  for (const std::string& w : first_print)
    if (w.size() == 3 && (w[0] == 'F' || w[0] == 'L')) names.push_back(w);
  // Both lists are sorted, so this checks that each name is printed exactly once, not where it
  // stands on the sheet.
  std::vector<std::string> sorted_names = names, sorted_expected = expected;
  std::sort(sorted_names.begin(), sorted_names.end());
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(sorted_names, sorted_expected) << "every card's name on the sheet";
  EXPECT_TRUE(preview_hid_lines);
  EXPECT_NE(boxes_before, "|") << "the edit strip names the line's face and size";
  EXPECT_EQ(boxes_after_preview, boxes_before) << "and again after the preview";
  // First names alone are counted, one for each label; cards 2, 11 and 20 make three.
  int selected_names = 0;
  for (const std::string& w : selected_print)
    if (w.size() == 3 && w[0] == 'F') ++selected_names;
  EXPECT_EQ(selected_names, 3);
  // The exact size of the saved job, so a change to what is written for this design shows up here.
  EXPECT_EQ(saved_size, 1643u);
  EXPECT_EQ(title_after_open, "Label Maker : MAILING");
  EXPECT_EQ(line0_after_open, "{FNAME} {LNAME} ");
  EXPECT_EQ(second_print, first_print) << "the reopened job prints the same text";
  EXPECT_EQ(kept_line, "Keep me") << "a cancelled Save As keeps the job";
  // Every dialog of the run is in this text, those of the start included, and a failure prints
  // them all.
  std::string all;
  for (const auto& b : boxes_) all += b + "\n";
  EXPECT_EQ(all.find("Error"), std::string::npos) << all;
}

// A card typed in the open address book before the merge: the merge prints it, and after
// the suite ends python3-dbf reads it in the book beside the 30 cards it had.
TEST_F(LabelsSuite, ACardTypedBeforeTheMergeSurvivesIt) {
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-dbf is not installed";
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"$(cat <<'PY'\n" + std::string(kBook) + "\nPY\n)\" '" + data_ +
                         "/Address.DBF'").c_str()),
            0);
  ASSERT_TRUE(start());
  indexBook("C:\\DATA\\Address.DBF", "C:\\DATA\\Address.NDX");
  std::ofstream(data_ + "/Address.ADF") << "";
  frame::FrameState& f = frame::state();
  RECT r;
  GetWindowRect(f.modules.entries[kAddressBook].window, &r);
  w16_host_double_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
  w16_host_pump();
  ASSERT_EQ(className(f.modules.entries[kAddressBook].window), "Address Book");
  const std::string pdf = home_ + "/Label Maker.pdf";
  std::vector<std::string> printed;
  std::vector<std::function<void()>> steps = {
      [&] {
        // The book is driven through its menu: Alt+V, then R.
        w16_host_key('V', W16_MOD_ALT);  // View Record
        w16_host_key('R', 0);
      },
      [&] { w16_host_key('A', W16_MOD_CTRL); },  // Add New
      [&] {
        // The first field takes the last name and the one after Tab the first name, as the script
        // at the end confirms.
        w16_host_type("Zed");
        w16_host_key(VK_TAB, 0);
        w16_host_type("Newcard");
      },
      [&] { w16_host_key(VK_PRIOR, W16_MOD_CTRL); },  // Previous: the card is kept
      [&] { SendMessage(f.mdi_client, WM_MDIRESTORE, WPARAM(f.modules.entries[kLabels].window), 0); },
      [&] {
        // The label maker is pointed at the same book while the address book still has it open
        // with the new card.
        reply("Set Database", typeName("C:\\DATA\\Address.ADF"));
        w16_host_key(VK_F2, 0);
      },
      [&] {
        SetFocus(line(0));
        // One field on the label makes one printed word for each card, so the word count is the
        // card count.
        w16_host_type("{FNAME}");
        w16_host_key('P', W16_MOD_CTRL);  // Print: All
      },
      [&] {
        for (const Word& w : words(pdf)) printed.push_back(w.text);
        // The typed line makes this an unsaved job; No discards it and lets the frame close.
        reply("Label Maker", [](HWND) { w16_host_key('N', 0); });
        w16_host_key(VK_F4, W16_MOD_ALT);
      },
  };
  runSteps(steps);
  // The 30 cards of kBook and the one typed.
  EXPECT_EQ(printed.size(), 31u);
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Newcard"), printed.end());
  // The script goes to the shell inside double quotes, so it may use only single quotes itself.
  const std::string script =
      "import dbf,sys\nt=dbf.Table(sys.argv[1],codepage='cp1252')\nt.open()\n"
      "print(len(t), [r.fname.strip() for r in t if r.lname.strip()=='Zed'])\nt.close()";
  // Read after the main loop has ended: 31 records, and exactly one of them with the last name
  // Zed.
  EXPECT_EQ(run("/usr/bin/python3 -c \"" + script + "\" '" + data_ + "/Address.DBF'"), "31 ['Newcard']\n");
  std::string all;
  for (const auto& b : boxes_) all += b + "\n";
  EXPECT_EQ(all.find("Error"), std::string::npos) << all;
}

}  // namespace
