// Converting other programs' database files: dBase tables made by python3-dbf, read back
// from the new database by python3-dbf, and QZB:Tessaly files scripted block by block.
#include "table_conversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "date_display.h"
#include "db_lifecycle.h"
#include "file_access.h"
#include "fixture_files.h"
#include "host_folder.h"
#include "module_messages.h"
#include "record_access.h"

using namespace kvdbmn;

namespace {

// kRow is one and a half cell heights, the step from the top of one converted row to the next, so
// a second field is expected at top 301.
constexpr int kCellWidth = 100, kCellHeight = 200, kRow = 300;

// Every table's rows as python3-dbf reads them: fields by position, deleted or not.
constexpr char kRows[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage=sys.argv[2])
t.open()
for r in t:
    out = []
    for v in r:
        if isinstance(v, str): v = v.rstrip()
        if isinstance(v, float): v = '%.2f' % v
        out.append(str(v))
    print('|'.join(out))
t.close()
)";

// Shared fixture: c refers to the one global context, which convertTable leaves closed. A test
// therefore converts first and calls open() only when it wants to look at the new form or its
// records.
struct Conversion : testing::Test {
  HostFolder folder;
  FormCell cell{kCellWidth, kCellHeight, nullptr};
  DBCONTEXT& c = dbContext();

  // The date settings are global state, so they go back to their defaults here and no test depends
  // on what an earlier one set.
  void SetUp() override {
    setNoticeSource(testNotice);
    intlDate() = IntlDate{};
  }
  // Closes whatever the test left open and takes any waiting messages, so that neither reaches the
  // next test.
  void TearDown() override {
    closeDatabase(&c);
    discardContext();
    takeModuleMessages();
  }
  // Searches the host folder without regard to the case of the file's stem, so "SRC" finds
  // src.dbf. base must be given in capitals, because only the stem found on disk is raised; an
  // empty string means no such table.
  std::string hostTable(const std::string& base) {
    for (const auto& e : std::filesystem::directory_iterator(folder.host)) {
      std::string stem = e.path().stem().string();
      for (char& ch : stem) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (stem == base && (e.path().extension() == ".DBF" || e.path().extension() == ".dbf")) return e.path().string();
    }
    return {};
  }
  // Trailing blanks are stripped and floats printed with two decimals, so two tables compare equal
  // here even if they differ in padding or in a third decimal.
  std::string rows(const std::string& base, const char* codepage = "cp1252") {
    return folder.python(kRows, hostTable(base) + " " + codepage);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the checks after the
  // call still run.
  void open(const std::string& base) {
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, folder.dos(base + ".KDF")), OpenResult::opened);
  }
  // Names come in the order of the field object list, not by field number, so comparing them also
  // checks how the fields are arranged on the form.
  std::vector<std::string> fieldNames() {
    std::vector<std::string> names;
    for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) names.push_back(fieldName(fieldDef(f->fieldNumber)));
    return names;
  }
};

