// QZB:Tessaly database files: 128-byte blocks after a signature block. Form blocks carry
// one stream of form text, whose items are labels and field markers; record blocks carry
// the values of one record each. Items and values run on from one block into the next,
// so the parsers keep their state between blocks.
#include <w16/byte_io.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "csv_transfer.h"
#include "record_access.h"
#include "table_conversion.h"

namespace kvdbmn {

namespace {

constexpr size_t kBlock = 128;
constexpr size_t kTextRoom = 255;
constexpr char kSignature[] = "VOLTIKDB3";
constexpr uint8_t kFormStart = 130, kFormMore = 2, kRecordStart = 129, kRecordMore = 1;
constexpr int kRowLimit = 32000;

struct Block {
  uint8_t bytes[kBlock];
  size_t size = 0;
};

bool readBlock(HFILE file, Block* b) {
  const UINT got = _lread(file, b->bytes, kBlock);
  b->size = got == UINT(HFILE_ERROR) ? 0 : got;
  return b->size == kBlock;
}

// The first block: 1 a QZB:Tessaly file; 0 with the message.
bool checkSignature(HFILE file, ConversionOutcome* out) {
  Block b;
  if (!readBlock(file, &b)) {
    out->message = kStringShortBlock;
    out->detail = std::to_string(b.size);
    return false;
  }
  w16::ByteReader r(std::span<const uint8_t>(b.bytes, kBlock), 9);
  if (r.text(9) != kSignature) {
    out->message = kStringNotTessaly;
    return false;
  }
  return true;
}

// The form text parser: its state lives across blocks for one conversion.
class FormParser {
 public:
  explicit FormParser(const FormCell& cell) : cell_(cell), row_(cell.height * 3 / 2) {}

  void formStart() { open_ = false; }
  // One block's data; false when a field could not be added (out says why).
  bool parse(std::span<const uint8_t> data, ConversionOutcome* out);

 private:
  void snap(RECT* r) const {
    if (y_ < kRowLimit && cell_.snap) cell_.snap(r);
  }
  void nextRow() { y_ += y_ >= kRowLimit ? 1 : row_; }
  bool addNamedField(uint8_t kind, std::string name, uint8_t width, RECT r, ConversionOutcome* out);
  bool unnamedField(ConversionOutcome* out);
  bool endItem(ConversionOutcome* out);

