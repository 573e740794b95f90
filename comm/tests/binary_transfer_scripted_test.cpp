// XMODEM and YMODEM against a scripted peer in virtual time: damaged, repeated, missing
// and cancelled blocks, and the block layouts byte for byte.
#include "binary_transfer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kvterm;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t SOH = 1, STX = 2, EOT = 4, ACK = 6, BS = 8, NAK = 21, CAN = 24;

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeAll(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Gives 3, 10, 17 and so on, modulo 256. The run repeats after 256 bytes, so neighbouring blocks
// of 128 differ and a lost or doubled block shows in a comparison.
Bytes pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

// A line in virtual time: a wait with nothing to read moves the clock by its ticks.
struct Line {
  // The clock in ticks. It moves only when a read finds nothing, so long time-outs cost no real
  // time and a test can check how long a transfer waited.
  uint32_t now = 0;
  std::deque<uint8_t> incoming;
  Bytes written;
  std::vector<std::string> messages;
  bool cancelled = false;
  std::function<void(Line&, const uint8_t*, size_t)> peer;  // sees every write
  std::function<void(Line&)> idle;                            // runs when the line is empty
  TransferPort port;

  Line() {
    // The scripted peer runs inside the write, so its reply is already queued in `incoming` when
    // the write returns. A reply left out therefore shows up as a time-out at the next read.
    port.write = [this](const uint8_t* b, size_t n) {
      written.insert(written.end(), b, b + n);
      if (peer) peer(*this, b, n);
      return true;
    };
    port.read_byte = [this](int ticks) {
      if (incoming.empty() && idle) idle(*this);
      if (incoming.empty()) {
        // An empty line uses up the whole wait at once: a read with 10 ticks moves the clock from
        // 50 to 60 and returns -1.
        now += uint32_t(ticks);
        return -1;
      }
      int b = incoming.front();
      incoming.pop_front();
      return b;
    };
    port.ticks = [this] { return now; };
    port.running = [this] { return !cancelled; };
    port.message = [this](int, const std::string& text) { messages.push_back(text); };
  }
  void send(const Bytes& b) { incoming.insert(incoming.end(), b.begin(), b.end()); }
  // Compares whole messages, so the expected text must match exactly and not just be part of one.
  bool saw(const std::string& text) const {
    for (const std::string& m : messages)
      if (m == text) return true;
    return false;
  }
  // The abort at the end of a failed transfer: ten CAN, ten BS.
  bool endsWithAbort() const {
    // Without this check, end() - 20 would point before the start of a short vector.
    if (written.size() < 20) return false;
    Bytes tail(written.end() - 20, written.end());
    // Round brackets matter here: ten bytes of value CAN. Braces would make a vector of the two
    // bytes 10 and 24.
    Bytes want(10, CAN);
    want.insert(want.end(), 10, BS);
    return tail == want;
  }
};

// Builds one frame: header, number, its complement, data, check. Block 2 starts 01 02 FD when it
// has 128 data bytes and is 133 bytes long with CRC or 132 with a checksum. Any data size other
// than 128 gets STX.
Bytes block(uint8_t number, const Bytes& data, bool crc) {
  Bytes b;
  b.reserve(data.size() + 5);
  b.push_back(data.size() == 128 ? SOH : STX);
  b.push_back(number);
  b.push_back(uint8_t(255 - number));
  for (uint8_t x : data) b.push_back(x);
  if (crc) {
    // The CRC covers the data alone, without the three header bytes, and goes out high byte first.
    uint16_t c = xmodemCrc(data.data(), data.size());
    b.push_back(uint8_t(c >> 8));
    b.push_back(uint8_t(c));
  } else {
    uint8_t sum = 0;
    for (uint8_t x : data) sum = uint8_t(sum + x);
    b.push_back(sum);
  }
  return b;
}

// A sending peer: answers each start character or NAK with the current block, each ACK
// with the next one, then EOT. `fault` may change (or drop) what goes for a block number
// at a given try.
struct Sender {
  std::vector<Bytes> blocks;  // data of blocks 1, 2, ...
  size_t next = 0;            // index into blocks; blocks.size() is EOT
  bool crc = true;
  bool started = false;
  // Counts how often the current block was asked for. An ACK sets it back to 0, so a fault that
  // tests for attempt 0 hits only the first copy of a block.
  int tries = 0;
  std::function<bool(Sender&, Line&, size_t index, int attempt)> fault;  // true: handled
  bool ymodem_zero = false;
  Bytes zero;  // block 0 data for YMODEM

  void attach(Line& line) {
    // The callback keeps a pointer to this Sender, so it must outlive the transfer and must not
    // move after attach().
    line.peer = [this](Line& l, const uint8_t* b, size_t n) {
      for (size_t i = 0; i < n; ++i) react(l, b[i]);
    };
  }
  void react(Line& l, uint8_t b) {
    // The receiver's abort is made of these bytes, and they must not draw another block.
    if (b == CAN || b == BS) return;
    if (!started) {
      if (b != 'C' && b != NAK) return;
      // The first start character fixes the check for the whole session: 'C' means CRC, NAK means
      // checksum. Tests read `crc` afterwards to see which mode the receiver ended up with.
      crc = b == 'C';
      started = true;
    } else if (b == ACK) {
      // An ACK moves on even after EOT, so `next` can go past the end. Nothing is sent from there
      // by default; the YMODEM tests use that position in `fault` to close the batch.
      ++next;
      tries = 0;
      if (ymodem_zero && next == 1) return;  // the receiver asks again with "C"
    } else if (b != NAK && b != 'C') {
      return;
    }
    if (ymodem_zero && next == 0) {
      l.send(block(0, zero, true));
      return;
    }
    // In YMODEM `next` counts block 0 as well, so next 1 means blocks[0]. `fault` gets this
    // zero-based index: 2 is the block numbered 3, and blocks.size() is EOT.
    size_t index = ymodem_zero ? next - 1 : next;
    int attempt = tries++;
    if (fault && fault(*this, l, index, attempt)) return;
    if (index < blocks.size()) l.send(block(uint8_t(index + 1), blocks[index], crc));
    else if (index == blocks.size()) l.send({EOT});
  }
};

// Splits data as a sender would and fills the last block with 0x1A: 200 bytes give one full block
// and one with 72 bytes of data and 56 of padding. Empty data gives no blocks.
std::vector<Bytes> blocksOf(const Bytes& data, size_t size = 128) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < data.size(); at += size) {
    Bytes b(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + size)));
    b.resize(size, 0x1A);
    out.push_back(b);
  }
  return out;
}

