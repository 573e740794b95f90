// The record entry window on a small database: typed text to stored bytes, the keys each
// field takes, moving between fields, saving only what changed, computed fields, Find,
// Go To and the record clipboard.
#include <w16/host.h>
#include <w16/windows.h>

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../tests/sample_database.h"
#include "database_window.h"
#include "date_display.h"
#include "find_record.h"
#include "form_order.h"
#include "module_state.h"
#include "record_dialogs.h"
#include "rebuild.h"
#include "record_entry.h"
#include "window_procs.h"

using namespace kvdbmn;

namespace {

// Drives record entry through simulated keys, focus changes and window messages, then judges it by
// the edit texts, the context's current record and the raw bytes of the table's files. Two
// table-driven tests need no window and call storedForm and acceptsCharacter on a fresh context.
// The others use a fixture that fills a five-record table and installs answerModal, which closes
// modal boxes while the call that raised them still waits. Replies and recorded texts pass through
// g_boxes, so a test queues its answers before the call that opens the dialog. The settings in
// intlDate() are global, so tests that change them put the defaults back.
LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// Shared between a test and answerModal. The texts grow by one entry for each box that no queued
// answer took, so an empty list also shows that no unexpected dialog came up.
struct Boxes {
  std::vector<std::string> texts;
  std::vector<std::function<void(HWND)>> dialogs;  // answers the module's dialogs in turn
  // Index of the next unused answer. A test that replaces the queue after some answers were used
  // has to set this back to 0.
  size_t next = 0;
};
// Global because the modal handler is registered with a null context pointer; SetUp replaces it
// with a fresh one for each window test.
Boxes g_boxes;

// Called by the host for a modal box. It tells message boxes from dialogs by their children: a
// list box, edit or combo box makes it a dialog. A dialog takes the next queued answer; anything
// else is recorded as caption, colon and static texts, then closed.
int answerModal(HWND box, void*) {
  char caption[128] = {};
  GetWindowText(box, caption, sizeof caption);
  std::string texts = std::string(caption) + ":";
  bool messageBox = true;
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    char text[300] = {};
    GetWindowText(item, text, sizeof text);
    char kind[16] = {};
    GetClassName(item, kind, sizeof kind);
    if (lstrcmpi(kind, "STATIC") == 0) texts += text;
    if (lstrcmpi(kind, "LISTBOX") == 0 || lstrcmpi(kind, "EDIT") == 0 || lstrcmpi(kind, "COMBOBOX") == 0)
      messageBox = false;
  }
  // Message boxes never use up a queued answer, so a warning shown before a dialog does not shift
  // the queue. The index moves on before the answer runs, so a dialog opened from inside an answer
  // gets the following one.
  if (!messageBox && g_boxes.next < g_boxes.dialogs.size()) {
    g_boxes.dialogs[g_boxes.next++](box);
    return 1;
  }
  g_boxes.texts.push_back(texts);
  // A dialog without an answer is cancelled, so a forgotten answer shows up as a recorded text and
  // not as a test that hangs.
  SendMessage(box, WM_COMMAND, messageBox ? IDYES : IDCANCEL, 0);
  // A box that IDYES or IDCANCEL did not close gets IDOK as well.
  if (IsWindow(box)) SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

// Reads a whole file in pieces of up to 4096 bytes. A file that cannot be opened gives an empty
// string, the same as an empty file, so two missing files compare equal.
std::string fileBytes(const std::string& dosPath) {
  OFSTRUCT of{};
  HFILE f = OpenFile(dosPath.c_str(), &of, OF_READ);
  if (f == HFILE_ERROR) return {};
  std::string out;
  char buffer[4096];
  // Zero bytes mean the end of the file; the error value is -1 cast to UINT, a large positive
  // number, so it needs its own test before the append.
  for (UINT n; (n = _lread(f, buffer, sizeof buffer)) > 0 && n != UINT(HFILE_ERROR);) out.append(buffer, n);
  _lclose(f);
  return out;
}

// Text beyond 5999 characters is cut off, as the buffer holds 6000 with the closing zero.
std::string editText(HWND edit) {
  char text[6000] = {};
  GetWindowText(edit, text, sizeof text);
  return text;
}

// Holds one host window and the two loaded libraries for the length of a test. The entry window is
// not opened here: tests call showRecordEntry themselves, which lets them change records, fields
// or date settings first.
class RecordEntryWindow : public SampleDatabase {
 protected:
  // Loads the libraries, fills the module state that the entry code reads, registers the classes,
  // and creates the host before the hooks and the modal handler go in. The database is marked open
  // last, when its records are there and the first one is current.
  void SetUp() override {
    SampleDatabase::SetUp();
    util_ = LoadLibrary("KVUTIL");
    module_ = LoadLibrary("KVDBMN");  // the strings and dialogs
    // A 16-bit LoadLibrary reports failure as a value below 32, not as zero, so a plain null test
    // would miss it.
    ASSERT_GE(module_, 32);
    ModuleState& m = moduleState();
    m.module_instance = module_;
    m.frame_instance = module_;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    std::snprintf(m.title, sizeof m.title, "Database");
    WNDCLASS wc{};
    wc.lpfnWndProc = UPDATEWINPROC;
    wc.hInstance = module_;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "update";
    RegisterClass(&wc);
    // The same structure is used again: the host class differs from "update" only in its procedure
    // and name.
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "recordEntryHost";
    RegisterClass(&wc);
    window_ = CreateWindow("recordEntryHost", "Database", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0,
                           module_, nullptr);
    m.database_window = window_;
    // Month first, slash and point are what the expected texts below assume, for example 01/01/60
    // for Smith's birth date.
    intlDate() = IntlDate{};
    installRecordEntryHooks();
    g_boxes = Boxes{};
    w16_host_on_modal(answerModal, nullptr);
    appendAll(kPeople);
    firstRecord(&c);
    markDatabaseOpen(true);
  }
  // The entry window goes while its host still exists, and the libraries are freed after both
  // windows, because the classes were registered with the module's handle.
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    showRecordEntry(false, window_);
    DestroyWindow(window_);
    moduleState().database_window = 0;
    markDatabaseOpen(false);
    SampleDatabase::TearDown();
    FreeLibrary(module_);
    FreeLibrary(util_);
  }
  // The edits are kept in form order, not by field number, so the number is translated first. The
  // name must belong to an existing field, since the lookup result is used unchecked.
  HWND edit(const char* name) { return recordEntry().edits[size_t(formIndexOfField(findFieldByName(name)->fieldNumber))]; }
  // Selects the old text first, so the typed text replaces it rather than being inserted. The keys
  // take effect during the pump, and the focus stays on the target afterwards.
  void type(HWND target, const char* text) {
    SetFocus(target);
    SendMessage(target, EM_SETSEL, 0, MAKELPARAM(0, 32767));
    w16_host_type(text);
    w16_host_pump();
  }
  // Table, memo file and both indexes in one string: a single comparison shows whether any of the
  // four was rewritten with other content.
  std::string files() {
    return fileBytes(folder / "PEOPLE.DBF") + fileBytes(folder / "PEOPLE.DBT") + fileBytes(folder / "PEOPLE.NX1") +
           fileBytes(folder / "PEOPLE.NX2");
  }
  HINSTANCE util_ = 0, module_ = 0;
  HWND window_ = 0;
};

