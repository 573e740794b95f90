// "Define Field" driven by keys: the type rules, each check with its message and focus,
// changed fields moving to the last number with their index, refusals and a pool that
// cannot take the change keeping the field, Cancel and Delete.
#include "design_host.h"

#include <string>
#include <vector>

#include "field_def_dialog.h"
#include "index_table.h"
#include "layout_design_ids.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// The dialog is run modally with an answer queued beforehand, and the tests compare what it
// showed, what it returned and what it left in the database. The shared layout state decides what
// it works on: with editing off it makes a new field at placingRect, with editing on it opens the
// field in target. It returns 1 when the database was changed, by Enter or by Delete, and 0 when
// it was left by Escape. Field numbers are positions, so they shift when a field is removed or
// moved, and the tests look fields up by name.
struct Shown {
  std::string size, decimals, label;
  bool sizeEnabled = false, decimalsEnabled = false;
};

// Reads the controls while the dialog is open; the copy outlives it, so the comparison can wait
// until the run is over.
Shown shownIn(HWND d) {
  return {windowText(GetDlgItem(d, IDC_FIELD_SIZE)), windowText(GetDlgItem(d, IDC_FIELD_DECIMALS)),
          windowText(GetDlgItem(d, IDC_FIELD_DECIMALS_LABEL)), IsWindowEnabled(GetDlgItem(d, IDC_FIELD_SIZE)) != 0,
          IsWindowEnabled(GetDlgItem(d, IDC_FIELD_DECIMALS)) != 0};
}

class FieldDefDialog : public DesignHost {
 protected:
  // A new field through the dialog: name, type, size, decimals, qualifier; the answer of
  // any complaint is recorded and the dialog cancelled.
  struct Typed {
    const char* name;
    int type;
    const char* size;
    // Null leaves the edit as the chosen type set it, which suits a character field, where the
    // decimals are disabled.
    const char* decimals;
    // Typed without a null check, unlike size and decimals, so a field without a qualifier passes
    // an empty string.
    const char* qualifier;
  };
  struct Outcome {
    // Stays -1 until the dialog has returned. Focus and beeps stay 0 when the field is accepted.
    int result = -1;
    std::string complaint;
    int focus = 0;
    int beeps = 0;
  };
  // Fills in a new field and presses Enter. The outer answer queues a second one for the message
  // box, because the box opens inside that key press and must find its answer waiting.
  Outcome define(const Typed& t) {
    Outcome out;
    answers().push_back([&](HWND d) {
      typeInto(d, IDC_FIELD_NAME, t.name);
      // The type comes before size and decimals, because choosing a type resets both to its
      // defaults and would wipe out what was typed.
      chooseType(d, t.type);
      if (t.size) typeInto(d, IDC_FIELD_SIZE, t.size);
      if (t.decimals) typeInto(d, IDC_FIELD_DECIMALS, t.decimals);
      typeInto(d, IDC_FIELD_QUALIFIER, t.qualifier);
      // Drops beeps from the typing, so the count read after Enter belongs to the refusal.
      w16_host_reset_beep_count();
      answers().push_back([&](HWND box) {
        out.complaint = dialogTexts(box);
        EndDialog(box, IDOK);
      });
      press(d, VK_RETURN);
      // This still runs inside the dialog's own message loop. An accepted dialog may be hidden but
      // not yet destroyed, so both its existence and its visibility are tested.
      if (IsWindow(d) && IsWindowVisible(d)) {  // refused: the dialog stays
        // Focus and beeps are read before Escape, which closes the dialog and moves the focus
        // away.
        out.focus = GetDlgCtrlID(GetFocus());
        out.beeps = w16_host_beep_count();
        press(d, VK_ESCAPE);
      } else {
        answers().clear();  // no complaint came
      }
    });
    layoutState().editing = false;
    // An empty rectangle gives just the top left corner; the size of the object comes from what is
    // typed in the dialog.
    layoutState().placingRect = RECT{360, 360, 360, 360};
    out.result = runFieldDefDialog(host_);
    return out;
  }
  FIELDOBJ* field(const char* name) { return findFieldByName(name); }
  // Names in order of field number, so one comparison shows both which fields exist and how they
  // are numbered.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < dbContext().fields; ++i) out.push_back(fieldName(fieldDef(i)));
    return out;
  }
  // Opens the dialog on an existing field and runs the answer.
  int edit(FIELDOBJ* f, Answer a) {
    answers().push_back(std::move(a));
    layoutState().editing = true;
    layoutState().target = fieldObjectRef(f);
    const int result = runFieldDefDialog(host_);
    // Switched off again so that a later run in the same test makes a new field and does not open
    // this one.
    layoutState().editing = false;
    return result;
  }
};