class Scripted : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kvxscr" + std::to_string(getpid()));
    // `down` is created for each test, so a folder_ with nothing left behind counts 1 in
    // filesIn(), which does not look inside subfolders.
    fs::create_directories(folder_ / "down");
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string dos(const fs::path& p) {
    std::string d = "Z:" + p.string();
    for (char& c : d) c = c == '/' ? '\\' : c;
    return d;
  }
  size_t filesIn(const fs::path& p) {
    return size_t(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST(XmodemCrc, IsTheCcittCheckOfXmodem) {
  const char* text = "123456789";
  // 0x31C3 is the standard check value of this CRC for the nine digits. The CRC starts from 0,
  // which is why no data gives 0.
  EXPECT_EQ(xmodemCrc(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
  EXPECT_EQ(xmodemCrc(nullptr, 0), 0);
}

TEST_F(Scripted, ReceiverFaults) {
  // Exactly seven blocks, so a successful receive has no padding and can be compared with `data`
  // directly.
  const Bytes data = pattern(128 * 7);
  struct Case {
    const char* name;
    std::function<bool(Sender&, Line&, size_t, int)> fault;
    int code;
    const char* message;  // one the pane showed, or null
  };
  const Case cases[] = {
      {"clean", nullptr, 0, nullptr},
      {"one CAN alone goes on",
       [](Sender&, Line& l, size_t i, int a) {
         // Only the first request for block 3 gets the CAN; the receiver asks again and attempt 1
         // sends the real block.
         if (i == 2 && a == 0) l.send({CAN});
         return i == 2 && a == 0;
       },
       0, "Bad Block"},
      {"CAN CAN cancels",
       [](Sender&, Line& l, size_t i, int) {
         if (i == 2) l.send({CAN, CAN});
         return i == 2;
       },
       kTransferRemoteCancel, nullptr},
      {"block 5 twice: one copy kept",
       [done = false](Sender& s, Line& l, size_t i, int) mutable {
         if (i == 5 && !done) {  // block 5 again, as if its ACK was lost
           done = true;
           // Called when block 6 is due, this sends block 5 again and steps back to index 4. The
           // receiver's ACK for the copy then brings `next` to 5, and block 6 goes out normally.
           s.next = 4;
           l.send(block(5, s.blocks[4], s.crc));
           return true;
         }
         return false;
       },
       0, "Duplicate block 6"},
      {"bad block numbers",
       [](Sender& s, Line& l, size_t i, int a) {
         if (i != 1 || a != 0) return false;
         Bytes b = block(2, s.blocks[1], s.crc);
         // Byte 2 is the complement, which should be FD for block 2. With 44 there the pair no
         // longer matches, and the message shows both bytes.
         b[2] = 0x44;
         l.send(b);
         return true;
       },
       0, "Bad block numbers 02 44"},
      {"wrong block number",
       [](Sender& s, Line& l, size_t i, int a) {
         if (i != 1 || a != 0) return false;
         // Number 9 comes with a proper complement and CRC, so nothing but the order of blocks is
         // wrong.
         l.send(block(9, s.blocks[1], s.crc));
         return true;
       },
       0, "Bad Block Number"},
      {"a bad CRC once",
       [](Sender& s, Line& l, size_t i, int a) {
         if (i != 3 || a != 0) return false;
         Bytes b = block(4, s.blocks[3], s.crc);
         // Three header bytes come first, so this flips a bit in data byte 37 and leaves the
         // header valid. The check alone has to catch it.
         b[40] ^= 0x10;
         l.send(b);
         return true;
       },
       0, "Bad CRC"},
      {"a data time-out",
       [](Sender& s, Line& l, size_t i, int a) {
         if (i != 3 || a != 0) return false;
         Bytes b = block(4, s.blocks[3], s.crc);
         // Cuts the 133-byte frame to its header and 57 data bytes. The rest never comes, so the
         // receiver runs into its time-out in the middle of the block.
         b.resize(60);
         l.send(b);
         return true;
       },
       0, "Timeout"},
      {"a bad CRC for ever",
       [](Sender& s, Line& l, size_t i, int) {
         if (i != 3) return false;
         Bytes b = block(4, s.blocks[3], s.crc);
         // The attempt number is not looked at here, so each repeat is damaged as well and the
         // receiver must reach its error limit.
         b[40] ^= 0x10;
         l.send(b);
         return true;
       },
       kTransferErrorLimit, "Bad CRC"},
      {"a header other than SOH, STX or EOT for ever",
       [](Sender&, Line& l, size_t i, int) {
         if (i != 3) return false;
         l.send({'x'});
         return true;
       },
       kTransferHeaderLimit, "Bad Block"},
      {"silence after block 2",
       [](Sender&, Line&, size_t i, int) { return i >= 2; }, kTransferHeaderLimit, "Bad Block"},
  };
  for (const Case& c : cases) {
    Line line;
    Sender sender;
    sender.blocks = blocksOf(data);
    // Copies the function along with its captured state, so the `done` flag of the duplicate case
    // starts as false in this run.
    sender.fault = c.fault;
    sender.attach(line);
    fs::path target = folder_ / "in.bin";
    int code = receiveXmodem(line.port, dos(target).c_str(), true);
    EXPECT_EQ(code, c.code) << c.name;
    if (c.message) {
      EXPECT_TRUE(line.saw(c.message)) << c.name << ": " << c.message;
    }
    if (c.code == 0) {
      EXPECT_EQ(readAll(target), data) << c.name;
      // The fault was handled without falling back to checksum mode.
      EXPECT_TRUE(sender.crc) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(target)) << c.name << ": no partial file";
      EXPECT_TRUE(line.endsWithAbort()) << c.name;
      // 3000 ticks are five minutes at a tenth of a second per tick, but pass at once on this
      // clock.
      EXPECT_LT(line.now, 3000u) << c.name << ": ends in bounded time";
    }
    fs::remove(target);
    EXPECT_EQ(filesIn(folder_), 1u) << c.name << ": no temporary file stays";
  }
}

TEST_F(Scripted, ThreeHeaderFailuresOnBlockOneFallBackToChecksum) {
  Line line;
  Sender sender;
  const Bytes data = pattern(300);
  sender.blocks = blocksOf(data);
  int starts_ignored = 0;
  line.peer = [&](Line& l, const uint8_t* b, size_t n) {
    // Swallows the first three start characters, so each wait for block 1 times out. The fourth
    // one sent has to be NAK, which then reaches the Sender and starts it in checksum mode.
    if (n == 1 && (b[0] == 'C') && starts_ignored < 3) {
      ++starts_ignored;
      return;
    }
    for (size_t i = 0; i < n; ++i) sender.react(l, b[i]);
  };
  ASSERT_EQ(receiveXmodem(line.port, dos(folder_ / "in.bin").c_str(), true), 0);
  ASSERT_GE(line.written.size(), 4u);
  EXPECT_EQ(Bytes(line.written.begin(), line.written.begin() + 4), (Bytes{'C', 'C', 'C', NAK}));
  EXPECT_FALSE(sender.crc);
  Bytes padded = data;
  // 300 bytes fill three blocks, 384 bytes, and XMODEM has no size to trim the 84 bytes of padding
  // by.
  padded.resize(384, 0x1A);
  EXPECT_EQ(readAll(folder_ / "in.bin"), padded);
}

TEST_F(Scripted, AReceiveThatFailsLeavesTheFileItWouldReplace) {
  writeAll(folder_ / "in.bin", pattern(10));
  Line line;
  Sender sender;
  sender.blocks = blocksOf(pattern(512));
  // The cancel comes in place of block 3, after two blocks were accepted. Data had already arrived
  // by then, and the old file must still hold its ten bytes.
  sender.fault = [](Sender&, Line& l, size_t i, int) {
    if (i == 2) l.send({CAN, CAN});
    return i == 2;
  };
  sender.attach(line);
  EXPECT_EQ(receiveXmodem(line.port, dos(folder_ / "in.bin").c_str(), true), kTransferRemoteCancel);
  EXPECT_EQ(readAll(folder_ / "in.bin"), pattern(10));
  EXPECT_EQ(filesIn(folder_), 2u);  // the file and the download folder
}

TEST_F(Scripted, TheUsersCancelStopsThePeer) {
  Line line;
  Sender sender;
  sender.blocks = blocksOf(pattern(1280));
  sender.fault = [](Sender&, Line& l, size_t i, int) {
    // The flag is set while block 5 is being requested, and returning false still sends that
    // block. The receiver thus has to notice the cancel although good data keeps coming.
    if (i == 4) l.cancelled = true;
    return false;
  };
  sender.attach(line);
  EXPECT_EQ(receiveXmodem(line.port, dos(folder_ / "in.bin").c_str(), true), kTransferUserCancel);
  EXPECT_TRUE(line.endsWithAbort());
  EXPECT_FALSE(fs::exists(folder_ / "in.bin"));
}

// The announced size trims the last block in YMODEM; XMODEM keeps all of it.
TEST_F(Scripted, TwoHundredBytesInTwoBlocks) {
  const Bytes data = pattern(200);
  {
    Line line;
    Sender sender;
    sender.blocks = blocksOf(data);
    sender.attach(line);
    ASSERT_EQ(receiveXmodem(line.port, dos(folder_ / "x.bin").c_str(), true), 0);
    EXPECT_EQ(readAll(folder_ / "x.bin").size(), 256u);
  }
  {
    Line line;
    Sender sender;
    sender.blocks = blocksOf(data);
    sender.ymodem_zero = true;
    // The literal is split because "\0200" would be read as the octal escape \020 followed by a 0.
    // The length 9 keeps the NUL inside: 5 for the name, 1 for the NUL, 3 for the size.
    std::string zero("y.bin\0" "200", 9);
    sender.zero.assign(zero.begin(), zero.end());
    sender.zero.resize(128, 0);
    // The end of the batch: block 0 empty.
    bool ended = false;
    // Indexes 0 and 1 are data and 2 is EOT, which go out as usual. The ACK for EOT leads to index
    // 3, answered with an empty block 0; `ended` keeps a further ACK or 'C' from sending a second
    // one.
    sender.fault = [&](Sender& s, Line& l, size_t i, int) {
      if (i <= s.blocks.size()) return false;
      if (!ended) l.send(block(0, Bytes(128, 0), true));
      ended = true;
      return true;
    };
    sender.attach(line);
    ASSERT_EQ(receiveYmodem(line.port, dos(folder_ / "down").c_str()), 0);
    EXPECT_EQ(readAll(folder_ / "down" / "y.bin"), data);
  }
}

// YMODEM names: each lands in the download folder or the batch ends; nothing outside it.
TEST_F(Scripted, YmodemNames) {
  struct Case {
    const char* name;
    std::string zero;     // block 0's bytes (padded to its size with NUL)
    size_t zero_size;
    const char* lands;    // the file's name in the folder, or null when refused
    int32_t size;         // bytes kept (-1: the whole block)
  };
  // 200 characters do not fit a block 0 of 128 bytes, so that case uses one of 1024, which block()
  // marks with STX. The table points into this string, so it has to outlive `cases`.
  const std::string long_name(200, 'n');
  const Case cases[] = {
      {"parent with /", std::string("../x\0" "100", 8), 128, "x", 100},
      {"parent with \\", std::string("..\\x\0" "100", 8), 128, "x", 100},
      {"absolute", std::string("/abs/x\0" "100", 10), 128, "x", 100},
      {"drive", std::string("C:\\x\0" "100", 8), 128, "x", 100},
      {"folders", std::string("a/b/c\0" "100", 9), 128, "c", 100},
      {"only a folder", std::string("a/\0" "100", 6), 128, nullptr, 0},
      {"dot", std::string(".\0" "100", 5), 128, nullptr, 0},
      {"dot dot", std::string("..\0" "100", 6), 128, nullptr, 0},
      {"no NUL", std::string(128, 'q'), 128, nullptr, 0},
      {"200 characters in a 1 KB block 0", long_name + std::string("\0" "100", 4), 1024, long_name.c_str(), 100},
      {"a 20-digit size is unknown", std::string("big\0" "12345678901234567890", 24), 128, "big", -1},
      {"the size ends at a blank", std::string("sp\0" "100 1234 0644", 16), 128, "sp", 100},
  };
  for (const Case& c : cases) {
    // Several cases land as "x". Without a fresh folder the later ones would find the name taken
    // and be saved under another.
    fs::remove_all(folder_ / "down");
    fs::create_directories(folder_ / "down");
    Line line;
    Sender sender;
    sender.blocks = blocksOf(pattern(128));
    sender.ymodem_zero = true;
    sender.zero.assign(c.zero.begin(), c.zero.end());
    sender.zero.resize(c.zero_size, 0);
    bool ended = false;
    sender.fault = [&](Sender& s, Line& l, size_t i, int) {
      if (i <= s.blocks.size()) return false;
      if (!ended) l.send(block(0, Bytes(128, 0), true));
      ended = true;
      return true;
    };
    sender.attach(line);
    int code = receiveYmodem(line.port, dos(folder_ / "down").c_str());
    if (c.lands) {
      EXPECT_EQ(code, 0) << c.name;
      Bytes want = pattern(128);
      // Trims the expected bytes to the announced 100. With -1 the size was unusable, so the 128
      // bytes of the block stay as they came.
      if (c.size >= 0) want.resize(size_t(c.size));
      EXPECT_EQ(readAll(folder_ / "down" / c.lands), want) << c.name;
      EXPECT_EQ(filesIn(folder_ / "down"), 1u) << c.name;
    } else {
      // A refused name ends the transfer before a file appears, and the abort tells the sender to
      // stop.
      EXPECT_EQ(code, kTransferOpenFailed) << c.name;
      EXPECT_TRUE(line.endsWithAbort()) << c.name;
      EXPECT_EQ(filesIn(folder_ / "down"), 0u) << c.name;
    }
    EXPECT_EQ(filesIn(folder_), 1u) << c.name << ": nothing outside the folder";
  }
}

TEST_F(Scripted, AnExistingNameIsNeverReplaced) {
  // Both the name and its first alternative are taken, so the receiver has to go on counting to
  // a-2.txt and leave these two as they are.
  writeAll(folder_ / "down" / "a.txt", pattern(5));
  writeAll(folder_ / "down" / "a-1.txt", pattern(6));
  Line line;
  Sender sender;
  sender.blocks = blocksOf(pattern(128));
  sender.ymodem_zero = true;
  std::string zero("a.txt\0" "128", 9);
  sender.zero.assign(zero.begin(), zero.end());
  sender.zero.resize(128, 0);
  bool ended = false;
  sender.fault = [&](Sender& s, Line& l, size_t i, int) {
    if (i <= s.blocks.size()) return false;
    if (!ended) l.send(block(0, Bytes(128, 0), true));
    ended = true;
    return true;
  };
  sender.attach(line);
  ASSERT_EQ(receiveYmodem(line.port, dos(folder_ / "down").c_str()), 0);
  EXPECT_EQ(readAll(folder_ / "down" / "a.txt"), pattern(5));
  EXPECT_EQ(readAll(folder_ / "down" / "a-1.txt"), pattern(6));
  EXPECT_EQ(readAll(folder_ / "down" / "a-2.txt"), pattern(128));
  EXPECT_TRUE(line.saw("Saved as a-2.txt"));
}

// A receiving peer: records each block the sender writes and answers it.
struct Receiver {
  struct Seen {
    uint8_t header;
    uint8_t number;
    Bytes data;
    Bytes check;
  };
  std::vector<Seen> seen;
  // Bytes of a frame that is not complete yet. The sender may write a block in pieces, and nothing
  // is recorded or answered until the last check byte is in.
  Bytes pending;
  bool crc = true;
  bool ymodem = false;
  std::function<Bytes(Receiver&, const Seen&)> answer;  // default ACK

  void attach(Line& line) {
    line.peer = [this](Line& l, const uint8_t* b, size_t n) {
      pending.insert(pending.end(), b, b + n);
      for (;;) {
        if (pending.empty()) return;
        uint8_t h = pending[0];
        // CAN and BS are dropped only where a frame would start, so an abort is not recorded as a
        // block. Inside a block the same values are data and are taken along with it.
        if (h == CAN || h == BS) {
          pending.erase(pending.begin());
          continue;
        }
        Seen s{h, 0, {}, {}};
        if (h == EOT) {
          pending.erase(pending.begin());
        } else {
          size_t size = h == SOH ? 128 : 1024;
          size_t check = crc ? 2 : 1;
          // A 128-byte block needs 133 bytes with CRC and 132 with a checksum, so `crc` must match
          // the sender's mode or the frames are cut in the wrong place.
          if (pending.size() < 3 + size + check) return;
          s.number = pending[1];
          s.data.assign(pending.begin() + 3, pending.begin() + 3 + long(size));
          s.check.assign(pending.begin() + 3 + long(size), pending.begin() + 3 + long(size + check));
          pending.erase(pending.begin(), pending.begin() + 3 + long(size + check));
        }
        // Recorded before `answer` runs, so seen.size() there already counts this block. The cases
        // in SenderFaults depend on that to tell a first copy from a repeat.
        seen.push_back(s);
        Bytes reply = answer ? answer(*this, s) : Bytes{ACK};
        // YMODEM: after block 0 and after EOT the receiver asks for the next with "C".
        if (ymodem && reply == Bytes{ACK} && (s.header == EOT || (s.number == 0 && !s.data.empty() && s.data[0])))
          reply.push_back('C');
        // An empty reply queues nothing, which the sender meets as silence.
        l.send(reply);
      }
    };
  }
};

TEST_F(Scripted, SentLayoutsByteForByte) {
  struct Case {
    const char* name;
    size_t size;
    bool ymodem;
    std::vector<size_t> blocks;  // sizes of the data blocks
  };
  // After two blocks of 1024, 3000 bytes leave 952, which go as one more padded 1024. 2900 leave
  // 852, which go as seven blocks of 128, 896 bytes in place of 1024.
  const Case cases[] = {
      {"XMODEM 200", 200, false, {128, 128}},
      {"YMODEM 3000", 3000, true, {1024, 1024, 1024}},
      {"YMODEM 2900", 2900, true, {1024, 1024, 128, 128, 128, 128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    const Bytes data = pattern(c.size);
    writeAll(folder_ / "OUT.BIN", data);
    Line line;
    Receiver receiver;
    receiver.ymodem = c.ymodem;
    receiver.attach(line);
    // The start character has to be queued first, since this Receiver only speaks in answer to a
    // write.
    line.send({'C'});
    std::string path = dos(folder_ / "OUT.BIN");
    int code = c.ymodem ? sendYmodem(line.port, path.c_str()) : sendXmodem(line.port, path.c_str(), true);
    ASSERT_EQ(code, 0) << c.name;
    std::vector<Receiver::Seen> s = receiver.seen;
    size_t at = 0;
    if (c.ymodem) {
      ASSERT_FALSE(s.empty());
      std::string zero("OUT.BIN\0" "0000", 12);
      // Writes the size over the four zeros behind the NUL at index 7, so sizes in this table need
      // four digits. Only these 12 bytes are compared; what follows the size in block 0 is left
      // open.
      zero.replace(8, 4, std::to_string(c.size));
      EXPECT_EQ(Bytes(s[0].data.begin(), s[0].data.begin() + 12), Bytes(zero.begin(), zero.end())) << c.name;
      EXPECT_EQ(s[0].number, 0);
      at = 1;
    }
    // The data blocks and one EOT, plus block 0 and the closing empty block in YMODEM: 3 for
    // XMODEM 200 and 12 for YMODEM 2900.
    ASSERT_EQ(s.size(), at + c.blocks.size() + 1 + (c.ymodem ? 1 : 0)) << c.name;
    Bytes joined;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      const Receiver::Seen& b = s[at + i];
      EXPECT_EQ(b.header, c.blocks[i] == 128 ? SOH : STX) << c.name << " block " << i + 1;
      EXPECT_EQ(b.number, uint8_t(i + 1)) << c.name;
      uint16_t crc = xmodemCrc(b.data.data(), b.data.size());
      EXPECT_EQ(b.check, (Bytes{uint8_t(crc >> 8), uint8_t(crc)})) << c.name;
      joined.insert(joined.end(), b.data.begin(), b.data.end());
    }
    Bytes want = data;
    // The expected padding follows from the blocks sent: 3000 bytes grow to 3072 and 2900 to 2944.
    want.resize(joined.size(), 0x1A);
    EXPECT_EQ(joined, want) << c.name;
    EXPECT_EQ(s[at + c.blocks.size()].header, EOT) << c.name;
    if (c.ymodem) {
      EXPECT_EQ(s.back().data, Bytes(128, 0)) << c.name << ": the empty block 0 ends the batch";
    }
  }
}

TEST_F(Scripted, SenderFaults) {
  const Bytes data = pattern(128 * 4);
  writeAll(folder_ / "OUT.BIN", data);
  struct Case {
    const char* name;
    std::function<Bytes(Receiver&, const Receiver::Seen&)> answer;
    int code;
    const char* message;
    // A run without faults shows 5 entries, four blocks and EOT. A minimum of 6 therefore proves
    // that something was sent again.
    size_t min_blocks_seen;
  };
  const Case cases[] = {
      {"NAK once", [](Receiver& r, const Receiver::Seen& s) {
         // The size test limits the NAK to the first copy of block 2; the repeat is the third
         // entry and gets its ACK.
         return s.number == 2 && r.seen.size() == 2 ? Bytes{NAK} : Bytes{ACK};
       }, 0, "Bad Block", 6},
      {"no reply to block 3 once", [](Receiver& r, const Receiver::Seen& s) {
         return s.number == 3 && r.seen.size() == 3 ? Bytes{} : Bytes{ACK};
       }, 0, "Bad Block", 6},
      {"an unknown reply", [](Receiver& r, const Receiver::Seen& s) {
         return s.number == 1 && r.seen.size() == 1 ? Bytes{'?'} : Bytes{ACK};
       }, 0, "Bad Block", 6},
      {"never acknowledged", [](Receiver&, const Receiver::Seen&) { return Bytes{}; },
       kTransferErrorLimit, "Exceeded maximum error count", 10},
      {"CAN CAN", [](Receiver&, const Receiver::Seen& s) {
         return s.number == 2 ? Bytes{CAN, CAN} : Bytes{ACK};
       }, kTransferRemoteCancel, "Cancel Code Received", 2},
      {"one CAN goes again", [](Receiver& r, const Receiver::Seen& s) {
         return s.number == 2 && r.seen.size() == 2 ? Bytes{CAN} : Bytes{ACK};
       }, 0, nullptr, 6},
  };
  for (const Case& c : cases) {
    Line line;
    Receiver receiver;
    receiver.answer = c.answer;
    receiver.attach(line);
    line.send({'C'});
    int code = sendXmodem(line.port, dos(folder_ / "OUT.BIN").c_str(), true);
    EXPECT_EQ(code, c.code) << c.name;
    if (c.message) {
      EXPECT_TRUE(line.saw(c.message)) << c.name;
    }
    EXPECT_GE(receiver.seen.size(), c.min_blocks_seen) << c.name;
    if (c.code == 0) {
      Bytes joined;
      uint8_t last = 0;
      for (const Receiver::Seen& s : receiver.seen) {
        // Keeps one copy of each block. `last` starts at 0, which no data block here uses, and
        // comparing with the previous number is enough because a repeat directly follows its
        // original.
        if (s.header == EOT || s.number == last) continue;  // a repeat
        last = s.number;
        joined.insert(joined.end(), s.data.begin(), s.data.end());
      }
      EXPECT_EQ(joined, data) << c.name;
    } else {
      EXPECT_TRUE(line.endsWithAbort()) << c.name;
    }
  }
}

TEST_F(Scripted, SenderStartsAndFallsBack) {
  writeAll(folder_ / "OUT.BIN", pattern(128));
  {
    Line line;
    Receiver receiver;
    // The peer asks for checksums, so frames have one check byte. With `crc` left true the
    // Receiver would wait for a 133rd byte and never answer the block.
    receiver.crc = false;
    receiver.attach(line);
    line.send({NAK});
    ASSERT_EQ(sendXmodem(line.port, dos(folder_ / "OUT.BIN").c_str(), true), 0);
    EXPECT_TRUE(line.saw("Falling back to checksum mode"));
    ASSERT_EQ(receiver.seen.size(), 2u);
    uint8_t sum = 0;
    for (uint8_t b : pattern(128)) sum = uint8_t(sum + b);
    EXPECT_EQ(receiver.seen[0].check, Bytes{sum});
  }
  {
    // No peer is attached, so reads find nothing and just move the virtual clock until the sender
    // gives up.
    Line line;
    EXPECT_EQ(sendXmodem(line.port, dos(folder_ / "OUT.BIN").c_str(), true), kTransferHeaderLimit) << "silence";
    EXPECT_TRUE(line.saw("Timeout"));
    EXPECT_TRUE(line.endsWithAbort());
  }
  {
    Line line;
    line.send({CAN, CAN});
    EXPECT_EQ(sendXmodem(line.port, dos(folder_ / "OUT.BIN").c_str(), true), kTransferRemoteCancel);
  }
  {
    Line line;
    Receiver receiver;
    receiver.attach(line);
    line.send({'C'});
    // Cancelled before the call although a start character is waiting: the user's cancel must win
    // over a peer that is ready.
    line.cancelled = true;
    EXPECT_EQ(sendXmodem(line.port, dos(folder_ / "OUT.BIN").c_str(), true), kTransferUserCancel);
    EXPECT_TRUE(line.endsWithAbort());
  }
  {
    Line line;
    line.send({'C'});
    EXPECT_EQ(sendXmodem(line.port, dos(folder_ / "MISSING.BIN").c_str(), true), kTransferOpenFailed);
    EXPECT_TRUE(line.saw("Failed to open file"));
  }
  {
    // This file exists but has no bytes, and it yields a different code from the missing one
    // above.
    writeAll(folder_ / "EMPTY.BIN", {});
    Line line;
    line.send({'C'});
    EXPECT_EQ(sendXmodem(line.port, dos(folder_ / "EMPTY.BIN").c_str(), true), kTransferFileWrite);
  }
}

}  // namespace
