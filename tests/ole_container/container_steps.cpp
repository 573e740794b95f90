/*
 * Turns the text of a step file into a list of steps and a list of errors. parse_steps cuts the
 * text at line feeds and gives each line and its number to parse_step, which takes words off the
 * front with a Words cursor, fills one Step and returns that step, an error message or neither. A
 * bad line does not stop the parse, so one pass gathers the errors of the whole text. Nothing is
 * kept from one line to the next.
 */
#include "container_steps.h"

#include <w16/ole.h>

#include <array>
#include <charconv>

namespace olecontainer {

namespace {

// Objects and waits stay small: a step file names a handful of each.
constexpr int kMaxObject = 1000;
// The messages of wait and pause spell out 600 and 600000, so changing either limit means changing
// its message too.
constexpr int kMaxSeconds = 600;
constexpr int kMaxPauseMs = 600000;

struct Notification {
  const char* name;
  int kind;
};
// Read both ways: parse_step looks up the kind by name, notification_name the name by kind.
constexpr std::array<Notification, 7> kNotifications = {{
    {"changed", OLE_CHANGED},
    {"saved", OLE_SAVED},
    {"closed", OLE_CLOSED},
    {"renamed", OLE_RENAMED},
    {"query_paint", OLE_QUERY_PAINT},
    {"release", OLE_RELEASE},
    {"query_retry", OLE_QUERY_RETRY},
}};

// The steps that take an object number only.
struct ObjectStep {
  const char* word;
  Op op;
};
constexpr std::array<ObjectStep, 4> kObjectSteps = {{
    {"bounds", Op::bounds},
    {"close", Op::close},
    {"delete", Op::remove},
    {"release", Op::release},
}};

// A cursor over text it does not own: the words it returns point into the caller's line, so
// whatever must outlive that line is copied into a std::string.
struct Words {
  std::string_view rest;

  // The next word; empty at the end.
  std::string_view next() {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
      rest = {};
      return {};
    }
    rest.remove_prefix(start);
    size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    // For the last word end is npos. substr accepts that as "to the end", but remove_prefix must
    // not be given more than the size.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
  }

  // What is left, without the blanks around it.
  std::string_view remainder() const {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = rest.find_last_not_of(" \t");
    return rest.substr(start, end - start + 1);
  }
};

// The whole word must be a number from low to high: "12x" stops before the x and fails, as do an
// overflowing number and an empty word. Callers can therefore pass next() without checking that a
// word was there.
std::optional<int> number_of(std::string_view word, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
  return value;
}

ParsedLine fail(std::string message) { return ParsedLine{std::nullopt, std::move(message)}; }

ParsedLine done(Step s) { return ParsedLine{std::move(s), {}}; }

}  // namespace

std::string notification_name(int kind) {
  for (const Notification& n : kNotifications)
    if (n.kind == kind) return n.name;
  return std::to_string(kind);
}

