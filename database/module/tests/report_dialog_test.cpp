// The Report dialog by keys: ten named reports and New, Delete with its question, the
// Default report's limits, View and Print refused with their messages, the actions it
// ends with, the Report Title dialog and Help.
#include "report_host.h"

#include <string>
#include <vector>

#include "db_document_header.h"
#include "file_access.h"
#include "report_designer_ids.h"
#include "report_dialog.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// LB_GETTEXT copies without a length limit, so each buffer must be longer than the longest item.
// The dialog keeps names to 10 characters, which 64 bytes hold with room for the terminator.
std::vector<std::string> listItems(HWND d) {
  std::vector<std::string> items;
  const int n = int(SendDlgItemMessage(d, IDC_REPORT_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    SendDlgItemMessage(d, IDC_REPORT_LIST, LB_GETTEXT, WPARAM(i), LPARAM(text));
    items.emplace_back(text);
  }
  return items;
}

bool enabled(HWND d, int control) { return IsWindowEnabled(GetDlgItem(d, control)) != 0; }

// The report count and the names the definition file holds now, as a program reading it
// after a crash would find them.
struct FileReports {
  // Stays -1 when the file can't be read or is too short, so a failed read never looks like a file
  // with no reports.
  int count = -1;
  std::vector<std::string> names;
};
// Walks the layout by hand instead of using the module's own reader: the document header, then
// kReportSlots names of kReportNameBytes each, then 4 bytes that are skipped, then the 16-bit
// count.
FileReports reportsInFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FileReports out;
  // The 6 covers the 4 skipped bytes and the 2 of the count, so the reads of bytes[at] and
  // bytes[at + 1] below stay inside the buffer.
  if (!readWholeFile(path, bytes) || bytes.size() < kDocumentHeaderBytes + kReportSlots * kReportNameBytes + 6)
    return out;
  for (int i = 0; i < kReportSlots; ++i)
    out.names.emplace_back(reinterpret_cast<const char*>(bytes.data() + kDocumentHeaderBytes + i * kReportNameBytes));
  const size_t at = kDocumentHeaderBytes + kReportSlots * kReportNameBytes + 4;
  // Low byte first: the bytes 9 and 0 give 9. The shift binds tighter than the OR, so no
  // parentheses are needed.
  out.count = bytes[at] | bytes[at + 1] << 8;
  return out;
}
bool visible(HWND d, int control) { return IsWindowVisible(GetDlgItem(d, control)) != 0; }

class ReportDialog : public ReportHost {
 protected:
  // The answer has to be queued before the dialog opens, because runReportDialog returns only when
  // the dialog has ended. The return value is the action it ended with.
  int run(Answer a) {
    answers().push_back(std::move(a));
    return runReportDialog(host_);
  }
  // Expects the dialog to be open with New enabled. Enter here accepts the name and brings the
  // list back; it does not close the dialog, so calls can follow one another.
  void newReport(HWND d, const char* name) {
    press(d, 'N', W16_MOD_ALT);
    type(d, name);
    press(d, VK_RETURN);
  }
};

