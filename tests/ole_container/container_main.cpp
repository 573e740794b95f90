// OLECONT: a small OLE 1.0 container for the tests, driven by a step file (container_steps.h).
//
//   OLECONT STEPS LOG
//
// STEPS and LOG are DOS paths. The container registers its client document, keeps its
// objects in a window that draws each through OleDraw (a double click activates one), and
// saves and loads its document through an OLESTREAM (container_document.h). It writes one
// line to LOG for each step, status and notification, as words separated by spaces:
//
//   step LINE TEXT                    a step begins (its line as written)
//   status LINE OBJECT CALL CODE      an OLE call and its status (OBJECT 0: none)
//   object OBJECT TYPE CLASS          an object made or loaded: embedded, link or static
//   notification OBJECT KIND          the object's CallBack heard KIND (container_steps.h)
//   bounds OBJECT LEFT TOP RIGHT BOTTOM
//   error LINE MESSAGE                a line that is no step, or a step that failed
//   end CODE                          the exit status: 0 all ran, 1 a step failed,
//                                     2 the step file is wrong (no step then runs)
//
// It is meant for the real clock (--w16-clock=real with the headless host): waits are in
// real time.
#include <w16/host.h>
#include <w16/ole.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include "container_document.h"
#include "container_files.h"
#include "container_steps.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace olecontainer {

