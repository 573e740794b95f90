// Printer DCs and information contexts, their capabilities, and the print job the
// escapes run: the output file written beside its final name and renamed only when the
// job ends well, or handed to the host's printing command for "LPT1:".
#include "gdi/gdi_internal.h"
#include "gdi/printer.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Runs print jobs on printer DCs through the requests of Escape. STARTDOC chooses the output,
// opens a temporary file and ties the DC's Cairo context to a PDF or PostScript surface that
// streams into it. Drawing marks the page as used, NEWFRAME or NEXTBAND ends it, and ENDDOC
// finishes the surface, then renames the file or hands it to lp. PrinterState outlives its jobs
// and holds at most one at a time. PrintJob owns the temporary file, so a job that is dropped
// takes its file with it.
extern char** environ;

namespace w16::gdi {

struct PrintJob {
  std::string final_path;  // empty for a job handed to the printing command
  std::string temp_path;
  std::string title;
  FILE* file = nullptr;
  bool write_failed = false;
  cairo_surface_t* surface = nullptr;
  bool page_open = false;  // something drawn or a band handed out since the last page
  bool band_out = false;   // the page's band was handed out; the next NEXTBAND ends it
  bool failed = false;     // aborted or failed: every later escape fails
  // The order matters: destroying an unfinished surface makes Cairo write its remaining output
  // through write_out, which needs the file open. A non-empty temp_path means there is still a
  // file to remove; end_doc clears it after the rename.
  ~PrintJob() {
    if (surface) cairo_surface_destroy(surface);
    if (file) std::fclose(file);
    if (!temp_path.empty()) unlink(temp_path.c_str());
  }
};

// Defined here, where PrintJob is complete, because the header's unique_ptr cannot destroy an
// incomplete type.
PrinterState::PrinterState() = default;
PrinterState::~PrinterState() = default;

namespace {

// Asked ahead of g_dialogs where both could answer.
PrintPrompts g_prompts;
PrinterDialogs g_dialogs;  // constant-initialised: the layer above fills it from its own start

// Cairo's stream callback, with the PrintJob as closure. The first short write sets write_failed
// for good and stops further output; close_output reads the flag, so a gap in the file cannot pass
// for success.
cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<PrintJob*>(closure);
  if (job->write_failed || std::fwrite(data, 1, length, job->file) != length) {
    job->write_failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Where the host's printing command is, or empty.
std::string find_lp() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty PATH entry means the current folder by convention; it is passed over.
    if (!dir.empty()) {
      std::string candidate = dir + "/lp";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// A file name from a document title: no path separators or control characters.
std::string file_stem(const std::string& title) {
  // The title C:\Docs\a.txt becomes C__Docs_a.txt. Leading dots and spaces are taken off
  // afterwards, so the file is not a hidden one, and a title with nothing left becomes "Document".
  std::string out;
  for (char c : title) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 32 || c == '/' || c == '\\' || c == ':') ? '_' : c;
  }
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
  return out.empty() ? "Document" : out;
}

// The mask can be read only by setting it, so the old value is put straight back.
mode_t process_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// With neither hook set the answer is no, and the job is cancelled instead of replacing the file.
bool ask_replace(const std::string& path) {
  if (g_prompts.replace) return g_prompts.replace(path.c_str());
  return g_dialogs.replace && g_dialogs.replace(path.c_str());
}

void fail_message(const char* text) {
  if (g_dialogs.failed) g_dialogs.failed(text);
}

// The printable area in device dots, one margin off each side: paper 2550 dots wide (8.5 inches)
// gives 2550 - 150 = 2400.
Rect page_rect(const PrinterState& p) {
  return {0, 0, p.paper.width - 2 * kPrinterMargin, p.paper.height - 2 * kPrinterMargin};
}

// The page is shown when page_open is set, so ENDDOC straight after NEWFRAME does not show a
// second, empty page. Both flags are cleared for the next page.
void end_page(Dc& d) {
  PrintJob& job = *d.printer->job;
  if (job.page_open) cairo_show_page(d.cr);
  job.page_open = false;
  job.band_out = false;
}

// Closes the job's page surface; false when the output could not be written whole.
bool close_output(Dc& d) {
  PrintJob& job = *d.printer->job;
  // The DC lets go of its context and surface first, so that it holds no pointer to what is
  // destroyed below.
  if (d.cr) {
    cairo_destroy(d.cr);
    d.cr = nullptr;
  }
  d.surface = nullptr;
  clip_changed(d);
  bool ok = true;
  if (job.surface) {
    // Finishing writes the rest of the document through write_out, so it has to come before the
    // file is flushed and closed. The status is read before the surface goes.
    cairo_surface_finish(job.surface);
    ok = cairo_surface_status(job.surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(job.surface);
    job.surface = nullptr;
  }
  if (job.file) {
    // `ok` stands last in both lines so that flushing and closing are done even after an earlier
    // failure. The sync puts the data on disk before end_doc gives the file its final name.
    ok = std::fflush(job.file) == 0 && fsync(fileno(job.file)) == 0 && ok;
    ok = std::fclose(job.file) == 0 && ok;
    job.file = nullptr;
  }
  return ok && !job.write_failed;
}

// Returns 1 or an SP_ error code. The job is built in a local pointer and moved into the state at
// the very end, so an early return destroys it, which closes and removes whatever was made, and
// leaves the DC without a job.
int start_doc(Dc& d, const char* title, int count) {
  PrinterState& p = *d.printer;
  if (p.info_context) return SP_ERROR;
  if (p.job) return SP_ERROR;
  auto job = std::make_unique<PrintJob>();
  // A positive count limits the title, which then needs no terminator; otherwise it is read up to
  // its zero byte.
  if (title) job->title.assign(title, count > 0 ? strnlen(title, size_t(count)) : std::strlen(title));
  const char* ext = p.settings.postscript ? ".ps" : ".pdf";
  std::string dir;
  if (strcasecmp(p.settings.port.c_str(), "LPT1:") == 0) {
    // Looked for at the start, so that the application hears of a missing command before it has
    // drawn the document.
    if (find_lp().empty()) {
      fail_message("The document cannot be printed on LPT1: because the host has no printing "
                   "command (lp). Install the CUPS client, or print to FILE:.");
      return SP_ERROR;
    }
    const char* tmp = std::getenv("TMPDIR");
    dir = tmp && *tmp ? tmp : "/tmp";
    job->temp_path = dir + "/kvprint-XXXXXX";
  } else {
    const char* home = std::getenv("HOME");
    std::string path = std::string(home && *home ? home : ".") + "/" + file_stem(job->title) + ext;
    // The first hook that is set decides, and it may change `path`; with none set the proposed
    // name stands.
    bool named = g_prompts.file_name    ? g_prompts.file_name(job->title.c_str(), path)
                 : g_dialogs.output_file ? g_dialogs.output_file(job->title.c_str(), path, g_prompts.dialog)
                                         : true;
    if (!named) return SP_USERABORT;
    if (path.empty()) return SP_USERABORT;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        fail_message("The output file name names a folder.");
        return SP_ERROR;
      }
      if (!ask_replace(path)) return SP_USERABORT;
    }
    size_t slash = path.rfind('/');
    // The temporary file goes into the final file's own folder, because rename cannot move a file
    // between file systems. /out/a.pdf gives /out/.a.pdf. and six more characters. For a file in
    // the root folder the slash itself is kept as the folder.
    dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    job->final_path = path;
    job->temp_path = dir + "/." + base + ".XXXXXX";
  }
  // mkstemp writes the name it chose over the X characters in temp_path. After a failure the path
  // is cleared, so that the job's destructor does not unlink a name it did not make.
  int fd = mkstemp(job->temp_path.data());
  if (fd < 0) {
    job->temp_path.clear();
    fail_message("The output file cannot be created.");
    return SP_ERROR;
  }
  // A umask of 022 leaves 0644 as it is; 077 makes it 0600.
  fchmod(fd, 0644 & ~process_umask());  // mkstemp makes it private; the output is a normal file
  job->file = fdopen(fd, "wb");
  if (!job->file) {
    close(fd);
    return SP_ERROR;
  }
  double w = p.paper.width_pt, h = p.paper.height_pt;
  // The surface keeps the job's raw address as its closure. Moving the unique_ptr below does not
  // move the job itself, so the address stays good.
  job->surface = p.settings.postscript ? cairo_ps_surface_create_for_stream(write_out, job.get(), w, h)
                                       : cairo_pdf_surface_create_for_stream(write_out, job.get(), w, h);
  if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) return SP_OUTOFMEMORY;
  if (!p.settings.postscript && !job->title.empty())
    cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE, job->title.c_str());
  if (d.cr) cairo_destroy(d.cr);
  d.cr = cairo_create(job->surface);
  // Cairo's unit here is the point: after the scale, 300 dots are 72 points, one inch. The
  // translation comes second and so counts in dots: 75 of them, 18 points, put device (0,0) at the
  // corner of the printable area.
  cairo_scale(d.cr, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
  cairo_translate(d.cr, kPrinterMargin, kPrinterMargin);
  d.surface = job->surface;
  d.cr_clip_dirty = true;
  clip_changed(d);
  p.job = std::move(job);
  return 1;
}