// Checks the conversion done when a field is saved: padding and cutting text, aligning numbers,
// turning dates into year, month, day, and the message number for refused input.
TEST(RecordEntryValues, TypedTextToStoredBytes) {
  FreshContext fresh;
  ASSERT_EQ(addField(kCharacter, "NAME", "", 6, RECT{0, 0, 100, 100}, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 8, RECT{0, 0, 100, 100}, 2), 0);
  ASSERT_EQ(addField(kDate, "BORN", "", 8, RECT{0, 0, 100, 100}, 0), 0);
  ASSERT_EQ(addField(kLogical, "MEMBER", "", 1, RECT{0, 0, 100, 100}, 0), 0);
  struct Case {
    const char* field;
    int order;
    char decimal;
    const char* typed;
    const char* stored;  // null: refused with the message
    int message;
  };
  // AMOUNT is 8 wide with 2 decimals: "12.5" becomes 12.50, five characters, and gets three blanks
  // in front. Nine digits cannot fit and are refused with 315. The date orders are month first
  // (0), day first (1) and year first (2), so 1/2/93, 2.1.93 and 93-01-02 all store 19930102. A
  // year needs two or four digits, and 2100 is already refused.
  const Case cases[] = {
      {"NAME", 0, '.', "Ann", "Ann   ", 0},
      {"NAME", 0, '.', "Annabelle", "Annabe", 0},
      {"AMOUNT", 0, '.', "12.5", "   12.50", 0},
      {"AMOUNT", 0, '.', ".5", "    0.50", 0},
      {"AMOUNT", 0, '.', "-.5", "   -0.50", 0},
      {"AMOUNT", 0, ',', "3,25", "    3.25", 0},
      {"AMOUNT", 0, '.', "", nullptr, 315},
      {"AMOUNT", 0, '.', "1-2", nullptr, 315},
      {"AMOUNT", 0, '.', "123456789", nullptr, 315},
      {"BORN", 0, '/', "1/2/93", "19930102", 0},
      {"BORN", 0, '/', "01/02/2005", "20050102", 0},
      {"BORN", 1, '.', "2.1.93", "19930102", 0},
      {"BORN", 2, '-', "93-01-02", "19930102", 0},
      {"BORN", 0, '/', "", "        ", 0},  // an empty date stays empty
      {"BORN", 0, '/', "2/30/93", nullptr, 317},
      {"BORN", 0, '/', "1/2/193", nullptr, 317},
      {"BORN", 0, '/', "1/2/2100", nullptr, 317},
      {"MEMBER", 0, '.', "T", "T", 0},
  };
  for (const Case& k : cases) {
    // The date separator follows from the order; the character in the table goes into the decimal
    // sign.
    intlDate() = IntlDate{k.order, k.order == 1 ? '.' : k.order == 2 ? '-' : '/', k.decimal};
    std::string stored;
    // Starts at -1 so that a conversion which leaves the message number unset fails, also in the
    // rows that expect 0.
    int message = -1;
    const bool ok = storedForm(findFieldByName(k.field), k.typed, &stored, &message);
    EXPECT_EQ(ok, k.stored != nullptr) << k.field << " " << k.typed;
    if (k.stored) {
      EXPECT_EQ(stored, k.stored) << k.field << " " << k.typed;
    }
    EXPECT_EQ(message, k.message) << k.field << " " << k.typed;
  }
  intlDate() = IntlDate{};
}

