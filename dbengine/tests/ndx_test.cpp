/*
 * Exercises the index calls on files made in a test folder. The fixture creates and opens one
 * index, pads keys to its width and wraps adding, removing, finding and walking; the tests compare
 * return codes, walk order or the raw bytes of the file. The file is a run of 512-byte pages: a
 * header, then tree pages that start with a 4-byte entry count. Tests that look at those bytes
 * close or flush the index first. create() has to run before the other helpers, which need its
 * handle and key width.
 */
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kvdbw_test;

namespace {

// Reads a little-endian number. The top byte is widened before the shift because an int holding
// 80h or more, shifted by 24, would reach its sign bit. The caller keeps at + 3 inside the vector,
// as operator[] does not check.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

using Walk = std::vector<std::pair<std::string, DWORD>>;

class IndexTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = test_folder();
    path = folder + "/i.ndx";
  }

  // A failed ASSERT ends only this helper: the test that called it goes on, with the failure
  // recorded.
  void create(int key_length, char type = 'C') {
    ASSERT_EQ(_DBICREAT(dos(path).c_str(), "UPPER(NAME)", WORD(key_length), WORD(type)), DB_OK);
    // Number and date keys take 8 bytes whatever length is asked for, so create(0, 'N') still
    // leaves a length of 8.
    length = type == 'C' ? key_length : 8;
    ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &h, slots.indexes), DB_OK);
  }

  // Pads with blanks, or cuts, to the full key width: at a width of 10, JONES gets five blanks.
  // The engine is handed data() of the result, so all length bytes must be there.
  std::string key(const std::string& text) const {
    std::string k = text;
    k.resize(size_t(length), ' ');
    return k;
  }

  void add(const std::string& text, DWORD record) {
    ASSERT_EQ(_DBAKEY(h, key(text).data(), record, slots.indexes), DB_OK) << text;
  }

  // Hands back the code instead of asserting, because tests also expect DB_NOTFOUND from a
  // removal.
  WORD remove(const std::string& text, DWORD record) { return _DBRMVKEY(h, key(text).data(), record, slots.indexes); }

  // DB_OK means an equal key, DB_NEXTKEY that record belongs to the next greater key, and DB_EOF
  // that no key is as great.
  WORD find(const std::string& text, DWORD& record) { return _DBTKEY(h, key(text).data(), &record, slots.indexes); }

  // Steps from one end until a call returns something other than DB_OK, which covers both a normal
  // end and an error. It moves the current position of the index.
  Walk walk(bool backward = false) {
    Walk out;
    // _DBFWD stands past the last key, so that the first _DBPKEY returns that key; _DBREWIND
    // stands before the first one for _DBNKEY.
    backward ? _DBFWD(h, slots.indexes) : _DBREWIND(h, slots.indexes);
    char k[DB_MAX_KEYLEN + 1] = {};
    DWORD record;
    WORD rc;
    while ((rc = backward ? _DBPKEY(h, k, &record, slots.indexes) : _DBNKEY(h, k, &record, slots.indexes)) == DB_OK) {
      std::string text(k, size_t(length));
      // Takes the padding off again. For a key of blanks only, find_last_not_of gives npos, npos +
      // 1 wraps to 0 and the text becomes empty.
      text.erase(text.find_last_not_of(' ') + 1);
      out.emplace_back(text, record);
    }
    last_step = rc;
    return out;
  }

  // Forces what follows to work from the file, and puts the position back before the first key.
  void reopen() {
    ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
    ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &h, slots.indexes), DB_OK);
  }

  std::string folder, path;
  SlotTables slots;
  LPVOID h = nullptr;
  // Bytes one key takes in the file; key() and walk() depend on it.
  int length = 0;
  // The code that ended the last walk(), DB_BOF after a complete backward one.
  WORD last_step = 0;
};

}  // namespace

