// The test container's step grammar: each step read into its record, and lines that are no
// step refused with a message that says why.
#include <gtest/gtest.h>

#include <w16/ole.h>

#include "container_steps.h"

namespace {

using olecontainer::Op;
using olecontainer::parse_step;
using olecontainer::parse_steps;

// Step lines are checked against two tables: accepted lines with the record expected from each,
// and refused lines with words their error must contain. Both go through the single-line parser
// with a line number supplied by the test. The last test parses a whole file, where the parser has
// to count lines itself and gather steps and errors side by side.
struct Good {
  const char* line;
  Op op;
  const char* text;
  int object;
  int number;
  int kind;
};

// Fields a step doesn't use stay empty or 0; object 0 can mean none because the parser refuses it
// as an object number. What `number` holds depends on the op: the verb for activate, seconds for a
// wait, milliseconds for a pause, the command for a frame command. Left out, the verb becomes 1
// and the wait 30 seconds, so "activate 3 0" shows that an explicit 0 is kept. Spaces inside a
// path survive, while a trailing carriage return is dropped.
const Good kGood[] = {
    {"paste embedded", Op::paste_embedded, "", 0, 0, 0},
    {"  paste   link  ", Op::paste_link, "", 0, 0, 0},
    {"file embedded C:\\SALES.CHT", Op::file_embedded, "C:\\SALES.CHT", 0, 0, 0},
    {"file link C:\\MY CHARTS\\A.CHT\r", Op::file_link, "C:\\MY CHARTS\\A.CHT", 0, 0, 0},
    {"new KVChart", Op::create, "KVChart", 0, 0, 0},
    {"template C:\\T.CHT", Op::from_template, "C:\\T.CHT", 0, 0, 0},
    {"save C:\\BOOK.KVO", Op::save, "C:\\BOOK.KVO", 0, 0, 0},
    {"load C:\\BOOK.KVO", Op::load, "C:\\BOOK.KVO", 0, 0, 0},
    {"draw window", Op::draw_window, "", 0, 0, 0},
    {"draw window C:\\W.BMP", Op::draw_window, "C:\\W.BMP", 0, 0, 0},
    {"draw bitmap C:\\B.BMP", Op::draw_bitmap, "C:\\B.BMP", 0, 0, 0},
    {"draw metafile C:\\M.WMF", Op::draw_metafile, "C:\\M.WMF", 0, 0, 0},
    {"bounds 2", Op::bounds, "", 2, 0, 0},
    {"activate 1", Op::activate, "", 1, 1, 0},
    {"activate 3 0", Op::activate, "", 3, 0, 0},
    {"close 1", Op::close, "", 1, 0, 0},
    {"delete 4", Op::remove, "", 4, 0, 0},
    {"release 5", Op::release, "", 5, 0, 0},
    {"wait notification 1 saved", Op::wait_notification, "", 1, 30, OLE_SAVED},
    {"wait notification 2 closed 90", Op::wait_notification, "", 2, 90, OLE_CLOSED},
    {"wait notification 1 renamed", Op::wait_notification, "", 1, 30, OLE_RENAMED},
    {"wait notification 1 changed", Op::wait_notification, "", 1, 30, OLE_CHANGED},
    {"pause 250", Op::pause, "", 0, 250, 0},
    {"frame start", Op::frame_start, "", 0, 0, 0},
    {"frame start C:\\SALES.CHT", Op::frame_start, "C:\\SALES.CHT", 0, 0, 0},
    {"frame command 7026", Op::frame_command, "", 0, 7026, 0},
    {"frame copy", Op::frame_copy, "", 0, 0, 0},
    {"frame update", Op::frame_update, "", 0, 0, 0},
    {"frame close", Op::frame_close, "", 0, 0, 0},
    {"quit", Op::quit, "", 0, 0, 0},
};

TEST(ContainerSteps, EachStepIsReadIntoItsRecord) {
  for (const Good& g : kGood) {
    // The 7 is arbitrary: the parser has to carry the given line number into the record unchanged.
    olecontainer::ParsedLine p = parse_step(g.line, 7);
    // This has to be an ASSERT because the checks below dereference the optional step; the first
    // line that fails to parse therefore ends the loop.
    ASSERT_TRUE(p.step) << g.line << ": " << p.error;
    EXPECT_EQ(p.step->op, g.op) << g.line;
    EXPECT_EQ(p.step->text, g.text) << g.line;
    EXPECT_EQ(p.step->object, g.object) << g.line;
    EXPECT_EQ(p.step->number, g.number) << g.line;
    EXPECT_EQ(p.step->kind, g.kind) << g.line;
    EXPECT_EQ(p.step->line, 7);
  }
}

struct Bad {
  const char* line;
  const char* says;
};

// Several rows sit just past a rule. Object numbers start at 1 and must fit the integer, so 0, -1
// and 99999999999 get the same message as a missing number. Numbers must be whole words, so "10s"
// fails. A frame command of 70000 is beyond 16 bits. Keywords are case-sensitive, and words left
// over after a complete step are refused by name.
const Bad kBad[] = {
    {"paste", "paste takes embedded or link"},
    {"paste static", "paste takes embedded or link"},
    {"paste embedded now", "unexpected \"now\""},
    {"file C:\\A.CHT", "file takes embedded or link"},
    {"file link", "file needs a path"},
    {"new", "new needs a class name"},
    {"save   ", "save needs a path"},
    {"draw", "draw takes window, bitmap or metafile"},
    {"draw bitmap", "draw needs a path"},
    {"close", "close needs an object number"},
    {"close 0", "close needs an object number"},
    {"close one", "close needs an object number"},
    {"close -1", "close needs an object number"},
    {"delete 99999999999", "delete needs an object number"},
    {"bounds 1 2", "unexpected \"2\""},
    {"activate 1 edit", "activate's verb is a number"},
    {"wait 1 saved", "wait takes notification"},
    {"wait notification saved", "wait notification needs an object number"},
    {"wait notification 1 opened", "unknown notification \"opened\""},
    {"wait notification 1 saved 0", "wait's seconds are a number from 1 to 600"},
    {"wait notification 1 saved 10s", "wait's seconds are a number from 1 to 600"},
    {"pause", "pause needs milliseconds"},
    {"pause 700000", "pause needs milliseconds"},
    {"frame", "frame takes start, command, copy, update or close"},
    {"frame command", "frame command needs a command number"},
    {"frame command 70000", "frame command needs a command number"},
    {"quit now", "unexpected \"now\""},
    {"Paste embedded", "unknown step \"Paste\""},
    {"update 1", "unknown step \"update\""},
};

TEST(ContainerSteps, ALineThatIsNoStepSaysWhy) {
  for (const Bad& b : kBad) {
    olecontainer::ParsedLine p = parse_step(b.line, 1);
    EXPECT_FALSE(p.step) << b.line;
    // A substring is enough, so a message may say more than the table without failing. EXPECT lets
    // the remaining rows run after a mismatch.
    EXPECT_NE(p.error.find(b.says), std::string::npos) << b.line << " said: " << p.error;
  }
}

TEST(ContainerSteps, AFileSkipsBlanksAndCommentsAndNamesTheLineOfEachError) {
  olecontainer::StepFile f = parse_steps("# a chart from a file\r\n\r\nfile embedded C:\\A.CHT\r\n   \n"
                                         "draw windows\nsave C:\\B.KVO\nbogus\n# end");
  ASSERT_EQ(f.steps.size(), 2u);
  EXPECT_EQ(f.steps[0].line, 3);
  // The kept source text has lost its carriage return, although this line ended in one.
  EXPECT_EQ(f.steps[0].source, "file embedded C:\\A.CHT");
  EXPECT_EQ(f.steps[1].line, 6);
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_EQ(f.errors[0].line, 5);
  EXPECT_EQ(f.errors[0].message, "draw takes window, bitmap or metafile");
  EXPECT_EQ(f.errors[1].line, 7);
  EXPECT_EQ(f.errors[1].message, "unknown step \"bogus\"");
  // Empty input is not an error in itself; it gives neither steps nor errors.
  EXPECT_TRUE(parse_steps("").steps.empty());
  EXPECT_TRUE(parse_steps("").errors.empty());
}

}  // namespace
