// kvconvert FORMAT INPUT OUTPUT: converts a document with one of the suite's converters.
//
// FORMAT names the importer (rtf, corrabel or tessaly). OUTPUT ending in .rtf is written
// by KVRTF's export, in .txt as plain text (a line per paragraph), and any other name gets
// the readable list of the messages the converter sent. Exit status 0 on success; 1 with
// a line on stderr when the file cannot be read or is refused; 2 for a wrong command line.
#include "converter_library.h"
#include "host_session.h"
#include "rtf_export.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr char kUsage[] = "usage: kvconvert rtf|corrabel|tessaly INPUT OUTPUT\n";

bool ends_with(const std::string& s, const char* tail) {
  const std::string t = tail;
  if (s.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::tolower(uint8_t(s[s.size() - t.size() + i])) != t[i]) return false;
  return true;
}

// A converter's own message box (a file it cannot read) goes to stderr and is closed.
int report_box(HWND box, void* data) {
  auto* said = static_cast<std::string*>(data);
  char text[512];
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    if (GetWindowText(item, text, sizeof text) > 0 && std::string(text) != "OK") {
      std::string line = text;
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      if (!said->empty()) *said += ' ';
      *said += line;
    }
  }
  EndDialog(box, IDOK);
  return 1;
}

bool write_text(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".kvconvert-tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string import_message(const std::string& path, int result) {
  switch (result) {
    case CV_NOT_RTF: return path + ": not an RTF file";
    case CV_NO_TOKENS: return "the RTF converter's token table cannot be loaded";
    default: return path + ": the file cannot be read";
  }
}

}  // namespace

int main(int argc, char** argv) {
  w16_host_configure(&argc, argv);
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string format = argv[1], input = argv[2], output = argv[3];
  const char* library = kvhost::library_for_format(format);
  if (!library) {
    std::fprintf(stderr, "kvconvert: unknown format %s\n%s", format.c_str(), kUsage);
    return 2;
  }
  // No window is shown: a box a converter raises is answered here.
  if (!std::getenv("W16_HOST")) setenv("W16_HOST", "headless", 1);
  std::string box;
  w16_host_on_modal(report_box, &box);

  std::string error;
  kvhost::Converter converter;
  if (!kvhost::load_converter(library, converter, &error)) {
    std::fprintf(stderr, "kvconvert: %s\n", error.c_str());
    return 1;
  }
  const bool to_rtf = ends_with(output, ".rtf");
  const bool to_text = ends_with(output, ".txt");
  kvhost::HostSession session(!to_rtf && !to_text);
  const int result = kvhost::import_file(converter, input, session, &error);
  // KVRTF answers 1 for a document read to its closing brace; the legacy readers answer 1
  // for a file they could not read.
  const bool read = result == CV_DONE || (result == CV_GROUP_CLOSED && format == "rtf");
  if (result < 0 || !read) {
    std::string line = result < 0 ? error : import_message(input, result);
    if (!box.empty()) line += ": " + box;
    std::fprintf(stderr, "kvconvert: %s\n", line.c_str());
    kvhost::free_converter(converter);
    return 1;
  }

  int status = 0;
  if (to_rtf) {
    kvhost::Converter kvrtf = converter;
    bool own = false;
    if (format != "rtf") {
      if (!kvhost::load_converter("KVRTF", kvrtf, &error)) {
        std::fprintf(stderr, "kvconvert: %s\n", error.c_str());
        kvhost::free_converter(converter);
        return 1;
      }
      own = true;
    }
    if (kvhost::export_rtf_file(kvrtf, session.document(), output, &error) != 0) {
      std::fprintf(stderr, "kvconvert: %s\n", error.c_str());
      status = 1;
    }
    if (own) kvhost::free_converter(kvrtf);
  } else {
    std::string text;
    if (to_text) {
      text = session.document().plain_text();
    } else {
      for (const std::string& line : session.messages()) text += line + "\n";
      text += "result " + std::to_string(result) + "\n";
    }
    if (!write_text(output, text)) {
      std::fprintf(stderr, "kvconvert: cannot write %s\n", output.c_str());
      status = 1;
    }
  }
  kvhost::free_converter(converter);
  return status;
}