// An entry is two 4-byte numbers and the key, and a page has 508 bytes left after its count. A key
// of 100 bytes gives 508 / 108 = 4 entries a page, 8 bytes give 508 / 16 = 31 and 1 byte gives 508
// / 9 = 56.
TEST_F(IndexTest, CreateWritesHeaderAndEmptyRoot) {
  struct Case { int length; char type; uint16_t key_length, per_page, key_type; };
  const Case cases[] = {{100, 'C', 100, 4, 0}, {8, 'c', 8, 31, 0}, {1, 'C', 1, 56, 0},
                        {30, 'd', 8, 31, 1}, {0, 'N', 8, 31, 1}};
  for (const auto& c : cases) {
    // Each pass creates over the file of the pass before and must get a fresh one again.
    ASSERT_EQ(_DBICREAT(dos(path).c_str(), "NAME", WORD(c.length), WORD(c.type)), DB_OK);
    auto b = file_bytes(path);
    ASSERT_EQ(b.size(), 1024u);
    // The header starts with the page number of the root, followed by the next free page.
    EXPECT_EQ(u32_at(b, 0), 1u);
    EXPECT_EQ(u32_at(b, 4), 2u);
    EXPECT_EQ(u16_at(b, 12), c.key_length) << c.length;
    EXPECT_EQ(u16_at(b, 14), c.per_page) << c.length;
    EXPECT_EQ(u16_at(b, 16), c.key_type) << c.length;
    EXPECT_EQ(u16_at(b, 18), c.key_length + 8) << c.length;
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 28), "NAME");
    EXPECT_EQ(u32_at(b, 512), 0u);
  }
  struct Bad { const char* expression; int length; char type; WORD rc; };
  const std::string longest(350, 'A'), too_long(351, 'A');
  // An expression of 350 characters passes and one of 351 does not. Length 0 fails for 'C', while
  // the cases above accept it for 'N'.
  const Bad bad[] = {{"", 10, 'C', DB_BADEXPR},          {too_long.c_str(), 10, 'C', DB_BADEXPR},
                     {"NAME", 0, 'C', DB_FAIL},           {"NAME", 101, 'C', DB_FAIL},
                     {"NAME", 10, 'X', DB_FAIL},          {longest.c_str(), 10, 'C', DB_OK}};
  for (const auto& c : bad)
    EXPECT_EQ(_DBICREAT(dos(path).c_str(), c.expression, WORD(c.length), WORD(c.type)), c.rc) << c.length;
}

TEST_F(IndexTest, KeyExpressionReadsBack) {
  create(20);
  char type = 0;
  char expression[DB_MAX_KEYEXPR + 1];
  WORD expression_length;
  BYTE key_length;
  ASSERT_EQ(_DBKEXPR(h, &type, expression, &expression_length, &key_length, slots.indexes), DB_OK);
  EXPECT_EQ(type, 'C');
  EXPECT_STREQ(expression, "UPPER(NAME)");
  EXPECT_EQ(expression_length, 11);
  EXPECT_EQ(key_length, 20);
  ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  // Overwrites the expression and the bytes behind it with 400 letters, so that no end is found
  // within the permitted length. The open still succeeds; it is _DBKEXPR that reports the damage.
  patch_bytes(path, 24, std::vector<uint8_t>(400, 'E'));
  ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &h, slots.indexes), DB_OK);
  EXPECT_EQ(_DBKEXPR(h, &type, expression, &expression_length, &key_length, slots.indexes), DB_BADNDX);
}

// Letter case does not count in the order, so "jones" with record 3 comes before "JONES" with
// record 5, yet the key is stored as it was given. Adding the same key and record twice succeeds
// and keeps one entry. Record number 0 is refused.
TEST_F(IndexTest, EqualKeysOrderByRecordNumber) {
  create(10);
  add("JONES", 5);
  add("JONES", 5);
  add("JONES", 7);
  add("jones", 3);
  add("ADAMS", 9);
  Walk expected = {{"ADAMS", 9}, {"jones", 3}, {"JONES", 5}, {"JONES", 7}};
  EXPECT_EQ(walk(), expected);
  EXPECT_EQ(_DBAKEY(h, key("X").data(), 0, slots.indexes), DB_BADRECNO);
}