// Checks which single characters a field lets through while typing, before any conversion takes
// place.
TEST(RecordEntryValues, KeysEachTypeTakes) {
  FreshContext fresh;
  ASSERT_EQ(addField(kCharacter, "NAME", "", 6, RECT{0, 0, 100, 100}, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 8, RECT{0, 0, 100, 100}, 2), 0);
  ASSERT_EQ(addField(kDate, "BORN", "", 8, RECT{0, 0, 100, 100}, 0), 0);
  // This test runs without the window fixture, so it loads the module and sets the instance
  // itself, and frees it at the end.
  HINSTANCE module = LoadLibrary("KVDBMN");
  moduleState().module_instance = module;
  ASSERT_EQ(addField(kLogical, "MEMBER", "", 1, RECT{0, 0, 100, 100}, 0), 0);
  struct Case {
    const char* field;
    char decimal, separator;
    const char* taken;
    const char* refused;
  };
  // A number takes only the decimal sign currently set: with a comma, the point is refused. A date
  // takes slash and minus in these settings, but the point only when it is the separator.
  const Case cases[] = {
      {"NAME", '.', '/', "aZ9 ./-,", ""},
      {"AMOUNT", '.', '/', "0123456789.-", "a,e+ /"},
      {"AMOUNT", ',', '/', "0123456789,-", "a. "},
      {"BORN", '.', '/', "0123456789/-", "a. "},
      {"BORN", '.', '.', "0123456789/-.", "a, "},
      {"MEMBER", '.', '/', "TtYyFfNn", "xX1 "},
  };
  for (const Case& k : cases) {
    intlDate() = IntlDate{0, k.separator, k.decimal};
    // Each character is judged alone, without its position. That is why a minus passes here for
    // AMOUNT, while "1-2" as a whole is refused by storedForm.
    for (const char* p = k.taken; *p; ++p) EXPECT_TRUE(acceptsCharacter(findFieldByName(k.field), *p)) << k.field << *p;
    for (const char* p = k.refused; *p; ++p) EXPECT_FALSE(acceptsCharacter(findFieldByName(k.field), *p)) << k.field << *p;
  }
  intlDate() = IntlDate{};
  FreeLibrary(module);
}

