/*
 * Feeds byte streams to the terminal screen and checks the cells, the cursor, the scrollback and
 * the effects reported to the caller. Screen resets a TerminalScreen and translates its inner
 * positions into the 1-based rows and columns a host uses. A table covers single sequences, each
 * on a fresh screen, and further tests look at OutputEffects and the kept lines. The last test
 * sends random streams both to this screen and to pyte and compares the pictures.
 */
#include "terminal_screen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace kvterm;

struct Screen {
  TerminalScreen s;
  // After the reset the cursor is at row 25, column 1, so text without a positioning sequence
  // lands on the bottom row.
  Screen() { resetScreen(s); }
  // The screen keeps its state between calls, so a test can send a stream in parts and change the
  // options from one part to the next.
  OutputEffects out(const std::string& bytes, OutputOptions o = {}) {
    return outputBytes(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), o);
  }
  // The cursor as the host counts it: row 1 the top, column 1 the first.
  std::pair<int, int> cursor() const { return {kScreenRows - s.row_from_bottom, s.column + 1}; }
  std::string row(int r) const {  // row 1 the top, trailing blanks cut
    std::string t = screenRow(s, r - 1);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
};

OutputOptions with(int16_t emulation, bool connected = false) {
  OutputOptions o;
  o.emulation = emulation;
  o.connected = connected;
  return o;
}

struct Case {
  const char* name;
  int16_t emulation;
  // Turned into a std::string up to the first NUL, so a stream in this table cannot contain a zero
  // byte.
  const char* bytes;
  int row, column;          // the cursor afterwards
  int check_row;            // a row to compare (0: none)
  const char* row_text;
};

// Positions start from row 25, column 1. In "a\tb" the TAB goes from column 1 to 8, counted from
// 0, and b moves the cursor to 9, which the host calls 10. In "\033[5;A" the 5 belongs to an
// earlier parameter, so the cursor moves up by one row. In the K 1 case the cursor stands on the d
// after moving back three, and the d survives.
const Case kCases[] = {
    {"text stays on the bottom row", kAnsi, "hello", 25, 6, 25, "hello"},
    {"CR LF moves down, scrolling", kAnsi, "one\r\ntwo", 25, 4, 24, "one"},
    {"cursor position 10;5", kAnsi, "\033[10;5H", 10, 5, 0, ""},
    {"cursor position without parameters: top-left", kAnsi, "\033[H", 1, 1, 0, ""},
    {"a row of 30 is ignored", kAnsi, "\033[10;5H\033[30;1H", 10, 5, 0, ""},
    {"F is H", kAnsi, "\033[3;4F", 3, 4, 0, ""},
    {"f is H under ANSI", kAnsi, "\033[3;4f", 3, 4, 0, ""},
    {"f ends the sequence only under VT-102", kVt102, "\033[3;4f", 25, 1, 0, ""},
    {"three parameters make H do nothing under VT-102", kVt102, "\033[3;4;5H", 25, 1, 0, ""},
    {"three parameters are fine under ANSI", kAnsi, "\033[3;4;5H", 3, 4, 0, ""},
    {"right 99 stops at column 80", kAnsi, "\033[99C", 25, 80, 0, ""},
    {"up 99 stops at the top row", kAnsi, "\033[99A", 1, 1, 0, ""},
    {"down below the bottom stops there", kAnsi, "\033[5;1H\033[99B", 25, 1, 0, ""},
    {"left stops at column 1", kAnsi, "abc\033[9D", 25, 1, 0, ""},
    {"no digits right before the letter: one", kAnsi, "\033[5;A", 24, 1, 0, ""},
    {"zero counts as one", kAnsi, "abc\033[0D", 25, 3, 0, ""},
    {"four digits keep three", kAnsi, "\033[1234;2H", 25, 1, 0, ""},  // 123 is past row 25
    {"digits beyond three are ignored", kAnsi, "\033[0010;0005H", 1, 1, 0, ""},
    {"CR inside a sequence ends it", kAnsi, "\033[5\rA", 25, 2, 25, "A"},
    {"an unknown final is swallowed", kAnsi, "\033[5zX", 25, 2, 25, "X"},
    {"m is ignored", kAnsi, "\033[1mB", 25, 2, 25, "B"},
    {"save and restore", kAnsi, "\033[3;7H\033[s\033[20;1H\033[u", 3, 7, 0, ""},
    {"K 0 erases to the end of the line", kAnsi, "abcdef\033[3D\033[K", 25, 4, 25, "abc"},
    {"K 1 erases up to the cursor, not its cell", kAnsi, "abcdef\033[3D\033[1K", 25, 4, 25, "   def"},
    {"K 2 erases the line, cursor to column 1", kAnsi, "abcdef\033[2K", 25, 1, 25, ""},
    {"J 0 erases to the end of the screen", kAnsi, "a\r\nb\r\nc\033[2A\033[J", 23, 2, 23, "a"},
    {"J 1 erases from the top-left up to the cursor", kAnsi, "ab\r\ncde\033[1D\033[1J", 25, 3, 25, "  e"},
    {"TTY shows ESC as a character", kTty, "\033[2J", 25, 5, 25, "\033[2J"},
    {"TTY shows FF as a character", kTty, "\f", 25, 2, 25, "\f"},
    {"ANSI FF clears the screen", kAnsi, "old\f", 1, 1, 25, ""},
    {"VT-102 FF starts a sequence", kVt102, "\f[2Cx", 25, 4, 25, "  x"},
    {"TAB at column 77 goes to 79, counted from 0", kAnsi, "\033[25;78H\t", 25, 80, 0, ""},
    {"TAB fills with spaces to the next stop", kAnsi, "a\tb", 25, 10, 25, "a       b"},
    {"no wrap: the last column is overwritten", kAnsi, "\033[80Cxyz", 25, 80, 0, ""},
    {"BS moves left without erasing", kAnsi, "ab\b", 25, 2, 25, "ab"},
    {"DEL under VT-102 erases one to the left", kVt102, "ab\x7f", 25, 2, 25, "a"},
    {"DEL under ANSI is a character", kAnsi, "ab\x7f", 25, 4, 25, "ab\x7f"},
    {"parameters after the twelfth are dropped", kAnsi, "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14H", 1, 2, 0, ""},
};