// SMIZ lies between SMITH and SMYTHE, since T < Z and I < Y, so the search stops at record 2. A
// search also sets the position that _DBCKEY and _DBPKEY work from afterwards.
TEST_F(IndexTest, SearchStopsAtTheNextGreaterKey) {
  create(10);
  add("SMITH", 1);
  add("SMYTHE", 2);
  struct Case { const char* key; WORD rc; DWORD record; };
  const Case cases[] = {{"SMITH", DB_OK, 1}, {"smith", DB_OK, 1}, {"SMIZ", DB_NEXTKEY, 2},
                        {"A", DB_NEXTKEY, 1}, {"ZZ", DB_EOF, 0}};
  for (const auto& c : cases) {
    DWORD record = 0;
    EXPECT_EQ(find(c.key, record), c.rc) << c.key;
    if (c.rc != DB_EOF) {
      EXPECT_EQ(record, c.record) << c.key;
    }
  }
  DWORD record;
  char k[11];
  ASSERT_EQ(find("SMIZ", record), DB_NEXTKEY);
  EXPECT_EQ(_DBCKEY(h, k, &record, slots.indexes), DB_OK);
  EXPECT_EQ(std::string(k, 6), "SMYTHE");
  ASSERT_EQ(find("ZZ", record), DB_EOF);
  EXPECT_EQ(_DBCKEY(h, k, &record, slots.indexes), DB_EOF);
  EXPECT_EQ(_DBPKEY(h, k, &record, slots.indexes), DB_OK) << "back from past the end: the last key";
  EXPECT_EQ(record, 2u);
}

// With no keys at all the answer is DB_NOTFOUND, not the DB_EOF that a search past the last key of
// a filled index gives.
TEST_F(IndexTest, EmptyIndexAnswersNotFound) {
  create(10);
  DWORD record;
  char k[11];
  EXPECT_EQ(find("A", record), DB_NOTFOUND);
  EXPECT_EQ(_DBNKEY(h, k, &record, slots.indexes), DB_NOTFOUND);
  EXPECT_EQ(remove("A", 1), DB_NOTFOUND);
}

TEST_F(IndexTest, RootSplitWithFourEntriesPerPage) {
  // A full leaf splits in halves, but for an entry past its end, which starts the new
  // leaf alone (keys added in order then fill their leaves).
  struct Case {
    std::vector<int> order;
    uint32_t left, right;
    char left_greatest, right_first;
  };
  // In the first case 1, 2, 4, 5 fill the leaf and 3 splits it into {1, 2} and {4, 5}, then joins
  // the right half: 2 and 3 entries. In the second, 5 lies past the end and starts a leaf alone: 4
  // and 1.
  const Case cases[] = {
      {{1, 2, 4, 5, 3}, 2, 3, '2', '3'},
      {{1, 2, 3, 4, 5}, 4, 1, '4', '5'},
  };
  for (const Case& c : cases) {
    create(100);
    for (int i : c.order) {
      add(std::to_string(i), DWORD(i));
      DWORD record;
      find("0", record);  // each key goes into the tree in the order given
    }
    ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
    auto b = file_bytes(path);
    EXPECT_EQ(u32_at(b, 0), 3u) << "new root on the page after the new sibling";
    EXPECT_EQ(u32_at(b, 4), 4u);
    // Child page, record number and 100 key bytes: 4 + 4 + 100. The key therefore starts 8 bytes
    // into an entry.
    const size_t es = 108;
    EXPECT_EQ(u32_at(b, 512), c.left) << "left leaf";
    EXPECT_EQ(u32_at(b, 1024), c.right) << "right leaf";
    EXPECT_EQ(u32_at(b, 1536), 1u) << "the root's count leaves out its pointer-only entry";
    EXPECT_EQ(u32_at(b, 1536 + 4), 1u);
    EXPECT_EQ(b[1536 + 4 + 8], c.left_greatest) << "left child's greatest key";
    // The second root entry carries only its child pointer, page 2, which is why the count above
    // is 1 for two children.
    EXPECT_EQ(u32_at(b, 1536 + 4 + es), 2u);
    EXPECT_EQ(b[1024 + 4 + 8], c.right_first);
  }
}

