// The window manager's costs, each beside the least a program without the layer does for
// the same result, the two sides alternating in each iteration:
//   SendMessage             finding the window's procedure by its handle in a hash table
//                           and calling it
//   PostMessage, then       the same message put on a std::deque, taken back, and handed
//   GetMessage and          to the procedure found by its handle
//   DispatchMessage
//   repainting 200 child    cairo filling the same 200 cells on a window surface, framing
//   windows                 each and showing its word in glyphs looked up once, then
//                           composing the window onto the screen surface
#include <benchmark/benchmark.h>

#include "../common/paired_timing.h"

#include <cairo.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures sending, posting and painting through the window layer against small hand-written
// peers. setup starts the host and registers two window classes: one whose procedure answers
// WM_USER with its lParam plus one, and one that paints a framed cell. The message benchmarks run
// the same loop through the layer and through a Procedures table, while the painting benchmark
// sets 200 child windows against CairoGrid, which draws the same geometry. Each benchmark calls
// setup before it creates a window and destroys its window at the end.
LRESULT quick_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return l + 1;
  return DefWindowProc(h, m, w, l);
}

LRESULT cell_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region; without this pair the window would go on receiving
    // WM_PAINT.
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    // The frame lies 2 pixels inside the cell. FrameRect leaves out the right and bottom
    // coordinates, so a 50 by 70 cell gets its last frame column at 47 and its last row at 67, the
    // places CairoGrid::paint uses.
    InflateRect(&rc, -2, -2);
    FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
    TextOut(dc, 4, 4, "Cell", 4);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Starts the host and registers the classes on the first call only. The benchmark library may
// enter a benchmark function several times while it looks for an iteration count, so later calls
// must do nothing.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  W16ScreenSettings s{1024, 768, 96, 96, 0, 1};
  w16_host_start(W16_HOST_HEADLESS, &s);
  WNDCLASS wc{};
  wc.lpfnWndProc = quick_proc;
  // A class brush may be a system colour index plus one; the one added keeps index 0 apart from a
  // null brush.
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "BenchQuick";
  RegisterClass(&wc);
  // The same structure serves the second class, so only the fields that differ are set again.
  wc.lpfnWndProc = cell_proc;
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BenchCell";
  RegisterClass(&wc);
}

constexpr int kMessages = 10000;  // a round

// A program's own table of windows: each handle's procedure.
struct Procedures {
  std::unordered_map<HWND, WNDPROC> of;
  // Uses find rather than operator[], so an unknown handle gives 0 and adds no empty entry that
  // would later be called.
  LRESULT send(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto it = of.find(w);
    return it == of.end() ? 0 : it->second(w, m, wp, lp);
  }
};

// Only WM_USER reaches the procedure on the peer's side; the handle is what the layer gave.
LRESULT bare_proc(HWND, UINT m, WPARAM, LPARAM l) { return m == WM_USER ? l + 1 : 0; }

void BM_SendMessage(benchmark::State& state) {
  setup();
  HWND w = CreateWindow("BenchQuick", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  Procedures table;
  // These entries make the peer search a filled table instead of one with a single window. Should
  // w equal one of the handles, the assignment below merely stores the same procedure again.
  for (int i = 0; i < 200; ++i) table.of[HWND(uintptr_t(0x4000 + i))] = bare_proc;
  table.of[w] = bare_proc;
  LPARAM n = 0;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    // Each result is the next message's lParam, so a pass of either loop adds 10000 to n and no
    // call can be dropped as unused.
    timing.round([&] { for (int i = 0; i < kMessages; ++i) n = SendMessage(w, WM_USER, 0, n); },
                 [&] { for (int i = 0; i < kMessages; ++i) n = table.send(w, WM_USER, 0, n); });
    benchmark::DoNotOptimize(n);
  }
  timing.report(state, "table");
  // Counts one side's messages: 10000 an iteration, not the 20000 that both sides handle together.
  state.SetItemsProcessed(state.iterations() * kMessages);
  DestroyWindow(w);
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMillisecond);

void BM_PostAndGetMessage(benchmark::State& state) {
  setup();
  HWND w = CreateWindow("BenchQuick", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  Procedures table;
  table.of[w] = bare_proc;
  std::deque<MSG> queue;
  MSG m;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          // GetMessage waits when nothing is queued, so each call needs the post before it.
          // Messages go through one at a time; the peer's deque likewise never holds more than
          // one.
          for (int i = 0; i < kMessages; ++i) {
            PostMessage(w, WM_USER, 0, 1);
            GetMessage(&m, 0, 0, 0);
            DispatchMessage(&m);
          }
        },
        [&] {
          for (int i = 0; i < kMessages; ++i) {
            queue.push_back(MSG{w, WM_USER, 0, 1, 0, {0, 0}});
            m = queue.front();
            queue.pop_front();
            table.send(m.hwnd, m.message, m.wParam, m.lParam);
          }
        });
  }
  timing.report(state, "deque");
  state.SetItemsProcessed(state.iterations() * kMessages);
  DestroyWindow(w);
}
BENCHMARK(BM_PostAndGetMessage)->Unit(benchmark::kMillisecond);