ParsedLine parse_step(std::string_view line, int line_number) {
  // Text with CR LF line ends is cut at the line feed only; a carriage return left here would make
  // "quit" an unknown step.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Words w{line};
  std::string_view word = w.next();
  if (word.empty() || word.front() == '#') return {};
  Step s;
  s.line = line_number;
  // A fresh cursor over the line, since w has already moved past the first word.
  s.source = std::string(Words{line}.remainder());
  // Takes everything left as one text, so blanks inside a path survive: "save C:\MY BOOK.KVO"
  // gives "C:\MY BOOK.KVO".
  auto with_text = [&](Op op, const char* what) {
    std::string_view text = w.remainder();
    if (text.empty()) return fail(std::string(word) + " needs " + what);
    s.op = op;
    s.text = std::string(text);
    return done(s);
  };
  auto object_number = [&](std::string_view from) -> bool {
    std::optional<int> n = number_of(from, 1, kMaxObject);
    if (!n) return false;
    s.object = *n;
    return true;
  };
  // Refuses leftover words, so "close 1 2" is an error and not a close of object 1. Call it after
  // the step's own words are taken.
  auto at_end = [&](Op op) {
    if (!w.remainder().empty()) return fail("unexpected \"" + std::string(w.remainder()) + "\" after " + std::string(word));
    s.op = op;
    return done(s);
  };

  if (word == "paste") {
    std::string_view how = w.next();
    if (how == "embedded") return at_end(Op::paste_embedded);
    if (how == "link") return at_end(Op::paste_link);
    return fail("paste takes embedded or link");
  }
  if (word == "file") {
    std::string_view how = w.next();
    if (how == "embedded") return with_text(Op::file_embedded, "a path");
    if (how == "link") return with_text(Op::file_link, "a path");
    return fail("file takes embedded or link, then a path");
  }
  if (word == "new") return with_text(Op::create, "a class name");
  if (word == "template") return with_text(Op::from_template, "a path");
  if (word == "save") return with_text(Op::save, "a path");
  if (word == "load") return with_text(Op::load, "a path");
  if (word == "draw") {
    std::string_view where = w.next();
    if (where == "window") {
      // The path is optional here, so with_text would not do; an empty text means none was given.
      s.op = Op::draw_window;
      s.text = std::string(w.remainder());
      return done(s);
    }
    if (where == "bitmap") return with_text(Op::draw_bitmap, "a path");
    if (where == "metafile") return with_text(Op::draw_metafile, "a path");
    return fail("draw takes window, bitmap or metafile");
  }
  for (const ObjectStep& o : kObjectSteps) {
    if (word != o.word) continue;
    if (!object_number(w.next())) return fail(std::string(word) + " needs an object number");
    return at_end(o.op);
  }
  if (word == "activate") {
    if (!object_number(w.next())) return fail("activate needs an object number");
    s.number = 1;
    if (std::string_view verb = w.next(); !verb.empty()) {
      std::optional<int> v = number_of(verb, 0, 65535);
      if (!v) return fail("activate's verb is a number");
      s.number = *v;
    }
    return at_end(Op::activate);
  }
  if (word == "wait") {
    if (w.next() != "notification") return fail("wait takes notification N KIND [SECONDS]");
    if (!object_number(w.next())) return fail("wait notification needs an object number");
    std::string_view kind = w.next();
    // A flag of its own, because s.kind starts at 0 and could not show whether a kind with the
    // value 0 was found.
    bool known = false;
    for (const Notification& n : kNotifications)
      if (kind == n.name) {
        s.kind = n.kind;
        known = true;
      }
    if (!known) return fail("unknown notification \"" + std::string(kind) + "\"");
    // "wait notification 2 saved 5" ends with object 2 and number 5; without the last word number
    // stays 30.
    s.number = 30;
    if (std::string_view seconds = w.next(); !seconds.empty()) {
      std::optional<int> v = number_of(seconds, 1, kMaxSeconds);
      if (!v) return fail("wait's seconds are a number from 1 to 600");
      s.number = *v;
    }
    return at_end(Op::wait_notification);
  }
  if (word == "pause") {
    std::optional<int> ms = number_of(w.next(), 0, kMaxPauseMs);
    if (!ms) return fail("pause needs milliseconds (0 to 600000)");
    s.number = *ms;
    return at_end(Op::pause);
  }
  if (word == "frame") {
    std::string_view what = w.next();
    if (what == "start") {
      s.op = Op::frame_start;
      s.text = std::string(w.remainder());
      return done(s);
    }
    if (what == "command") {
      std::optional<int> id = number_of(w.next(), 1, 65535);
      if (!id) return fail("frame command needs a command number");
      s.number = *id;
      return at_end(Op::frame_command);
    }
    if (what == "copy") return at_end(Op::frame_copy);
    if (what == "update") return at_end(Op::frame_update);
    if (what == "close") return at_end(Op::frame_close);
    return fail("frame takes start, command, copy, update or close");
  }
  if (word == "quit") return at_end(Op::quit);
  return fail("unknown step \"" + std::string(word) + "\"");
}

StepFile parse_steps(std::string_view text) {
  StepFile file;
  int number = 0;
  // Empty text still passes once, as a blank line that yields nothing. Blank and comment lines are
  // counted too, so the numbers in errors match the file.
  while (!text.empty() || number == 0) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ParsedLine p = parse_step(line, number);
    if (p.step) file.steps.push_back(std::move(*p.step));
    if (!p.error.empty()) file.errors.push_back(StepError{number, p.error});
    if (text.empty()) break;
  }
  return file;
}

}  // namespace olecontainer