TEST_F(IndexTest, SteppingAtTheEnds) {
  create(10);
  // The record number is the letter's code, so the record alone tells which key a step reached.
  for (const char* k : {"B", "A", "C"}) add(k, DWORD(k[0]));
  reopen();
  char k[11];
  DWORD record;
  // After an open the position is before the first key, where there is no current key yet.
  EXPECT_EQ(_DBCKEY(h, k, &record, slots.indexes), DB_BOF);
  ASSERT_EQ(_DBNKEY(h, k, &record, slots.indexes), DB_OK) << "right after open: the first key";
  EXPECT_EQ(record, DWORD('A'));
  EXPECT_EQ(_DBPKEY(h, k, &record, slots.indexes), DB_BOF);
  // Stepping again beyond an end repeats the code and does not move further; the same is checked
  // at the other end below.
  EXPECT_EQ(_DBPKEY(h, k, &record, slots.indexes), DB_BOF);
  ASSERT_EQ(_DBFWD(h, slots.indexes), DB_OK);
  ASSERT_EQ(_DBPKEY(h, k, &record, slots.indexes), DB_OK);
  EXPECT_EQ(record, DWORD('C'));
  EXPECT_EQ(_DBNKEY(h, k, &record, slots.indexes), DB_EOF);
  EXPECT_EQ(_DBCKEY(h, k, &record, slots.indexes), DB_EOF);
  EXPECT_EQ(_DBNKEY(h, k, &record, slots.indexes), DB_EOF);
}

TEST_F(IndexTest, StepsAcrossDuplicatesOverPageBoundaries) {
  create(100);  // four entries a page: duplicates spread over many pages
  // Of the records 1 to 40, the 13 multiples of 3 get OTHER and the remaining 27 get SAME. They go
  // in from the highest down, against the order in which equal keys are kept.
  for (DWORD r = 40; r >= 1; --r) add(r % 3 ? "SAME" : "OTHER", r);
  Walk forward = walk();
  ASSERT_EQ(forward.size(), 40u);
  for (size_t i = 1; i < forward.size(); ++i) {
    ASSERT_LE(forward[i - 1].first, forward[i].first);
    if (forward[i - 1].first == forward[i].first) {
      // Strictly less: a record met twice under one key would mean that a step across a page
      // boundary repeated an entry.
      ASSERT_LT(forward[i - 1].second, forward[i].second);
    }
  }
  Walk backward = walk(true);
  EXPECT_EQ(last_step, DB_BOF);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
  // Removing one of the duplicates finds it in whichever page it lies.
  for (DWORD r = 1; r <= 40; r += 1) {
    if (r % 3) {
      EXPECT_EQ(remove("SAME", r), DB_OK) << r;
    }
  }
  EXPECT_EQ(walk().size(), 13u);
  EXPECT_EQ(remove("SAME", 1), DB_NOTFOUND);
}

// Even numbers go from the top down, then odd ones from the bottom up, so pages thin out before
// they empty. At the end the header must read as after a create: root 1, next free page 2, no
// entries.
TEST_F(IndexTest, RemovingEveryKeyResetsTheIndex) {
  create(100);
  for (int i = 1; i <= 30; ++i) add("K" + std::to_string(i), DWORD(i));
  for (int i = 30; i >= 1; i -= 2) ASSERT_EQ(remove("K" + std::to_string(i), DWORD(i)), DB_OK) << i;
  for (int i = 1; i <= 30; i += 2) ASSERT_EQ(remove("K" + std::to_string(i), DWORD(i)), DB_OK) << i;
  EXPECT_TRUE(walk().empty());
  ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  auto b = file_bytes(path);
  EXPECT_EQ(u32_at(b, 0), 1u);
  EXPECT_EQ(u32_at(b, 4), 2u);
  EXPECT_EQ(u32_at(b, 512), 0u);
}

