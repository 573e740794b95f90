// Every reader of the module's own files, given many damaged forms of a good file (each
// byte changed in turn, and every length cut short), either reads it or refuses it, and
// never reads past the bytes it was given (the address sanitizer checks that).
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "kdf_file.h"
#include "list_view_file.h"
#include "report_file.h"

using namespace kvdbmn;

namespace {

template <class Read>
void forEachDamagedForm(const std::vector<uint8_t>& good, Read read) {
  for (size_t cut = 0; cut < good.size(); ++cut) read(std::vector<uint8_t>(good.begin(), good.begin() + cut));
  for (size_t at = 0; at < good.size(); ++at)
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
      std::vector<uint8_t> bad = good;
      bad[at] = value;
      read(bad);
    }
}

TEST(DamagedFiles, DefinitionReaderStaysInsideItsBytes) {
  setNoticeSource(testNotice);
  int refused = 0;
  forEachDamagedForm(fixtureBytes("people.kdf"), [&](const std::vector<uint8_t>& bytes) {
    initContext();
    if (parseDefinition(bytes) != DefinitionRead::ok) ++refused;
    discardContext();
  });
  EXPECT_GT(refused, 797);  // at least every cut form
}

TEST(DamagedFiles, ReportReaderStaysInsideItsBytes) {
  initContext();
  forEachDamagedForm(fixtureBytes("people.rp1"), [&](const std::vector<uint8_t>& bytes) {
    REPORTDEF& r = dbContext().report;
    ASSERT_EQ(initReportDef(&r), 1);
    bool headerless = false;
    parseReport(bytes, &r, &headerless);
  });
  discardContext();
}

TEST(DamagedFiles, ListViewReaderStaysInsideItsBytes) {
  initContext();
  ASSERT_EQ(parseDefinition(fixtureBytes("people.kdf")), DefinitionRead::ok);
  forEachDamagedForm(fixtureBytes("people.lv0"), [&](const std::vector<uint8_t>& bytes) {
    if (parseListView(bytes)) {
      buildListOrder();
      for (int i = 0; listOrder()[i] != -1; ++i) {
        ASSERT_LT(i, kMaxListColumns);
        ASSERT_GE(listOrder()[i], 0);
        ASSERT_LT(listOrder()[i], 4);
      }
    }
  });
  discardContext();
}

}  // namespace