TEST_F(FieldDefDialog, TypeChangesSetTheDefaultsAndWhatMayBeEdited) {
  std::vector<Shown> seen;
  answers().push_back([&](HWND d) {
    seen.push_back(shownIn(d));  // a new field
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_DELETE)));
    // The order makes each reset visible: Memo after Date brings size 10 back, Numeric after Memo
    // brings back the label "Decimals", and Character after Logical turns size 1 into 10 again.
    for (int type : {2, 4, 1, 3, 0}) {
      chooseType(d, type);
      seen.push_back(shownIn(d));
    }
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(runFieldDefDialog(host_), 0);
  struct Expected {
    const char* size;
    const char* decimals;
    const char* label;
    bool sizeEnabled, decimalsEnabled;
  };
  const Expected expected[] = {
      {"10", "0", "Decimals", true, false},  // new: Character 10
      {"8", "0", "Decimals", false, false},  // Date
      {"10", "1", "Lines", true, true},      // Memo: 10 and one line
      {"10", "0", "Decimals", true, true},   // Numeric
      {"1", "0", "Decimals", false, false},  // Logical
      {"10", "0", "Decimals", true, false},  // Character
  };
  // One entry for the new field and five for the type changes. A fatal check, since the loop below
  // uses the same index for both lists.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].size, expected[i].size) << i;
    EXPECT_EQ(seen[i].decimals, expected[i].decimals) << i;
    EXPECT_EQ(seen[i].label, expected[i].label) << i;
    EXPECT_EQ(seen[i].sizeEnabled, expected[i].sizeEnabled) << i;
    EXPECT_EQ(seen[i].decimalsEnabled, expected[i].decimalsEnabled) << i;
  }
  EXPECT_EQ(dbContext().fields, 0);
}

