// The clipboard: formats held as global blocks (CF_BITMAP as a bitmap handle), owned by the
// clipboard once set, with CF_TEXT and CF_OEMTEXT made from each other on request. With
// the SDL host, CF_TEXT is exchanged with the host's clipboard.
#include <w16/windows.h>

#include "user/host_backend.h"
#include "user/clipboard_session.h"
#include "kernel/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  UINT format;
  HANDLE data;  // 0: the owner renders it on request
};

struct Clipboard {
  bool open = false;
  HWND opener = 0;
  HWND owner = 0;
  HWND viewer = 0;
  // Set by emptying or setting data while open; CloseClipboard announces the contents only then.
  bool changed = false;
  std::vector<Entry> entries;
  std::string host_text_seen;  // host clipboard text last taken or given (UTF-8)
};

Clipboard& board() {
  static Clipboard c;
  return c;
}

// The pointer goes into the entries vector, so adding or clearing entries makes it stale; look the
// format up again afterwards.
Entry* find(UINT format) {
  for (Entry& e : board().entries)
    if (e.format == format) return &e;
  return nullptr;
}

// Releases data by the kind of handle its format implies: GDI objects are deleted, other handles
// are freed as global blocks. A null handle is a promise not yet rendered and has nothing to free.
void free_data(UINT format, HANDLE data) {
  if (!data) return;
  switch (format) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
    case CF_PALETTE:
      DeleteObject(data);
      return;
    case CF_METAFILEPICT:
    case CF_DSPMETAFILEPICT:
      // The clipboard owns the picture's metafile with its block.
      if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(data))) {
        DeleteMetaFile(pict->hMF);
        GlobalUnlock(data);
      }
      GlobalFree(data);
      return;
  }
  if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) {
    DeleteObject(data);
    return;
  }
  // The handle is left alone here; the owner can release it when it gets WM_DESTROYCLIPBOARD.
  if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return;  // the owner's
  GlobalFree(data);
}

void clear_entries() {
  for (Entry& e : board().entries) free_data(e.format, e.data);
  board().entries.clear();
}

HGLOBAL text_block(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size() + 1));
  if (!h) return 0;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
  }
  return h;
}

std::string block_text(HANDLE h) {
  std::string out;
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    // The block's size bounds the scan, so text without a terminating zero ends with the block.
    out.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return out;
}

w16::user::ClipboardSessionHooks& session_hooks() {
  static w16::user::ClipboardSessionHooks hooks;
  return hooks;
}

