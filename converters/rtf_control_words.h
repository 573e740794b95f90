// The RTF control words KVRTF knows, by class, in token order within each class: the one
// table from which the build makes the "TOKENS" and "TOKENIDX" resources and from which
// the reader takes its token numbers.
//
// A token is the class written as two decimal digits in the high byte (class 19 gives
// 0x19) and the word's running number within its class, also as two decimal digits, in the
// low byte (0x00 to 0x09, 0x10 to 0x19, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kvrtf {

struct ControlWord {
  std::string_view name;
  int8_t word_class;     // 1 to 20
  bool has_default;
  int16_t default_value;
};

constexpr ControlWord word(std::string_view name, int8_t c) { return {name, c, false, 0}; }
constexpr ControlWord word(std::string_view name, int8_t c, int16_t value) { return {name, c, true, value}; }

inline constexpr ControlWord kControlWords[] = {
    // 1: the document
    word("rtf", 1, 1), word("pc", 1), word("mac", 1), word("pca", 1), word("ansi", 1),
    // 2: the font table
    word("fonttbl", 2), word("deff", 2, 0), word("fnil", 2), word("ftech", 2), word("fdecor", 2),
    word("froman", 2), word("fswiss", 2), word("fmodern", 2), word("fscript", 2),
    // 3: the style sheet
    word("stylesheet", 3), word("snext", 3, 0), word("sbasedon", 3, 222),
    // 4: the colour table
    word("colortbl", 4), word("cb", 4, 0), word("cf", 4, 0), word("red", 4, 0), word("blue", 4, 0),
    word("green", 4, 0),
    // 5: border line styles
    word("brdrs", 5), word("brdrdb", 5), word("brdrsh", 5), word("brdrth", 5), word("brdrdot", 5),
    word("brdrhair", 5),
    // 6: pictures
    word("pict", 6), word("bin", 6, 0), word("pich", 6, 0), word("picw", 6, 0), word("macpict", 6),
    word("wbitmap", 6, 0), word("piccropb", 6, 0), word("piccropl", 6, 0), word("piccropr", 6, 0),
    word("piccropt", 6, 0), word("pichGoal", 6, 0), word("picwGoal", 6, 0), word("picscaled", 6),
    word("picscalex", 6, 10), word("picscaley", 6, 10), word("wbmplanes", 6, 1),
    word("wmetafile", 6, 1), word("wbmbitspixel", 6, 1), word("wbmwidthbytes", 6, 0),
    // 7, 8: footnotes, annotations
    word("footnote", 7), word("annotation", 8), word("atnid", 8),
    // 9: headers and footers
    word("footer", 9), word("header", 9), word("footerf", 9), word("footerl", 9), word("footerr", 9),
    word("headerf", 9), word("headerl", 9), word("headerr", 9),
    // 10: document information
    word("info", 10), word("dy", 10, 0), word("hr", 10, 0), word("id", 10, 0), word("mo", 10, 0),
    word("yr", 10, 0), word("min", 10, 0), word("vern", 10, 0), word("title", 10),
    word("author", 10), word("buptim", 10), word("edmins", 10, 0), word("revtim", 10),
    word("comment", 10), word("creatim", 10), word("doccomm", 10), word("printim", 10),
    word("subject", 10), word("version", 10, 0), word("keywords", 10), word("nofchars", 10, 0),
    word("nofpages", 10, 0), word("nofwords", 10, 0), word("operator", 10),
    // 11: fields
    word("field", 11), word("fldedit", 11), word("fldinst", 11), word("fldlock", 11),
    word("fldpriv", 11), word("fldrslt", 11), word("flddirty", 11),
    // 12, 13, 14: index and contents entries, bookmarks
    word("xe", 12), word("bxe", 12), word("ixe", 12), word("rxe", 12), word("txe", 12),
    word("tc", 13), word("tcf", 13, 67), word("tcl", 13, 1),
    word("bkmkend", 14), word("bkmkstart", 14),
    // 15: document properties
    word("ftnbj", 15), word("ftncn", 15), word("ftntj", 15), word("margb", 15, 1440),
    word("margl", 15, 1800), word("margr", 15, 1800), word("margt", 15, 1440),
    word("deftab", 15, 720), word("enddoc", 15), word("ftnsep", 15), word("gutter", 15, 0),
    word("paperh", 15, 15840), word("paperw", 15, 12240), word("revbar", 15, 3),
    word("facingp", 15), word("ftnsepc", 15), word("revprop", 15, 3), word("endnotes", 15),
    word("ftnstart", 15, 1), word("hyphhotz", 15), word("makeback", 15), word("nextfile", 15),
    word("pgnstart", 15, 1), word("template", 15), word("defformat", 15), word("fracwidth", 15),
    word("landscape", 15), word("linestart", 15, 1), word("revisions", 15),
    word("widowctrl", 15), word("ftnrestart", 15), word("margmirror", 15),
    // 16: section properties
    word("cols", 16, 1), word("pgnx", 16, 720), word("pgny", 16, 720), word("colsx", 16, 720),
    word("linex", 16, 360), word("sectd", 16), word("pgndec", 16), word("sbkcol", 16),
    word("sbkodd", 16), word("vertal", 16), word("footery", 16, 720), word("headery", 16, 720),
    word("linemod", 16, 1), word("pgncont", 16), word("pgnlcrm", 16), word("pgnucrm", 16),
    word("sbkeven", 16), word("sbknone", 16), word("sbkpage", 16), word("titlepg", 16),
    word("vertalc", 16), word("vertalj", 16), word("vertalt", 16), word("endnhere", 16),
    word("linecont", 16), word("pgnlcltr", 16), word("pgnucltr", 16), word("lineppage", 16),
    word("pgnstarts", 16, 1), word("linebetcol", 16), word("linestarts", 16, 1),
    word("pgnrestart", 16), word("linerestart", 16),
    // 17: paragraph properties
    word("s", 17, 0), word("fi", 17, 0), word("li", 17, 0), word("qc", 17), word("qj", 17),
    word("ql", 17), word("qr", 17), word("ri", 17, 0), word("sa", 17, 0), word("sb", 17, 0),
    word("sl", 17, 0), word("tb", 17), word("tx", 17, 0), word("box", 17), word("tqc", 17),
    word("tqr", 17), word("absw", 17, 0), word("brsp", 17, 0), word("keep", 17), word("pard", 17),
    word("phpg", 17), word("posx", 17, 0), word("posy", 17, 0), word("pvpg", 17), word("sbys", 17),
    word("tlth", 17), word("tlul", 17), word("brdrb", 17), word("brdrl", 17), word("brdrr", 17),
    word("brdrt", 17), word("intbl", 17), word("keepn", 17), word("phcol", 17), word("phmrg", 17),
    word("posxc", 17), word("posxi", 17), word("posxl", 17), word("posxo", 17), word("posxr", 17),
    word("posyb", 17), word("posyc", 17), word("posyt", 17), word("pvmrg", 17), word("tldot", 17),
    word("tqdec", 17), word("noline", 17), word("pagebb", 17), word("posyil", 17),
    word("tlhyph", 17), word("dxfrtext", 17, 0),
    // 18: tables
    word("trqc", 18), word("trql", 18), word("trqr", 18), word("trrh", 18, 0), word("cellx", 18, 0),
    word("clmgf", 18), word("clmrg", 18), word("trowd", 18), word("trgaph", 18, 0),
    word("trleft", 18, 0), word("clbrdrb", 18), word("clbrdrl", 18), word("clbrdrr", 18),
    word("clbrdrt", 18),
    // 19: character properties
    word("b", 19), word("f", 19, 0), word("i", 19), word("v", 19), word("dn", 19, 6),
    word("fs", 19, 24), word("ul", 19), word("up", 19, 6), word("uld", 19), word("ulw", 19),
    word("caps", 19), word("outl", 19), word("shad", 19), word("uldb", 19), word("expnd", 19, 0),
    word("plain", 19), word("scaps", 19), word("strike", 19), word("ulnone", 19),
    word("revised", 19),
    // 20: special characters
    word("par", 20), word("row", 20), word("tab", 20), word("cell", 20), word("line", 20),
    word("page", 20), word("sect", 20), word("chatn", 20), word("chftn", 20), word("chpgn", 20),
    word("chdate", 20), word("chtime", 20), word("column", 20), word("chftnsep", 20),
    word("chftnsepc", 20),
};

inline constexpr size_t kControlWordCount = std::size(kControlWords);
static_assert(kControlWordCount == 265);

// The longest name the table holds; a longer control word is no word of the table.
inline constexpr size_t kLongestName = 13;
// Entries of the index resource: the first record of each name length 1 to 16.
inline constexpr size_t kIndexEntries = 16;

constexpr uint8_t two_digits(int n) { return uint8_t((n / 10) << 4 | n % 10); }

// The token of the word at position `at` of the table.
constexpr uint16_t token_at(size_t at) {
  int number = 0;
  for (size_t i = 0; i < at; ++i)
    if (kControlWords[i].word_class == kControlWords[at].word_class) ++number;
  return uint16_t(two_digits(kControlWords[at].word_class) << 8 | two_digits(number));
}

// The token of a word by name; a name the table lacks fails to compile where it is
// used as a constant.
consteval uint16_t token(std::string_view name) {
  for (size_t i = 0; i < kControlWordCount; ++i)
    if (kControlWords[i].name == name) return token_at(i);
  throw "not a control word of the table";
}

constexpr int token_class(uint16_t token) { return (token >> 12) * 10 + ((token >> 8) & 0xF); }

}  // namespace kvrtf
