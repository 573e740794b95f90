// A form of five fields and two texts built by keys alone through the menu's entry points,
// saved as a database: python3-dbf reads its table, and the definition read back holds
// the same rectangles, texts and indexes.
#include "design_host.h"

#include <cstdio>
#include <string>
#include <vector>

#include "create_indexes_dialog.h"
#include "db_lifecycle.h"
#include "index_table.h"
#include "kdf_file.h"
#include "layout_design_ids.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// A form is built by queued key answers, written to disk and checked twice, by a separate Python
// process and by reading it back. createField and createText each queue an answer for the
// definition dialog and one for the position dialog before they call the menu's entry point, which
// opens both. The objects are recorded before the context is discarded, then compared with those
// read into a new context.
const char kPython[] = "/usr/bin/python3";

// Prints each field of the table as "name type length decimals".
const char kReadFields[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
for name in t.field_names:
    info = t.field_info(name)
    print("%s %s %d %d" % (name.upper(), chr(info.field_type) if isinstance(info.field_type, int) else info.field_type, info.length, info.decimal))
t.close()
)";

// Collects the standard output of a shell command. A command that cannot be started gives an empty
// string, and the exit status is dropped, so a failure shows only through the text.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// A missing interpreter or module prints no "1", so the exact comparison covers both; the error
// text is thrown away.
bool pythonDbf() { return run(std::string(kPython) + " -c 'import dbf; print(1)' 2>/dev/null") == "1\n"; }

struct FieldByKeys {
  const char* name;
  int type;
  const char* size;      // null: the type's own
  const char* decimals;  // null: as shown
  const char* left;      // inches
  const char* top;
};

class FormByKeys : public DesignHost {
 protected:
  void createField(const FieldByKeys& f) {
    // The answer runs after this statement, so it holds its own copy of f. The strings behind its
    // pointers are not copied and must live until then.
    answers().push_back([f](HWND d) {
      typeInto(d, IDC_FIELD_NAME, f.name);
      chooseType(d, f.type);
      if (f.size) {
        // Alt+S moves to the size edit by its mnemonic, after the type has set its default there.
        press(d, 'S', W16_MOD_ALT);
        type(d, f.size);
      }
      if (f.decimals) typeInto(d, IDC_FIELD_DECIMALS, f.decimals);
      press(d, VK_RETURN);
    });
    answerPosition(f.left, f.top);
    createObjectFromMenu(designer_, kKindFormField);
  }
  void createText(const char* text, const char* left, const char* top) {
    answers().push_back([text](HWND d) {
      type(d, text);
      press(d, VK_RETURN);
    });
    answerPosition(left, top);
    createObjectFromMenu(designer_, kKindFormText);
  }
  // Answers the position dialog: Alt+H leads to the distance from the left, Alt+V to the distance
  // from the top, both typed in inches.
  static void answerPosition(const char* left, const char* top) {
    answers().push_back([left, top](HWND d) {
      press(d, 'H', W16_MOD_ALT);
      type(d, left);
      press(d, 'V', W16_MOD_ALT);
      type(d, top);
      press(d, VK_RETURN);
    });
  }
};

struct Placed {
  std::string name;
  RECT rect;
};

// Fields first, then texts, each in list order, so two forms can be compared entry by entry. Names
// and rectangles are copied and stay valid when the context goes.
std::vector<Placed> formObjects() {
  std::vector<Placed> out;
  for (FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f))
    out.push_back({fieldName(fieldDef(f->fieldNumber)), f->rect});
  for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t))
    out.push_back({std::string(textOf(t)), t->rect});
  return out;
}

// As strings the entries can be compared directly, and a mismatch prints readable names and
// coordinates.
std::vector<std::string> shown(const std::vector<Placed>& objects) {
  std::vector<std::string> out;
  for (const Placed& p : objects) out.push_back(p.name + " " + show(p.rect));
  return out;
}