TEST_F(ReportDialog, TenNamedReportsThenNewIsGreyedUntilOneIsDeleted) {
  DBCONTEXT& c = dbContext();
  std::vector<std::string> shown;
  EXPECT_EQ(run([&](HWND d) {
              for (int i = 1; i <= 10; ++i) {
                EXPECT_TRUE(enabled(d, IDC_REPORT_NEW)) << i;
                // The tenth name is 15 characters long to show the cut to 10. The temporary string
                // behind c_str() lives until the whole call has returned, so the pointer stays
                // good while the name is typed.
                newReport(d, i == 10 ? "Quarterly Sales" : ("R" + std::to_string(i)).c_str());
                EXPECT_TRUE(visible(d, IDC_REPORT_LIST));
                EXPECT_FALSE(visible(d, IDC_REPORT_NAME));
              }
              EXPECT_FALSE(enabled(d, IDC_REPORT_NEW));
              EXPECT_TRUE(enabled(d, IDC_REPORT_BODY));
              EXPECT_TRUE(enabled(d, IDC_REPORT_DELETE));
              shown = listItems(d);
              press(d, VK_ESCAPE);
            }),
            kReportActionNone);
  // Ten new reports plus the Default entry, which sits at index 0. Report n is therefore at list
  // index n.
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[0], "Default");
  EXPECT_EQ(shown[1], "R1");
  EXPECT_EQ(shown[10], "Quarterly ");  // names keep 10 characters
  EXPECT_EQ(c.reports, 10);
  EXPECT_EQ(c.currentReport, 10);
  EXPECT_TRUE(fileExists(reportPath(&c, 10)));
  // The report number takes a single character at the end of the path, so report 10 ends in the
  // letter 'a'.
  EXPECT_EQ(reportPath(&c, 10).back(), 'a');
  // The definition file knows them at once, not only once the database closes.
  FileReports saved = reportsInFile(path_);
  EXPECT_EQ(saved.count, 10);
  ASSERT_EQ(saved.names.size(), size_t(kReportSlots));
  EXPECT_EQ(saved.names[0], "R1");
  EXPECT_EQ(saved.names[9], "Quarterly ");

  // Delete asks about the chosen report; Yes deletes it and ends the dialog.
  std::string question;
  EXPECT_EQ(run([&](HWND d) {
              press(d, 'R', W16_MOD_ALT);
              // Home goes to Default at index 0, so two Downs land on index 2 wherever the
              // selection was before.
              press(d, VK_HOME);
              press(d, VK_DOWN);
              press(d, VK_DOWN);  // R2
              // Alt+D opens the question from inside press(), so its answer must be in the queue
              // before the key is sent.
              answers().push_back([&](HWND box) {
                question = dialogTexts(box);
                EndDialog(box, IDYES);
              });
              press(d, 'D', W16_MOD_ALT);
            }),
            kReportActionDeleted);
  EXPECT_NE(question.find("Are you sure you wish to delete: R2"), std::string::npos) << question;
  // The later reports move down one place. Report 10's file is gone because only nine remain, and
  // R3 takes over number 2. reportNames leaves out Default, so report 2 is reportNames[1], while
  // currentReport stays 2 and now means R3.
  EXPECT_EQ(c.reports, 9);
  EXPECT_FALSE(fileExists(reportPath(&c, 10)));
  EXPECT_EQ(std::string(c.reportNames[1]), "R3");
  EXPECT_EQ(c.currentReport, 2);
  saved = reportsInFile(path_);
  EXPECT_EQ(saved.count, 9);
  EXPECT_EQ(saved.names[1], "R3");
  run([&](HWND d) {
    EXPECT_TRUE(enabled(d, IDC_REPORT_NEW));
    // A newly opened dialog selects the current report, and list index 2 is report 2 because
    // Default takes index 0.
    EXPECT_EQ(int(SendDlgItemMessage(d, IDC_REPORT_LIST, LB_GETCURSEL, 0, 0)), 2);
    press(d, VK_ESCAPE);
  });
}