TEST(TerminalScreen, Sequences) {
  for (const Case& c : kCases) {
    Screen t;
    t.out(c.bytes, with(c.emulation));
    EXPECT_EQ(t.cursor(), std::make_pair(c.row, c.column)) << c.name;
    // Row 0 does not exist for the host, so it can mark the cases that check just the cursor.
    if (c.check_row) {
      EXPECT_EQ(t.row(c.check_row), c.row_text) << c.name;
    }
    // A sequence left open would swallow the bytes that follow it, even when the cursor happens to
    // be right.
    EXPECT_FALSE(t.s.escape.open) << c.name << ": the sequence ended";
  }
}

TEST(TerminalScreen, TheStatusRequestIsAnsweredWhileConnected) {
  Screen t;
  // The answer gives row and then column, both counted from 1, in the same form that positions the
  // cursor.
  EXPECT_EQ(t.out("\033[6n", with(kAnsi, true)).reply, "\033[25;1R");
  EXPECT_EQ(t.out("\033[3;9H\033[6n", with(kVt102, true)).reply, "\033[3;9R");
  EXPECT_EQ(t.out("\033[6n", with(kAnsi, false)).reply, "");
  // Of the status requests tried here 6 is answered; 5 gets no reply even while connected.
  EXPECT_EQ(t.out("\033[5n", with(kAnsi, true)).reply, "");
}

TEST(TerminalScreen, ClearingMovesTheScreenIntoTheScrollback) {
  Screen t;
  t.out("first\r\nsecond");
  int before = t.s.last_line;
  OutputEffects e = t.out("\033[2J");
  EXPECT_TRUE(e.cleared);
  // Clearing appends a screenful of blank lines and leaves the old ones in place, so "second" is
  // still found under its old line number.
  EXPECT_EQ(t.s.last_line, before + kScreenRows);
  // The length is given because the cells are a row of characters padded with blanks, not a text
  // that ends after the word.
  EXPECT_EQ(std::string(lineCells(t.s, before), 6), "second");
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(t.row(r), "") << r;
  EXPECT_EQ(t.cursor(), std::make_pair(1, 1));
}

TEST(TerminalScreen, The301stLineDropsTheOldest) {
  Screen t;
  t.out("oldest");
  for (int i = 0; i < kKeptLines; ++i) t.out("\r\n" + std::to_string(i));
  // Once the store is full, last_line stays at 299 while new text arrives, so a line number
  // remembered from before no longer names the same text.
  EXPECT_EQ(t.s.last_line, kKeptLines - 1);
  EXPECT_EQ(std::string(lineCells(t.s, kKeptLines - 1), 3), "299");
  for (int line = 0; line < kKeptLines; ++line)
    EXPECT_NE(std::string(lineCells(t.s, line), 6), "oldest") << "line " << line;
  EXPECT_EQ(t.row(25), "299");
}

TEST(TerminalScreen, LineFeedOptionsAndCapture) {
  Screen t;
  OutputOptions add = with(kAnsi);
  add.cr_adds_lf = true;
  // Without the added LF the b would overwrite the a on row 25.
  t.out("a\rb", add);
  EXPECT_EQ(t.row(24), "a");
  EXPECT_EQ(t.row(25), "b");
  OutputOptions strip = with(kAnsi);
  strip.strip_lf = true;
  Screen u;
  u.out("a\nb", strip);
  // An LF that was not stripped would have scrolled the a up to row 24.
  EXPECT_EQ(u.row(25), "ab");
  Screen v;
  // On the screen the TAB runs to the next stop at column 9, yet the capture gets one space. The
  // BEL is both counted and captured.
  OutputEffects e = v.out("x\ty\033[1m\x07", with(kVt102));
  EXPECT_EQ(e.capture, "x y\033[1m\x07") << "a shown TAB is captured as a space, sequences as sent";
  EXPECT_EQ(e.beeps, 1);
}