// What another process of the session put on its clipboard since this one last looked
// replaces this one's.
void take_session_board() {
  if (!session_hooks().take_newer) return;
  std::optional<std::vector<w16::user::ClipboardCopy>> copies = session_hooks().take_newer();
  // No value means nothing newer and keeps the board; an empty list is news and clears it.
  if (!copies) return;
  Clipboard& c = board();
  // The owner hears of the loss before its entries are freed.
  if (c.owner && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  clear_entries();
  c.owner = 0;
  // The handles become the board's own, and clear_entries frees them later.
  for (const auto& copy : *copies) c.entries.push_back({copy.format, copy.data});
  // The holder gave the host its text too: the same text there is not news.
  if (Entry* e = find(CF_TEXT); e && e->data) {
    std::string ansi, text = block_text(e->data);
    for (char ch : text)
      if (ch != '\r') ansi += ch;
    c.host_text_seen = w16::cp::ansi_to_utf8(ansi);
  }
}

// Text the user copied in another program becomes the clipboard's CF_TEXT.
void take_host_text() {
  if (!w16::host::started()) return;
  std::string text;
  if (!w16::host::backend().clipboard_text(text)) return;
  Clipboard& c = board();
  // Without the comparison, each look at the host would let text already exchanged wipe out the
  // board's other formats.
  if (text.empty() || text == c.host_text_seen) return;
  c.host_text_seen = text;
  std::string ansi = w16::cp::utf8_to_ansi(text);
  // Host text ends its lines with LF; the clipboard's text uses CR LF.
  std::string crlf;
  for (char ch : ansi) {
    // "a\nb" becomes "a\r\nb", while an existing "\r\n" gets no second CR.
    if (ch == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += ch;
  }
  clear_entries();
  c.owner = 0;
  if (HGLOBAL h = text_block(crlf)) c.entries.push_back({CF_TEXT, h});
}

void give_host_text() {
  if (!w16::host::started()) return;
  Entry* e = find(CF_TEXT);
  if (!e || !e->data) return;
  std::string ansi, text = block_text(e->data);
  for (char ch : text)
    if (ch != '\r') ansi += ch;
  std::string utf8 = w16::cp::ansi_to_utf8(ansi);
  // Remembered in the host's form (UTF-8, no CR), so the next look at the host does not take this
  // text back as new.
  board().host_text_seen = utf8;
  w16::host::backend().set_clipboard_text(utf8);
}

// CF_TEXT and CF_OEMTEXT stand in for each other.
HANDLE synthesized(UINT format) {
  UINT other = format == CF_TEXT ? CF_OEMTEXT : format == CF_OEMTEXT ? CF_TEXT : 0;
  if (!other) return 0;
  Entry* src = find(other);
  // The source must already be rendered; a promised one is not requested from its owner here.
  if (!src || !src->data) return 0;
  std::string text = block_text(src->data);
  std::string out(text.size() + 1, '\0');
  if (format == CF_TEXT) OemToAnsi(text.c_str(), out.data());
  else AnsiToOem(text.c_str(), out.data());
  out.resize(text.size());
  HGLOBAL h = text_block(out);
  // Kept as an entry, so later requests get the same handle and the clipboard frees it with the
  // rest.
  if (h) board().entries.push_back({format, h});
  return h;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
  Clipboard& c = board();
  if (c.open) return FALSE;
  c.open = true;
  c.opener = hwnd;
  c.changed = false;
  // The session comes before the host: it records the text its holder gave the host, which
  // take_host_text then recognises as old. The board is already marked open, so a handler of
  // WM_DESTROYCLIPBOARD cannot open it again.
  take_session_board();
  take_host_text();
  return TRUE;
}

BOOL CloseClipboard(void) {
  Clipboard& c = board();
  if (!c.open) return FALSE;
  // Closed before anyone is told, so that the viewer can open the clipboard while handling
  // WM_DRAWCLIPBOARD.
  c.open = false;
  c.opener = 0;
  if (c.changed) {
    c.changed = false;
    give_host_text();
    if (session_hooks().filled) session_hooks().filled();
    if (c.viewer && IsWindow(c.viewer)) SendMessage(c.viewer, WM_DRAWCLIPBOARD, 0, 0);
  }
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard& c = board();
  if (!c.open) return FALSE;
  // Sent while the old entries still exist; ownership then passes to the window that opened the
  // clipboard.
  if (c.owner && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  clear_entries();
  c.owner = c.opener;
  c.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = board();
  if (!c.open || !format) return 0;
  if (Entry* e = find(format)) {
    // Setting the same handle again must not free it, as the entry goes on using it.
    if (e->data != data) free_data(format, e->data);
    e->data = data;
  } else {
    c.entries.push_back({format, data});
  }
  // A new text replaces the other form that was made from the old one.
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    UINT other = format == CF_TEXT ? CF_OEMTEXT : CF_TEXT;
    auto it = std::find_if(c.entries.begin(), c.entries.end(),
                           [&](const Entry& e) { return e.format == other; });
    // An owner that opened the clipboard itself may place both text forms, so neither drops the
    // other.
    if (it != c.entries.end() && c.owner != c.opener) {
      free_data(it->format, it->data);
      c.entries.erase(it);
    }
  }
  c.changed = true;
  // Null data promises to render later; 1 tells the caller that the promise was accepted, since 0
  // means failure.
  return data ? data : HANDLE(1);
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = board();
  if (!c.open) return 0;
  Entry* e = find(format);
  if (!e) return synthesized(format);
  if (!e->data && c.owner && IsWindow(c.owner)) {
    SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
    // The owner answers through SetClipboardData, which may change the vector, so the earlier
    // pointer cannot be trusted. If the owner set nothing, the data is still 0 and so is the
    // answer.
    e = find(format);
    if (!e) return 0;
  }
  return e->data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  // Refreshes only while closed; replacing entries under an opener would free handles it may be
  // using.
  if (!board().open) {
    take_session_board();
    take_host_text();
  }
  if (find(format)) return TRUE;
  if (format == CF_TEXT) return find(CF_OEMTEXT) != nullptr;
  if (format == CF_OEMTEXT) return find(CF_TEXT) != nullptr;
  return FALSE;
}

int CountClipboardFormats(void) {
  if (!board().open) {
    take_session_board();
    take_host_text();
  }
  int n = int(board().entries.size());
  // Exactly one text form stored means the other can be made: CF_TEXT and CF_BITMAP count as 3.
  if ((find(CF_TEXT) != nullptr) != (find(CF_OEMTEXT) != nullptr)) ++n;
  return n;
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = board();
  if (!c.open) return 0;
  // The list is rebuilt on each call, with the text form that can be made at the end. synthesized
  // appends its entry there too, so fetching that form midway keeps the order. Format 0 starts the
  // walk; the last format or an unknown one ends it with 0.
  std::vector<UINT> all;
  for (const Entry& e : c.entries) all.push_back(e.format);
  if (find(CF_TEXT) && !find(CF_OEMTEXT)) all.push_back(CF_OEMTEXT);
  else if (find(CF_OEMTEXT) && !find(CF_TEXT)) all.push_back(CF_TEXT);
  if (format == 0) return all.empty() ? 0 : all.front();
  auto it = std::find(all.begin(), all.end(), format);
  if (it == all.end() || ++it == all.end()) return 0;
  return *it;
}

void w16::user::set_clipboard_session_hooks(const ClipboardSessionHooks& hooks) { session_hooks() = hooks; }

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) return 0;
  // Equal names give the same atom, so programs that register one name share the format number.
  return GlobalAddAtom(name);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  // String atoms start at 0xC000; lower numbers are not registered names.
  if (format < 0xC000 || !buffer || size <= 0) return 0;
  return int(GlobalGetAtomName(ATOM(format), buffer, size));
}

HWND GetClipboardOwner(void) {
  HWND owner = board().owner;
  // An owner window that has since been destroyed is reported as none.
  return IsWindow(owner) ? owner : 0;
}

HWND GetOpenClipboardWindow(void) { return board().open ? board().opener : 0; }

HWND SetClipboardViewer(HWND hwnd) {
  HWND old = board().viewer;
  board().viewer = hwnd;
  // The new viewer is told at once, so it can show the present contents without waiting for a
  // change. It must keep the returned window to pass messages down the chain.
  if (hwnd) SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
  return old;
}

HWND GetClipboardViewer(void) { return board().viewer; }

BOOL ChangeClipboardChain(HWND remove, HWND next) {
  Clipboard& c = board();
  // Only the head of the chain is known here; a removal further down is passed to the head for the
  // viewers to relink.
  if (c.viewer == remove) {
    c.viewer = next;
    return TRUE;
  }
  if (c.viewer && IsWindow(c.viewer))
    SendMessage(c.viewer, WM_CHANGECBCHAIN, WPARAM(remove), MAKELPARAM(next, 0));
  return FALSE;
}