TEST_F(FormByKeys, AFormBuiltByKeysIsSavedAndReadBack) {
  const FieldByKeys fields[] = {
      {"CUSTOMER", kCharacter, "30", nullptr, "1.5", "0.5"},
      {"ORDERED", kDate, nullptr, nullptr, "1.5", "1"},
      {"AMOUNT", kNumeric, "9", "2", "1.5", "1.5"},
      {"PAID", kLogical, nullptr, nullptr, "4", "1.5"},
      {"NOTES", kMemo, "40", "3", "0.25", "2.5"},
  };
  for (const FieldByKeys& f : fields) createField(f);
  createText("Customer:", "0.25", "0.5");
  createText("Ordered:", "0.25", "1");
  ASSERT_EQ(dbContext().fields, 5);
  ASSERT_EQ(dbContext().textObjects, 2);
  // The message is read only when the check fails, so an empty list is not indexed.
  EXPECT_TRUE(messages().empty()) << messages()[0];

  // Indexes on CUSTOMER and AMOUNT, chosen by keys.
  answers().push_back([](HWND d) {
    // Alt+1 and Alt+2 go to the choices for the first and second index. One Down reaches the first
    // field, so each choice starts with no field selected.
    press(d, '1', W16_MOD_ALT);
    press(d, VK_DOWN);  // CUSTOMER
    press(d, '2', W16_MOD_ALT);
    press(d, VK_DOWN);
    press(d, VK_DOWN);
    press(d, VK_DOWN);  // AMOUNT (form order: CUSTOMER, ORDERED, AMOUNT)
    press(d, VK_RETURN);
  });
  ASSERT_EQ(runCreateIndexesDialog(host_, "SHOP"), 1);
  ASSERT_EQ(dbContext().indexes, 2);

  std::string dos = "Z:" + dir_.string() + "/SHOP.KDF";
  // The database code takes a DOS path: "/tmp/a" becomes "Z:\tmp\a".
  for (char& c : dos) c = c == '/' ? '\\' : c;
  recomputeRecordOffsets();
  ASSERT_EQ(createDatabase(&dbContext(), dos), CreateResult::created);
  const std::vector<Placed> placed = formObjects();

  // The fields the independent reader sees.
  fs::path table;
  // The table is found by its extension in either case, so the test does not depend on how its
  // name was written.
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf") table = entry.path();
  ASSERT_FALSE(table.empty());
  if (pythonDbf()) {
    const fs::path script = dir_ / "fields.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(kReadFields, f);
      std::fclose(f);
    }
    // Date, Logical and Memo have the fixed lengths 8, 1 and 10. The 40 typed for NOTES is its
    // width on the form and does not appear in the table.
    EXPECT_EQ(run(std::string(kPython) + " " + script.string() + " " + table.string()),
              "CUSTOMER C 30 0\nORDERED D 8 0\nAMOUNT N 9 2\nPAID L 1 0\nNOTES M 10 0\n");
  } else {
    // A missing library fails the test and does not skip it, but the read-back below still runs.
    ADD_FAILURE() << "python3-dbf is not installed";
  }

  // Read back, the definition gives the same objects and indexes.
  discardContext();
  // A fresh context, so what is compared below can come only from the file.
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(readDefinition(&dbContext(), dos, OpenPurpose::look), ReadResult::read);
  EXPECT_EQ(shown(formObjects()), shown(placed));
  ASSERT_EQ(dbContext().indexes, 2);
  EXPECT_EQ(fieldName(indexFieldName(1)), "CUSTOMER");
  EXPECT_EQ(fieldName(indexFieldName(2)), "AMOUNT");
  // The positions typed, snapped to the grid; the memo field three lines high.
  const RECT notes = findFieldByName("NOTES")->rect;
  // At 1440 twips to the inch, 0.25 is 360 and 2.5 is 3600. Both are multiples of the 360-twip
  // grid, so snapping leaves them as typed.
  EXPECT_EQ(notes.left, 360);
  EXPECT_EQ(notes.top, 3600);
  const LayoutEditState& s = layoutState();
  EXPECT_EQ(notes.bottom - notes.top, s.lineHeight / 2 + 3 * s.lineHeight + pixelTwips());
  const RECT amount = findFieldByName("AMOUNT")->rect;
  // 1.5 inches is 2160 twips, or 6 grid steps, in both directions.
  EXPECT_EQ(amount.left, 2160);
  EXPECT_EQ(amount.top, 2160);
}

}  // namespace
}  // namespace design_test