TEST(TerminalScreen, ChangedLinesAndScrollingAreReported) {
  Screen t;
  OutputEffects e = t.out("a\r\nb\r\nc");
  // Three lines changed but two were added: the line holding "a" was already there.
  EXPECT_EQ(e.added_lines, 2);
  ASSERT_EQ(e.changed_lines.size(), 3u);
  EXPECT_EQ(e.changed_lines.back(), t.s.last_line);
  EXPECT_TRUE(e.countdown);
}

}  // namespace

namespace {

// Random streams from what the screen and a VT-102 agree on (text short of the last
// column, CR, LF, BS, moves within the screen, erasing to the ends), shown by pyte, an
// independent terminal emulator, and by the screen: the same 25 rows and cursor.
std::string random_stream(uint32_t seed) {
  uint32_t state = seed;
  auto next = [&](int limit) {
    // Unsigned arithmetic wraps, which this generator relies on. Its low bits repeat after short
    // periods, so the lowest eight are dropped before the remainder is taken.
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % uint32_t(limit));
  };
  // The two emulators start on different rows, so the stream first puts both cursors at the
  // top-left.
  std::string s = "\033[1;1H";
  // Follows the cursor's column, counted from 0, in both emulators. It must match what each piece
  // of the stream does, or text could reach the last column, where one wraps and the other
  // overwrites.
  int column = 0;
  for (int i = 0; i < 400; ++i) {
    // Three of the nine values write text, so the screen has something to erase and scroll.
    switch (next(9)) {
      case 0:
      case 1:
      case 2: {
        int n = next(10);
        for (int k = 0; k < n && column < 70; ++k, ++column) s += char('a' + next(26));
        break;
      }
      case 3: s += "\r"; column = 0; break;
      // LF moves down without touching the column, so the tracked value stays.
      case 4: s += "\n"; break;
      case 5: if (column > 0) { s += "\b"; --column; } break;
      case 6: {
        int row = 1 + next(25);
        column = next(60);
        // The column is tracked from 0 and sent from 1: 0 goes out as 1.
        s += "\033[" + std::to_string(row) + ";" + std::to_string(column + 1) + "H";
        break;
      }
      case 7: s += next(2) ? "\033[K" : "\033[J"; break;
      case 8: {
        static const char kMoves[] = "ABCD";
        char m = kMoves[next(4)];
        s += "\033[1";
        s += m;
        // Stops at the edges as the screen does. Past column 69 the text case adds nothing until
        // the cursor moves back.
        if (m == 'C') column = std::min(79, column + 1);
        if (m == 'D') column = std::max(0, column - 1);
        break;
      }
    }
  }
  return s;
}

std::string run_pyte(const std::string& stream) {
  // mkstemp writes the final name over the X's, so this must be a writable array.
  char path[] = "/tmp/kvtermXXXXXX";
  int fd = mkstemp(path);
  // An empty result never equals a real picture, so the comparison fails visibly.
  if (fd < 0) return "";
  (void)!write(fd, stream.data(), stream.size());
  close(fd);
  // The program stands between single quotes for the shell, so its Python text must not contain
  // one. It prints the rows and then the cursor, with 1 added because pyte counts from 0.
  std::string command = std::string("/usr/bin/python3 -c '") +
                        "import pyte,sys\n"
                        "s=pyte.Screen(80,25)\n"
                        "st=pyte.ByteStream(s)\n"
                        "st.feed(open(sys.argv[1],\"rb\").read())\n"
                        "sys.stdout.write(\"\\n\".join(s.display)+\"\\n%d %d\" % (s.cursor.y+1, s.cursor.x+1))\n"
                        "' " + path + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
    // Waits for Python to end, so the stream file is removed after it has been read.
    pclose(p);
  }
  unlink(path);
  return out;
}

TEST(TerminalScreen, AgreesWithPyteOnTheCommonSubset) {
  // Checked beforehand because run_pyte discards error output; without the module each seed would
  // fail with an unexplained empty picture.
  if (system("/usr/bin/python3 -c 'import pyte' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pyte is not installed";
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::string stream = random_stream(seed);
    Screen t;
    t.out(stream, with(kVt102));
    std::string ours;
    // Must match the Python output byte for byte: untrimmed rows, a newline after each one, then
    // row and column with a space between them.
    for (int r = 0; r < kScreenRows; ++r) ours += screenRow(t.s, r) + "\n";
    ours += std::to_string(t.cursor().first) + " " + std::to_string(t.cursor().second);
    EXPECT_EQ(ours, run_pyte(stream)) << "seed " << seed;
  }
}

}  // namespace