TEST_F(ReportDialog, NewWithoutANameAndCancelComeBackToTheList) {
  run([&](HWND d) {
    press(d, 'N', W16_MOD_ALT);
    EXPECT_TRUE(visible(d, IDC_REPORT_NAME));
    EXPECT_FALSE(visible(d, IDC_REPORT_LIST));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_REPORT_NAME);
    // While a name is being typed the other commands are greyed, so none of them can act on a
    // report that doesn't exist yet.
    for (int control : {IDC_REPORT_BODY, IDC_REPORT_LAYOUT, IDC_REPORT_TITLE, IDC_REPORT_CRITERIA,
                        IDC_REPORT_CHARACTER, IDC_REPORT_VIEW, IDC_REPORT_NEW, IDC_REPORT_PRINT, IDC_REPORT_DELETE})
      EXPECT_FALSE(enabled(d, control)) << control;
    press(d, VK_RETURN);  // no name: the list again, still naming
    EXPECT_TRUE(visible(d, IDC_REPORT_LIST));
    EXPECT_TRUE(IsWindow(d));
    press(d, VK_ESCAPE);  // leaves the naming, not the dialog
    EXPECT_TRUE(IsWindowVisible(d));
    for (int control : {IDC_REPORT_LAYOUT, IDC_REPORT_TITLE, IDC_REPORT_CRITERIA, IDC_REPORT_CHARACTER,
                        IDC_REPORT_VIEW, IDC_REPORT_PRINT, IDC_REPORT_NEW})
      EXPECT_TRUE(enabled(d, control)) << control;
    EXPECT_FALSE(enabled(d, IDC_REPORT_BODY));  // Default
    EXPECT_FALSE(enabled(d, IDC_REPORT_DELETE));
    // The first Escape only ended the naming; this second one closes the dialog.
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(dbContext().reports, 0);
}

TEST_F(ReportDialog, TheDefaultReportTakesATitleButNoBodyAndIsNeverDeleted) {
  DBCONTEXT& c = dbContext();
  run([&](HWND d) {
    EXPECT_FALSE(enabled(d, IDC_REPORT_BODY));
    EXPECT_FALSE(enabled(d, IDC_REPORT_DELETE));
    answers().push_back([](HWND title) {
      type(title, "Sales of 1999");
      press(title, VK_RETURN);
    });
    press(d, 'I', W16_MOD_ALT);
    press(d, 'D', W16_MOD_ALT);  // greyed: nothing happens
    EXPECT_TRUE(IsWindowVisible(d));
    press(d, VK_ESCAPE);
  });
  // Default is not counted among the reports, even once it has a title of its own.
  EXPECT_EQ(c.reports, 0);
  // Reads slot 0 back into a separate definition, which proves that the title reached the file and
  // not just c.report. The objects read are released with freeReportObjects afterwards.
  REPORTDEF again{};
  ASSERT_EQ(readReportDef(&c, &again, 0), 0);
  EXPECT_EQ(std::string(reportTitle(&again)), "Sales of 1999");
  freeReportObjects(&again);
  // The title dialog shows the title, and Cancel keeps it.
  run([&](HWND d) {
    answers().push_back([](HWND title) {
      EXPECT_EQ(windowText(GetDlgItem(title, IDC_TITLE_EDIT)), "Sales of 1999");
      type(title, "x");
      press(title, VK_ESCAPE);
    });
    press(d, 'I', W16_MOD_ALT);
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(std::string(reportTitle(&c.report)), "Sales of 1999");
}

TEST_F(ReportDialog, ViewNeedsColumnsAndPrintNeedsActiveRecords) {
  std::vector<std::string> said;
  // Used for two boxes. Each push_back copies the lambda, but the copies share said by reference,
  // so the texts collect there in order.
  auto note = [&](HWND box) {
    said.push_back(dialogTexts(box));
    EndDialog(box, IDOK);
  };
  EXPECT_EQ(run([&](HWND d) {
              newReport(d, "Empty");  // no columns
              answers().push_back(note);
              press(d, 'V', W16_MOD_ALT);
              answers().push_back(note);
              // The same report without columns is refused here for its lack of records, so the
              // two messages come from separate checks.
              press(d, 'P', W16_MOD_ALT);
              EXPECT_TRUE(IsWindowVisible(d));
              press(d, 'R', W16_MOD_ALT);
              press(d, VK_HOME);  // the Default report mirrors the form: it has columns
              press(d, 'V', W16_MOD_ALT);
            }),
            kReportActionView);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("Unable to View report because the report does not have any fields defined."),
            std::string::npos);
  EXPECT_NE(said[1].find("No Active Records for Report"), std::string::npos);
  appendSome();
  // Cleared so that the value checked below can only have been set by this run.
  printChoice() = 0;
  EXPECT_EQ(run([&](HWND d) { press(d, 'P', W16_MOD_ALT); }), kReportActionPrint);
  EXPECT_EQ(printChoice(), kPrintChoiceReport);
}

TEST_F(ReportDialog, ActionsAndHelp) {
  struct Case {
    UINT key;
    int action;
  };
  // Criteria and Layout are tried on Default, which allows both.
  dbContext().currentReport = 0;
  for (const Case& k : {Case{'T', kReportActionCriteria}, Case{'L', kReportActionLayout}}) {
    EXPECT_EQ(run([&](HWND d) { press(d, k.key, W16_MOD_ALT); }), k.action);
  }
  helpRequests().clear();
  DWORD during = 0;
  EXPECT_EQ(run([&](HWND d) {
              during = moduleState().help_context;
              // Body is greyed for Default, so a named report has to be made before Alt+B can end
              // the dialog.
              newReport(d, "Body");
              press(d, 'H', W16_MOD_ALT);
              press(d, 'B', W16_MOD_ALT);
            }),
            kReportActionBody);
  // The dialog sets its own help context while it is open, and 5000 is back once it has closed.
  // The Help request carries the dialog's 5034.
  EXPECT_EQ(during, 5034u);
  EXPECT_EQ(moduleState().help_context, 5000u);
  ASSERT_EQ(helpRequests().size(), 1u);
  EXPECT_EQ(helpRequests()[0].first, 1u);
  EXPECT_EQ(helpRequests()[0].second, 5034);
  // OK writes the current report to its slot.
  DBCONTEXT& c = dbContext();
  // With the file removed first, finding it after OK proves that OK wrote it.
  deleteFile(reportPath(&c, c.currentReport));
  EXPECT_EQ(run([&](HWND d) { press(d, VK_RETURN); }), kReportActionNone);
  EXPECT_TRUE(fileExists(reportPath(&c, c.currentReport)));
}

}  // namespace
}  // namespace design_test

