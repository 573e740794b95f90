// The chart requests through which other modules keep charts in their own documents:
// refresh, resize, paint, load, save, pack, unpack, free and show.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_clipboard.h"
#include "chart_check.h"
#include "chart_file.h"
#include "chart_links.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_resources.h"
#include "selection_marks.h"

#include <kvutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvchrt {

namespace {

// A packed chart begins with the reference, so this is also the offset at which its block starts.
constexpr size_t kReferenceSize = sizeof(ChartReference);

// Frees a chart block and the face table it names.
void free_block(HGLOBAL block) {
  // The face table's handle is read from the block, so the table has to go first. The inner braces
  // end the lock before the block is freed.
  if (!block) return;
  {
    LockedBlock lock(block);
    if (lock) _DESTROYFACES(static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE)));
  }
  GlobalFree(block);
}

// Clearing the handle makes a second call harmless.
void free_chart(ChartReference& r) {
  free_block(r.block);
  r.block = 0;
}

// Sizes a block to the holder's layout size and lays it out; the block to keep, or 0
// when the layout failed (the block is then freed).
HGLOBAL size_and_layout(HGLOBAL block, const ChartReference& r) {
  // The low words are read as signed numbers, so 0 and 0xFFFF, which is -1, both become 1, and the
  // pair fits the halves of MAKELONG.
  const int width = std::clamp<int>(static_cast<int16_t>(LOWORD(r.layout_width)), 1, 32767);
  const int height = std::clamp<int>(static_cast<int16_t>(LOWORD(r.layout_height)), 1, 32767);
  chartObjectProc(block, WM_SIZE, 0, MAKELONG(width, height));
  const DWORD laid = chartObjectProc(block, CO_LAYOUT, 0, 0);
  return object_result(laid) ? object_block(laid) : 0;
}

// Matches path or name without regard to case, first window in list order. Empty text matches
// nothing, otherwise it would find any window whose path is empty.
ChartDocument* window_named(const char* text) {
  for (ChartDocument* d : chart_app().documents)
    if (d && text[0] && (lstrcmpi(d->own.path, text) == 0 || lstrcmpi(d->own.name, text) == 0)) return d;
  return nullptr;
}

// A copy of a whole block with its own copy of the face table.
HGLOBAL copy_chart(HGLOBAL block, HLOCAL faces, int face_count) {
  LockedBlock from(block);
  if (!from) return 0;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, from.bytes().size());
  if (!copy) return 0;
  LockedBlock to(copy);
  std::memcpy(to.bytes().data(), from.bytes().data(), from.bytes().size());
  // The copy gets a table of its own, so either chart can be freed without the other. If the table
  // cannot be copied the count becomes 0 as well, so it never describes a missing table.
  const HLOCAL table = _COPYFACENAMES(faces, face_count);
  put_u16(to.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(table));
  put_u16(to.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(table ? face_count : 0));
  set_selection(to.bytes(), kSelectNothing, 0);
  return copy;
}

