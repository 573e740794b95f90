// The session clipboard: what one process put on its clipboard is listed by another
// (registered formats by name), copied block by block (a metafile picture with its bits),
// and makes an embedded object there.
#include <gtest/gtest.h>

#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>

#include "shell/session.h"

#include <cstring>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A second process, started from this same binary with a filter for ClipboardHolderChild, fills
// its clipboard and serves the session until it is killed. This variable hands it the write end of
// a pipe, and the byte it sends there tells the parent that the clipboard is complete. The parent
// then lists and copies the blocks, makes an OLE object from them, and at last fills its own
// clipboard to see the other's formats disappear.
constexpr const char* kReadyVar = "W16_CLIPBOARD_HOLDER_READY_FD";
// The length is given because the text holds a NUL: 5 + 1 + 5 = 11. A copy that stopped at the NUL
// would fail the comparison.
const std::string kNative("chart\0bytes", 11);
// Class, document and item, each ended by a NUL: 6 + 14 + 6 = 26. The NUL written last and the
// literal's own bring it to 28.
const std::string kOwnerLink("KvToy\0C:\\DATA\\A.TOY\0Chart\0\0", 28);

void start_screen() {
  W16ScreenSettings s{640, 480, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
}

HANDLE block_of(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(s.size()));
  std::memcpy(GlobalLock(h), s.data(), s.size());
  GlobalUnlock(h);
  return h;
}

std::string text_of(HANDLE h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

// The width and height differ, so extents swapped on the way would be noticed.
HANDLE picture() {
  HDC dc = CreateMetaFile(nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  HMETAFILE mf = CloseMetaFile(dc);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(h)) = METAFILEPICT{MM_ANISOTROPIC, 5080, 2540, mf};
  GlobalUnlock(h);
  return h;
}

TEST(ClipboardHolderChild, FillsAndServes) {
  const char* ready = getenv(kReadyVar);
  // Without this, a run of the whole binary would enter the endless loop below.
  if (!ready) GTEST_SKIP() << "started only by the two-process test";
  start_screen();
  HWND w = CreateWindow("STATIC", "holder", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(OpenClipboard(w));
  EmptyClipboard();
  SetClipboardData(RegisterClipboardFormat("Kaveldor Chart"), block_of("private"));
  SetClipboardData(RegisterClipboardFormat("Native"), block_of(kNative));
  SetClipboardData(RegisterClipboardFormat("OwnerLink"), block_of(kOwnerLink));
  SetClipboardData(CF_METAFILEPICT, picture());
  // Text on the clipboard ends at a NUL, which block_of does not add.
  SetClipboardData(CF_TEXT, block_of(std::string("some text") + '\0'));
  CloseClipboard();
  int fd = atoi(ready);
  // Sent only after CloseClipboard, so the parent never sees a half-filled clipboard. The
  // descriptor's number is still valid because pipe ends stay open across exec.
  ASSERT_EQ(write(fd, "r", 1), 1);
  close(fd);
  for (;;) {
    pollfd p{w16::session::listen_fd(), POLLIN, 0};
    poll(&p, 1, 100);
    w16::session::serve_pending();
  }
}

struct Client {
  OLECLIENT base;
};
int callback(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return TRUE; }
OLECLIENTVTBL g_client_methods = {callback};

TEST(SessionClipboard, AnotherProcessesBlocksAreCopiedHere) {
  start_screen();
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Set before the fork so that the child inherits it, and removed afterwards so that it does not
  // stay in this process.
  setenv(kReadyVar, std::to_string(pipe_fds[1]).c_str(), 1);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    execl(self.c_str(), self.c_str(), "--gtest_filter=ClipboardHolderChild.*", nullptr);
    // Reached only if exec failed. _exit keeps the forked copy from going on with the parent's
    // tests.
    _exit(127);
  }
  unsetenv(kReadyVar);
  // The parent must drop its write end: if the child dies early, the read below then returns 0 and
  // the test fails, where it would otherwise wait for ever.
  close(pipe_fds[1]);
  char c;
  ASSERT_EQ(read(pipe_fds[0], &c, 1), 1) << "the holder did not start";
  close(pipe_fds[0]);

  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("Native")));
  ASSERT_TRUE(OpenClipboard(0));
  std::vector<std::string> names;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    char name[64] = "";
    GetClipboardFormatName(f, name, sizeof name);
    // Registered formats start at 0xC000 and are compared by name, as their numbers may differ
    // between processes. Standard ones are listed by number, so the picture appears as "3".
    names.push_back(f >= 0xC000 ? name : std::to_string(f));
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Kaveldor Chart"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "OwnerLink"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "3"), names.end());
  EXPECT_EQ(text_of(GetClipboardData(RegisterClipboardFormat("Native"))), kNative);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "some text");
  GlobalUnlock(GetClipboardData(CF_TEXT));
  HANDLE pict = GetClipboardData(CF_METAFILEPICT);
  ASSERT_TRUE(pict);
  METAFILEPICT mp = *static_cast<METAFILEPICT*>(GlobalLock(pict));
  GlobalUnlock(pict);
  EXPECT_EQ(mp.mm, MM_ANISOTROPIC);
  EXPECT_EQ(mp.xExt, 5080);
  EXPECT_EQ(mp.yExt, 2540);
  HDC screen = GetDC(0);
  // A metafile handle from another process means nothing here, so playing it shows that the bits
  // themselves were copied.
  EXPECT_TRUE(PlayMetaFile(screen, mp.hMF));
  ReleaseDC(0, screen);
  CloseClipboard();

  // An object made from it is embedded, with the holder's Native and picture.
  LHCLIENTDOC doc = 0;
  ASSERT_EQ(OleRegisterClientDoc("KvContainer", "C:\\BOOK.DOC", 0, &doc), OLE_OK);
  EXPECT_EQ(OleQueryCreateFromClip("StdFileEditing", olerender_draw, 0), OLE_OK);
  // A link needs ObjectLink, and the holder offers only OwnerLink, which serves for embedding.
  EXPECT_EQ(OleQueryLinkFromClip("StdFileEditing", olerender_draw, 0), OLE_ERROR_FORMAT);
  Client client{{&g_client_methods}};
  LPOLEOBJECT obj = nullptr;
  ASSERT_EQ(OleCreateFromClip("StdFileEditing", &client.base, doc, "pasted", &obj, olerender_draw, 0), OLE_OK);
  HANDLE h = 0;
  ASSERT_EQ(OleGetData(obj, RegisterClipboardFormat("Native"), &h), OLE_OK);
  EXPECT_EQ(text_of(h), kNative);
  RECT r{};
  EXPECT_EQ(OleQueryBounds(obj, &r), OLE_OK);
  EXPECT_EQ(r.right, 5080);
  EXPECT_EQ(OleDelete(obj), OLE_OK);

  // Once this process fills its clipboard, its own blocks stand.
  ASSERT_TRUE(OpenClipboard(0));
  // The holder is still running at this point, so Native disappears because of this process's own
  // clipboard and not because its source ended.
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block_of(std::string("mine") + '\0'));
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Native")));

  // The holder's loop has no end of its own; waitpid then collects it so that no zombie is left.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