TEST_F(FieldDefDialog, EachCheckRefusesWithItsMessageAndItsEdit) {
  struct Case {
    Typed typed;
    const char* message;  // null: accepted
    int focus;
  };
  // The cases share one database, so their order matters: AGE, accepted first, is there for
  // "=AGE*2" and makes the later AGE a taken name. The refused SENIOR qualifiers have a space
  // after the name, a misspelt name and no value. PRICE asks for 4 decimals in 5 characters, and
  // the decimals with their point already fill all 5.
  const Case cases[] = {
      {{"AGE", 1, "3", "0", "AGE>17"}, nullptr, 0},
      {{"Total", 1, "8", "2", "total<1000"}, nullptr, 0},
      {{"TWICE", 1, "6", "0", "=AGE*2"}, nullptr, 0},
      {{"SENIOR", 1, "3", "0", "SENIOR >64"}, "Invalid Qualifier Definition.", IDC_FIELD_QUALIFIER},
      {{"SENIOR", 1, "3", "0", "SENIO>64"}, "Invalid Qualifier Definition.", IDC_FIELD_QUALIFIER},
      {{"SENIOR", 1, "3", "0", "SENIOR>"}, "Invalid Qualifier Definition.", IDC_FIELD_QUALIFIER},
      {{"BIG", 1, "19", "0", ""}, "Numeric Field Size Must Be Between 1 and 18.", IDC_FIELD_SIZE},
      {{"LONG", 0, "255", nullptr, ""}, "Field Size Must Be Between 1 and 254.", IDC_FIELD_SIZE},
      {{"NONE", 0, "0", nullptr, ""}, "Field Size Must Be Between 1 and 254.", IDC_FIELD_SIZE},
      {{"PRICE", 1, "5", "4", ""}, "Field Size Is Too Small To Display As Defined.", IDC_FIELD_SIZE},
      {{"1ST", 0, "5", nullptr, ""}, "Invalid Field Name.", IDC_FIELD_NAME},
      {{"AGE", 0, "5", nullptr, ""}, "Invalid Field Name.", IDC_FIELD_NAME},  // taken
      // The name is checked first, then the qualifier, then the size.
      {{"A B", 1, "19", "0", "X>1"}, "Invalid Field Name.", IDC_FIELD_NAME},
      {{"CODE", 1, "19", "0", "X>1"}, "Invalid Qualifier Definition.", IDC_FIELD_QUALIFIER},
  };
  for (const Case& c : cases) {
    const int before = dbContext().fields;
    const Outcome out = define(c.typed);
    if (!c.message) {
      EXPECT_EQ(out.result, 1) << c.typed.name << ": " << out.complaint;
      EXPECT_EQ(dbContext().fields, before + 1) << c.typed.name;
      continue;
    }
    // The refusal itself does not end the dialog; the 0 comes from the Escape that define presses
    // afterwards.
    EXPECT_EQ(out.result, 0) << c.typed.name;
    EXPECT_NE(out.complaint.find(c.message), std::string::npos) << c.typed.name << ": " << out.complaint;
    EXPECT_EQ(out.focus, c.focus) << c.typed.name;
    EXPECT_GE(out.beeps, 1) << c.typed.name;
    EXPECT_EQ(dbContext().fields, before) << c.typed.name << ": nothing added";
  }
  // "Total" was stored in capitals, and its qualifier "total<1000" was accepted in small letters.
  EXPECT_EQ(names(), (std::vector<std::string>{"AGE", "TOTAL", "TWICE"}));
  EXPECT_EQ(fieldDef(1)->decimals, 2);
}

TEST_F(FieldDefDialog, SizeAndDecimalsTakeOnlyDigits) {
  std::string size;
  answers().push_back([&](HWND d) {
    // The x and the minus sign are dropped one by one as they are typed, while the digits on
    // either side stay.
    typeInto(d, IDC_FIELD_SIZE, "1x2-");
    size = windowText(GetDlgItem(d, IDC_FIELD_SIZE));
    press(d, VK_ESCAPE);
  });
  runFieldDefDialog(host_);
  EXPECT_EQ(size, "12");
}

