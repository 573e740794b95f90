// One import into the stand-in host: the host procedure that answers a converter's
// messages, building the document and, when asked, a readable line per message.
#pragma once

#include "document_model.h"

#include <kvconverter.h>

#include <string>
#include <vector>

namespace kvhost {

class HostSession {
 public:
  explicit HostSession(bool record) : record_(record) {}

  // The procedure a converter calls; host data is the session.
  static int16_t host_proc(WORD context, WORD message, void* host_data, int16_t word, LPARAM value);

  // Ends the import: a paragraph left open with content is kept.
  void finish();

  Document& document() { return document_; }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  int16_t handle(WORD message, int16_t word, LPARAM value);
  void log(std::string line) {
    if (record_) messages_.push_back(std::move(line));
  }
  Paragraph& paragraph();
  void add_text(const char* bytes, int count);

  bool record_;
  Document document_;
  std::vector<std::string> messages_;
  Paragraph open_;          // the paragraph being built
  CharFormat format_;       // the current character format
};

// The bytes of a text as the dump shows them: printable ASCII as is, the rest escaped.
std::string quoted(const char* bytes, size_t count);
// One line for a style record.
std::string describe_style(const StyleRecord& s);

}  // namespace kvhost