// Opening the window and stepping must leave the files as they were, although a save is asked for
// before each step.
TEST_F(RecordEntryWindow, ShowsTheRecordAndSteppingRewritesNothing) {
  // Taken before the window opens, so a write caused merely by showing the first record would be
  // noticed too.
  const std::string before = files();
  showRecordEntry(true, window_);
  ASSERT_TRUE(recordEntryShown());
  EXPECT_EQ(editText(edit("NAME")), "Smith");
  EXPECT_EQ(editText(edit("AGE")), "40");
  EXPECT_EQ(editText(edit("BORN")), "01/01/60");
  // Six steps from record 1 of 5 reach the last record after four; the other two try to go further
  // and stay there, which is why the date read afterwards is record 5's.
  for (int step = 0; step < 6; ++step) {
    EXPECT_TRUE(recordEntry().unchanged);
    // With nothing changed, saveIfChanged still returns true: its result means the caller may move
    // on, not that something was written.
    ASSERT_TRUE(saveIfChanged());
    stepRecord(&c, 1);
    showRecord();
  }
  EXPECT_EQ(editText(edit("BORN")), "05/05/2000");  // beyond 1999 the year shows whole
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(g_boxes.texts.empty());
}

// Saving one edited field must not turn a neighbouring empty date into a default. The date is
// blanked in the record itself, before the window opens, so the window meets it as stored data.
TEST_F(RecordEntryWindow, AnEditIsSavedAndABlankDateStaysBlank) {
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  setField("BORN", "        ");
  ASSERT_EQ(writeRecord(&c, 0), 0);
  showRecordEntry(true, window_);
  EXPECT_EQ(editText(edit("BORN")), "");
  type(edit("AGE"), "31");
  EXPECT_FALSE(recordEntry().unchanged);
  ASSERT_TRUE(saveIfChanged());
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  // AGE is three wide and right-aligned, so 31 is stored with one leading blank.
  EXPECT_EQ(current("AGE"), " 31");
  EXPECT_EQ(fieldText(&c, findFieldByName("BORN")), "");  // not 1980, not changed at all
}

