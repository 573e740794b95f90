// WinHelp: a window for each help file in use, showing one topic at a time.
//
// Each window that asks for a file holds its viewer until it sends HELP_QUIT; the viewer
// closes when the last holder lets go (or is itself gone), or when it is closed.
#include "shell/winhelp_viewer.h"

#include <w16/winhelp.h>
#include <w16/windows.h>

#include "kernel/codepage.h"
#include "kernel/dos_path.h"
#include "kernel/file_stamp.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace w16::shell {

namespace {

// WinHelp resolves the file name to a host path, gets the parsed file from a cache, and finds or
// creates the one viewer for that path. It stores a copy of the chosen topic there, and the window
// procedure paints that copy. The list of viewers is the shared state: WinHelp adds to it, and the
// WM_DESTROY handler removes the entry, so any Viewer pointer is dead once its window has been
// destroyed. HELP_QUIT removes a holder and destroys the window when no live one is left.
constexpr const char* kViewerClass = "W16HelpViewer";
// The limit is 4 << 20 = 4,194,304 bytes; a file of exactly that size is still accepted.
constexpr size_t kMaxHelpFile = 4 << 20;
constexpr int kMargin = 8;

const HelpTopic kHelpOnHelp{
    0,
    "How to Use Help",
    {"Help shows one topic at a time. A program opens the topic that belongs to what you "
     "are doing; its Help menu opens the contents of its help.",
     "Close the Help window when you are done; the program closes it too when it ends."}};

const HelpTopic kNoSuchTopic{
    0, "Topic not found", {"The topic asked for is not in this help file."}};

// The host path is the key that keeps one viewer per file. The shown topic is a copy, so it stays
// valid when the file is reread and replaced, and it can also hold the built-in topics. The window
// is 0 until CreateWindow has returned.
struct Viewer {
  std::string host_path;
  std::shared_ptr<const HelpFile> file;
  std::set<HWND> holders;
  HWND window = 0;
  HelpTopic shown;
};

// The entries are held by pointer so that a Viewer keeps its address when the list grows or
// another entry is erased.
std::vector<std::unique_ptr<Viewer>>& viewers() {
  static std::vector<std::unique_ptr<Viewer>> list;
  return list;
}

Viewer* viewer_of_window(HWND h) {
  for (auto& v : viewers())
    if (v->window == h) return v.get();
  return nullptr;
}

Viewer* viewer_of_file(const std::string& host_path) {
  for (auto& v : viewers())
    if (v->host_path == host_path) return v.get();
  return nullptr;
}

bool is_file(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host file a help file name means: a path as given, a plain name in the current
// folder or else in the program's folder.
std::optional<std::string> locate(std::string_view ansi_name) {
  std::string dos = cp::utf8_to_oem(cp::ansi_to_utf8(ansi_name));
  if (dos.empty()) return std::nullopt;
  std::optional<std::string> host = w16::dos::to_host(dos);
  if (host && is_file(*host)) return host;
  // Only a plain name falls back to the program's folder; one with a drive or a backslash means
  // exactly that place.
  if (dos.find_first_of(":\\") != std::string::npos) return std::nullopt;
  std::optional<std::string> folder = w16::dos::from_host(w16::dos::program_folder_host());
  if (!folder) return std::nullopt;
  if (folder->back() != '\\') *folder += '\\';
  host = w16::dos::to_host(*folder + dos);
  if (host && is_file(*host)) return host;
  return std::nullopt;
}

// A parsed file is kept with the stamp it was read under and read again only when the
// file has changed since: every WinHelp call of a program names its file.
struct ParsedFile {
  FileStamp stamp;
  std::shared_ptr<const HelpFile> file;
};

std::shared_ptr<const HelpFile> read_help_file(const std::string& host) {
  static std::map<std::string, ParsedFile> parsed;
  // The stamp is taken before reading, so a change made during the read is not recorded as already
  // seen.
  FileStamp now = FileStamp::of(host);
  auto it = parsed.find(host);
  if (it != parsed.end() && it->second.stamp.still_valid(now)) return it->second.file;
  // The stale entry goes first, so a failed read leaves no old contents in the cache. A viewer
  // that still shows the old file keeps it alive through its own shared pointer.
  if (it != parsed.end()) parsed.erase(it);
  std::ifstream in(host, std::ios::binary);
  if (!in) return nullptr;
  // One byte more than the limit is requested, so a count of 4,194,305 reveals an oversized file
  // without asking for its size.
  std::string text(kMaxHelpFile + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  if (size_t(in.gcount()) > kMaxHelpFile) return nullptr;
  text.resize(size_t(in.gcount()));
  std::optional<HelpFile> file = parse_help_file(text);
  if (!file) return nullptr;
  auto shared = std::make_shared<const HelpFile>(std::move(*file));
  parsed[host] = {now, shared};
  return shared;
}

// The caption of a file without a title of its own: its DOS name.
std::string caption_of(const Viewer& v) {
  if (!v.file->title.empty()) return v.file->title;
  // For example, C:\HELP\PLAIN.HLP becomes PLAIN.HLP; if the host path has no DOS form, the last
  // part of the host path is used.
  std::string dos = w16::dos::from_host(v.host_path).value_or(v.host_path);
  size_t slash = dos.find_last_of("\\/");
  if (slash != std::string::npos) dos.erase(0, slash + 1);
  return cp::utf8_to_ansi(cp::oem_to_utf8(dos));
}

void paint(HWND hwnd, const HelpTopic& topic) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  RECT line{int16_t(kMargin), int16_t(kMargin), int16_t(client.right - kMargin), client.bottom};
  // Each block is measured on a copy of the rectangle first, because its wrapped height decides
  // where the next one starts. If a block ends at 24, the next begins at 24 + 8 = 32.
  auto draw = [&](const std::string& text) {
    RECT measure = line;
    DrawText(dc, text.c_str(), int(text.size()), &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    DrawText(dc, text.c_str(), int(text.size()), &line, DT_WORDBREAK | DT_NOPREFIX);
    line.top = int16_t(measure.bottom + kMargin);
  };
  draw(topic.title);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  for (const std::string& p : topic.paragraphs) draw(p);
  // The previous font is selected back before EndPaint gives up the device context.
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT viewer_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      if (Viewer* v = viewer_of_window(hwnd)) {
        paint(hwnd, v->shown);
        return 0;
      }
      // A window without a record, as while CreateWindow is still running, is left to
      // DefWindowProc, which validates the area so that WM_PAINT does not keep coming.
      break;
    case WM_SIZE:
      // The line breaks depend on the client width, so a new size needs a full repaint.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_DESTROY: {
      auto& list = viewers();
      // This is where a viewer's record ends, whether the user closed the window or the last
      // holder quit.
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const auto& v) { return v->window == hwnd; }),
                 list.end());
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool register_viewer_class() {
  WNDCLASS wc{};
  // The class is registered once; later calls find it and stop here, since registering the same
  // name again would fail.
  if (GetClassInfo(0, kViewerClass, &wc)) return true;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = viewer_proc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = kViewerClass;
  return RegisterClass(&wc) != 0;
}

// Quitting a file that has no viewer succeeds. A caller that never held the viewer removes
// nothing, but its call still sweeps out destroyed holders and can therefore close the window.
BOOL quit(HWND caller, const std::string& host_path) {
  Viewer* v = viewer_of_file(host_path);
  if (!v) return TRUE;
  v->holders.erase(caller);
  for (auto it = v->holders.begin(); it != v->holders.end();)
    it = IsWindow(*it) ? std::next(it) : v->holders.erase(it);
  // DestroyWindow runs the WM_DESTROY handler before it returns, which frees the Viewer, so v must
  // not be used after this.
  if (v->holders.empty()) DestroyWindow(v->window);
  return TRUE;
}

}  // namespace