TEST_F(Conversion, DbaseTableOfEveryTypeWithMemosAndADeletedRecord) {
  // The three rows hold the edge cases between them: a missing date, an empty logical value, a
  // negative number, an empty memo, a letter outside ASCII and a memo of two lines. Bob is marked
  // deleted to show what becomes of the mark.
  ASSERT_EQ(folder.python(R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'name C(20); price N(8,2); born D; ok L; notes M; rate F(10,3)', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Ann', 12.5, datetime.date(1961, 2, 3), True, 'first memo', 1.25))
t.append(('Bob', -3, None, False, '', 0))
t.append(('Cy\u00e9', 0.5, datetime.date(2024, 12, 31), None, 'a longer memo\r\nof two lines', 7.5))
dbf.delete(t[1])
t.close()
print('ok')
)", folder / "src.dbf"), "ok\n");
  // The source is read by the same script as the result, so the expected text needs no copy of
  // python3-dbf's formatting.
  const std::string expected = rows("SRC");
  const ConversionOutcome out = convertTable(SourceKind::dbase, folder.dos("src.dbf"), folder.dos("PEOPLE.KDF"), cell, false);
  EXPECT_EQ(out.message, 0) << out.detail;
  EXPECT_TRUE(out.created);
  EXPECT_EQ(out.written, 3u);
  EXPECT_EQ(out.notWritten, 0u);
  EXPECT_FALSE(out.memoMissing);
  EXPECT_EQ(c.table, nullptr);  // left closed
  // python3-dbf finds every value, the deleted record made active, the memo texts carried.
  EXPECT_EQ(rows("PEOPLE"), expected);
  // rows() doesn't show deletion marks, so they are counted separately: 0 although one source
  // record had been deleted. Record 2, counted from zero, is the one with the two-line memo.
  EXPECT_EQ(folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open()
print(sum(1 for r in t if dbf.is_deleted(r)), t[2].notes)
t.close()
)", hostTable("PEOPLE")), "0 a longer memo\r\nof two lines\n");
  open("PEOPLE");
  EXPECT_EQ(fieldNames(), (std::vector<std::string>{"NAME", "PRICE", "BORN", "OK", "NOTES", "RATE"}));
  const FIELDOBJ* name = findFieldByName("NAME");
  // Labels at the left edge, fields at 13 character widths, one row each.
  EXPECT_EQ(int(name->rect.left), 13 * kCellWidth);
  // The box is one character wider than the 20 characters of the field: 1300 + 21 * 100 = 3400.
  EXPECT_EQ(int(name->rect.right), 13 * kCellWidth + 21 * kCellWidth);
  EXPECT_EQ(int(name->rect.top), 1);
  EXPECT_EQ(int(findFieldByName("PRICE")->rect.top), kRow + 1);
  // The source's F field is expected to arrive as an ordinary N field.
  EXPECT_EQ(fieldDef(findFieldByName("RATE")->fieldNumber)->type, 'N');
  // One label for each of the six fields, carrying the field's name.
  EXPECT_EQ(c.textObjects, 6);
  EXPECT_EQ(std::string(textOf(firstTextObject(formTextHead()))), "NAME");
}

TEST_F(Conversion, DbaseCharactersOfADosTableAreConvertedFromOem) {
  // The same word is stored with different bytes: the u with two dots is 81h in code page 437 and
  // FCh in 1252. Both results are read back as 1252, so only a real conversion of the first table
  // gives equal text.
  ASSERT_EQ(folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'name C(10); n N(5,0)', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Z\u00fcrich', 42))
t.close()
t = dbf.Table(sys.argv[2], 'name C(10); n N(5,0)', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Z\u00fcrich', 42))
t.close()
print('ok')
)", (folder / "dos.dbf") + " " + (folder / "win.dbf")), "ok\n");
  // The last argument asks for the conversion from OEM characters; it is true only for the table
  // written in the DOS code page.
  EXPECT_TRUE(convertTable(SourceKind::dbase, folder.dos("dos.dbf"), folder.dos("FROMDOS.KDF"), cell, true).created);
  EXPECT_TRUE(convertTable(SourceKind::dbase, folder.dos("win.dbf"), folder.dos("FROMWIN.KDF"), cell, false).created);
  EXPECT_EQ(rows("FROMDOS"), "Z\u00fcrich|42\n");
  EXPECT_EQ(rows("FROMWIN"), "Z\u00fcrich|42\n");
}

// A table of python3-dbf with its header patched: the cases a definition refuses.
struct PatchCase {
  // Names the case in failure messages, since one test runs them all.
  const char* what;
  const char* fields;
  int offset;         // byte patched, -1 none
  std::string bytes;  // what goes there
  // Expected message number and, below it, the expected detail: the name of the field refused, or
  // empty when the fault lies in the table as a whole.
  int message;
  std::string detail;
};

TEST_F(Conversion, DbaseSourcesRefusedBeforeAnythingIsMade) {
  std::string many;
  // Builds "f0 C(2); f1 C(2)" and so on up to f125. The fields are narrow, 252 characters
  // together, so that their number is what gets refused and not the record's length. The string
  // must outlive cases, which keeps a pointer into it.
  for (int i = 0; i < 126; ++i) many += (i ? "; f" : "f") + std::to_string(i) + " C(2)";
  // Offsets follow the dBase layout: a 32-byte header, then 32 bytes for each field, so 32 + 32 is
  // where B begins, with its type at +11 and its width at +16. Offset 10 is the record length,
  // really 5 + 4 + 1 = 10 and patched to 32. A width of 30 also upsets the record length, yet the
  // field is what must be reported.
  const std::vector<PatchCase> cases = {
      {"an unknown type", "a C(5); b N(4,0)", 32 + 32 + 11, "X", kStringTypeRefused, "B"},
      {"a width no field has", "a C(5); b N(4,0)", 32 + 32 + 16, std::string(1, char(30)), kStringFieldRefused, "B"},
      {"a bad name", "a C(5); b N(4,0)", 32 + 32, std::string("1B\0", 3), kStringFieldRefused, "1B"},
      {"a record length that disagrees", "a C(5); b N(4,0)", 10, std::string("\x20\0", 2), kStringNotDbase, ""},
      {"more fields than a database holds", many.c_str(), -1, "", kStringTooManyFields, ""},
  };
  for (const PatchCase& k : cases) {
    // The single quotes keep the field list, which has blanks and semicolons, together as one
    // argument.
    ASSERT_EQ(folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], sys.argv[2], dbf_type='db3'); t.open(dbf.READ_WRITE); t.append(); t.close()
print('ok')
)", (folder / "bad.dbf") + " '" + k.fields + "'"), "ok\n") << k.what;
    if (k.offset >= 0) {
      // Opening for both reading and writing keeps the contents; ios::out alone would empty the
      // table before the patch.
      std::fstream f(folder / "bad.dbf", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(k.offset);
      f.write(k.bytes.data(), std::streamsize(k.bytes.size()));
    }
    const ConversionOutcome out = convertTable(SourceKind::dbase, folder.dos("bad.dbf"), folder.dos("NEW.KDF"), cell, false);
    EXPECT_EQ(out.message, k.message) << k.what;
    EXPECT_EQ(out.detail, k.detail) << k.what;
    EXPECT_FALSE(out.created) << k.what;
    // Every case uses the same target name, so files left behind by one refusal would make the
    // following cases fail as well.
    EXPECT_FALSE(fileExists(folder.dos("NEW.KDF"))) << k.what;
    EXPECT_FALSE(fileExists(folder.dos("NEW.DBF"))) << k.what;
  }
}

TEST_F(Conversion, DbaseNamesEqualWithoutCaseAreNumbered) {
  ASSERT_EQ(folder.python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'name C(5); other C(5)', dbf_type='db3'); t.open(dbf.READ_WRITE); t.append(('a', 'b')); t.close()
print('ok')
)", folder / "dup.dbf"), "ok\n");
  {
    // Offset 64 is the second field's descriptor. Six bytes cover "other" and its ending zero, so
    // nothing of the old name remains behind "name".
    std::fstream f(folder / "dup.dbf", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(64);
    f.write("name\0\0", 6);
  }
  ASSERT_TRUE(convertTable(SourceKind::dbase, folder.dos("dup.dbf"), folder.dos("DUP.KDF"), cell, false).created);
  open("DUP");
  // The first field keeps the plain name and the later one gets the number.
  EXPECT_EQ(fieldNames(), (std::vector<std::string>{"NAME", "NAME001"}));
  EXPECT_EQ(c.total, 1u);
}

// ---- QZB:Tessaly files, written block by block -----------------------------------------

constexpr uint8_t kAttribute = 0x07, kAttributeGoesOn = 0x47;

// Builds a source file in memory: a 128-byte first block with the signature at offset 9, then the
// form's blocks, then the blocks of each record. Every record starts a block of its own, however
// short the one before it was.
struct FolFile {
  std::string form;     // the form text stream
  std::vector<std::string> records;  // each record's value stream
  std::string signature = "VOLTIKDB3";
  // A value below 128 cuts the file off inside its first block, and bytes() then adds no other
  // blocks.
  size_t firstBlock = 128;

  // A text item: the head byte, each character with its attribute, the kind, the end.
  static std::string item(const std::string& text, uint8_t kind = 0x81, uint8_t lastAttribute = kAttribute) {
    // An item takes 1 + 2 * characters + 1 + 2 bytes when it has a kind, so "Item0" makes 14. With
    // kind 0 no kind byte is written, and lastAttribute replaces the attribute of the last
    // character.
    std::string s(1, char(0x10));
    for (size_t i = 0; i < text.size(); ++i) {
      // Blanks within the text are written as 80h.
      s += text[i] == ' ' ? char(0x80) : text[i];
      s += char(i + 1 == text.size() && !kind ? lastAttribute : kAttribute);
      if (i + 1 == text.size() && !kind && lastAttribute & 0x40) s += char(0x01);
    }
    if (kind) s += char(kind);
    s += std::string("\0\0", 2);
    return s;
  }
  static std::string value(const std::string& v) { return std::string(1, char(0x01)) + v + std::string(1, '\0'); }

  // Cuts a stream into 128-byte blocks padded with zeros. The first block has the mark first and
  // its data at firstData; later ones have the mark more and data from offset 2, which leaves 126
  // bytes each. The loop tests at its end, so an empty stream still makes one block.
  static void blocks(std::string& out, const std::string& stream, uint8_t first, size_t firstData, uint8_t more) {
    size_t at = 0;
    bool start = true;
    do {
      std::string b(128, '\0');
      b[0] = char(start ? first : more);
      const size_t data = start ? firstData : 2;
      const size_t n = std::min(stream.size() - at, 128 - data);
      b.replace(data, n, stream.substr(at, n));
      out += b;
      at += n;
      start = false;
    } while (at < stream.size());
  }
  std::string bytes() const {
    std::string out(128, '\0');
    out.replace(9, signature.size(), signature);
    // The cut comes after the signature is placed; at 100 bytes the signature, in bytes 9 to 17,
    // is still whole.
    out.resize(firstBlock);
    if (firstBlock < 128) return out;
    blocks(out, form, 130, 9, 2);
    for (const std::string& r : records) blocks(out, r, 129, 5, 1);
    return out;
  }
};

struct Tessaly : Conversion {
  ConversionOutcome convert(const FolFile& file, const std::string& base = "FORM") {
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before convertTable opens it.
    std::ofstream(folder / "src.fol", std::ios::binary) << file.bytes();
    return convertTable(SourceKind::tessaly, folder.dos("src.fol"), folder.dos(base + ".KDF"), cell, false);
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) out.emplace_back(textOf(t));
    return out;
  }
  // Returns the field at its full width, padding included, from record n counted from 1. It needs
  // open() first, because it reads through the shared context and the form's field list.
  std::string value(uint32_t n, const char* name) {
    std::vector<char> record(c.recordLength + 1);
    uint8_t removed = 0;
    EXPECT_TRUE(readRecordInto(&c, n, record.data(), &removed));
    const FIELDOBJ* f = findFieldByName(name);
    return std::string(record.data() + f->recordOffset, fieldDef(f->fieldNumber)->width);
  }
};