TEST_F(FieldDefDialog, AChangedFieldMovesToTheLastNumberWithItsIndex) {
  const RECT at{360, 360, 1800, 720};
  ASSERT_EQ(addField(kCharacter, "NAME", "", 20, at, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AGE", "", 3, RECT{360, 1080, 900, 1440}, 0), 0);
  ASSERT_EQ(addField(kDate, "BORN", "", 8, RECT{360, 1800, 1500, 2160}, 0), 0);
  // Made first, so this is index 1; the one on BORN is index 2.
  ASSERT_EQ(addIndex(field("NAME"), "people"), 0);
  ASSERT_EQ(addIndex(field("BORN"), "people"), 0);
  const int result = edit(field("NAME"), [](HWND d) {
    typeInto(d, IDC_FIELD_NAME, "FULLNAME");
    typeInto(d, IDC_FIELD_SIZE, "30");
    press(d, VK_RETURN);
  });
  EXPECT_EQ(result, 1);
  // Traced: NAME, AGE and BORN had the numbers 0, 1 and 2. The changed field goes to the end as 2,
  // so AGE moves down to 0 and BORN to 1.
  EXPECT_EQ(names(), (std::vector<std::string>{"AGE", "BORN", "FULLNAME"}));
  EXPECT_EQ(fieldDef(2)->width, 30);
  // The index stays index 1, on the changed field; the other one follows its field down.
  ASSERT_EQ(dbContext().indexes, 2);
  EXPECT_EQ(fieldName(indexFieldName(1)), "FULLNAME");
  EXPECT_EQ(indexDesc(1)->keyLength, 30);
  EXPECT_EQ(fieldName(indexFieldName(2)), "BORN");
  const RECT r = field("FULLNAME")->rect;
  EXPECT_EQ(r.left, 360);
  EXPECT_EQ(r.top, 360);
  // The new size counts for the object too: 30 + 1 characters wide, with the top left corner where
  // it was.
  EXPECT_EQ(r.right - r.left, 31 * layoutState().charWidth);

  // Made logical, the field can no longer be indexed: its index goes.
  edit(field("AGE"), [](HWND d) {
    chooseType(d, kLogical);
    press(d, VK_RETURN);
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"BORN", "FULLNAME", "AGE"}));
  // AGE had no index of its own, so both indexes remain although all three fields have new
  // numbers.
  EXPECT_EQ(dbContext().indexes, 2);
  edit(field("BORN"), [](HWND d) {
    chooseType(d, kMemo);
    press(d, VK_RETURN);
  });
  // BORN did have an index, and a memo field cannot keep it, so the count falls from 2 to 1.
  EXPECT_EQ(dbContext().indexes, 1);
  EXPECT_EQ(fieldName(indexFieldName(1)), "FULLNAME");
}

TEST_F(FieldDefDialog, ARefusedChangeKeepsThePreviousDefinitionAtTheLastNumber) {
  ASSERT_EQ(addField(kNumeric, "AGE", "", 3, RECT{360, 360, 900, 720}, 0), 0);
  ASSERT_EQ(addField(kCharacter, "NAME", "", 20, RECT{360, 1080, 2000, 1440}, 0), 0);
  ASSERT_EQ(addIndex(field("AGE"), "people"), 0);
  std::string complaint;
  const int result = edit(field("AGE"), [&](HWND d) {
    typeInto(d, IDC_FIELD_SIZE, "19");
    answers().push_back([&](HWND box) {
      complaint = dialogTexts(box);
      EndDialog(box, IDOK);
    });
    press(d, VK_RETURN);
    // Enter is refused and leaves the dialog open; without this Escape the modal call would not
    // return.
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(result, 0);
  EXPECT_NE(complaint.find("Numeric Field Size Must Be Between 1 and 18."), std::string::npos);
  // AGE had number 0 and now has 1, although its definition is unchanged. Its index has followed
  // it to the new number.
  EXPECT_EQ(names(), (std::vector<std::string>{"NAME", "AGE"}));
  EXPECT_EQ(fieldDef(1)->type, 'N');
  EXPECT_EQ(fieldDef(1)->width, 3);
  EXPECT_EQ(fieldName(indexFieldName(1)), "AGE");
  EXPECT_EQ(dbContext().fields, 2);
}

TEST_F(FieldDefDialog, APoolThatCannotTakeTheChangeKeepsTheField) {
  ASSERT_EQ(addField(kCharacter, "NAME", "", 20, RECT{360, 360, 2000, 720}, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AGE", "", 3, RECT{360, 1080, 900, 1440}, 0), 0);
  ASSERT_EQ(addIndex(field("NAME"), "people"), 0);
  MEMPOOL& pool = dbContext().pool;
  size_t used = 0;
  for (const PoolBlock& b : pool.blocks) used += b.bytes.size();
  // Fill the free room so that the next object cannot be allocated.
  std::vector<MEMHANDLE> filler;
  // With the limit at the size the blocks already have, the pool cannot grow. The loop then takes
  // the free room inside them, 16 bytes at a time, until an allocation fails.
  pool.byteLimit = used;
  while (MEMHANDLE h = poolAlloc(&pool, 16)) filler.push_back(h);
  std::string complaint;
  const int result = edit(field("NAME"), [&](HWND d) {
    typeInto(d, IDC_FIELD_NAME, "FULLNAME");
    answers().push_back([&](HWND box) {
      complaint = dialogTexts(box);
      EndDialog(box, IDOK);
    });
    press(d, VK_RETURN);
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(complaint.empty());  // the failure is reported
  // Here the order is unchanged too, unlike after a refused size: NAME keeps number 0 and its
  // index.
  EXPECT_EQ(names(), (std::vector<std::string>{"NAME", "AGE"}));
  EXPECT_EQ(dbContext().fields, 2);
  EXPECT_EQ(field("NAME")->fieldNumber, 0);
  EXPECT_EQ(fieldName(indexFieldName(1)), "NAME");
  // The handles were kept for this: the room is given back and the limit lifted, so that the pool
  // is usable again when the test ends.
  for (MEMHANDLE h : filler) poolFree(&pool, h);
  pool.byteLimit = SIZE_MAX;
}

TEST_F(FieldDefDialog, CancelLeavesTheFieldAndDeleteRemovesIt) {
  ASSERT_EQ(addField(kCharacter, "NAME", "", 20, RECT{360, 360, 2000, 720}, 0), 0);
  ASSERT_EQ(addField(kNumeric, "AGE", "", 3, RECT{360, 1080, 900, 1440}, 0), 0);
  EXPECT_EQ(edit(field("NAME"), [](HWND d) {
              typeInto(d, IDC_FIELD_NAME, "OTHER");
              chooseType(d, kDate);
              press(d, VK_ESCAPE);
            }),
            0);
  // Name and type were changed in the controls alone; without Enter nothing of it reaches the
  // definition.
  EXPECT_EQ(names(), (std::vector<std::string>{"NAME", "AGE"}));
  EXPECT_EQ(fieldDef(0)->type, 'C');
  EXPECT_EQ(fieldDef(0)->width, 20);
  // Delete returns 1, as an accepted change does, and AGE moves down from number 1 to 0.
  EXPECT_EQ(edit(field("NAME"), [](HWND d) { clickItem(d, IDC_DELETE); }), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"AGE"}));
  EXPECT_EQ(field("AGE")->fieldNumber, 0);
}

TEST_F(FieldDefDialog, AMemoFieldsObjectIsSizedByItsLines) {
  const Outcome out = define({"NOTES", kMemo, "20", "3", ""});
  ASSERT_EQ(out.result, 1) << out.complaint;
  FIELDOBJ* f = field("NOTES");
  ASSERT_NE(f, nullptr);
  const LayoutEditState& s = layoutState();
  const RECT r = f->rect;
  // Half a line, the 3 lines typed and one pixel. The number typed as decimals sets the height and
  // is not stored as decimal places.
  EXPECT_EQ(r.bottom - r.top, s.lineHeight / 2 + 3 * s.lineHeight + pixelTwips());
  EXPECT_EQ(r.right - r.left, 21 * s.charWidth);
  EXPECT_EQ(fieldDef(0)->type, 'M');
  // The 20 typed is the width of the object on the form; the field in the record keeps a memo's
  // fixed width of 10.
  EXPECT_EQ(fieldDef(0)->width, 10);
  EXPECT_EQ(dbContext().memoFields, 1);
  // Opened again, the dialog shows the object's size and lines.
  Shown shown;
  edit(f, [&](HWND d) {
    shown = shownIn(d);
    press(d, VK_ESCAPE);
  });
  // These come back from the object's rectangle, since the definition holds width 10 and not 20.
  EXPECT_EQ(shown.size, "20");
  EXPECT_EQ(shown.decimals, "3");
  EXPECT_EQ(shown.label, "Lines");
}

}  // namespace
}  // namespace design_test