// Brings a holder's chart up to date from an open window of that path or name, or else from the
// file. link_state records which: 1 for a window, 2 for a file. The holder's old chart is replaced
// only at the end, so a failure on the way leaves it in place.
LPARAM refresh(ChartReference& r) {
  // The strings come from another module, so they are closed at the end of their fields before
  // they are compared.
  r.path[sizeof r.path - 1] = 0;
  r.name[sizeof r.name - 1] = 0;
  ChartDocument* d = window_named(r.path[0] ? r.path : r.name);
  HGLOBAL block = 0;
  if (d) {
    chart_app().current = d;
    // refresh_window_link drops a chart that cannot be laid out, so the block has to be tested
    // after it and not before.
    if (d->own.block && d->link.link_state && d->link.update_mode == 1) refresh_window_link(*d);
    if (!d->own.block) return 0;
    // The layout below uses the holder's size, so it is done on a copy and the window's chart
    // keeps its own.
    block = copy_chart(d->own.block, d->faces, d->face_count);
    if (!block) return 0;
    // The field has 16 bits, so a larger block is recorded as 65535 and not as its size modulo
    // 65536.
    r.size = static_cast<WORD>(std::min<DWORD>(GlobalSize(block), 0xFFFF));
    HGLOBAL laid = size_and_layout(block, r);
    if (!laid) {
      free_block(block);
      return 0;
    }
    block = laid;
    r.link_state = 1;
    r.time_stamp = _GETCURRENTTIME();
  } else {
    if (!r.path[0]) return 1;  // nothing names the chart: nothing to bring up to date
    ChartReference link{};
    if (read_chart_file(r.path, &block, &link) != kReadOk) {
      // Switches the holder's link to manual update, as refresh_from_source does for a source that
      // fails.
      r.update_mode = 0;
      return 0;
    }
    // The chart file's own automatic link first; a source that fails leaves the file's data.
    bool refreshed = false;
    if (link.link_state && link.update_mode == 1) {
      link.time_stamp = r.time_stamp;
      // The face fields are kept here because refresh_from_source sends a copy with both set to 0
      // and frees the old block on success. Without these two words the handle of the file's face
      // table would be lost.
      WORD faces[2];
      {
        LockedBlock lock(block);
        faces[0] = get_u16(lock.bytes(), CB_FACE_TABLE);
        faces[1] = get_u16(lock.bytes(), CB_FACE_COUNT);
      }
      refreshed = refresh_from_source(link, block) != 0;
      if (refreshed) {
        // The source's data drawn with the file's faces.
        LockedBlock lock(block);
        put_u16(lock.bytes(), CB_FACE_TABLE, faces[0]);
        put_u16(lock.bytes(), CB_FACE_COUNT, faces[1]);
      } else {
        // A temporary document that only carries the link, since show_link_failed takes its text
        // from one.
        ChartDocument shown{};
        shown.link = link;
        show_link_failed(shown);
      }
    }
    r.time_stamp = refreshed ? link.time_stamp : _GETFILETIME(r.path);
    HGLOBAL laid = size_and_layout(block, r);
    if (!laid) {
      free_block(block);
      return 0;
    }
    block = laid;
    r.link_state = 2;
    r.size = static_cast<WORD>(std::min<DWORD>(GlobalSize(block), 0xFFFF));
  }
  // The old chart is freed only now that its replacement is complete.
  free_chart(r);
  r.block = block;
  std::memset(r.caption, 0, sizeof r.caption);
  lstrcpyn(r.caption, chart_app().caption, sizeof r.caption);
  return 1;
}

// Reads into a separate reference, so a failed read changes nothing in r but its block handle,
// which becomes 0. The handle r held on entry is overwritten and not freed.
LPARAM load(ChartReference& r, HFILE file) {
  HGLOBAL block = createEmptyChartBlock();
  if (!block) return 0;
  ChartReference read{};
  const DWORD count = load_chart(block, file, &read);
  if (!count) {
    GlobalFree(block);
    r.block = 0;
    return 0;
  }
  std::memcpy(&r, &read, kReferenceSize);
  // A handle read from a file means nothing in this session, so the field stays 0 until the layout
  // has succeeded.
  r.block = 0;
  // Laid out at its stored size.
  const DWORD laid = chartObjectProc(block, CO_LAYOUT, 0, 0);
  if (!object_result(laid)) {
    free_block(block);
    return 0;
  }
  r.block = object_block(laid);
  return static_cast<LPARAM>(count);
}

