// The address book as a user meets it in the suite: the installed settings file, every
// library the build made, the real frame headless, and keys injected through the host.
// A first run types 30 cards, finds, lists, selects, deletes and restores, prints all and
// the selected cards to PDF files and exits; independent readers check what it wrote; a
// second run opens the book from its icon again and takes a dropped Address.ADF.
#include <w16/host.h>
#include <w16/host_drop.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "frame/frame_start.h"
#include "frame/frame_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAddressBook = 0;  // KVADDR's place in the installed [Installed Applications]
// The list box's control id inside the book's inner window, used by listBox().
constexpr int kListId = 15;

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

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped, so callers judge by the text; the unique_ptr closes the
// pipe on every path.
std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// Takes the rest of the line after "name:" without leading spaces: "Pages:   3" gives "3". A
// missing field gives an empty string.
std::string pdfField(const std::string& info, const std::string& name) {
  const size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// A file of a folder by its name without regard to case (the layer picks the case of the
// names it makes on the host).
std::string hostFile(const std::string& folder, const std::string& name) {
  // With an error code a missing folder ends the loop without an exception. The plain path
  // returned then lets the caller's existence check report the file as absent.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (lstrcmpi(e.path().filename().c_str(), name.c_str()) == 0) return e.path().string();
  return folder + "/" + name;
}

struct Card {
  std::string last, first;
};

// 30 cards: Smith and smith among them; the seventh has a 60-character note.
std::vector<Card> theCards() {
  const char* lasts[] = {"Lee",    "Nguyen", "Garcia", "Okafor", "Berg",   "Smith",  "Ivanova", "Dubois",
                         "Rossi",  "Khan",   "Tanaka", "Walsh",  "smith",  "Moreau", "Silva",   "Novak",
                         "Haddad", "Olsen",  "Park",   "Quinn",  "Ueda",   "Vidal",  "Young",   "Zhou",
                         "Adler",  "Baker",  "Cole",   "Evans",  "Frost",  "Grant"};
  const char* firsts[] = {"Ann",  "Binh", "Carla", "Dayo",  "Eva",   "John", "Galina", "Henri",
                          "Iris", "Jamal", "Kenji", "Liam", "anne",  "Marc", "Nina",   "Olga",
                          "Pia",  "Quentin", "Rae", "Sean", "Taro",  "Ugo",  "Vera",   "Wen",
                          "Xena", "Yara", "Zack", "Abe",  "Bea",   "Cal"};
  std::vector<Card> cards;
  // The two arrays are paired by position, so they must keep equal length and order: index 5 is
  // John Smith and index 12 is anne smith.
  for (int i = 0; i < 30; ++i) cards.push_back({lasts[i], firsts[i]});
  return cards;
}

// Exactly 60 characters long, which the reader's longest-note check further down expects.
const std::string kNote = "A sixty-character note that fills the whole Notes field: ok.";

std::string upper(std::string s) {
  // toupper takes no negative values other than EOF, so a char goes through unsigned char first.
  for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
  return s;
}

// The list lines in name order, as the list view shows them.
std::vector<std::string> expectedLines() {
  std::vector<Card> cards = theCards();
  // Names are compared in upper case, the last name padded to 45 characters so that the first name
  // starts at a fixed place. "smith, anne" therefore sorts before "Smith, John", while the lines
  // keep the case as typed.
  std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
    auto key = [](const Card& c) {
      std::string k = upper(c.last);
      k.resize(45, ' ');
      std::string f = upper(c.first);
      f.resize(45, ' ');
      return k + f;
    };
    return key(a) < key(b);
  });
  std::vector<std::string> lines;
  for (const Card& c : cards) lines.push_back(c.last + ", " + c.first);
  return lines;
}