  FormCell cell_;
  int row_;
  int y_ = 0;
  bool continuation_ = false;
  bool open_ = false;  // an item continues from the previous block
  size_t skip_ = 0;    // bytes of it to skip at the next block's start
  std::string text_;
  uint8_t kind_ = kCharacter;
  uint8_t width_ = 40;
  bool dropped_ = false;
};

RECT rectOf(int left, int top, int right, int bottom) {
  RECT r;
  r.left = int16_t(left);
  r.top = int16_t(top);
  r.right = int16_t(right);
  r.bottom = int16_t(bottom);
  return r;
}

// A name no field has yet: the name itself, else its first seven characters and the
// first free number of 001 to 999.
std::string freeName(std::string name) {
  if (!findFieldByName(name)) return name;
  const std::string stem = name.substr(0, 7);
  for (int n = 1; n <= 999; ++n) {
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "%s%03d", stem.c_str(), n);
    if (!findFieldByName(numbered)) return numbered;
  }
  return {};
}

bool FormParser::addNamedField(uint8_t kind, std::string name, uint8_t width, RECT r, ConversionOutcome* out) {
  if (fieldLimitReached()) {
    out->message = kStringTooManyFields;
    return false;
  }
  if (checkFieldName(nullptr, name) == -2) name = "UNNAMED";
  name = freeName(name);
  if (name.empty() || addField(kind, name, "", width, r, kind == kNumeric ? 2 : 0) != 0) {
    out->message = kStringFieldRefused;
    out->detail = name;
    return false;
  }
  return true;
}

bool FormParser::unnamedField(ConversionOutcome* out) {
  RECT r = rectOf(0, y_, 41 * cell_.width, y_ + row_);
  snap(&r);
  nextRow();
  return addNamedField(kCharacter, "UNNAMED", 40, r, out);
}

bool FormParser::endItem(ConversionOutcome* out) {
  const bool dropped = dropped_;
  dropped_ = false;
  if (dropped) return true;
  while (!text_.empty() && text_.back() == ' ') text_.pop_back();
  if (text_.empty()) return true;
  DBCONTEXT& c = dbContext();
  RECT label = rectOf(0, y_, int(text_.size() + 1) * cell_.width, y_ + row_);
  snap(&label);
  y_ = label.top;
  if (addTextObject(formTextHead(), &c.textObjects, text_, label, 0, 0) != 0) {
    out->message = kStringFieldRefused;
    out->detail = text_;
    return false;
  }
  if (!continuation_) {
    std::string name = text_.substr(std::min(text_.find_first_not_of(' '), text_.size()));
    name = name.substr(0, kNameLength);
    for (char& ch : name)
      if (std::strchr(" *+-/=", ch)) ch = '_';
    AnsiUpper(name.data());
    const int left = label.right + 2 * cell_.width;
    RECT r = rectOf(left, y_, left + (width_ + 1) * cell_.width, y_ + row_);
    snap(&r);
    r.top = int16_t(r.top + 1);
    r.bottom = int16_t(r.top + row_ + 1);
    if (!addNamedField(kind_, name, width_, r, out)) return false;
  }
  nextRow();
  return true;
}

bool FormParser::parse(std::span<const uint8_t> data, ConversionOutcome* out) {
  const size_t n = data.size();
  size_t p = 0;
  while (p < n) {
    // The start of an item part.
    if (open_) {
      open_ = false;
      p = std::min(n, p + skip_);
      skip_ = 0;
    } else {
      if (!continuation_) {
        const uint8_t head = data[p++];
        if (head == 0) continue;
        if (head == 1 && y_ > 0) ++p;
      }
      text_.clear();
      kind_ = kCharacter;
      width_ = 40;
      dropped_ = false;
    }
    const size_t partStart = p;
    bool ended = false;
    while (p < n && !ended) {
      const uint8_t b = data[p++];
      switch (b) {
        case 0:
          if (p < n && data[p] == 0) ++p;
          ended = true;
          break;
        case 1:
          ++p;
          break;
        case '\r':
          if (text_.empty() && !unnamedField(out)) return false;
          if (p < n && data[p] == '\r') p += 2;
          ended = true;
          break;
        case 0x20: {
          while (p < n && data[p] == 0x20) ++p;
          const bool unnamed = (p < n && data[p] >= 2) || (y_ == 0 && text_.empty());
          if (unnamed && !unnamedField(out)) return false;
          ++p;  // the byte after the run goes with it
          ended = true;
          break;
        }
        default: {
          switch (b) {
            case 0x81: kind_ = kCharacter, width_ = 40; break;
            case 0x82: kind_ = kNumeric, width_ = 18; break;
            case 0x83: kind_ = kDate, width_ = 8; break;
            case 0x84: dropped_ = true; break;
            case 0x85: kind_ = kLogical, width_ = 1; break;
            default:
              if (text_.size() < kTextRoom) text_.push_back(b == 0x80 ? ' ' : char(b & 0x7F));
              break;
          }
          // The attribute byte after a character or a kind.
          if (p >= n) {
            skip_ = continuation_ ? 2 : 1;
            break;
          }
          if (data[p] == 0) {
            ++p;
            if (p < n && data[p] == 0) ++p;
            ended = true;
            break;
          }
          continuation_ = (data[p] & 0x40) != 0;
          p += continuation_ ? 2 : 1;
          break;
        }
      }
    }
    if (!ended) {
      // The item runs on into the next block, past what this one held.
      open_ = true;
      if (p > n) skip_ = p - n;
      return true;
    }
    if (!endItem(out)) return false;
    if (continuation_ && p == partStart + 1 && data[partStart] == 0) return true;
  }
  return true;
}

// The record values: a lead byte, the characters, a NUL; a value may run on into the
// next block.
class ValueCollector {
 public:
  void start() {
    values_.clear();
    inValue_ = false;
  }
  void take(std::span<const uint8_t> data) {
    for (uint8_t b : data) {
      if (!inValue_) {
        if (b == 0) continue;  // a zero where a lead byte belongs
        inValue_ = true;
        current_.clear();
        continue;
      }
      if (b != 0) {
        if (current_.size() < kTextRoom + 1) current_.push_back(char(b));
        continue;
      }
      inValue_ = false;
      if (!current_.empty() && current_.back() == '\r') current_.pop_back();
      current_.erase(0, std::min(current_.find_first_not_of(' '), current_.size()));
      if (current_.size() > kTextRoom) current_.resize(kTextRoom);
      values_.push_back(current_);
    }
  }
  const std::vector<std::string>& values() const { return values_; }

 private:
  std::vector<std::string> values_;
  std::string current_;
  bool inValue_ = false;
};

void writeCollected(DBCONTEXT* c, const std::vector<std::string>& values, ConversionOutcome* out) {
  prepareNewRecord(c);
  size_t i = 0;
  for (const FIELDOBJ* f = firstFieldObject(); f && i < values.size(); f = nextFieldObject(f), ++i)
    storeTextValue(c, f, values[i]);
  if (writeRecord(c, 1) == 0) ++out->written;
  else ++out->notWritten;
}

}  // namespace

int readTessalyForm(HFILE file, const FormCell& cell, ConversionOutcome* out) {
  if (!checkSignature(file, out)) return 0;
  FormParser parser(cell);
  Block b;
  while (readBlock(file, &b)) {
    std::span<const uint8_t> all(b.bytes, kBlock);
    if (b.bytes[0] == kFormStart) {
      parser.formStart();
      if (!parser.parse(all.subspan(9), out)) return 0;
    } else if (b.bytes[0] == kFormMore) {
      if (!parser.parse(all.subspan(2), out)) return 0;
    }
  }
  return 1;
}

int readTessalyRecords(HFILE file, DBCONTEXT* c, ConversionOutcome* out) {
  if (!checkSignature(file, out)) return 0;
  ValueCollector collector;
  bool pending = false;
  Block b;
  while (readBlock(file, &b)) {
    std::span<const uint8_t> all(b.bytes, kBlock);
    const uint8_t kind = b.bytes[0];
    if (kind == kRecordStart) {
      if (pending) writeCollected(c, collector.values(), out);
      collector.start();
      pending = true;
      collector.take(all.subspan(5));
    } else if (kind == kRecordMore && pending) {
      collector.take(all.subspan(2));
    } else if (kind != kRecordMore) {
      if (pending) writeCollected(c, collector.values(), out);
      pending = false;
    }
  }
  if (pending) writeCollected(c, collector.values(), out);
  return 1;
}

}  // namespace kvdbmn
