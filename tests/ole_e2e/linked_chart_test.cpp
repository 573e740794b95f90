// A chart linked from its file, served by the real frame that OLECLI starts: a change made
// in the frame reaches the container as OLE_CHANGED with the new data, Save there as
// OLE_SAVED, and Save As as OLE_RENAMED naming the file the link now follows.
#include "ole_e2e_support.h"

#include "chart_resources.h"

#include <cstring>

namespace ole_e2e {
namespace {

class LinkedChart : public OleEndToEnd {
 protected:
  LPOLEOBJECT link_file(const std::string& path) {
    LPOLEOBJECT obj = nullptr;
    EXPECT_EQ(OleCreateLinkFromFile(kProtocol, &client.base, "KVChart", path.c_str(), "Chart", doc, "link", &obj,
                                    olerender_draw, 0),
              OLE_WAIT_FOR_RELEASE);
    EXPECT_TRUE(serve_until([&] { return client.has_heard(OLE_RELEASE); }));
    EXPECT_EQ(OleQueryReleaseError(obj), OLE_OK);
    client.heard.clear();
    return obj;
  }
};

// "class\0document\0item\0\0" of the link's ObjectLink data, as three strings.
std::vector<std::string> link_names(LPOLEOBJECT obj) {
  HANDLE h = 0;
  std::vector<std::string> names;
  if (OleGetData(obj, RegisterClipboardFormat("ObjectLink"), &h) != OLE_OK || !h) return names;
  const char* p = static_cast<const char*>(GlobalLock(h));
  const char* end = p + GlobalSize(h);
  for (int i = 0; i < 3 && p < end; ++i) {
    names.emplace_back(p, strnlen(p, size_t(end - p)));
    p += names.back().size() + 1;
  }
  GlobalUnlock(h);
  return names;
}

TEST_F(LinkedChart, AChangeArrivesAsOleChangedWithNewDataAndSavingAsOleSaved) {
  LPOLEOBJECT obj = link_file(write_sales_chart());
  ASSERT_TRUE(obj);
  LONG type = 0;
  ASSERT_EQ(OleQueryType(obj, &type), OLE_OK);
  EXPECT_EQ(type, OT_LINK);
  // The chart's handler asks for the link's data as Native, which it draws from.
  const std::vector<uint8_t> native_before = native_of(obj);
  ASSERT_FALSE(native_before.empty());
  HWND frame = frame_window();
  ASSERT_TRUE(frame) << "no frame serves the link";

  // The legend taken away in the frame's chart window: the link hears at once.
  SendMessage(frame, WM_COMMAND, CMD_LEGEND, 0);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_CHANGED); }));
  EXPECT_NE(native_of(obj), native_before) << "the change brought no new Native";
  EXPECT_EQ(ole_draw(obj).status, OLE_OK);

  // Save writes the file and tells the link.
  client.heard.clear();
  SendMessage(frame, WM_COMMAND, CMD_SAVE, 0);
  ASSERT_TRUE(serve_until([&] { return client.has_heard(OLE_SAVED); }));
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

TEST_F(LinkedChart, SaveAsInTheFrameArrivesAsOleRenamed) {
  LPOLEOBJECT obj = link_file(write_sales_chart());
  ASSERT_TRUE(obj);
  HWND frame = frame_window();
  ASSERT_TRUE(frame);

  // Save As runs its dialog in the frame: posted, so this process goes on serving and
  // answers the dialog (its own suggestion, the file's name) and then the question, in a
  // box of the same title above it, whether to replace the file.
  PostMessage(frame, WM_COMMAND, CMD_SAVE_AS, 0);
  HWND dialog = 0;
  ASSERT_TRUE(serve_until([&] { return (dialog = FindWindow("#32770", "Save Chart")) != 0; }));
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(serve_until([&] {
    if (HWND question = FindWindow("#32770", "Save Chart"); question && question != dialog)
      PostMessage(question, WM_COMMAND, IDYES, 0);
    return client.has_heard(OLE_RENAMED);
  }));
  const std::vector<std::string> names = link_names(obj);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "KVChart");
  EXPECT_STRCASEEQ(names[1].c_str(), "C:\\SALES.CHT");
  EXPECT_EQ(OleDelete(obj), OLE_OK);
}

}  // namespace
}  // namespace ole_e2e
