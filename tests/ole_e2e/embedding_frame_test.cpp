// An embedded chart activated in the real frame that OLECLI starts with -Embedding: its
// window shows, a change and Update reach the container as OLE_SAVED with new Native and
// picture, Close as OLE_CLOSED, and the frame started for embedding then ends by itself;
// two starts at once make one frame.
#include "ole_e2e_support.h"

#include <w16/winexec.h>

#include "chart_resources.h"
#include "shell/session.h"

namespace ole_e2e {
namespace {

using EmbeddingFrame = OleEndToEnd;

TEST_F(EmbeddingFrame, AFrameStartedForAFileEndsOnceTheCopyIsMade) {
  LPOLEOBJECT obj = embed_file(write_sales_chart());
  EXPECT_TRUE(frames_ended()) << "the frame started for the file did not end";
  // The copy keeps its data without a server.
  EXPECT_FALSE(native_of(obj).empty());
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

// Two containers may start the frame for embedding at the same moment: the second start
// waits for the first to be up, finds it, hands its command line over and ends, so one
// frame serves both.
TEST_F(EmbeddingFrame, TwoStartsAtOnceMakeOneFrame) {
  ASSERT_GE(WinExec("KAVELDOR -Embedding", SW_HIDE), 32u);
  ASSERT_GE(WinExec("KAVELDOR -Embedding", SW_HIDE), 32u);
  EXPECT_TRUE(serve_until([] { return running_frames().size() == 1; })) << "both starts run as frames";
  EXPECT_TRUE(serve_until([] { return w16::session::find_ole_publisher(1, "KVChart").has_value(); }));
  EXPECT_EQ(running_frames().size(), 1u);
}

TEST_F(EmbeddingFrame, ActivatedChartShowsAndUpdateAndCloseReachTheContainer) {
  LPOLEOBJECT obj = embed_file(write_sales_chart());
  const std::vector<uint8_t> native_before = native_of(obj), picture_before = picture_bits_of(obj);
  ASSERT_FALSE(native_before.empty());
  ASSERT_FALSE(picture_before.empty());

  ASSERT_EQ(OleActivate(obj, 1, TRUE, TRUE, 0, nullptr), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  ASSERT_EQ(OleQueryReleaseError(obj), OLE_OK);
  HWND frame = frame_window();
  ASSERT_TRUE(frame) << "no frame serves the activated chart";
  EXPECT_TRUE(IsWindowVisible(frame)) << "activation left the frame hidden";

  // A change (the grid) is no notice for an embedded chart; Update sends its data.
  client.heard.clear();
  SendMessage(frame, WM_COMMAND, CMD_GRID, 0);
  serve_for(50);
  EXPECT_FALSE(client.has_heard(OLE_CHANGED));
  SendMessage(frame, WM_COMMAND, CMD_SAVE, 0);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_SAVED); }));
  EXPECT_NE(native_of(obj), native_before) << "Update brought no new Native";
  EXPECT_NE(picture_bits_of(obj), picture_before) << "Update brought no new picture";

  client.heard.clear();
  ASSERT_EQ(OleClose(obj), OLE_WAIT_FOR_RELEASE);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_CLOSED); }));
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
  EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
  EXPECT_TRUE(frames_ended()) << "the frame started for embedding did not end";
  // The object keeps the updated data after its server went.
  EXPECT_NE(native_of(obj), native_before);
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

}  // namespace
}  // namespace ole_e2e