// Random insertions and removals against an ordered model, with flushes and reopening
// on the way; keys of blanks, digits and capitals sort as bytes.
TEST_F(IndexTest, MatchesAnOrderedModel) {
  struct Shape { int length; int keys; };
  // Four entries a page make a deep tree, 56 a page a flat one. The second number is the count of
  // steps, not of keys left at the end.
  const Shape shapes[] = {{100, 600}, {8, 3000}, {1, 2000}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.length);
    std::filesystem::remove(path);
    create(shape.length);
    // Seeding with the key length makes each shape repeat the same sequence on every run.
    std::mt19937 random(uint32_t(shape.length));
    std::set<std::pair<std::string, DWORD>> model;
    const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int step = 0; step < shape.keys; ++step) {
      bool removing = !model.empty() && random() % 3 == 0;
      if (removing) {
        auto it = model.begin();
        std::advance(it, long(random() % model.size()));
        ASSERT_EQ(remove(it->first, it->second), DB_OK) << it->first;
        model.erase(it);
      } else {
        std::string text;
        // At most 6 characters and never more than the key holds; with length 1 each key is a
        // single character.
        int n = 1 + int(random() % unsigned(std::min(shape.length, 6)));
        for (int i = 0; i < n; ++i) text += alphabet[random() % 12];  // few letters: many duplicates
        // Starts at 1, because record number 0 is refused.
        DWORD record = 1 + random() % 500;
        add(text, record);
        // The set ignores a repeated pair just as the index does. Both orders agree on prefixes
        // too: "1" comes before "10" because the padding blank is below '0'.
        model.emplace(key(text).substr(0, text.size()), record);
      }
      if (step % 500 == 250) {
        ASSERT_EQ(_DBIFLSH(h, slots.indexes), DB_OK);
      }
      if (step % 1000 == 999) reopen();
    }
    Walk expected(model.begin(), model.end());
    EXPECT_EQ(walk(), expected);
    Walk backward = walk(true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    for (const auto& [text, record] : model) {
      DWORD found;
      ASSERT_EQ(find(text, found), DB_OK) << text;
      // Records start at 1, so {text, 0} sorts before every pair with that text and lower_bound
      // finds its lowest record.
      EXPECT_EQ(found, model.lower_bound({text, 0})->second) << "the first of equal keys";
    }
    reopen();
    EXPECT_EQ(walk(), expected);
    ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  }
}

// The values get records 1 to 6 in the order listed. Sorted they are -2, -0.001, 0, 3.5, 42 and
// 1e10, hence the records 2, 5, 4, 1, 6, 3. Comparing the stored bytes would not give this order.
TEST_F(IndexTest, NumberKeysOrderAsDoubles) {
  create(0, 'N');
  const double values[] = {3.5, -2, 1e10, 0, -1e-3, 42};
  for (size_t i = 0; i < std::size(values); ++i)
    ASSERT_EQ(_DBAKEY(h, &values[i], DWORD(i + 1), slots.indexes), DB_OK);
  std::vector<DWORD> order;
  double k;
  DWORD record;
  while (_DBNKEY(h, &k, &record, slots.indexes) == DB_OK) order.push_back(record);
  EXPECT_EQ(order, (std::vector<DWORD>{2, 5, 4, 1, 6, 3}));
  char type;
  BYTE key_length;
  // Results that are not wanted may be passed as null pointers.
  ASSERT_EQ(_DBKEXPR(h, &type, nullptr, nullptr, &key_length, slots.indexes), DB_OK);
  EXPECT_EQ(type, 'N');
  EXPECT_EQ(key_length, 8);
}

// The tree a flush wrote is never written over: a copy of the file taken at any moment
// afterwards holds exactly the keys of that flush.
TEST_F(IndexTest, FlushedTreeSurvivesLaterChanges) {
  create(100);
  std::set<std::pair<std::string, DWORD>> flushed;
  for (int i = 0; i < 40; ++i) {
    // 7 and 40 share no factor, so i * 7 % 40 gives each of K0 to K39 once, in scattered order.
    add("K" + std::to_string(i * 7 % 40), DWORD(i + 1));
    flushed.emplace("K" + std::to_string(i * 7 % 40), DWORD(i + 1));
  }
  ASSERT_EQ(_DBIFLSH(h, slots.indexes), DB_OK);
  std::string copy = folder + "/copy.ndx";
  for (int i = 40; i < 140; ++i) {
    add("K" + std::to_string(i * 7 % 140), DWORD(i + 1));
    // Every second change also removes a flushed key. j runs from 0 at i = 40 to 39 at i = 118, so
    // from then on none of the flushed keys is left in the live index, while the copy must still
    // show them all.
    if (int j = (i - 40) / 2; i % 2 == 0 && j < 40) {
      ASSERT_EQ(remove("K" + std::to_string(j * 7 % 40), DWORD(j + 1)), DB_OK);
    }
    write_bytes(copy, file_bytes(path));
    // The copy gets its own slot table, apart from the one that holds the live index.
    SlotTables other;
    LPVOID c;
    ASSERT_EQ(_DBIOPEN(dos(copy).c_str(), &c, other.indexes), DB_OK);
    std::set<std::pair<std::string, DWORD>> seen;
    char k[101];
    DWORD record;
    while (_DBNKEY(c, k, &record, other.indexes) == DB_OK) {
      std::string text(k, 100);
      seen.emplace(text.substr(0, text.find(' ')), record);
    }
    ASSERT_EQ(seen, flushed) << "after change " << i;
    ASSERT_EQ(_DBICLOSE(c, other.indexes), DB_OK);
  }
}