// The packed form: the reference, the whole block (face fields 0), the face count and the
// face records.
HGLOBAL pack_block(ChartReference& r) {
  LockedBlock lock(r.block);
  if (!lock) return 0;
  const std::span<const uint8_t> b = lock.bytes();
  // The stored total is capped by the real size of the memory, so the copy below cannot read past
  // its end.
  const size_t total = std::min<size_t>(get_u16(b, CB_TOTAL_SIZE), b.size());
  const HLOCAL table = static_cast<HLOCAL>(get_u16(b, CB_FACE_TABLE));
  const size_t faces = table ? get_u16(b, CB_FACE_COUNT) : 0;
  // A total of 1000 with 3 faces puts the count at byte 1000 after the reference and the records
  // from byte 1002 on.
  const size_t data = total + 2 + kFaceRecordSize * faces;
  // The size words are 16 bits.
  if (data > kMaxBlockSize) return 0;
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kReferenceSize + data);
  if (!packed) return 0;
  LockedBlock out(packed);
  uint8_t* p = out.bytes().data();
  // Set before the reference is copied, so the packed reference carries it too. It counts the data
  // after the reference, not the reference itself.
  r.size = static_cast<WORD>(data);
  std::memcpy(p, &r, kReferenceSize);
  std::memcpy(p + kReferenceSize, b.data(), total);
  put_u16(out.bytes(), kReferenceSize + CB_FACE_TABLE, 0);
  put_u16(out.bytes(), kReferenceSize + CB_FACE_COUNT, 0);
  put_u16(out.bytes(), kReferenceSize + total, static_cast<uint16_t>(faces));
  if (faces) _GETFACENAMES(table, static_cast<int>(faces), p + kReferenceSize + total + 2);
  return packed;
}

LPARAM pack(ChartReference& r, bool free_after) {
  if (!r.block) return 0;
  // pack_block's locks end when it returns, so the chart can be freed here. It is freed only if
  // packing succeeded; otherwise the holder still has it.
  const HGLOBAL packed = pack_block(r);
  if (packed && free_after) free_chart(r);
  return LPARAM(WORD(packed));
}

// Rebuilds a reference, a block and a face table from the packed form and returns the reference's
// handle, which the caller then owns. The packed memory is not freed.
LPARAM unpack(HGLOBAL packed) {
  LockedBlock in(packed);
  if (!in) return 0;
  const std::span<const uint8_t> p = in.bytes();
  // Must come before the total and the face count are read, since they serve as offsets and sizes
  // below.
  if (!check_packed_chart(p)) return 0;
  const std::span<const uint8_t> chart = p.subspan(kReferenceSize);
  const size_t total = get_u16(chart, CB_TOTAL_SIZE);
  const size_t faces = get_u16(chart, total);
  HGLOBAL reference = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kReferenceSize);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  // A table is required even for zero faces, so all three results are tested together and whatever
  // was obtained is released on failure.
  const HLOCAL table = _SETFACENAMES(static_cast<int>(faces), faces ? chart.data() + total + 2 : nullptr);
  if (!reference || !block || !table) {
    if (reference) GlobalFree(reference);
    if (block) GlobalFree(block);
    if (table) _DESTROYFACES(table);
    return 0;
  }
  {
    LockedBlock b(block);
    std::memcpy(b.bytes().data(), chart.data(), total);
    repair_chart_block(b.bytes(), ChartForm::kWholeBlock);
    // The packed block arrives with both face fields 0, so it is given the new table, after the
    // repair.
    put_u16(b.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(table));
    put_u16(b.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(faces));
  }
  {
    LockedBlock r(reference);
    std::memcpy(r.bytes().data(), p.data(), kReferenceSize);
    // The copied reference still holds the sender's block handle, which must give way to the new
    // one.
    put_u16(r.bytes(), offsetof(ChartReference, block), static_cast<uint16_t>(block));
  }
  return LPARAM(WORD(reference));
}