TEST_F(Tessaly, FormItemsGiveLabelsAndNamedFields) {
  FolFile file;
  // Besides the default, the kinds 82h, 83h and 85h each give a field, while the item of kind 84h
  // must leave neither label nor field. The repeated "Last name" forces a numbered field name.
  file.form = FolFile::item("Last name") + FolFile::item("Last name") + FolFile::item("Price/unit*total", 0x82) +
              FolFile::item("Born", 0x83) + FolFile::item("Paid", 0x85) + FolFile::item("Hidden", 0x84);
  // The values try the clean-up on the way: a carriage return at the end, leading blanks, a number
  // without its zero, a date with a two-digit year. The second record stops after one value, so
  // its other fields must come out blank.
  file.records = {FolFile::value("Smith\r") + FolFile::value("  Jones") + FolFile::value(".5") +
                      FolFile::value("12/31/85") + FolFile::value("Y"),
                  FolFile::value("Only")};
  const ConversionOutcome out = convert(file);
  ASSERT_EQ(out.message, 0) << out.detail;
  EXPECT_EQ(out.written, 2u);
  open("FORM");
  // Names hold 10 characters at most: the number takes three, leaving "LAST_NA", and
  // "Price/unit*total" is cut after its slash has become an underscore.
  EXPECT_EQ(fieldNames(), (std::vector<std::string>{"LAST_NAME", "LAST_NA001", "PRICE_UNIT", "BORN", "PAID"}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Last name", "Last name", "Price/unit*total", "Born", "Paid"}));
  const FIELDOBJ* last = findFieldByName("LAST_NAME");
  EXPECT_EQ(fieldDef(last->fieldNumber)->width, 40);
  // Two character widths right of the label, which is ten widths wide.
  EXPECT_EQ(int(last->rect.left), 10 * kCellWidth + 2 * kCellWidth);
  EXPECT_EQ(int(last->rect.top), 1);
  EXPECT_EQ(int(findFieldByName("LAST_NA001")->rect.top), kRow + 1);
  EXPECT_EQ(fieldDef(findFieldByName("PRICE_UNIT")->fieldNumber)->width, 18);
  EXPECT_EQ(fieldDef(findFieldByName("PRICE_UNIT")->fieldNumber)->decimals, 2);
  EXPECT_EQ(value(1, "LAST_NAME").substr(0, 6), "Smith ");
  EXPECT_EQ(value(1, "LAST_NA001").substr(0, 6), "Jones ");
  // The number is set to the right of its 18 characters with both decimals: 14 blanks and "0.50".
  EXPECT_EQ(value(1, "PRICE_UNIT"), std::string(14, ' ') + "0.50");
  EXPECT_EQ(value(1, "BORN"), "19851231");
  EXPECT_EQ(value(1, "PAID"), "Y");
  EXPECT_EQ(value(2, "LAST_NAME").substr(0, 5), "Only ");
  EXPECT_EQ(value(2, "BORN"), "        ");
}

TEST_F(Tessaly, AnItemAndAValueAcrossBlocks) {
  FolFile file;
  // The filler items put "Across" over the end of the first form block (119 bytes).
  for (int i = 0; i < 5; ++i) file.form += FolFile::item("Item" + std::to_string(i));  // 5 x 14 bytes
  file.form += FolFile::item("Filler text!", 0x81);  // 28 bytes: 98 in all
  // The item starts at byte 98, so 21 of its bytes fit in the first block: the head byte and the
  // ten characters of "Across blo". The rest must be joined from the next block.
  file.form += FolFile::item("Across blocks");
  // The value passes the 123 data bytes of a record's first block and is cut to the field's 40
  // characters. The "x" behind it shows that reading resumes at the right place after the cut.
  const std::string longValue(200, 'v');
  file.records = {FolFile::value(longValue) + FolFile::value("x")};
  ASSERT_EQ(convert(file).message, 0);
  open("FORM");
  const std::vector<std::string> names = fieldNames();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.back(), "ACROSS_BLO");
  EXPECT_EQ(labels().back(), "Across blocks");
  EXPECT_EQ(value(1, "ITEM0"), std::string(40, 'v'));
  EXPECT_EQ(value(1, "ITEM1").substr(0, 2), "x ");
}

TEST_F(Tessaly, AContinuedLabelHasNoFieldOfItsOwn) {
  FolFile file;
  // Kind 0 with the 40h bit in the last attribute: the text becomes a label, and the field takes
  // its name from the part that follows.
  std::string first = FolFile::item("Name of", 0, kAttributeGoesOn);
  // The next item part starts without a head byte.
  std::string second = FolFile::item("owner").substr(1);
  file.form = first + second;
  ASSERT_EQ(convert(file).message, 0);
  open("FORM");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Name of", "owner"}));
  EXPECT_EQ(fieldNames(), (std::vector<std::string>{"OWNER"}));
}

TEST_F(Tessaly, UnnamedFieldsAndRefusedFiles) {
  FolFile file;
  // Three items that yield no usable name: blanks only, digits only, and no text at all. The first
  // becomes UNNAMED and the others are numbered.
  file.form = std::string("\x10\x20\x20\x05", 4) + FolFile::item("123") + std::string("\x10\r\0", 3);
  ASSERT_EQ(convert(file).message, 0);
  open("FORM");
  EXPECT_EQ(fieldNames(), (std::vector<std::string>{"UNNAMED", "UNNAMED001", "UNNAMED002"}));
  // The conversions below start as in the other tests, with no database open and no context.
  closeDatabase(&c);
  discardContext();

  FolFile wrong;
  // Differs from the accepted signature in its last character only.
  wrong.signature = "VOLTIKDB2";
  ConversionOutcome out = convert(wrong, "WRONG");
  EXPECT_EQ(out.message, kStringNotTessaly);
  EXPECT_FALSE(fileExists(folder.dos("WRONG.KDF")));
  FolFile shortFile;
  shortFile.firstBlock = 100;
  out = convert(shortFile, "SHORT");
  EXPECT_EQ(out.message, kStringShortBlock);
  EXPECT_EQ(out.detail, "100");
  EXPECT_FALSE(fileExists(folder.dos("SHORT.KDF")));
}

}  // namespace