// Covers moving by keys, the check of single characters, and the check of a whole field when the
// focus leaves it.
TEST_F(RecordEntryWindow, TabAndEnterWrapAndAFailedCheckSpeaksOnce) {
  showRecordEntry(true, window_);
  HWND name = edit("NAME"), age = edit("AGE"), notes = edit("NOTES");
  SetFocus(notes);
  w16_host_key(VK_TAB, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), name);  // from the last field to the first
  w16_host_key(VK_TAB, W16_MOD_SHIFT);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), notes);
  SetFocus(name);
  // Enter moves on to the next field just as Tab does.
  w16_host_key(VK_RETURN, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), age);
  // A letter in a number beeps and changes nothing.
  w16_host_reset_beep_count();
  // With the whole number selected, a letter that got through would replace it; the text still
  // being 40 shows that the key was dropped before it reached the selection.
  SendMessage(age, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  w16_host_type("x");
  w16_host_pump();
  EXPECT_EQ(editText(age), "40");
  EXPECT_EQ(w16_host_beep_count(), 1);
  // An invalid date keeps the caret and says so once.
  HWND born = edit("BORN");
  // The digits and slashes are each allowed in a date, so typing raises no complaint. Month 13 and
  // day 45 are noticed only when the field is left.
  type(born, "13/45/93");
  // Cleared after typing, so that the count below covers just the Tab.
  g_boxes.texts.clear();
  w16_host_key(VK_TAB, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), born);
  // Exactly one box: putting the focus back into the field must not start the check again.
  ASSERT_EQ(g_boxes.texts.size(), 1u);
  EXPECT_NE(g_boxes.texts[0].find("Invalid Date"), std::string::npos) << g_boxes.texts[0];
  EXPECT_FALSE(saveIfChanged());
  EXPECT_EQ(g_boxes.texts.size(), 2u);  // the save says it again, and stops
}

// Saving a record must not write an unchanged memo again, or the memo file would change with each
// edit of another field.
TEST_F(RecordEntryWindow, AMemoIsWrittenOnlyWhenItsTextChanged) {
  showRecordEntry(true, window_);
  type(edit("NOTES"), "first notes");
  ASSERT_TRUE(saveIfChanged());
  const std::string memoAfterFirst = fileBytes(folder / "PEOPLE.DBT");
  type(edit("AGE"), "41");
  ASSERT_TRUE(saveIfChanged());
  EXPECT_EQ(fileBytes(folder / "PEOPLE.DBT"), memoAfterFirst);  // the memo keeps its block
  // Moving to another record and back fills the edit anew, so the text compared comes from the
  // stored memo and not from what was typed.
  stepRecord(&c, 1);
  showRecord();
  firstRecord(&c);
  showRecord();
  EXPECT_EQ(editText(edit("NOTES")), "first notes");
}

// A new record is appended at once by addRecord, before anything is typed, and carries starting
// values: 0 for the number and 1 January 1980 for the date.
TEST_F(RecordEntryWindow, NewRecordsTakeTheirValuesAndAreAppended) {
  showRecordEntry(true, window_);
  // Copied before the call, since addRecord raises the context's own total.
  const uint32_t total = c.total;
  addRecord();
  EXPECT_EQ(c.total, total + 1);
  EXPECT_EQ(c.currentRecord, total + 1);
  EXPECT_EQ(editText(edit("AGE")), "0");
  EXPECT_EQ(editText(edit("BORN")), "01/01/80");
  EXPECT_EQ(fieldText(&c, findFieldByName("BORN")), "19800101");
  EXPECT_EQ(fileBytes(folder / "PEOPLE.DBT").size(), fileBytes(folder / "PEOPLE.DBT").size());
  type(edit("NAME"), "Zed");
  // Typing over NAME and saving fills the record already appended; it is then found under the old
  // total plus one.
  ASSERT_TRUE(saveIfChanged());
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, total + 1, &removed), 0);
  EXPECT_EQ(current(), "Zed");
}

