// Closing the real frame while a container holds a chart of it: the frame tells the
// container the chart closed and waits in its own loop until the container lets go; a
// container killed meanwhile counts as having let go, so the frame still ends.
#include "ole_e2e_support.h"

#include <w16/host.h>
#include <w16/winexec.h>

#include "shell/session.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ole_e2e {
namespace {

// Lets a moment pass without serving anything: whoever waits for this process waits on.
void stay_away(int ms) { usleep(useconds_t(ms) * 1000); }

LPOLEOBJECT link_file(Client& client, LHCLIENTDOC doc, const std::string& path) {
  LPOLEOBJECT obj = nullptr;
  EXPECT_EQ(OleCreateLinkFromFile(kProtocol, &client.base, "KVChart", path.c_str(), "Chart", doc, "link", &obj,
                                  olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  EXPECT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  client.heard.clear();
  return obj;
}

using FrameClose = OleEndToEnd;

TEST_F(FrameClose, ClosingTheFrameWaitsUntilTheContainerLetsGo) {
  LPOLEOBJECT obj = link_file(client, doc, write_sales_chart());
  ASSERT_TRUE(obj);
  HWND frame = frame_window();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(PostMessage(frame, WM_CLOSE, 0, 0));
  // The frame told this container that the chart closed and waits for it to let go.
  stay_away(500);
  EXPECT_FALSE(running_frames().empty()) << "the frame ended while the container held its chart";
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_CLOSED); }));
  EXPECT_TRUE(frames_ended()) << "the frame did not end once the container let go";
  // The link keeps what it last had.
  EXPECT_FALSE(native_of(obj).empty());
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

std::string session_file(const char* name) { return std::string(std::getenv("W16_SESSION_DIR")) + "/" + name; }

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The container of the next test, in a process of its own: it links the chart and says
// so with a file in the session folder; once the test has found the frame (another
// file), it serves nothing more until it is killed.
TEST(FrameCloseChild, HoldsALinkAndNeverLetsGo) {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
  int status = 0;
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  LHCLIENTDOC doc = 0;
  ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\HELD.DOC", 0, &doc), OLE_OK);
  Client client;
  ASSERT_TRUE(link_file(client, doc, write_sales_chart()));
  std::ofstream(session_file("held"));
  serve_until([] { return exists(session_file("found")); }, 120000);
  std::ofstream(session_file("quiet"));
  for (;;) pause();
}

// The process that publishes the class, by its socket's name ("PID.N.sock"); 0 when none.
pid_t serving_process() {
  std::optional<std::string> path = w16::session::find_ole_publisher(1, "KVChart");
  if (!path) return 0;
  return pid_t(atol(path->c_str() + path->rfind('/') + 1));
}

bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close, 4, ") Z ") == 0;
}

TEST_F(FrameClose, ClosingTheFrameEndsWhenTheContainerIsKilled) {
  ASSERT_GE(WinExec("ole_e2e_tests --gtest_filter=FrameCloseChild.*", SW_HIDE), 32u);
  std::vector<pid_t> started = running_frames();
  ASSERT_EQ(started.size(), 1u);
  const pid_t container = started[0];
  ASSERT_TRUE(serve_until([&] { return exists(session_file("held")); }, 60000));
  // The frame is found while the container still answers the session's questions.
  const pid_t frame_process = serving_process();
  ASSERT_GT(frame_process, 0);
  HWND frame = frame_window();
  ASSERT_TRUE(frame);
  std::ofstream(session_file("found"));
  ASSERT_TRUE(serve_until([&] { return exists(session_file("quiet")); }));
  ASSERT_TRUE(PostMessage(frame, WM_CLOSE, 0, 0));
  serve_for(500);
  EXPECT_FALSE(ended(frame_process)) << "the frame ended while the container held its chart";
  kill(container, SIGKILL);
  waitpid(container, nullptr, 0);
  EXPECT_TRUE(serve_until([&] { return ended(frame_process); })) << "the frame waits for a container that is gone";
  if (!ended(frame_process)) kill(frame_process, SIGKILL);
}

}  // namespace
}  // namespace ole_e2e
