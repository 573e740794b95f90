// A chart file linked into a container and changed by the user in the real frame: when
// the container lets it go, the frame started for the link stays, shown, with the change,
// and the file is written only when the user saves; the user's close asks the ordinary
// question. A link the user did not change lets the frame end as before.
#include "ole_e2e_support.h"

#include <w16/kernel_file.h>

#include "chart_resources.h"

#include <ostream>

namespace ole_e2e {
namespace {

std::vector<uint8_t> file_bytes(const char* path) {
  std::vector<uint8_t> bytes;
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR) return bytes;
  uint8_t buffer[4096];
  for (UINT n; (n = _lread(f, buffer, sizeof buffer)) > 0 && n != UINT(HFILE_ERROR);)
    bytes.insert(bytes.end(), buffer, buffer + n);
  _lclose(f);
  return bytes;
}

enum class LetGo { delete_object, close_object };
enum class User { none, saves, discards };

struct Case {
  const char* what;
  bool change;
  LetGo let_go;
  User user;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ReleasedLink : public OleEndToEnd, public testing::WithParamInterface<Case> {};

TEST_P(ReleasedLink, TheUsersChangeOutlivesTheContainer) {
  const Case c = GetParam();
  const char* path = "C:\\SALES.CHT";
  write_sales_chart(path);
  const std::vector<uint8_t> written = file_bytes(path);
  ASSERT_FALSE(written.empty());
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateLinkFromFile(kProtocol, &client.base, "KVChart", path, "Chart", doc, "link", &obj,
                                  olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  // The user opens the link in the frame and, maybe, changes the chart there.
  client.heard.clear();
  ASSERT_EQ(OleActivate(obj, 1, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  HWND frame = frame_window();
  ASSERT_TRUE(frame);
  if (c.change) {
    SendMessage(frame, WM_COMMAND, CMD_LEGEND, 0);
    ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_CHANGED); }));
  }

  client.heard.clear();
  if (c.let_go == LetGo::close_object) {
    ASSERT_EQ(OleClose(obj), OLE_WAIT_FOR_RELEASE);
    ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  }
  EXPECT_EQ(OleDelete(obj), OLE_OK);
  ASSERT_EQ(OleRevokeClientDoc(doc), OLE_OK);
  doc = 0;

  if (!c.change) {
    EXPECT_TRUE(frames_ended()) << "the frame started for the link did not end";
    EXPECT_EQ(file_bytes(path), written);
    return;
  }
  serve_for(1500);
  ASSERT_FALSE(running_frames().empty()) << "the frame ended with the user's unsaved change";
  frame = frame_window();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(IsWindowVisible(frame)) << "the frame holding the change is hidden";
  EXPECT_EQ(file_bytes(path), written) << "the file changed before the user saved it";
  // The user goes on working on it: no container is told any more.
  SendMessage(frame, WM_COMMAND, CMD_GRID, 0);
  serve_for(200);
  ASSERT_FALSE(running_frames().empty()) << "a change after the container let go ended the frame";

  if (c.user == User::saves) {
    SendMessage(frame, WM_COMMAND, CMD_SAVE, 0);
    EXPECT_NE(file_bytes(path), written) << "Save wrote nothing: the change was lost";
    PostMessage(frame, WM_CLOSE, 0, 0);
  } else {
    // The close asks whether to save the change; No leaves the file as it was.
    PostMessage(frame, WM_CLOSE, 0, 0);
    HWND question = 0;
    ASSERT_TRUE(serve_until([&] { return (question = FindWindow("#32770", "Chart Maker")) != 0; }))
        << "the close asked nothing";
    PostMessage(question, WM_COMMAND, IDNO, 0);
  }
  EXPECT_TRUE(frames_ended()) << "the user's close did not end the frame";
  if (c.user == User::discards) {
    EXPECT_EQ(file_bytes(path), written);
  }
}

// The user saves the kept chart and closes its window; a container that links the file
// again gets it from a new window of the frame, not from the window that went.
using ClosedLinkWindow = OleEndToEnd;

TEST_F(ClosedLinkWindow, IsServedAgainFromANewWindow) {
  const char* path = "C:\\SALES.CHT";
  write_sales_chart(path);
  auto link = [&](const char* name) {
    LPOLEOBJECT obj = nullptr;
    client.heard.clear();
    EXPECT_EQ(OleCreateLinkFromFile(kProtocol, &client.base, "KVChart", path, "Chart", doc, name, &obj,
                                    olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    EXPECT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
    EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
    return obj;
  };
  LPOLEOBJECT first = link("first");
  ASSERT_TRUE(first);
  ASSERT_EQ(OleActivate(first, 1, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  HWND frame = frame_window();
  ASSERT_TRUE(frame);
  SendMessage(frame, WM_COMMAND, CMD_LEGEND, 0);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_CHANGED); }));
  EXPECT_EQ(OleDelete(first), OLE_OK);
  serve_for(500);
  ASSERT_FALSE(running_frames().empty());
  SendMessage(frame, WM_COMMAND, CMD_SAVE, 0);
  const std::vector<uint8_t> saved = file_bytes(path);
  // The frame's Window menu closes the active chart window.
  SendMessage(frame, WM_COMMAND, 4037, 0);
  serve_for(500);

  LPOLEOBJECT second = link("second");
  ASSERT_TRUE(second);
  EXPECT_FALSE(native_of(second).empty()) << "the link found no chart";
  EXPECT_EQ(ole_draw(second).status, OLE_OK);
  EXPECT_EQ(OleDelete(second), OLE_OK);
  EXPECT_EQ(file_bytes(path), saved);
  PostMessage(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(frames_ended()) << "the user's close did not end the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasedLink,
    testing::Values(Case{"ChangedDeletedThenSaved", true, LetGo::delete_object, User::saves},
                    Case{"ChangedClosedThenDiscarded", true, LetGo::close_object, User::discards},
                    Case{"ChangedDeletedThenDiscarded", true, LetGo::delete_object, User::discards},
                    Case{"UnchangedDeleted", false, LetGo::delete_object, User::none}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace ole_e2e