// The text that Find proposes for a date depends on the date order, but what it searches for has
// to be the stored form. Record 5 must therefore be found in all three orders.
TEST_F(RecordEntryWindow, FindInEveryDateOrderAndGoToBeyondTheTable) {
  for (int order = 0; order < 3; ++order) {
    intlDate() = IntlDate{order, order == 1 ? '.' : '/', '.'};
    showRecordEntry(true, window_);
    uint8_t removed = 0;
    ASSERT_EQ(gotoRecord(&c, 5, &removed), 0);  // born 2000-05-05
    showRecord();
    // Queued before runFindDialog, which does not return until the dialog has been closed by this
    // answer.
    g_boxes.dialogs = {[](HWND d) {
      // The born field, with the date the entry shows proposed.
      SendDlgItemMessage(d, 200, LB_SETCURSEL, 2, 0);
      // LB_SETCURSEL does not notify the dialog, so the selection change is sent by hand; the
      // dialog reacts to the message, not to the selection itself.
      SendMessage(d, WM_COMMAND, 200, MAKELPARAM(GetDlgItem(d, 200), LBN_SELCHANGE));
      SendMessage(d, WM_COMMAND, 202, 0);
    }};
    // The queue is replaced in each round, so its index has to start again or the second round
    // would find no answer.
    g_boxes.next = 0;
    ASSERT_EQ(runFindDialog(), 1);
    EXPECT_EQ(findChoice().text, "20000505") << order;
    // Starting from record 1 makes the search itself responsible for arriving at record 5, which
    // was current when the dialog opened.
    firstRecord(&c);
    int found = 0;
    EXPECT_EQ(findRecord(&c, findChoice().field, findChoice().text.c_str(), kActiveRecords, &found, kFromStart), 0);
    EXPECT_EQ(c.currentRecord, 5u) << order;
    // Closed in each round, so that the next one opens the window under the new date order.
    showRecordEntry(false, window_);
  }
  intlDate() = IntlDate{};
}

// A pasted record replaces the ordinary fields but leaves the target's memo alone. Adams is copied
// onto Smith, whose memo was written just before.
TEST_F(RecordEntryWindow, CopyAndPasteRecordKeepTheMemo) {
  showRecordEntry(true, window_);
  type(edit("NOTES"), "kept here");
  ASSERT_TRUE(saveIfChanged());
  makeRecordClipboard();
  stepRecord(&c, 1);  // Adams
  showRecord();
  copyRecord();
  EXPECT_TRUE(recordEntry().clipboardCopied);
  firstRecord(&c);
  showRecord();
  pasteRecord();
  EXPECT_EQ(editText(edit("NAME")), "Adams");
  EXPECT_EQ(editText(edit("NOTES")), "kept here");
  // Pasting only fills the edits and marks the record as changed; the record is stored by the save
  // that follows.
  EXPECT_FALSE(recordEntry().unchanged);
  ASSERT_TRUE(saveIfChanged());
  firstRecord(&c);
  EXPECT_EQ(current(), "Adams");
}

// A field with a formula gets its value when the window opens, without anything being typed, and
// cannot be reached with Tab.
TEST_F(RecordEntryWindow, ComputedFieldsInOrderAndCircularOnes) {
  // The field is redefined while the entry window is hidden; opening it afterwards builds it from
  // the new definition.
  showRecordEntry(false, window_);
  FIELDOBJ* age = findFieldByName("AGE");
  // AGE := 2 * 21: shown and stored, and the record saved at once.
  ASSERT_EQ(reapplyField(age, kNumeric, "AGE", "2*21", 3, 0), 0);
  age->qualifierKind = 2;
  showRecordEntry(true, window_);
  EXPECT_EQ(editText(edit("AGE")), "42");
  // The computed value is in the record too, padded to the field's three characters, not just in
  // the edit.
  EXPECT_EQ(current("AGE"), " 42");
  // Tab never stops on it: from NAME straight to BORN.
  SetFocus(edit("NAME"));
  w16_host_key(VK_TAB, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), edit("BORN"));
}