class AddressBookSuite : public testing::Test {
 protected:
  void SetUp() override {
    frame::reset_state();
    home_ = std::getenv("W16_HOME");
    dir_ = home_ + "/program";
    fs::create_directories(dir_);
    const char* bin = std::getenv("KV_PROGRAM_DIR");
    ASSERT_NE(bin, nullptr);
    // The libraries are linked, while the settings and data files below are copied, so that writes
    // during the run stay in this test's own folder.
    for (const auto& e : fs::directory_iterator(bin))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir_ + "/" + e.path().filename().string());
    fs::copy_file(std::string(bin) + "/kaveldor.ini", dir_ + "/kaveldor.ini");
    fs::copy_file(std::string(bin) + "/master.dat", dir_ + "/master.dat");
    // Set before the test forks, so both runs see the same K drive and home folder.
    setenv("W16_DRIVE_K", dir_.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);  // where the PDF printer proposes its files
    drive_c_ = home_ + "/drive_c";
  }

  void TearDown() override {
    frame::FrameState& f = frame::state();
    // The frame may already be gone, so it is closed only if its window still exists. The modal
    // callback is removed last because it holds a pointer to this object.
    if (f.frame_window && IsWindow(f.frame_window)) SendMessage(f.frame_window, WM_CLOSE, 0, 0);
    w16_host_pump();
    frame::shut_down(0);
    w16_host_on_modal(nullptr, nullptr);
  }

  bool start() {
    // Installed before the frame starts, so that a box opened during startup is answered too.
    w16_host_on_modal(answer, this);
    const bool ok = frame::start_frame(GetModuleHandle("KAVELDOR"), "", "K:\\");
    w16_host_pump();
    return ok;
  }

  // Screen coordinates, which is what the injected mouse clicks take.
  static POINT centre(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
  }

  // The steps run one each time the frame's own loop falls idle.
  void runSteps(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    w16_host_on_idle(
        [](void* data) {
          // The callback is a plain function without captures, so the fixture arrives through the
          // data pointer.
          auto* self = static_cast<AddressBookSuite*>(data);
          if (self->next_ >= self->steps_.size()) return 0;
          // The index is raised before the step runs, so an idle call made from inside a step, as
          // under a modal box, goes on to the next step and does not repeat this one. The result
          // is 1 after a step and 0 once none are left.
          self->steps_[self->next_++]();
          return 1;
        },
        this);
    // Returns when the frame's loop ends, so the last step has to close the frame; without that
    // the test would hang here.
    frame::main_loop();
    w16_host_on_idle(nullptr, nullptr);
  }

  // Modal dialogs and boxes: their texts are kept, and each is answered as a user would.
  static int answer(HWND box, void* data) {
    auto* self = static_cast<AddressBookSuite*>(data);
    const std::string title = windowText(box);
    std::string texts;
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      const std::string t = windowText(item);
      if (!t.empty()) texts += (texts.empty() ? "" : "|") + t;
    }
    // Kept as "title: text|text", the form in which the checks search for wording. This comes
    // before the box is answered, so a failure box is recorded as well.
    self->boxes_.push_back(title + ": " + texts);
    if (title == "Find Entry") {
      w16_host_type(self->search_.c_str());
      w16_host_key(VK_RETURN, 0);
      return 0;
    }
    if (title == "Print") {
      // Alt+A picks all cards and Alt+S the selected ones, according to what the step set before
      // it opened the dialog.
      w16_host_key(self->print_all_ ? 'A' : 'S', W16_MOD_ALT);
      w16_host_key(VK_RETURN, 0);
      return 0;
    }
    // A prefix test, as the title may go on after these words. The path is put straight into the
    // edit control and IDOK is sent directly, so this branch returns 1, where the ones that inject
    // keys return 0.
    if (title.rfind("Print to File", 0) == 0) {
      for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if (lstrcmpi(className(item).c_str(), "edit") == 0) SetWindowText(item, self->pdf_.c_str());
      SendMessage(box, WM_COMMAND, IDOK, 0);
      return 1;
    }
    if (title == "Delete Record?") {
      w16_host_key('Y', 0);
      return 0;
    }
    // Any other box gets Enter, so an unexpected message does not block the run; its text is still
    // in boxes_ for the checks.
    w16_host_key(VK_RETURN, 0);
    return 0;
  }

  // Looked up at each call, because the entry holds a stub until the book is opened and the real
  // window after that.
  HWND bookWindow() { return frame::state().modules.entries[kAddressBook].window; }
  // Gives 0 while the book window has no child.
  HWND listBox() {
    HWND inner = GetWindow(bookWindow(), GW_CHILD);
    return inner ? GetDlgItem(inner, kListId) : 0;
  }
  std::vector<std::string> listLines() {
    std::vector<std::string> lines;
    HWND list = listBox();
    const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[80] = {};
      SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      lines.push_back(text);
    }
    return lines;
  }

  // The installed data folder C:\\DATA, which the frame makes at its first start.
  std::string data() const { return hostFile(drive_c_, "DATA"); }
  std::string home_, dir_, drive_c_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  std::vector<std::string> boxes_;
  // Matches both Smith and smith. Ctrl+F finds one, the first Ctrl+N the other, and the second
  // Ctrl+N has to report that none remain.
  std::string search_ = "smi";
  // Where the next print job should end up; answer() types it if the printer asks for a file.
  std::string pdf_;
  bool print_all_ = true;
};

