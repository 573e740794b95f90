/*
 * Writes a document as RTF by letting the converter's export pull it piece by piece. export_rtf
 * publishes the document in g_document and starts the converter, which sends enumeration messages
 * to export_proc. Such a message carries a callback of the converter, which is then fed the fonts,
 * styles, tab stops or body. Because the document is shared through a global, only one export can
 * run at a time. export_rtf_file adds the handling of the output file.
 */
#include "rtf_export.h"

#include <w16/windows.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kvhost {
namespace {

// The document of the export under way: the writer's calls carry the file handle, not
// the host's data.
const Document* g_document = nullptr;

// Keeps the low 16 bits only, so an indent of -360 travels as 0xFE98 and not sign-extended to the
// width of a pointer.
const void* word_data(int value) { return reinterpret_cast<const void*>(uintptr_t(uint16_t(value))); }

int style_number(int style) { return style < 0 ? 0 : style; }

// For each paragraph the properties go first, then each run's format ahead of its text, then the
// paragraph end. A zero answer from the callback stops the enumeration at once.
bool enumerate_body(HFILE file, EnumBodyProc body) {
  const Document& d = *g_document;
  for (size_t i = 0; i < d.paragraphs.size(); ++i) {
    const Paragraph& p = d.paragraphs[i];
    const ParagraphFormat& f = p.format;
    const std::pair<int, int> properties[] = {
        {PP_TABSET, f.tab_set},         {PP_LEFTINDENT, f.left},  {PP_RIGHTINDENT, f.right},
        {PP_FIRSTINDENT, f.first},      {PP_ALIGN, f.align},      {PP_COLUMNS, f.columns},
        {PP_COLUMNGAP, f.column_gap},   {PP_BORDERSTYLE, f.border_style},
        {PP_BORDERSIDES, f.border_sides}, {PP_SPACEBEFORE, f.space_before},
        {PP_SPACEAFTER, f.space_after},
    };
    for (auto [property, value] : properties)
      if (!body(file, 0, BODY_PARAPROP, int16_t(property), word_data(value))) return false;
    for (const Run& r : p.runs) {
      const CharFormat& c = r.format;
      if (!body(file, 0, BODY_FORMAT, CF_FONT, word_data(c.font)) ||
          !body(file, 0, BODY_FORMAT, CF_SIZE, word_data(c.size)) ||
          !body(file, 0, BODY_CHARATTR, CA_BOLD, word_data(c.bold)) ||
          !body(file, 0, BODY_CHARATTR, CA_ITALIC, word_data(c.italic)) ||
          !body(file, 0, BODY_CHARATTR, CA_UNDERLINE, word_data(c.underline)) ||
          !body(file, 0, BODY_CHARATTR, CA_CAPS, word_data(c.caps)) ||
          !body(file, 0, BODY_CHARATTR, CA_POSITION, word_data(c.position)))
        return false;
      // Text goes in pieces a 16-bit count holds.
      for (size_t at = 0; at < r.text.size(); at += 16384) {
        // A run of 40000 bytes goes as 16384, 16384 and 7232; each count fits a signed 16-bit
        // value.
        const size_t n = std::min<size_t>(16384, r.text.size() - at);
        if (!body(file, 0, BODY_TEXT, int16_t(n), r.text.data() + at)) return false;
      }
    }
    if (p.end < 0) continue;  // the document's last paragraph had no end
    // The end of a paragraph carries the style of the one that follows; the last repeats its own.
    // The very first style has no end before it and is asked for through HM_FIRSTSTYLE.
    const int next = i + 1 < d.paragraphs.size() ? d.paragraphs[i + 1].style : p.style;
    const int flags = p.end == PARAEND_PAGE ? BODY_PAGEBREAK : 0;
    if (!body(file, 1, 0, int16_t(style_number(next)), word_data(flags))) return false;
  }
  return true;
}

int16_t export_proc(WORD, WORD message, void* host_data, int16_t word, LPARAM value) {
  const Document& d = *g_document;
  const HFILE file = HFILE(reinterpret_cast<intptr_t>(host_data));
  switch (message) {
    case HM_ENUMFACES: {
      auto faces = reinterpret_cast<EnumFacesProc>(value);
      for (size_t i = 0; i < d.fonts.size(); ++i) {
        // The record starts zeroed and the copy stops one byte short, so a face name too long for
        // the field is cut but still terminated.
        FaceRecord face{};
        std::strncpy(face.name, d.fonts[i].face.c_str(), sizeof face.name - 1);
        face.pitch_and_family = uint8_t(d.fonts[i].family);
        if (!faces(file, int16_t(i), &face)) break;
      }
      return 0;
    }
    case HM_ENUMSTYLES: {
      auto styles = reinterpret_cast<EnumStylesProc>(value);
      for (size_t i = 0; i < d.styles.size(); ++i)
        if (!styles(file, int16_t(i), &d.styles[i])) break;
      return 0;
    }
    case HM_ENUMTABS: {
      auto tabs = reinterpret_cast<EnumTabsProc>(value);
      // Id 2 is the first set. For ids 0 and 1 the subtraction wraps to a huge value, so the test
      // of word below has to come first; such ids get no callback.
      const size_t set = size_t(word - kFirstTabSet);
      if (word >= kFirstTabSet && set < d.tab_sets.size())
        tabs(file, word, int16_t(d.tab_sets[set].size()), d.tab_sets[set].data());
      return 0;
    }
    case HM_ENUMBODY:
      enumerate_body(file, reinterpret_cast<EnumBodyProc>(value));
      return 0;
    case HM_FIRSTSTYLE:
      return int16_t(d.paragraphs.empty() ? 0 : style_number(d.paragraphs[0].style));
    default:
      return 0;
  }
}

}  // namespace

int export_rtf(const Converter& kvrtf, const Document& document, HFILE file) {
  // export_proc dereferences this on entry, so it must be set before the converter is called. It
  // is cleared afterwards because the document belongs to the caller.
  g_document = &document;
  const int result = kvrtf.convert(0, CV_EXPORT, int16_t(file), nullptr, &export_proc);
  g_document = nullptr;
  return result;
}

int export_rtf_file(const Converter& kvrtf, const Document& document, const std::string& host_path,
                    std::string* error) {
  // Written beside the file and put in its place only when complete.
  const std::string temporary = host_path + ".kvconvert-" + std::to_string(getpid());
  // The process id in the name keeps two processes writing the same output apart. _lcreat takes
  // the DOS path, while the rename and removal below work on the host path.
  HFILE file = _lcreat(dos_path(temporary).c_str(), 0);
  if (file == HFILE_ERROR) {
    if (error) *error = "cannot create " + host_path;
    return -1;
  }
  const int result = export_rtf(kvrtf, document, file);
  // Closed before the file is renamed or removed.
  _lclose(file);
  std::error_code ec;
  if (result == 0) std::filesystem::rename(temporary, host_path, ec);
  if (result != 0 || ec) {
    std::filesystem::remove(temporary, ec);
    if (error) *error = "cannot write " + host_path;
    // A failed rename leaves result at 0, so -1 is returned for it. The removal overwrites ec,
    // which is therefore not consulted again.
    return result != 0 ? result : -1;
  }
  return 0;
}

}  // namespace kvhost
