// The order and places of the labels drawLabelPage prints, read back from the text-out
// records of a metafile it drew each page into: positions from a later first label, copies
// going round the records, a range of records, a label's lines stopping at its bottom edge,
// and an envelope's From and To addresses.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include <w16/byte_io.h>

#include "label_fixture.h"
#include "label_merge.h"

namespace labels_test {
namespace {

using labels::state;

// One text drawn: where, what, and the rectangle it was clipped to.
struct Drawn {
  int x, y;
  std::string text;
  bool clipped;
  RECT clip;
};

// The text-out records of a metafile, in the order they were drawn.
std::vector<Drawn> textOuts(HGLOBAL bits) {
  std::vector<Drawn> out;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
  if (!p) return out;
  w16::ByteReader in(std::span<const uint8_t>(p, GlobalSize(bits)));
  in.skip(18);  // the header
  while (in.ok && in.left() >= 6) {
    const size_t start = in.at;
    const uint32_t words = in.u32();
    const uint16_t function = in.u16();
    if (words < 3 || function == 0) break;
    if (function == META_EXTTEXTOUT) {
      Drawn d{};
      d.y = in.i16();
      d.x = in.i16();
      const uint16_t count = in.u16();
      const uint16_t options = in.u16();
      d.clipped = (options & ETO_CLIPPED) != 0;
      if (options & (ETO_CLIPPED | ETO_OPAQUE)) {
        d.clip.left = in.i16();
        d.clip.top = in.i16();
        d.clip.right = in.i16();
        d.clip.bottom = in.i16();
      }
      d.text = std::string(in.text(count));
      out.push_back(d);
    } else if (function == META_TEXTOUT) {
      Drawn d{};
      const uint16_t count = in.u16();
      d.text = std::string(in.text(count));
      in.skip(count % 2);
      d.y = in.i16();
      d.x = in.i16();
      out.push_back(d);
    }
    in.seek(start + size_t(words) * 2);
  }
  GlobalUnlock(bits);
  return out;
}

class LabelPageOrder : public LabelModule {
 protected:
  void SetUp() override {
    LabelModule::SetUp();
    usePdfPrinter();
  }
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
  void setLines(const std::vector<std::string>& lines) {
    for (int k = 0; k < labels::kLines; ++k)
      SetWindowText(labels::lineField(k), k < int(lines.size()) ? lines[k].c_str() : "");
    labels::readJobLines();
  }
  // A comma-separated file of records "R1" to "Rn" as the job's source, written by Python.
  void csvSource(int records) {
    std::string script = "import csv\nw = csv.writer(open('" + data_ + "/order.csv', 'w', newline=''))\n";
    script += "for k in range(1, " + std::to_string(records + 1) + "):\n    w.writerow(['R%d' % k])\n";
    std::ofstream(data_ + "/order.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + data_ + "/order.py").c_str()), 0);
    std::strcpy(state().job.source, (dosPath(data_) + "\\order.csv").c_str());
    state().job.source_type = state().job.merge.type = 1;
  }
  // The print state as the print dialog leaves it, the source open as printing opens it;
  // records 0 prints the lines as they stand.
  void beginPrint(DWORD records, DWORD first_record, int copies, int first_label) {
    labels::PrintState& p = labels::printState();
    p.copies = copies;
    p.first_label = first_label;
    p.first_record = first_record;
    p.list = 0;
    if (records) {
      ASSERT_TRUE(labels::prepareMerge());
      p.merge_kind = labels::kSourceRecords;
      p.records = records;
      ASSERT_GT(_DATABASE(state().job.merge.type, p.data_file, 1), 0);
      merging_ = true;
    } else {
      p.merge_kind = labels::kNoMerge;
      p.records = 0;
    }
    p.labels = int64_t(std::max<DWORD>(records, 1)) * copies;
    const labels::LabelJobRecord& j = state().job;
    _UTINITPRINT(0, 1, j.rows * j.columns);
  }
  void endPrint() {
    if (merging_) _DATABASE(state().job.merge.type, labels::printState().data_file, 0);
    merging_ = false;
    _UTINITPRINT(0, 0, 0);
    labels::releaseMergeFields();
  }
  // What drawLabelPage prints on one page.
  std::vector<Drawn> page(int64_t number) {
    const HDC dc = CreateMetaFile(nullptr);
    labels::drawLabelPage(number, dc, 1, 0, 0);
    const HGLOBAL bits = GetMetaFileBits(CloseMetaFile(dc));
    std::vector<Drawn> drawn = textOuts(bits);
    GlobalFree(bits);
    return drawn;
  }
  // The position (from 1) whose first line starts at the text's place, or 0.
  int positionOf(const Drawn& d) const {
    const labels::LabelJobRecord& j = state().job;
    for (int p = 0; p < j.rows * j.columns; ++p) {
      const RECT r = labelRect(p + 1);
      if (d.x == r.left + j.text_left && d.y == r.top + j.text_top) return p + 1;
    }
    return 0;
  }
  RECT labelRect(int position) const {
    const labels::LabelJobRecord& j = state().job;
    const int row = (position - 1) / j.columns, column = (position - 1) % j.columns;
    const int left = j.page_left + column * (j.width + j.gap_x), top = j.page_top + row * (j.height + j.gap_y);
    return RECT{int16_t(left), int16_t(top), int16_t(left + j.width), int16_t(top + j.height)};
  }
  bool merging_ = false;
};

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LabelPageOrder, PositionsAndRecordsOfEachPage) {
  struct Case {
    const char* what;
    int records;  // in the source; 0 prints a line without fields
    DWORD merged, first_record;
    int copies, first_label;
    // page -> position -> text
    std::map<int, std::map<int, std::string>> expected;
  };
  auto run = [](int from, int to, const std::string& text) {
    std::map<int, std::string> m;
    for (int p = from; p <= to; ++p) m[p] = text;
    return m;
  };
  std::map<int, std::string> from_five, after_five;
  for (int p = 5; p <= 30; ++p) from_five[p] = "R" + std::to_string((p - 5) % 3 + 1);
  for (int p = 1; p <= 4; ++p) after_five[p] = "R" + std::to_string((26 + p - 1) % 3 + 1);
  const Case cases[] = {
      {"copies 30 from label 5, no fields", 0, 0, 1, 30, 5, {{0, run(5, 30, "Same")}, {1, run(1, 4, "Same")}, {2, {}}}},
      {"from label 6, the end of a row", 0, 0, 1, 2, 6, {{0, run(6, 7, "Same")}}},
      {"three records twice", 3, 3, 1, 2, 1,
       {{0, {{1, "R1"}, {2, "R2"}, {3, "R3"}, {4, "R1"}, {5, "R2"}, {6, "R3"}}}, {1, {}}}},
      {"range 3 to 7", 9, 5, 3, 1, 1, {{0, {{1, "R3"}, {2, "R4"}, {3, "R5"}, {4, "R6"}, {5, "R7"}}}}},
      {"three records ten times from label 5", 3, 3, 1, 10, 5, {{0, from_five}, {1, after_five}, {2, {}}}},
  };
  ASSERT_TRUE(start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    thirtyUp();
    if (c.records) {
      ASSERT_NO_FATAL_FAILURE(csvSource(c.records));
      setLines({"{1}"});
    } else {
      state().job.source[0] = 0;
      state().job.source_type = state().job.merge.type = -1;
      setLines({"Same"});
    }
    ASSERT_NO_FATAL_FAILURE(beginPrint(c.merged, c.first_record, c.copies, c.first_label));
    for (const auto& [number, expected] : c.expected) {
      std::map<int, std::string> printed;
      for (const Drawn& d : page(number)) {
        if (d.text == " ") continue;  // the empty lines below, each drawn as a blank
        const int position = positionOf(d);
        ASSERT_GT(position, 0) << d.text << " at " << d.x << ", " << d.y << " on page " << number;
        EXPECT_TRUE(d.clipped && sameRect(d.clip, labelRect(position))) << "clipped to its label, position " << position;
        EXPECT_EQ(printed.count(position), 0u) << "one label at position " << position;
        printed[position] = d.text;
      }
      EXPECT_EQ(printed, expected) << "page " << number;
    }
    endPrint();
  }
}

// A label draws its lines down from the text top, each the line height below the last, and
// stops before a line that would cross its bottom edge: a line ending on the edge is drawn.
TEST_F(LabelPageOrder, LinesStopAtTheLabelsBottom) {
  ASSERT_TRUE(start());
  std::vector<std::string> lines;
  for (int k = 0; k < labels::kLines; ++k) lines.push_back("L" + std::to_string(k));
  auto drawnWithHeight = [&](int height) {
    thirtyUp();
    state().job.rows = 2;
    state().job.height = int16_t(height);
    setLines(lines);
    beginPrint(0, 1, 1, 1);
    std::vector<Drawn> drawn = page(0);
    endPrint();
    return drawn;
  };
  const std::vector<Drawn> tall = drawnWithHeight(31680 / 2 - 720);
  ASSERT_EQ(tall.size(), size_t(labels::kLines)) << "a tall label holds every line";
  const int line = tall[1].y - tall[0].y, text_top = state().job.text_top;
  ASSERT_GT(line, 0);
  struct Case {
    int height;
    size_t lines;
  } cases[] = {{text_top + 3 * line, 3}, {text_top + 3 * line + line / 2, 3}, {text_top + 3 * line - 1, 2},
               {text_top + line, 1}, {text_top + 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const std::vector<Drawn> drawn = drawnWithHeight(c.height);
    ASSERT_EQ(drawn.size(), c.lines);
    for (size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_EQ(drawn[k].text, lines[k]);
      EXPECT_EQ(drawn[k].y, labelRect(1).top + text_top + int(k) * line) << k;
    }
  }
}

// An envelope prints lines 0 to 3 at the From position and lines 5 to 8 at the To
// position; lines 4 and 9 are never printed. Every line is clipped to the envelope placed
// at the From position.
TEST_F(LabelPageOrder, EnvelopeFromAndToLines) {
  ASSERT_TRUE(start());
  labels::setJobDefaults(state().job, 1, printer_);
  labels::modeStep(0);
  setLines({"F0", "F1", "F2", "F3", "X4", "T5", "T6", "T7", "T8", "X9"});
  const labels::LabelJobRecord& j = state().job;
  ASSERT_TRUE(j.envelope());
  ASSERT_NO_FATAL_FAILURE(beginPrint(0, 1, 1, 1));
  const std::vector<Drawn> drawn = page(0);
  endPrint();
  std::vector<std::string> texts;
  for (const Drawn& d : drawn) texts.push_back(d.text);
  ASSERT_EQ(texts, (std::vector<std::string>{"F0", "F1", "F2", "F3", "T5", "T6", "T7", "T8"}));
  const int line = drawn[1].y - drawn[0].y;
  ASSERT_GT(line, 0);
  const RECT envelope{j.page_left, j.page_top, int16_t(j.page_left + j.width), int16_t(j.page_top + j.height)};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(texts[k]);
    const bool from = k < 4;
    EXPECT_EQ(drawn[k].x, from ? j.page_left + j.text_left : j.gap_x);
    EXPECT_EQ(drawn[k].y, (from ? j.page_top + j.text_top : j.gap_y) + (from ? k : k - 4) * line);
    EXPECT_TRUE(drawn[k].clipped && sameRect(drawn[k].clip, envelope));
  }
}

}  // namespace
}  // namespace labels_test