TEST_F(IndexTest, DamagedHeadersAreRefused) {
  create(10);
  for (int i = 0; i < 30; ++i) add("K" + std::to_string(i), DWORD(i + 1));
  ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  const auto good = file_bytes(path);
  struct Case { const char* what; size_t at; std::vector<uint8_t> bytes; WORD rc; };
  // The undamaged header has key length 10, entry size 18 and 508 / 18 = 28 entries a page. Forty
  // entries of 18 bytes would need 720 bytes, more than a page.
  const Case cases[] = {
      {"key type", 16, {2, 0}, DB_BADNDX},          {"key length 0", 12, {0, 0}, DB_BADNDX},
      {"key length 101", 12, {101, 0}, DB_BADNDX},  {"entry size", 18, {9, 0}, DB_BADNDX},
      {"entries per page 0", 14, {0, 0}, DB_BADNDX}, {"entries per page 40", 14, {40, 0}, DB_BADNDX},
      {"root 0", 0, {0, 0, 0, 0}, DB_BADNDX},       {"root past next free", 0, {9, 0, 0, 0}, DB_BADNDX},
      {"next free past the file", 4, {99, 0, 0, 0}, DB_BADNDX},
      {"number key of 10 bytes", 16, {1, 0}, DB_BADNDX},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
    write_bytes(path, bytes);
    LPVOID handle = nullptr;
    EXPECT_EQ(_DBIOPEN(dos(path).c_str(), &handle, slots.indexes), c.rc) << c.what;
  }
  // A refused open must not keep a slot: __NDXOFF gives 1 for every one of them.
  for (int i = 0; i < DB_SLOTS; ++i)
    EXPECT_EQ(__NDXOFF(slots.indexes + i * DB_INDEX_SLOT_BYTES, slots.indexes), 1);
  // A rounded entry size, as other writers make it, is accepted.
  auto rounded = good;
  // 10 + 8 = 18 rounded up to a multiple of 4 is 20, and 508 / 20 gives 25 entries. Only the open
  // is tested, since the pages still hold entries of 18 bytes.
  rounded[18] = 20;
  rounded[14] = 25;
  write_bytes(path, rounded);
  LPVOID handle;
  EXPECT_EQ(_DBIOPEN(dos(path).c_str(), &handle, slots.indexes), DB_OK);
}

TEST_F(IndexTest, DamagedPagesStopTheWalk) {
  create(100);
  for (int i = 0; i < 40; ++i) add("K" + std::to_string(100 + i), DWORD(i + 1));
  ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  const auto good = file_bytes(path);
  const uint32_t root = u32_at(good, 0);
  // The first entry follows the page's 4-byte count and begins with its child page.
  const size_t first_child = root * 512 + 4;
  struct Case { const char* what; size_t at; uint32_t value; };
  const Case cases[] = {
      {"child beyond the next free page", first_child, 999},
      {"child that is the root", first_child, root},
      {"count above the page's room", root * 512, 60},
      {"leaf count above the page's room", 512, 5},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    for (int i = 0; i < 4; ++i) bytes[c.at + size_t(i)] = uint8_t(c.value >> (8 * i));
    write_bytes(path, bytes);
    // The header is intact, so the open succeeds; the damage shows only when a step reaches the
    // page.
    ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &h, slots.indexes), DB_OK) << c.what;
    WORD rc;
    char k[101];
    DWORD record;
    // There are 40 keys, so 100 steps can only mean a walk that goes round in circles.
    int steps = 0;
    while ((rc = _DBNKEY(h, k, &record, slots.indexes)) == DB_OK) ASSERT_LT(++steps, 100) << c.what;
    EXPECT_EQ(rc, DB_FAIL) << c.what;
    EXPECT_EQ(_DBCKEY(h, k, &record, slots.indexes), DB_BOF) << "the stack was reset";
    ASSERT_EQ(_DBICLOSE(h, slots.indexes), DB_OK);
  }
}