// Ends the job without output: the partial file goes, nothing is printed.
void drop_job(Dc& d) {
  if (!d.printer->job) return;
  // Comes before the reset because it detaches the DC from the surface. Its result does not matter
  // for a job that is thrown away.
  close_output(d);
  d.printer->job.reset();  // removes the file written so far
}

int end_doc(Dc& d) {
  PrinterState& p = *d.printer;
  if (!p.job || p.job->failed) {
    drop_job(d);
    return SP_ERROR;
  }
  // A last page that the application drew on but did not end is still output.
  if (p.job->page_open) end_page(d);
  bool ok = close_output(d);
  PrintJob& job = *p.job;
  if (!ok) {
    drop_job(d);
    fail_message("The output file could not be written whole; it has been removed. Check the "
                 "free space of the disk.");
    return SP_OUTOFDISK;
  }
  if (!job.final_path.empty()) {
    // rename replaces an existing file in one step, so the final name leads to the old document or
    // to the whole new one.
    if (rename(job.temp_path.c_str(), job.final_path.c_str()) != 0) {
      drop_job(d);
      fail_message("The output file could not be given its name.");
      return SP_ERROR;
    }
    job.temp_path.clear();
    p.job.reset();
    return 1;
  }
  std::string lp = find_lp();
  std::string copies = std::to_string(std::max(1, p.settings.copies));
  std::string title = job.title.empty() ? "Document" : job.title;
  // The "--" ends the options, so what follows is taken as a file name.
  std::vector<std::string> args{lp, "-s", "-n", copies, "-t", title, "--", job.temp_path};
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
  // null pointer marks the end of the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Stays -1 when lp is gone or cannot be started, so that is reported just like a non-zero exit.
  int status = -1;
  if (!lp.empty() && posix_spawn(&pid, lp.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  // Removes the temporary file, which has to wait until lp has ended because lp reads it.
  p.job.reset();
  if (status != 0) {
    fail_message("The host's printing command (lp) refused the document.");
    return SP_ERROR;
  }
  return 1;
}

// Calls the application's abort procedure: 1 goes on, 0 when the procedure asked to stop
// (the job is dropped), -1 when the procedure deleted the DC or ended its job.
int ask_abort_proc(HDC self) {
  Dc* d = get_dc(self);
  ABORTPROC proc = d->printer->abort_proc;
  if (!proc) return 1;
  BOOL go = proc(self, 0);
  // Looked up again because the procedure is application code that may have deleted the DC, and
  // the old pointer would then dangle.
  d = get_dc(self);
  if (!d || d->kind != DcKind::Printer || !d->printer->job) return -1;
  if (go) return 1;
  d->printer->job->failed = true;
  drop_job(*d);
  return 0;
}

// The page is a single band. The first call hands out the whole printable area; the next one ends
// the page and gives an empty rectangle, which tells the application that the page is complete;
// the one after that starts a new page.
int next_band(HDC self, RECT* band) {
  Dc* d = get_dc(self);
  if (!d->printer->job || d->printer->job->failed) return SP_ERROR;
  if (ask_abort_proc(self) <= 0) return SP_APPABORT;
  PrinterState& p = *d->printer;
  PrintJob& job = *p.job;
  RECT r{0, 0, 0, 0};
  if (job.band_out) {
    end_page(*d);
  } else {
    r = page_rect(p).to_rect();
    job.band_out = true;
    job.page_open = true;
  }
  if (band) *band = r;
  return 1;
}

int new_frame(HDC self) {
  Dc* d = get_dc(self);
  if (!d->printer->job || d->printer->job->failed) return SP_ERROR;
  if (ask_abort_proc(self) <= 0) return SP_APPABORT;
  d->printer->job->page_open = true;  // NEWFRAME always ends a page, empty or not
  end_page(*d);
  return 1;
}

// The answers to QUERYESCSUPPORT, so an escape added to or taken from the switch in Escape has to
// change here too.
constexpr int kEscapes[] = {NEWFRAME,         ABORTDOC,          NEXTBAND,       QUERYESCSUPPORT,
                            SETABORTPROC,     STARTDOC,          ENDDOC,         GETPHYSPAGESIZE,
                            GETPRINTINGOFFSET, GETTECHNOLOGY,    BANDINFO,       SETCOPYCOUNT};

}  // namespace

// The whole set is replaced, so a hook left null in `prompts` is unset by this.
void set_print_prompts(const PrintPrompts& prompts) { g_prompts = prompts; }
void set_printer_dialogs(const PrinterDialogs& dialogs) { g_dialogs = dialogs; }

bool is_printer_driver(LPCSTR driver) {
  if (!driver) return false;
  return strcasecmp(driver, kPrinterDriver) == 0 || strcasecmp(driver, "KVPDF.DRV") == 0;
}

// The settings are read first, the DEVMODE is applied on top, and the paper size is worked out
// from the result, so these steps must keep their order. No page surface is made here; that waits
// for STARTDOC.
HDC create_printer_dc(LPCSTR device, LPCSTR port, const DEVMODE* dm, bool info_context) {
  auto state = std::make_shared<PrinterState>();
  state->settings = read_printer_settings(device, port);
  apply_devmode(state->settings, dm);
  state->info_context = info_context;
  state->paper = paper_dots(state->settings);
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Printer;
  d->printer = std::move(state);
  return adopt_dc(std::move(d));
}

// Does nothing for a DC without a printer or without a job.
void discard_print_job(Dc& d) {
  if (d.printer) drop_job(d);
}

Rect printer_clip_base(const Dc& d) { return page_rect(*d.printer); }

// Holds from a successful STARTDOC until the job ends, the time in which d.cr draws on the job's
// surface.
bool printer_page(const Dc& d) {
  return d.kind == DcKind::Printer && d.printer && d.printer->job && !d.printer->job->failed && d.cr;
}

// Sets the mark without which end_page and ENDDOC would not show the page.
void printer_page_drawn(Dc& d) {
  if (printer_page(d)) d.printer->job->page_open = true;
}

int printer_device_caps(const Dc& d, int index) {
  const PrinterState& p = *d.printer;
  Rect page = page_rect(p);
  switch (index) {
    case DRIVERVERSION: return 0x0100;
    case TECHNOLOGY: return DT_RASPRINTER;
    // Millimetres of the printable area, not of the paper: 2400 dots give 203.2, rounded to 203.
    case HORZSIZE: return int(std::lround(page.right * 25.4 / kPrinterDpi));
    case VERTSIZE: return int(std::lround(page.bottom * 25.4 / kPrinterDpi));
    case HORZRES: return page.right;
    case VERTRES: return page.bottom;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return 100;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 6;
    case NUMCOLORS: return 20;
    case PDEVICESIZE: return 64;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
             CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_WIDE | PC_STYLED | PC_WIDESTYLED |
             PC_INTERIORS;
    case TEXTCAPS:
      return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_SA_DOUBLE | TC_SA_INTEGER |
             TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE;
    case CLIPCAPS: return CP_RECTANGLE;
    // RC_BANDING tells applications that NEXTBAND can be used.
    case RASTERCAPS:
      return RC_BANDING | RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_BIGFONT | RC_STRETCHBLT;
    case ASPECTX: return kPrinterDpi;
    case ASPECTY: return kPrinterDpi;
    // The diagonal: 300 times 1.41421 is 424.26, rounded to 424.
    case ASPECTXY: return int(std::lround(kPrinterDpi * std::sqrt(2.0)));
    case LOGPIXELSX: return kPrinterDpi;
    case LOGPIXELSY: return kPrinterDpi;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

}  // namespace w16::gdi

using namespace w16::gdi;

// For a printer DC 0 means that the escape is not supported, an SP_ code that it failed, and 1
// that it worked. NEXTBAND and NEWFRAME call the abort procedure, which may delete the DC, so `d`
// and `p` must not be used after those calls.
int Escape(HDC dc, int escape, int count, LPCSTR in_data, void* out_data) {
  Dc* d = get_dc(dc);
  if (!d) return SP_ERROR;
  if (d->kind != DcKind::Printer) return 0;  // the display and memory DCs have no escapes
  PrinterState& p = *d->printer;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in_data) return 0;
      int16_t which;
      // Copied out because in_data need not be aligned for an int16_t.
      std::memcpy(&which, in_data, sizeof which);
      return std::find(std::begin(kEscapes), std::end(kEscapes), which) != std::end(kEscapes);
    }
    case SETABORTPROC:
      // The procedure's address is passed in the input pointer itself.
      p.abort_proc = reinterpret_cast<ABORTPROC>(const_cast<char*>(in_data));
      return 1;
    case STARTDOC: return start_doc(*d, in_data, count);
    case ENDDOC: return end_doc(*d);
    case ABORTDOC:
      if (!p.job) return SP_ERROR;
      drop_job(*d);
      return 1;
    case NEXTBAND: return next_band(dc, static_cast<RECT*>(out_data));
    case NEWFRAME: return new_frame(dc);
    case BANDINFO: {
      if (auto* out = static_cast<BANDINFOSTRUCT*>(out_data)) {
        // The single band takes graphics and text together, so both flags are set and the
        // rectangle is the whole printable area.
        out->fGraphics = TRUE;
        out->fText = TRUE;
        out->rcGraphics = page_rect(p).to_rect();
      }
      return 1;
    }
    case GETPHYSPAGESIZE: {
      if (!out_data) return SP_ERROR;
      // The whole paper with its margins, whereas HORZRES and VERTRES give the printable area.
      POINT pt{int16_t(p.paper.width), int16_t(p.paper.height)};
      std::memcpy(out_data, &pt, sizeof pt);
      return 1;
    }
    case GETPRINTINGOFFSET: {
      if (!out_data) return SP_ERROR;
      POINT pt{int16_t(kPrinterMargin), int16_t(kPrinterMargin)};
      std::memcpy(out_data, &pt, sizeof pt);
      return 1;
    }
    case GETTECHNOLOGY: {
      if (!out_data) return SP_ERROR;
      const char* name = p.settings.postscript ? "PostScript" : "PDF";
      // The caller's buffer needs 11 bytes for the longer name, "PostScript", and its terminator.
      std::memcpy(out_data, name, std::strlen(name) + 1);
      return 1;
    }
    case SETCOPYCOUNT: {
      if (in_data) {
        int16_t n;
        std::memcpy(&n, in_data, sizeof n);
        // A count outside 1 to 999 is ignored. The output is filled after this step, so it reports
        // the count now in force, which end_doc passes to lp.
        if (n >= 1 && n <= 999) p.settings.copies = n;
      }
      if (out_data) {
        int16_t n = int16_t(p.settings.copies);
        std::memcpy(out_data, &n, sizeof n);
      }
      return 1;
    }
    default: return 0;
  }
}