// The peer's picture: the window's cells drawn with cairo and composed onto the screen.
struct CairoGrid {
  // Members are initialised in the order of their declaration, so window must stay above cr, which
  // is created on it.
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_t* cr = cairo_create(window);
  std::vector<cairo_glyph_t> word;
  // Prepares the drawing state and looks up the glyphs of "Cell" once at the origin, so that paint
  // only has to shift them. Face, size and options are set before cairo_get_scaled_font, because
  // the scaled font is built from the state at that moment.
  CairoGrid() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, "Cell", 4, &glyphs, &count, nullptr, nullptr,
                                     nullptr);
    // The glyphs are copied because cairo allocated the array and it must go back through
    // cairo_glyph_free.
    word.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
  }
  ~CairoGrid() {
    cairo_destroy(cr);
    cairo_surface_destroy(window);
    cairo_surface_destroy(screen);
  }
  // Draws all the cells on the window surface, then copies that surface to the screen surface.
  // Cells run in rows of 20: cell 21 is at column 1, row 1, so x = cw and y = ch, as for the child
  // windows.
  void paint(int cw, int ch) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    std::vector<cairo_glyph_t> placed(word.size());
    for (int i = 0; i < 200; ++i) {
      const int x = (i % 20) * cw, y = (i / 20) * ch;
      cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
      cairo_rectangle(cr, x, y, cw, ch);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      // Four strips one pixel thick form the frame and are filled as one path. cairo_fill then
      // clears the path, so the next cell starts with an empty one.
      cairo_rectangle(cr, x + 2, y + 2, cw - 4, 1);
      cairo_rectangle(cr, x + 2, y + ch - 3, cw - 4, 1);
      cairo_rectangle(cr, x + 2, y + 2, 1, ch - 4);
      cairo_rectangle(cr, x + cw - 3, y + 2, 1, ch - 4);
      cairo_fill(cr);
      // A glyph's y is its baseline, here 17 pixels down the cell, whereas TextOut at 4, 4 in
      // cell_proc names the top of the text.
      for (size_t g = 0; g < word.size(); ++g) placed[g] = {word[g].index, word[g].x + x + 4, double(y + 17)};
      cairo_show_glyphs(cr, placed.data(), int(placed.size()));
    }
    cairo_surface_flush(window);
    cairo_t* compose = cairo_create(screen);
    cairo_set_source_surface(compose, window, 0, 0);
    cairo_paint(compose);
    cairo_destroy(compose);
    cairo_surface_flush(screen);
  }
};

void BM_RepaintScreenOf200Children(benchmark::State& state) {
  setup();
  HWND top = CreateWindow("BenchQuick", "Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                          0, 0, 1024, 768, 0, 0, 0, nullptr);
  RECT rc;
  GetClientRect(top, &rc);
  // Whole-number division can leave a strip uncovered: a client width of 1016 gives cells of 50
  // and 16 spare columns.
  int cw = rc.right / 20, ch = rc.bottom / 10;
  for (int i = 0; i < 200; ++i)
    CreateWindow("BenchCell", "", WS_CHILD | WS_VISIBLE, (i % 20) * cw, (i / 20) * ch, cw, ch, top,
                 HMENU(i + 1), 0, nullptr);
  // Handles what creating the windows left pending, so that it isn't counted in the first round.
  w16_host_pump();
  CairoGrid grid;
  kvbench::PairedTiming timing;
  for (auto _ : state) {
    timing.round(
        [&] {
          // RDW_ALLCHILDREN extends the invalidation to the cells. Without RDW_UPDATENOW the call
          // only marks the areas, and the painting is left to the pump that follows, so both
          // belong in the timed part.
          RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
          w16_host_pump();
          benchmark::DoNotOptimize(w16_host_pixel(512, 384));
        },
        [&] { grid.paint(cw, ch); });
  }
  timing.report(state, "cairo");
  // One item is a repaint of the whole grid, not of one cell.
  state.SetItemsProcessed(state.iterations());
  // Destroying the parent destroys its 200 children too.
  DestroyWindow(top);
}
BENCHMARK(BM_RepaintScreenOf200Children)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "w16bench.XXXXXX").string();
  // W16_HOME must be in place before the first benchmark runs, since setup starts the host from
  // there. If no directory can be made, the run goes on with the environment as it was.
  if (mkdtemp(home.data())) setenv("W16_HOME", home.c_str(), 1);
  setenv("W16_HOST", "headless", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