// The pointer refers into the viewer's own record: the next WinHelp call for the file changes what
// it shows, and closing the viewer invalidates it.
const HelpTopic* shown_topic(HWND viewer) {
  Viewer* v = viewer_of_window(viewer);
  return v ? &v->shown : nullptr;
}

}  // namespace w16::shell

using namespace w16::shell;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
  if (!helpFile) return FALSE;
  std::optional<std::string> host = locate(helpFile);
  if (!host) return FALSE;
  // Quitting comes before the file is read, so it works even if the file no longer parses.
  if (command == HELP_QUIT) return quit(hwnd, *host);
  if (command != HELP_CONTEXT && command != HELP_INDEX && command != HELP_HELPONHELP)
    return FALSE;
  std::shared_ptr<const HelpFile> file = read_help_file(*host);
  if (!file || !register_viewer_class()) return FALSE;

  Viewer* v = viewer_of_file(*host);
  if (!v) {
    viewers().push_back(std::make_unique<Viewer>());
    v = viewers().back().get();
    v->host_path = *host;
  }
  v->file = std::move(file);
  if (command == HELP_HELPONHELP) {
    v->shown = kHelpOnHelp;
  } else {
    // The topic is looked up in v->file because the local pointer was moved from above. The data
    // value counts only for HELP_CONTEXT.
    const HelpTopic* t = v->file->topic(command == HELP_CONTEXT ? data : v->file->contents);
    v->shown = t ? *t : kNoSuchTopic;
  }
  // A null caller holds nothing, so a viewer opened that way stays until it is closed or a quit
  // finds no live holder.
  if (hwnd) v->holders.insert(hwnd);

  std::string caption = caption_of(*v);
  if (!v->window) {
    v->window = CreateWindow(kViewerClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CW_USEDEFAULT, CW_USEDEFAULT, 440, 320, 0, 0, 0, nullptr);
    if (!v->window) {
      auto& list = viewers();
      // The failed entry is found by address, because its window is still 0.
      list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == v; }));
      return FALSE;
    }
  } else {
    // The caption is set again because a reread file may carry a new title.
    SetWindowText(v->window, caption.c_str());
    if (IsIconic(v->window)) ShowWindow(v->window, SW_RESTORE);
    BringWindowToTop(v->window);
    InvalidateRect(v->window, nullptr, TRUE);
  }
  return TRUE;
}