namespace {

constexpr const char* kProtocol = "StdFileEditing";
constexpr const char* kClassName = "OleTestContainer";
constexpr const char* kFrameClass = "KAVELDOR";
constexpr const char* kHostName = "Test Container";
// The frame's Copy and Save (Update for an embedded chart) in its chart windows.
constexpr WPARAM kFrameCopy = 7034;
constexpr WPARAM kFrameSave = 7026;
constexpr UINT kPaceTimer = 1;
constexpr UINT kPaceMs = 20;
constexpr int kReleaseWaitMs = 60000;
constexpr int kFrameWaitMs = 30000;
constexpr size_t kMaxStepFile = 1 << 20;
// Objects sit in a grid of these cells.
constexpr int kColumns = 3, kCellWidth = 220, kCellHeight = 150, kGap = 10;
constexpr size_t kNotificationKinds = 7;

// One object of the document. Items live behind unique_ptr so that their addresses stay fixed
// while the list grows: OLE calls are given &client, and the CallBack casts that pointer back.
// heard counts the notifications that came in, taken those a wait step has used up. A null object
// marks an item whose object is gone but which still holds its place in the list.
struct Item {
  OLECLIENT client;  // first: the CallBack finds its item from it
  int number = 0;
  std::string name;
  LPOLEOBJECT object = nullptr;
  bool waiting_release = false;
  int heard[kNotificationKinds] = {};
  int taken[kNotificationKinds] = {};
};

// The state shared by the steps, the window procedure and the CallBack. line is 0 while no step
// runs, and quit ends the waits and the step loop.
struct Container {
  HWND window = 0;
  HFILE log = HFILE_ERROR;
  LHCLIENTDOC document = 0;
  std::string document_name = "Untitled";
  std::vector<std::unique_ptr<Item>> items;
  int line = 0;  // the step running
  bool quit = false;
  std::chrono::steady_clock::time_point last_tick;
};

Container& container() {
  static Container c;
  return c;
}

// Text logged while no log file is open is dropped.
void log(const std::string& text) {
  Container& c = container();
  if (c.log == HFILE_ERROR) return;
  std::string line = text + "\n";
  _lwrite(c.log, line.data(), UINT(line.size()));
}

// Returns the status unchanged, so an OLE call can be wrapped in it. The call is an argument and
// runs first, so notifications that arrive during it stand in the log before its status line.
OLESTATUS logged(int object, const char* call, OLESTATUS status) {
  log("status " + std::to_string(container().line) + " " + std::to_string(object) + " " + call + " " +
      std::to_string(status));
  return status;
}

void error(const std::string& message) { log("error " + std::to_string(container().line) + " " + message); }

// The cell follows from the position in the list, not from the object's number. Index 4 is column
// 1, row 1: left 10 + 230 = 240, top 10 + 160 = 170, right 460, bottom 320.
RECT place_of(size_t index) {
  int x = kGap + int(index % kColumns) * (kCellWidth + kGap);
  int y = kGap + int(index / kColumns) * (kCellHeight + kGap);
  return RECT{int16_t(x), int16_t(y), int16_t(x + kCellWidth), int16_t(y + kCellHeight)};
}

// The area the objects cover, for bitmaps and metafiles.
SIZE extent_of_items() {
  // An empty document still gets one row. Four items need (4 + 2) / 3 = 2 rows, which gives 700 by
  // 330.
  size_t n = std::max<size_t>(container().items.size(), 1);
  size_t rows = (n + kColumns - 1) / kColumns;
  return SIZE{int16_t(kGap + kColumns * (kCellWidth + kGap)), int16_t(kGap + int(rows) * (kCellHeight + kGap))};
}

// Finds only items that still have an object. It logs the error itself, so callers just return
// false.
Item* item_of(int number) {
  for (auto& i : container().items)
    if (i->number == number && i->object) return i.get();
  error("no object " + std::to_string(number));
  return nullptr;
}

// --- waiting ---

// Serves messages (and through them the session and the conversations) until `done`, or
// false after `ms` or when the program is to end.
bool serve_until(const std::function<bool()>& done, int ms) {
  // done is tested before the deadline, so a condition that already holds succeeds at once.
  // GetMessage blocks while the queue is empty; the window's pace timer wakes it so that done and
  // the deadline are tested again.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (container().quit || std::chrono::steady_clock::now() >= deadline) return false;
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      container().quit = true;
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

// What is queued now (paints included), as a program's loop would take it between steps.
void serve_queued() {
  MSG msg;
  while (!container().quit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    // PeekMessage has removed the WM_QUIT from the queue, so quit must remember it for the loops
    // that follow.
    if (msg.message == WM_QUIT) {
      container().quit = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// After a call answered OLE_WAIT_FOR_RELEASE: its OLE_RELEASE, then its final status.
bool settle(Item& item, OLESTATUS status) {
  // Any other status, errors included, returns true: it is already in the log, and only a release
  // that does not come fails the step.
  if (status != OLE_WAIT_FOR_RELEASE) return true;
  // Raised before messages are served again, because the CallBack lowers it when OLE_RELEASE
  // arrives and the wait below watches for that.
  item.waiting_release = true;
  if (!serve_until([&] { return !item.waiting_release; }, kReleaseWaitMs)) {
    error("object " + std::to_string(item.number) + " was not released in time");
    return false;
  }
  // The status of the finished operation is logged but does not decide the result.
  logged(item.number, "OleQueryReleaseError", OleQueryReleaseError(item.object));
  return true;
}

// --- the client's CallBack ---

int callback(LPOLECLIENT client, OLE_NOTIFICATION what, LPOLEOBJECT) {
  // client is the first member of Item, so both have the same address.
  Item* item = reinterpret_cast<Item*>(client);
  log("notification " + std::to_string(item->number) + " " + notification_name(what));
  // The range check keeps an unexpected kind from counting outside the array; it is still logged
  // above.
  if (what >= 0 && size_t(what) < kNotificationKinds) ++item->heard[what];
  if (what == OLE_RELEASE) item->waiting_release = false;
  // This only marks the window for painting. The drawing follows when WM_PAINT is served, outside
  // the CallBack.
  if (what == OLE_CHANGED || what == OLE_SAVED || what == OLE_CLOSED) InvalidateRect(container().window, nullptr, TRUE);
  // The query notifications read the return value: TRUE lets a long drawing or a retry go on.
  return TRUE;
}

OLECLIENTVTBL g_client_methods = {callback};

std::string type_name(LONG type) {
  switch (type) {
    case OT_EMBEDDED: return "embedded";
    case OT_LINK: return "link";
    case OT_STATIC: return "static";
    default: return std::to_string(type);
  }
}

// A new item for a call that makes an object; it keeps its number only when the call
// succeeds.
Item& new_item() {
  // Takes one more than the highest number in the list. With items 1 and 2 the new one is 3; if
  // its creation fails and it is dropped, the next attempt is 3 again. Released items stay in the
  // list, so their numbers are not reused until the list is cleared.
  Container& c = container();
  auto item = std::make_unique<Item>();
  item->client.lpvtbl = &g_client_methods;
  int number = 1;
  for (auto& i : c.items) number = std::max(number, i->number + 1);
  item->number = number;
  item->name = "Object " + std::to_string(number);
  c.items.push_back(std::move(item));
  return *c.items.back();
}

// Destroys the item, so the caller's reference must not be used afterwards.
void drop_failed(Item& item) {
  auto& items = container().items;
  std::erase_if(items, [&](const std::unique_ptr<Item>& i) { return i.get() == &item; });
}

// Finishes a creation: a failed one is forgotten; a made one is described, given the
// container's names when embedded, and drawn.
bool made(Item& item, OLESTATUS status) {
  // OLE_OK and OLE_WAIT_FOR_RELEASE are the two lowest statuses, so anything above them is an
  // error. The step still counts as run: the failed status is in the log for the test to judge.
  if (status > OLE_WAIT_FOR_RELEASE || !item.object) {
    drop_failed(item);
    return true;
  }
  // An asynchronous creation must finish before the object is queried or given names. If it does
  // not, the item stays in the list, and release_all deals with it at the end.
  if (!settle(item, status)) return false;
  LONG type = 0;
  OleQueryType(item.object, &type);
  log("object " + std::to_string(item.number) + " " + type_name(type));
  if (type == OT_EMBEDDED) {
    // Setting the names can be asynchronous as well, so it is settled in its turn.
    OLESTATUS s = logged(item.number, "OleSetHostNames",
                         OleSetHostNames(item.object, kHostName, container().document_name.c_str()));
    if (!settle(item, s)) return false;
  }
  InvalidateRect(container().window, nullptr, TRUE);
  return true;
}

// Releases the objects one by one and then empties the list. The items stay alive during the waits
// because the CallBack writes to them.
bool release_all() {
  Container& c = container();
  bool ok = true;
  for (auto& i : c.items) {
    if (!i->object) continue;
    OLESTATUS s = logged(i->number, "OleRelease", OleRelease(i->object));
    if (s == OLE_WAIT_FOR_RELEASE) {
      i->waiting_release = true;
      // serve_until stands before ok so that each release is waited for even after an earlier one
      // timed out.
      ok = serve_until([&] { return !i->waiting_release; }, kReleaseWaitMs) && ok;
    }
    // Paints served while later objects are being released skip this one.
    i->object = nullptr;
  }
  c.items.clear();
  InvalidateRect(c.window, nullptr, TRUE);
  return ok;
}

// --- drawing ---

void draw_items(HDC dc, bool frames) {
  // Each object drawn adds an OleDraw status to the log, so every repaint leaves lines there.
  // Items without an object leave their cell empty.
  Container& c = container();
  for (size_t n = 0; n < c.items.size(); ++n) {
    Item& i = *c.items[n];
    if (!i.object) continue;
    RECT place = place_of(n);
    if (frames) {
      // The outline lies one pixel outside the cell, so the object does not cover it.
      RECT outline{int16_t(place.left - 1), int16_t(place.top - 1), int16_t(place.right + 1), int16_t(place.bottom + 1)};
      FrameRect(dc, &outline, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    logged(i.number, "OleDraw", OleDraw(i.object, dc, &place, nullptr, 0));
  }
}

bool draw_bitmap(const std::string& path) {
  SIZE size = extent_of_items();
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made to match the screen, since a new memory DC starts with a monochrome one and
  // would give a black and white picture.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A new bitmap's contents are undefined, so the gaps between objects need a background.
  PatBlt(dc, 0, 0, size.cx, size.cy, WHITENESS);
  draw_items(dc, false);
  // The bitmap must be out of the DC before write_bitmap_file calls GetDIBits on it.
  SelectObject(dc, old);
  DeleteDC(dc);
  bool ok = write_bitmap_file(bitmap, path);
  DeleteObject(bitmap);
  if (!ok) error("cannot write " + path);
  return ok;
}

bool draw_metafile(const std::string& path) {
  HDC dc = CreateMetaFile(path.c_str());
  if (!dc) {
    error("cannot make the metafile " + path);
    return false;
  }
  SIZE size = extent_of_items();
  // The window origin and extent are recorded in the metafile, so a player can scale the picture
  // to its own viewport.
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, size.cx, size.cy);
  draw_items(dc, false);
  HMETAFILE mf = CloseMetaFile(dc);
  if (!mf) {
    error("cannot write " + path);
    return false;
  }
  // This frees the handle only; a metafile made with a path stays on disk.
  DeleteMetaFile(mf);
  return true;
}

// The window repainted; with a path, its client area as the screen shows it.
bool draw_window(const std::string& path) {
  HWND w = container().window;
  InvalidateRect(w, nullptr, TRUE);
  // UpdateWindow paints at once instead of waiting for the message loop, so the copy below sees
  // the new contents and the OleDraw lines belong to this step.
  UpdateWindow(w);
  if (path.empty()) return true;
  RECT client;
  GetClientRect(w, &client);
  HDC window_dc = GetDC(w);
  HDC dc = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, client.right, client.bottom, window_dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(w, window_dc);
  bool ok = write_bitmap_file(bitmap, path);
  DeleteObject(bitmap);
  if (!ok) error("cannot write " + path);
  return ok;
}

// --- the document ---

bool save_document(const std::string& path) {
  // All objects are collected in memory first. If one cannot be saved, the function returns before
  // the file is touched. Items without an object are left out, so objects 1 and 3 come back from a
  // load as 1 and 2, under their stored names.
  std::vector<StoredObject> stored;
  for (auto& i : container().items) {
    if (!i->object) continue;
    MemoryStream stream;
    if (logged(i->number, "OleSaveToStream", OleSaveToStream(i->object, &stream.base)) != OLE_OK) {
      error("object " + std::to_string(i->number) + " was not saved");
      return false;
    }
    stored.push_back(StoredObject{i->name, std::move(stream.bytes)});
  }
  if (!write_whole_file(path, encode_document(stored))) {
    error("cannot write " + path);
    return false;
  }
  return true;
}

bool load_document(const std::string& path) {
  std::optional<std::vector<uint8_t>> bytes = read_whole_file(path, size_t(kMaxObjects) * kMaxObjectBytes);
  if (!bytes) {
    error("cannot read " + path);
    return false;
  }
  std::optional<std::vector<StoredObject>> stored = decode_document(*bytes);
  if (!stored) {
    error(path + " is no container document");
    return false;
  }
  // The old objects go only after the new document has been read and decoded, so an unreadable
  // file leaves the current ones in place.
  if (!release_all()) return false;
  for (StoredObject& s : *stored) {
    Item& item = new_item();
    item.name = s.name;
    MemoryStream stream(std::move(s.record));
    OLESTATUS status = logged(item.number, "OleLoadFromStream",
                              OleLoadFromStream(&stream.base, kProtocol, &item.client, container().document,
                                                item.name.c_str(), &item.object));
    // A record that OLECLI refuses is logged and dropped, and loading goes on with the next. Only
    // a release that does not come in time stops it.
    if (!made(item, status)) return false;
  }
  return true;
}

// --- the frame ---

HWND find_frame() {
  HWND frame = 0;
  // The condition stores the window it finds in frame, so frame itself shows the outcome and the
  // return value is not needed.
  serve_until([&] { return (frame = FindWindow(kFrameClass, nullptr)) != 0; }, kFrameWaitMs);
  if (!frame) error("no frame is running");
  return frame;
}

bool post_to_frame(UINT msg, WPARAM wParam) {
  HWND frame = find_frame();
  if (!frame) return false;
  // The result of PostMessage is logged as an OLE status. OLE_OK means that the message was
  // queued, not that the frame has acted on it.
  return logged(0, "PostMessage", PostMessage(frame, msg, wParam, 0) ? OLE_OK : OLE_ERROR_GENERIC) == OLE_OK;
}

// The frame may still be opening its chart: Copy is asked again until the clipboard holds
// an object.
bool frame_copy() {
  HWND frame = find_frame();
  if (!frame) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameWaitMs);
  // Each round posts Copy and then serves messages for up to 500 ms, which makes about 60 attempts
  // in 30 seconds. Only the successful query is logged.
  while (std::chrono::steady_clock::now() < deadline && !container().quit) {
    PostMessage(frame, WM_COMMAND, kFrameCopy, 0);
    if (serve_until([] { return OleQueryCreateFromClip(kProtocol, olerender_draw, 0) == OLE_OK; }, 500)) {
      logged(0, "OleQueryCreateFromClip", OLE_OK);
      return true;
    }
  }
  error("the frame's Copy put no object on the clipboard");
  return false;
}

// --- the steps ---

bool wait_notification(const Step& s) {
  Item* item = item_of(s.object);
  if (!item) return false;
  // Notifications heard before this step count too. With 2 heard and 1 taken the wait succeeds at
  // once and takes the second; the next wait needs a third. The limit is given in seconds.
  if (!serve_until([&] { return item->heard[s.kind] > item->taken[s.kind]; }, s.number * 1000)) {
    error("object " + std::to_string(s.object) + " heard no " + notification_name(s.kind));
    return false;
  }
  ++item->taken[s.kind];
  return true;
}

// Carries out one step. False ends the run, so the creating and querying cases return true after a
// failed OLE status, which only goes to the log.
bool run(const Step& s) {
  Container& c = container();
  LHCLIENTDOC doc = c.document;
  switch (s.op) {
    case Op::paste_embedded: {
      Item& i = new_item();
      // The inner call runs first and fills i.object, which made then examines. The creation cases
      // below work the same way. i must not be used after made, which may have destroyed it.
      return made(i, logged(i.number, "OleCreateFromClip",
                            OleCreateFromClip(kProtocol, &i.client, doc, i.name.c_str(), &i.object, olerender_draw, 0)));
    }
    case Op::paste_link: {
      Item& i = new_item();
      return made(i, logged(i.number, "OleCreateLinkFromClip",
                            OleCreateLinkFromClip(kProtocol, &i.client, doc, i.name.c_str(), &i.object, olerender_draw,
                                                  0)));
    }
    case Op::file_embedded: {
      Item& i = new_item();
      return made(i, logged(i.number, "OleCreateFromFile",
                            OleCreateFromFile(kProtocol, &i.client, "", s.text.c_str(), doc, i.name.c_str(), &i.object,
                                              olerender_draw, 0)));
    }
    case Op::file_link: {
      Item& i = new_item();
      // The null item makes the link refer to the whole file.
      return made(i, logged(i.number, "OleCreateLinkFromFile",
                            OleCreateLinkFromFile(kProtocol, &i.client, "", s.text.c_str(), nullptr, doc,
                                                  i.name.c_str(), &i.object, olerender_draw, 0)));
    }
    case Op::create: {
      Item& i = new_item();
      return made(i, logged(i.number, "OleCreate",
                            OleCreate(kProtocol, &i.client, s.text.c_str(), doc, i.name.c_str(), &i.object,
                                      olerender_draw, 0)));
    }
    case Op::from_template: {
      Item& i = new_item();
      return made(i, logged(i.number, "OleCreateFromTemplate",
                            OleCreateFromTemplate(kProtocol, &i.client, s.text.c_str(), doc, i.name.c_str(), &i.object,
                                                  olerender_draw, 0)));
    }
    case Op::save: return save_document(s.text);
    case Op::load: return load_document(s.text);
    case Op::draw_window: return draw_window(s.text);
    case Op::draw_bitmap: return draw_bitmap(s.text);
    case Op::draw_metafile: return draw_metafile(s.text);
    case Op::bounds: {
      Item* i = item_of(s.object);
      if (!i) return false;
      // If the query fails, the status line stands alone and no bounds line follows.
      RECT r{};
      if (logged(i->number, "OleQueryBounds", OleQueryBounds(i->object, &r)) == OLE_OK)
        log("bounds " + std::to_string(i->number) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
            std::to_string(r.right) + " " + std::to_string(r.bottom));
      return true;
    }
    case Op::activate: {
      Item* i = item_of(s.object);
      if (!i) return false;
      // The cell depends on the list position, which the object's number does not give. item_of
      // took the item from this list, so the search ends.
      size_t index = 0;
      while (c.items[index].get() != i) ++index;
      RECT place = place_of(index);
      return settle(*i, logged(i->number, "OleActivate",
                               OleActivate(i->object, UINT(s.number), TRUE, TRUE, c.window, &place)));
    }
    case Op::close: {
      Item* i = item_of(s.object);
      return i && settle(*i, logged(i->number, "OleClose", OleClose(i->object)));
    }
    case Op::remove:
    case Op::release: {
      Item* i = item_of(s.object);
      if (!i) return false;
      const bool remove = s.op == Op::remove;
      OLESTATUS status = remove ? OleDelete(i->object) : OleRelease(i->object);
      logged(i->number, remove ? "OleDelete" : "OleRelease", status);
      // settle still needs the object for OleQueryReleaseError, so the pointer is cleared
      // afterwards.
      bool ok = settle(*i, status);
      // After an error status the object remains and can be used again. Otherwise the item stays
      // in the list without one, so the other objects keep their cells.
      if (status <= OLE_WAIT_FOR_RELEASE) i->object = nullptr;
      InvalidateRect(c.window, nullptr, TRUE);
      return ok;
    }
    case Op::wait_notification: return wait_notification(s);
    case Op::pause:
      // The condition is never true, so messages are served for the full time, here in
      // milliseconds. Only a request to end fails the pause.
      serve_until([] { return false; }, s.number);
      return !c.quit;
    case Op::frame_start: {
      std::string command = "KAVELDOR" + (s.text.empty() ? std::string() : " " + s.text);
      UINT started = WinExec(command.c_str(), SW_SHOWNORMAL);
      // WinExec reports failure with a value below 32, such as 2 for a file not found, and that
      // number is logged as the status.
      logged(0, "WinExec", OLESTATUS(started >= 32 ? OLE_OK : started));
      if (started < 32) error("cannot start the frame (" + std::to_string(started) + ")");
      return started >= 32;
    }
    case Op::frame_command: return post_to_frame(WM_COMMAND, WPARAM(s.number));
    case Op::frame_copy: return frame_copy();
    case Op::frame_update: return post_to_frame(WM_COMMAND, kFrameSave);
    case Op::frame_close: return post_to_frame(WM_CLOSE, 0);
    // The step succeeds; the loop in WinMain sees the flag before the next step and leaves with
    // the exit status unchanged.
    case Op::quit: c.quit = true; return true;
  }
  return false;
}

// --- the window ---

LRESULT window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Container& c = container();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also clears the update region, without which WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      draw_items(dc, true);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER: {
      // Waits are in real time; on a clock that only moves when told, this keeps a wait from
      // spinning.
      auto now = std::chrono::steady_clock::now();
      // Ticks 20 ms apart pass without delay. One that comes 3 ms after the last sleeps for 10 ms.
      if (now - c.last_tick < std::chrono::milliseconds(kPaceMs / 2))
        std::this_thread::sleep_for(std::chrono::milliseconds(kPaceMs / 2));
      c.last_tick = std::chrono::steady_clock::now();
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // The signed casts keep coordinates left of or above the client area negative.
      POINT at{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      for (size_t n = 0; n < c.items.size(); ++n) {
        RECT place = place_of(n);
        Item& i = *c.items[n];
        if (i.object && PtInRect(&place, at)) {
          c.line = 0;
          // settle serves messages from inside this procedure, so it can be entered again before
          // this call returns.
          settle(i, logged(i.number, "OleActivate", OleActivate(i.object, 1, TRUE, TRUE, hwnd, &place)));
        }
      }
      return 0;
    }
    case WM_CLOSE:
      // The default handling would destroy the window here. It has to stay until finish has
      // released the objects.
      c.quit = true;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The common way out once the log is open. Objects are released before their document is revoked,
// and the window goes last because the waits for release rely on its timer.
int finish(int code) {
  Container& c = container();
  // A set quit flag would make serve_until give up at once, and the releases below have to be
  // waited for.
  c.quit = false;
  // A failed release turns success into 1 but does not hide an earlier 1 or 2.
  if (!release_all() && code == 0) code = 1;
  if (c.document) logged(0, "OleRevokeClientDoc", OleRevokeClientDoc(c.document));
  log("end " + std::to_string(code));
  if (c.log != HFILE_ERROR) _lclose(c.log);
  c.log = HFILE_ERROR;
  if (c.window) DestroyWindow(c.window);
  return code;
}

// The command line's two words.
bool split_arguments(const std::string& line, std::string& steps, std::string& log_path) {
  size_t cut = line.find(' ');
  if (cut == std::string::npos) return false;
  steps = line.substr(0, cut);
  log_path = line.substr(line.find_first_not_of(' ', cut));
  // A third word is refused. A leading space is refused as well, because it leaves the first word
  // empty.
  return !steps.empty() && !log_path.empty() && log_path.find(' ') == std::string::npos;
}

}  // namespace

}  // namespace olecontainer

using namespace olecontainer;

extern "C" int WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
  Container& c = container();
  std::string steps_path, log_path;
  if (!split_arguments(command_line ? command_line : "", steps_path, log_path)) {
    MessageBox(0, "Usage: OLECONT STEPS LOG", "Test Container", MB_OK | MB_ICONEXCLAMATION);
    return 2;
  }
  // The log is opened before anything else is tried, so that later failures can be written to it.
  c.log = _lcreat(log_path.c_str(), 0);
  if (c.log == HFILE_ERROR) return 2;

  std::optional<std::vector<uint8_t>> text = read_whole_file(steps_path, kMaxStepFile);
  if (!text) {
    error("cannot read the step file " + steps_path);
    return finish(2);
  }
  StepFile file = parse_steps(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  // Each error carries its own line number here, since no step is running yet. All of them are
  // logged before the program ends.
  for (const StepError& e : file.errors) log("error " + std::to_string(e.line) + " " + e.message);
  if (!file.errors.empty()) return finish(2);

  WNDCLASS wc{};
  // Without CS_DBLCLKS the window would receive no WM_LBUTTONDBLCLK, and objects could not be
  // activated by mouse.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);
  c.document_name = steps_path;
  c.window = CreateWindow(kClassName, (std::string(kHostName) + " - " + steps_path).c_str(), WS_OVERLAPPEDWINDOW,
                          CW_USEDEFAULT, CW_USEDEFAULT, 720, 540, 0, 0, instance, nullptr);
  if (!c.window) {
    error("cannot make the window");
    return finish(1);
  }
  ShowWindow(c.window, show);
  UpdateWindow(c.window);
  // The timer must run before the first wait: with an empty queue GetMessage would not return, and
  // time limits would pass unnoticed.
  SetTimer(c.window, kPaceTimer, kPaceMs, nullptr);
  if (logged(0, "OleRegisterClientDoc", OleRegisterClientDoc(kClassName, c.document_name.c_str(), 0, &c.document)) !=
      OLE_OK) {
    // Tells finish that there is no document to revoke.
    c.document = 0;
    return finish(1);
  }

  int code = 0;
  for (const Step& s : file.steps) {
    if (c.quit) break;
    c.line = s.line;
    log("step " + std::to_string(s.line) + " " + s.source);
    if (!run(s)) {
      code = 1;
      break;
    }
    // Paints caused by the step are served while its line number is still current, so their
    // OleDraw lines are logged under it.
    serve_queued();
  }
  // The statuses of the final releases belong to no step.
  c.line = 0;
  return finish(code);
}