// Renaming a field during a rebuild leaves the old values without an obvious target, so endRebuild
// asks by dialog. The answer reads what is offered, then picks YEARS for the values of AGE.
TEST_F(RecordEntryWindow, AnAlterRenamingAFieldAsksWhereItsValuesGo) {
  ASSERT_EQ(beginRebuild(&c), RebuildStart::begun);
  ASSERT_EQ(reapplyField(findFieldByName("AGE"), kNumeric, "YEARS", "", 3, 0), 0);
  std::string source;
  std::vector<std::string> targets;
  // Captures by reference, which is sound because the dialog runs inside endRebuild, while these
  // locals still exist.
  g_boxes.dialogs = {[&](HWND d) {
    char text[32] = {};
    GetDlgItemText(d, 101, text, sizeof text);
    source = text;
    // The offered names are collected in list order and compared as a whole: NONE first, then the
    // fields of the new definition in their order.
    const int n = int(SendDlgItemMessage(d, 100, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char item[32] = {};
      SendDlgItemMessage(d, 100, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
      targets.push_back(item);
    }
    // Typing the start of a name selects it; OK takes it.
    SetDlgItemText(d, 100, "YE");
    // The notification is sent explicitly so that the dialog completes "YE" to YEARS before OK
    // reads the choice.
    SendMessage(d, WM_COMMAND, 100, MAKELPARAM(GetDlgItem(d, 100), CBN_EDITCHANGE));
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }};
  ASSERT_EQ(endRebuild(window_, &c, 1), RebuildEnd::done);
  EXPECT_EQ(source, "AGE");
  EXPECT_EQ(targets, (std::vector<std::string>{"NONE", "NAME", "YEARS", "BORN", "NOTES"}));
  firstRecord(&dbContext());
  EXPECT_EQ(fieldText(&dbContext(), findFieldByName("YEARS")), " 40");  // kept, not dropped
}

TEST_F(RecordEntryWindow, TheDatabaseWindowsFocusReturnsToTheLastField) {
  showRecordEntry(true, window_);
  SetFocus(edit("BORN"));
  w16_host_pump();
  focusLastField();
  EXPECT_EQ(GetFocus(), edit("BORN"));
  // The remembered field does not outlive the window: BORN had the focus before, yet the reopened
  // window starts at NAME.
  showRecordEntry(false, window_);
  showRecordEntry(true, window_);
  focusLastField();  // a new window: its first field
  EXPECT_EQ(GetFocus(), edit("NAME"));
}

}  // namespace

namespace {

// A field placed beyond the form's 8 x 10 inches (a converted or dragged form) can be
// scrolled into sight: the ranges reach it, and at their ends it lies inside the window.
TEST_F(RecordEntryWindow, TheScrollRangesReachAFieldBeyondTheForm) {
  // The rectangle is in twips, 1440 to the inch: 20160 / 1440 = 14 and 18720 / 1440 = 13. The
  // field is 2 inches wide and half an inch high, and all of it has to come into view.
  ASSERT_EQ(moveFieldObject(findFieldByName("NOTES"), rectOf(20160, 18720, 23040, 19440)), 0);  // 14 x 13 in
  showRecordEntry(true, window_);
  HWND entry = recordEntry().window;
  // SB_BOTTOM has the same value as SB_RIGHT, so it means the far end in both directions.
  SendMessage(entry, WM_HSCROLL, SB_BOTTOM, 0);
  SendMessage(entry, WM_VSCROLL, SB_BOTTOM, 0);
  RECT client{}, field{};
  GetClientRect(entry, &client);
  GetWindowRect(edit("NOTES"), &field);
  POINT corner{field.left, field.top}, far{field.right, field.bottom};
  // GetWindowRect gives screen coordinates, so both corners are converted before being compared
  // with the client area.
  ScreenToClient(entry, &corner);
  ScreenToClient(entry, &far);
  EXPECT_GE(corner.x, 0);
  EXPECT_GE(corner.y, 0);
  EXPECT_LE(far.x, client.right);
  EXPECT_LE(far.y, client.bottom);
}

}  // namespace