// What the first run found, for the parent to report.
void fail(std::vector<std::string>& problems, const std::string& what) { problems.push_back(what); }

TEST_F(AddressBookSuite, TypedFoundListedSelectedPrintedAndReopened) {
  const std::string all_pdf = home_ + "/all.pdf", selected_pdf = home_ + "/selected.pdf";
  const std::string report = home_ + "/first_run.txt";
  // The first run gets a process of its own, so the second starts the frame from fresh memory and
  // can rely only on what was saved to disk. The parent has not started a frame yet at this point.
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    std::vector<std::string> problems;
    if (!start()) fail(problems, "the frame did not start");
    frame::FrameState& f = frame::state();
    HWND stub = f.modules.entries[kAddressBook].window;
    const POINT p = centre(stub);
    w16_host_double_click(p.x, p.y, 1);
    w16_host_pump();
    if (className(bookWindow()) != "Address Book") fail(problems, "no address book window: " + className(bookWindow()));
    if (!fs::exists(hostFile(data(), "Address.DBF"))) fail(problems, "no new book in C:\\DATA");
    if (IsWindowVisible(listBox())) fail(problems, "a new book opens in the list view");

    std::vector<std::function<void()>> steps;
    const auto cards = theCards();
    for (size_t i = 0; i < cards.size(); ++i) {
      // The card and its index are captured by value, as the step runs long after this loop has
      // moved on.
      steps.push_back([c = cards[i], i] {
        w16_host_type(c.last.c_str());
        w16_host_key(VK_TAB, 0);
        w16_host_type(c.first.c_str());
        // Index 6 is the seventh card, Ivanova; twelve more tabs lead from the first name to the
        // note.
        if (i == 6) {
          for (int t = 0; t < 12; ++t) w16_host_key(VK_TAB, 0);
          w16_host_type(kNote.c_str());
        }
      });
      // Ctrl+A opens the next blank card. It is left out after the last one, so 30 cards are made
      // and not 31.
      if (i + 1 < cards.size()) steps.push_back([] { w16_host_key('A', W16_MOD_CTRL); });
    }
    steps.push_back([] { w16_host_key('F', W16_MOD_CTRL); });
    steps.push_back([] { w16_host_key('N', W16_MOD_CTRL); });
    steps.push_back([] { w16_host_key('N', W16_MOD_CTRL); });
    // Opening the View menu and choosing from it are separate steps, so the frame falls idle
    // between the two keys.
    steps.push_back([] { w16_host_key('V', W16_MOD_ALT); });
    steps.push_back([] { w16_host_key('L', 0); });
    std::vector<std::string> listed;
    // Captured by reference: the vectors filled by these steps must live until runSteps returns,
    // and they do, being locals of this block.
    steps.push_back([&] { listed = listLines(); });
    // Three cards selected: lines 0, 2 and 5.
    for (int down : {-1, 2, 3}) {
      steps.push_back([down] {
        if (down < 0) w16_host_key(VK_HOME, 0);
        for (int d = 0; d < down; ++d) w16_host_key(VK_DOWN, 0);
      });
      steps.push_back([] { w16_host_key('R', W16_MOD_ALT); });
      steps.push_back([] { w16_host_key('S', 0); });
    }
    std::vector<std::string> selected_lines, after_delete;
    // Taken before the deletion, so the list after the undelete can be compared with it, selection
    // marks included.
    steps.push_back([&] { selected_lines = listLines(); });
    // Ctrl+R opens the "Delete Record?" box, which answer() confirms with Y.
    steps.push_back([] { w16_host_key('R', W16_MOD_CTRL); });
    steps.push_back([&] { after_delete = listLines(); });
    steps.push_back([] { w16_host_key('U', W16_MOD_CTRL); });
    std::vector<std::string> after_undelete;
    steps.push_back([&] { after_undelete = listLines(); });
    steps.push_back([&] {
      // Both settings must be in place before the key is sent, because answer() reads them while
      // the dialogs are up.
      pdf_ = all_pdf;
      print_all_ = true;
      w16_host_key('P', W16_MOD_CTRL);
    });
    // The PDF printer writes a FILE: job under the job's name in the home folder (its
    // prompt, where the host shows one, is answered with another name).
    const std::string job_pdf = home_ + "/Address Book.pdf";
    steps.push_back([&, job_pdf] {
      std::error_code ec;
      // Both jobs write under the same name, so the first file is moved away before the second
      // print. The error is ignored because the file is not there when the prompt already sent it
      // to all_pdf.
      fs::rename(job_pdf, all_pdf, ec);
      pdf_ = selected_pdf;
      print_all_ = false;
      w16_host_key('P', W16_MOD_CTRL);
    });
    steps.push_back([&, job_pdf] {
      std::error_code ec;
      fs::rename(job_pdf, selected_pdf, ec);
      // Alt+F4 closes the frame, which ends the main loop and lets runSteps return.
      w16_host_key(VK_F4, W16_MOD_ALT);
    });
    runSteps(steps);

    auto has_box = [&](const std::string& text) {
      return std::any_of(boxes_.begin(), boxes_.end(), [&](const std::string& b) { return b.find(text) != std::string::npos; });
    };
    // The wording must match the box letter for letter, "occurences" included.
    if (!has_box("No remaining occurences of 'smi'")) fail(problems, "Find Next did not reach the end");
    if (has_box("No occurences of")) fail(problems, "Find found nothing");
    if (listed != expectedLines()) {
      std::string got;
      for (auto& l : listed) got += "[" + l + "]";
      fail(problems, "list lines: " + got);
    }
    int marked = 0;
    for (size_t i = 0; i < selected_lines.size(); ++i) {
      // A selected line is padded to 55 characters and carries a plus sign as its 56th.
      const bool plus = selected_lines[i].size() == 56 && selected_lines[i][55] == '+';
      if (plus) ++marked;
      if (plus != (i == 0 || i == 2 || i == 5)) fail(problems, "selection of line " + std::to_string(i));
    }
    if (marked != 3) fail(problems, "marked lines: " + std::to_string(marked));
    if (after_delete.size() != 29) fail(problems, "lines after delete: " + std::to_string(after_delete.size()));
    if (after_undelete != selected_lines) fail(problems, "undelete did not restore the list");
    for (const auto& b : boxes_)
      if (b.find("Unable") != std::string::npos) fail(problems, "failure box " + b);
    std::ofstream out(report);
    for (const auto& p : problems) out << p << "\n";
    for (const auto& b : boxes_) out << "box " << b << "\n";
    // Closed by hand, because _exit below runs no destructors and would lose buffered text.
    out.close();
    // Leaves without returning to the test framework, so TearDown and the checks below run only in
    // the parent. The exit status and the report file carry the result across.
    _exit(problems.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  std::ifstream in(report);
  std::stringstream s;
  s << in.rdbuf();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << s.str();

  // What the user typed, read by python3-dbf.
  const std::string script =
      "import dbf,sys\nt=dbf.Table(sys.argv[1],codepage='cp1252')\nt.open()\n"
      "print(len(t), sum(1 for r in t if r.merge=='+'), sum(1 for r in t if dbf.is_deleted(r)))\n"
      "print(max(len(r.note.rstrip()) for r in t))\nt.close()";
  // The script is in double quotes for the shell, so it uses only single quotes itself; the path
  // is passed as its argument.
  const std::string counts = run("/usr/bin/python3 -c \"" + script + "\" '" + hostFile(data(), "Address.DBF") + "'");
  // Thirty records, three marked with a plus, none still deleted after the undelete, and a longest
  // note of 60 characters.
  EXPECT_EQ(counts, "30 3 0\n60\n");

  // The PDF checks are skipped on a machine without pdfinfo.
  if (fs::exists("/usr/bin/pdfinfo")) {
    const std::string info = run("pdfinfo '" + all_pdf + "'");
    EXPECT_EQ(pdfField(info, "Title"), "Address Book");
    const int pages = std::atoi(pdfField(info, "Pages").c_str());
    EXPECT_GE(pages, 2);
    const std::string text = run("pdftotext -layout '" + all_pdf + "' -");
    // The printout puts the first name first, unlike the list, and the search is case-sensitive:
    // "anne smith" and "John Smith" are looked for separately.
    for (const Card& c : theCards()) EXPECT_NE(text.find(c.first + " " + c.last), std::string::npos) << c.last;
    const std::string selected = run("pdftotext -layout '" + selected_pdf + "' -");
    int names = 0;
    for (const Card& c : theCards())
      if (selected.find(c.first + " " + c.last) != std::string::npos) ++names;
    EXPECT_EQ(names, 3);
  }

  // The second run: the book opens from its icon in the list view, and a dropped
  // Address.ADF brings the same window forward.
  ASSERT_TRUE(start());
  frame::FrameState& f = frame::state();
  const POINT p = centre(f.modules.entries[kAddressBook].window);
  w16_host_double_click(p.x, p.y, 1);
  w16_host_pump();
  const HWND window = bookWindow();
  ASSERT_EQ(className(window), "Address Book");
  // The first run ended in the list view, and the book has to remember that.
  EXPECT_TRUE(IsWindowVisible(listBox()));
  EXPECT_EQ(listLines().size(), 30u);
  SendMessage(window, WM_CLOSE, 0, 0);  // the user's close makes it an icon
  w16_host_pump();
  EXPECT_TRUE(IsIconic(window));
  RECT client;
  GetWindowRect(f.mdi_client, &client);
  const std::string marker = hostFile(data(), "Address.ADF");
  const char* files[] = {marker.c_str()};
  // Dropped halfway across the frame's client area, 20 pixels below its top edge, in screen
  // coordinates.
  w16_host_drop_files((client.left + client.right) / 2, client.top + 20, files, 1);
  w16_host_pump();
  // The same handle shows that the drop reused the open book; the next two checks show that it was
  // activated and opened from its icon.
  EXPECT_EQ(bookWindow(), window);
  EXPECT_EQ(f.active_child, window);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(std::none_of(boxes_.begin(), boxes_.end(), [](const std::string& b) { return b.find("Unable") != std::string::npos; }));
}

}  // namespace