// Brings the chart's window to the front, first opening one if none has its path or name. A path
// is read from disk; without one the holder's own block is shown.
LPARAM show(ChartReference& r) {
  ChartApp& app = chart_app();
  r.path[sizeof r.path - 1] = 0;
  r.name[sizeof r.name - 1] = 0;
  app.started = true;
  ChartDocument* d = window_named(r.path[0] ? r.path : r.name);
  if (!d) {
    ChartDocument* target = app.current && !app.current->own.block ? app.current : nullptr;
    if (!target) {
      HWND window = create_chart_window(app.mdi_client, 0);
      target = window ? document_of(window) : nullptr;
    }
    if (!target) return 0;
    if (r.path[0]) {
      if (!open_chart_into(*target, r.path)) return 0;
    } else {
      if (!r.block) return 0;
      HLOCAL faces;
      int count;
      {
        LockedBlock lock(r.block);
        if (!lock) return 0;
        faces = static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE));
        count = get_u16(lock.bytes(), CB_FACE_COUNT);
      }
      // The window gets its own block and face table, so the holder's chart stays independent of
      // what is done in the window.
      HGLOBAL copy = copy_chart(r.block, faces, count);
      if (!copy) return 0;
      if (target->faces) _DESTROYFACES(target->faces);
      {
        LockedBlock lock(copy);
        target->faces = static_cast<HLOCAL>(get_u16(lock.bytes(), CB_FACE_TABLE));
        target->face_count = static_cast<int16_t>(get_u16(lock.bytes(), CB_FACE_COUNT));
      }
      const HWND window = target->window;
      target->own = r;
      // The assignment above also copied the holder's block handle, so it is replaced at once;
      // otherwise both would own the same block.
      target->own.block = copy;
      target->window = window;
      set_window_text(*target);
      set_command_state(*target);
      after_change(*target);
      // Must follow after_change, so that a chart only just put on show does not count as edited.
      target->changed = false;
    }
    d = target;
  }
  // SW_SHOWNORMAL would restore a maximized window to its normal size, so such a window gets
  // SW_SHOW.
  ShowWindow(d->window, IsZoomed(d->window) ? SW_SHOW : SW_SHOWNORMAL);
  BringWindowToTop(d->window);
  SetFocus(d->window);
  return 1;
}

}  // namespace

// The order of the tests matters: CR_FORMATNAME and CR_MAKECHART do not pass a ChartRequest, so
// they are handled before the cast. CR_SETFILEVERSION and CR_UNPACK use only the argument, so they
// come before the test for a reference.
LPARAM chart_request(UINT request, LPARAM lParam) {
  ChartApp& app = chart_app();
  if (request == CR_FORMATNAME) {
    // The caller's buffer must hold 40 characters, including the closing zero.
    if (lParam) LoadString(app.module_instance, IDS_FORMAT_NAME, reinterpret_cast<char*>(lParam), 40);
    return 0;
  }
  if (request == CR_MAKECHART) return make_chart(lParam);
  const ChartRequest* q = reinterpret_cast<const ChartRequest*>(lParam);
  if (request == CR_SETFILEVERSION) {
    if (q) chart_module().faces_with_word = q->argument != 0;
    return 0;
  }
  if (request == CR_UNPACK) return q ? unpack(static_cast<HGLOBAL>(q->argument)) : 0;
  if (!q || !q->reference) return 0;
  ChartReference& r = *q->reference;
  switch (request) {
    case CR_REFRESH:
      return refresh(r);
    case CR_RESIZE: {
      if (!r.block) return 0;
      HGLOBAL laid = size_and_layout(r.block, r);
      if (!laid) return 0;
      // The layout may return another handle, so the holder must go on with the one stored here.
      r.block = laid;
      return 1;
    }
    case CR_PAINT:
      if (r.block) chartObjectProc(r.block, WM_PAINT, q->argument, 0);
      return 0;
    case CR_LOAD:
      return load(r, static_cast<HFILE>(q->argument));
    case CR_SAVE:
      return r.block ? static_cast<LPARAM>(save_chart(r.block, static_cast<HFILE>(q->argument), &r)) : 0;
    case CR_FREE:
      free_chart(r);
      return 0;
    case CR_PACK:
      return pack(r, q->argument != 0);
    case CR_SHOWCHART:
      return show(r);
    default:
      return 0;
  }
}

}  // namespace kvchrt
