// XMODEM and YMODEM against lrzsz (sx, rx, sb, rb) on the far end of a pipe pair.
#include "binary_transfer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kvterm;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, just like a file of zero bytes. For the
// zero-length batch in YmodemReceivesBatchesFromSb it is therefore the count of folder entries
// that shows the file was created.
std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Bytes of every value, never ending in the padding byte 0x1A.
std::vector<uint8_t> content(size_t size) {
  // The seed depends on the size alone, so content(n) gives the same bytes on every call. Tests
  // rely on this when they write content(n) to disk and later call it again for the expected
  // value.
  std::mt19937 random(unsigned(size) * 7919u + 1);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  if (size && bytes.back() == 0x1A) bytes.back() = 'z';
  return bytes;
}

// An lrzsz program on the far end: its stdin and stdout are our line.
class Peer {
 public:
  // Both pipes must exist before the fork so that parent and child share them. The arguments are
  // taken by value because execvp wants writable char pointers, which a.data() supplies from this
  // copy.
  Peer(const fs::path& folder, std::vector<std::string> args) {
    int to_peer[2], from_peer[2];
    EXPECT_EQ(pipe(to_peer), 0);
    EXPECT_EQ(pipe(from_peer), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_peer[0], 0);
      dup2(from_peer[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // Drops the child's inherited copies of the pipe ends. If it kept the write end of its own
      // input pipe, it would never see end of file when finish() closes ours.
      for (int fd = 3; fd < 256; ++fd) close(fd);
      // The peer runs inside the given folder, so tests pass it bare file names. Status 126 marks
      // a failed chdir and 127 a failed exec; _exit leaves without running the test program's exit
      // handlers in the child.
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    // The parent gives up the child's ends. Once the peer has exited, reads then report end of
    // file and writes fail, instead of the pipes staying open through our own descriptors.
    close(to_peer[0]);
    close(from_peer[1]);
    out_ = to_peer[1];
    in_ = from_peer[0];
    port.write = [this](const uint8_t* data, size_t count) {
      // Damage goes into a copy, so the caller's buffer stays intact and a block sent again starts
      // from clean bytes. The loop below handles short writes, where the pipe takes only part of
      // the data.
      std::vector<uint8_t> noisy(data, data + count);
      for (uint8_t& b : noisy) b = damage(b);
      const uint8_t* bytes = noisy.data();
      while (count) {
        ssize_t n = ::write(out_, bytes, count);
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
      }
      return true;
    };
    // Returns one byte, or -1 after a wait of `ticks` tenths of a second: 10 ticks poll for 1000
    // ms. Bytes are fetched in chunks and damaged once, when the chunk arrives, so handing them
    // out later adds no more noise.
    port.read_byte = [this](int ticks) {
      if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
        pollfd p{in_, POLLIN, 0};
        if (poll(&p, 1, ticks * 100) <= 0) return -1;
        uint8_t chunk[4096];
        ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n <= 0) {
          usleep(useconds_t(ticks) * 100000);  // a closed line: the wait still takes its time
          return -1;
        }
        buffer_.assign(chunk, chunk + n);
        for (uint8_t& b : buffer_) b = damage(b);
      }
      return int(buffer_[at_++]);
    };
    port.ticks = [] {
      using namespace std::chrono;
      // Whole tenths of a second, the same unit read_byte waits in: 2350 ms gives 23.
      return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 100);
    };
    port.running = [] { return true; };
  }
  // Cleans up after a test that left early or a peer that did not end. finish() sets out_ and pid_
  // to -1 once it has dealt with them, so nothing is closed or waited for twice.
  ~Peer() {
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The peer's exit status once it ended (within 20 s).
  int finish() {
    // Closing our end gives the peer end of file on its input, which stops one that still waits
    // for bytes. port.write must not be used after this.
    close(out_);
    out_ = -1;
    // 200 polls of 100 ms make the 20 s. When they run out the result is -1 and pid_ keeps its
    // value, so the destructor kills the process. A peer ended by a signal reports 128 plus the
    // signal number, 137 for SIGKILL.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(100000);
    }
    return -1;
  }

  // The callbacks capture `this`, so a Peer must stay where it was built. Tests may wrap or
  // replace single callbacks before they start a transfer.
  TransferPort port;
  // One byte in `one_in` gets a bit flipped, each way, from a fixed seed (0: a clean line).
  unsigned one_in = 0;

 private:
  uint8_t damage(uint8_t b) {
    // With one_in at 0 the test stops before the modulo, so there is no division by zero and no
    // random draw. Both directions draw from one generator, so which byte is hit depends on the
    // order in which writes and reads come here.
    if (one_in && random_() % one_in == 0) b ^= uint8_t(1u << (random_() % 8));
    return b;
  }
  std::mt19937 random_{20261227};
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  std::vector<uint8_t> buffer_;
  // Index of the next unread byte in buffer_; when it equals the size, read_byte has to fetch a
  // new chunk.
  size_t at_ = 0;
};

class Lrzsz : public testing::Test {
 protected:
  void SetUp() override {
    if (system("command -v sx rx sb rb >/dev/null 2>&1") != 0) GTEST_SKIP() << "lrzsz is not installed";
    // An ignored signal stays ignored across fork and exec, so the peers run with SIGPIPE ignored
    // too.
    signal(SIGPIPE, SIG_IGN);  // a peer that stopped makes our writes fail, not end us
    // The process id in the name keeps test processes that run side by side out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("kvxfer" + std::to_string(getpid()));
    fs::create_directories(folder_ / "far");
    fs::create_directories(folder_ / "near");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The transfer functions are given DOS paths, so /tmp/a becomes Z:\tmp\a.
  std::string dos(const fs::path& p) {
    std::string d = "Z:" + p.string();
    for (char& c : d) c = c == '/' ? '\\' : c;
    return d;
  }
  fs::path far() { return folder_ / "far"; }
  fs::path near() { return folder_ / "near"; }
  fs::path folder_;
};

// XMODEM keeps the padding of the last block: the file, then 0x1A up to a whole block.
void expectPadded(const std::vector<uint8_t>& got, const std::vector<uint8_t>& sent, const std::string& what) {
  // This has to be an ASSERT: std::equal below walks sent.size() bytes of `got` and would run past
  // the end of a shorter one.
  ASSERT_GE(got.size(), sent.size()) << what;
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin())) << what;
  EXPECT_EQ(got.size() % 128, 0u) << what;
  // Padding is at most 1023 bytes, the case of one byte in a 1024-byte block. The multiple of 128
  // above holds for both block sizes.
  EXPECT_LT(got.size(), sent.size() + 1024) << what;
  for (size_t i = sent.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0x1A) << what << " at " << i;
}

// Sizes around the block limits. 896 is seven blocks of 128 and 897 needs an eighth; after two
// blocks of 1024, 2900 leaves 852 bytes and 3000 leaves 952, one on each side of 896.
const size_t kSizes[] = {1, 127, 128, 129, 896, 897, 1024, 2900, 3000};

TEST_F(Lrzsz, XmodemReceivesFromSx) {
  struct Variant {
    const char* name;
    bool crc;
    bool one_k;
  };
  for (Variant v : {Variant{"checksum", false, false}, Variant{"crc", true, false}, Variant{"crc 1k", true, true}}) {
    for (size_t size : kSizes) {
      std::string what = std::string(v.name) + " " + std::to_string(size);
      std::vector<uint8_t> sent = content(size);
      writeAll(far() / "out.bin", sent);
      std::vector<std::string> args = {"sx", "-q"};
      if (v.one_k) args.push_back("-k");
      args.push_back("out.bin");
      Peer peer(far(), args);
      // in.bin stays from the round before, so from the second round on a successful receive also
      // has to replace an existing file.
      EXPECT_EQ(receiveXmodem(peer.port, dos(near() / "in.bin").c_str(), v.crc), 0) << what;
      EXPECT_EQ(peer.finish(), 0) << what;
      expectPadded(readAll(near() / "in.bin"), sent, what);
    }
  }
}

TEST_F(Lrzsz, XmodemSendsToRx) {
  struct Variant {
    const char* name;
    bool crc;
    std::vector<std::string> args;
  };
  // In XMODEM the receiver picks the check, so `crc` has to agree with whether rx gets -c. The
  // file name is an argument of rx because XMODEM itself carries none.
  const Variant variants[] = {{"checksum", false, {"rx", "-q", "in.bin"}},
                              {"crc", true, {"rx", "-q", "-c", "in.bin"}}};
  for (const Variant& v : variants) {
    for (size_t size : kSizes) {
      std::string what = std::string(v.name) + " " + std::to_string(size);
      std::vector<uint8_t> sent = content(size);
      writeAll(near() / "out.bin", sent);
      fs::remove(far() / "in.bin");
      Peer peer(far(), v.args);
      EXPECT_EQ(sendXmodem(peer.port, dos(near() / "out.bin").c_str(), v.crc), 0) << what;
      EXPECT_EQ(peer.finish(), 0) << what;
      expectPadded(readAll(far() / "in.bin"), sent, what);
    }
  }
}

TEST_F(Lrzsz, YmodemReceivesBatchesFromSb) {
  // 100 * 1024 bytes make 800 blocks of 128, so the one-byte block number wraps past 255 three
  // times. The batch of three files checks that one session moves from file to file.
  const std::vector<std::vector<size_t>> batches = {{0}, {1}, {127, 128}, {129, 1024, 2900}, {3000}, {100 * 1024}};
  for (bool one_k : {false, true}) {
    for (const std::vector<size_t>& batch : batches) {
      // The folder must be empty: a YMODEM receive saves under another name when the name is
      // taken, and the count at the end expects nothing but this batch.
      fs::remove_all(near());
      fs::create_directories(near());
      std::vector<std::string> args = {"sb", "-q"};
      if (one_k) args.push_back("-k");
      std::string what = one_k ? "1k" : "128";
      for (size_t i = 0; i < batch.size(); ++i) {
        std::string name = "f" + std::to_string(i) + ".bin";
        writeAll(far() / name, content(batch[i]));
        args.push_back(name);
        what += " " + std::to_string(batch[i]);
      }
      Peer peer(far(), args);
      EXPECT_EQ(receiveYmodem(peer.port, dos(near()).c_str()), 0) << what;
      EXPECT_EQ(peer.finish(), 0) << what;
      for (size_t i = 0; i < batch.size(); ++i) {
        std::string name = "f" + std::to_string(i) + ".bin";
        // Equality is exact here, unlike XMODEM, because block 0 announces the size and the
        // padding is cut off.
        EXPECT_EQ(readAll(near() / name), content(batch[i])) << what << " " << name;
      }
      EXPECT_EQ(size_t(std::distance(fs::directory_iterator(near()), fs::directory_iterator())), batch.size()) << what;
    }
  }
}

TEST_F(Lrzsz, YmodemSendsToRb) {
  std::vector<size_t> sizes(std::begin(kSizes), std::end(kSizes));
  sizes.push_back(100 * 1024);
  for (size_t size : sizes) {
    std::string what = std::to_string(size);
    std::vector<uint8_t> sent = content(size);
    writeAll(near() / "out.bin", sent);
    fs::remove(far() / "out.bin");
    Peer peer(far(), {"rb", "-q"});
    EXPECT_EQ(sendYmodem(peer.port, dos(near() / "out.bin").c_str()), 0) << what;
    EXPECT_EQ(peer.finish(), 0) << what;
    EXPECT_EQ(readAll(far() / "out.bin"), sent) << what << ": the name alone reaches the peer";
  }
}

TEST_F(Lrzsz, AnEmptyFileToSendFailsAndStopsThePeer) {
  writeAll(near() / "empty.bin", {});
  Peer peer(far(), {"rx", "-q", "-c", "in.bin"});
  EXPECT_EQ(sendXmodem(peer.port, dos(near() / "empty.bin").c_str(), true), kTransferFileWrite);
  EXPECT_NE(peer.finish(), 0);
}

TEST_F(Lrzsz, ACancelStopsThePeerAndLeavesNoFile) {
  writeAll(far() / "big.bin", content(100 * 1024));
  writeAll(near() / "kept.bin", content(10));
  {
    Peer peer(far(), {"sx", "-q", "big.bin"});
    bool cancelled = false;
    int reads = 0;
    // The original callback is copied out and captured by value. Calling peer.port.read_byte from
    // inside its own replacement would recurse without end.
    auto read = peer.port.read_byte;
    peer.port.read_byte = [&, read](int ticks) {
      // The 800 blocks of 133 bytes come to 106400 bytes on the line, so 20000 reads end near
      // block 150.
      if (++reads == 20000) cancelled = true;  // a fifth of the way
      return read(ticks);
    };
    peer.port.running = [&] { return !cancelled; };
    EXPECT_EQ(receiveXmodem(peer.port, dos(near() / "kept.bin").c_str(), true), kTransferUserCancel);
    EXPECT_NE(peer.finish(), 0) << "the sender stops on the CANs";
    EXPECT_EQ(readAll(near() / "kept.bin"), content(10)) << "the file it would replace is untouched";
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(near()), fs::directory_iterator())), 1u);
  }
  {
    writeAll(near() / "out.bin", content(100 * 1024));
    Peer peer(far(), {"rb", "-q"});
    bool cancelled = false;
    int writes = 0;
    auto write = peer.port.write;
    peer.port.write = [&, write](const uint8_t* bytes, size_t count) {
      if (++writes == 100) cancelled = true;
      return write(bytes, count);
    };
    peer.port.running = [&] { return !cancelled; };
    EXPECT_EQ(sendYmodem(peer.port, dos(near() / "out.bin").c_str()), kTransferUserCancel);
    EXPECT_NE(peer.finish(), 0) << "the receiver stops on the CANs";
  }
}

// About one flipped bit in every 2000 bytes each way: each variant still completes whole.
TEST_F(Lrzsz, ALightlyNoisyLineStillCarriesFilesWhole) {
  // 6000 bytes take 47 blocks, about 6250 bytes on the line, so around three bytes are damaged in
  // the direction of the data.
  const std::vector<uint8_t> sent = content(6000);
  writeAll(far() / "out.bin", sent);
  writeAll(near() / "out.bin", sent);
  {
    Peer peer(far(), {"sx", "-q", "out.bin"});
    peer.one_in = 2000;
    EXPECT_EQ(receiveXmodem(peer.port, dos(near() / "in.bin").c_str(), true), 0);
    peer.finish();
    expectPadded(readAll(near() / "in.bin"), sent, "receive");
  }
  {
    Peer peer(far(), {"rx", "-q", "-c", "in.bin"});
    peer.one_in = 2000;
    EXPECT_EQ(sendXmodem(peer.port, dos(near() / "out.bin").c_str(), true), 0);
    // The wait matters for the check below: rx has ended by the time its file is read.
    peer.finish();
    expectPadded(readAll(far() / "in.bin"), sent, "send");
  }
}

// One byte in a hundred damaged: whatever the outcome, both ends stop in bounded time and
// under CRC a file reported done is whole.
TEST_F(Lrzsz, ABadlyNoisyLineEndsInBoundedTime) {
  const std::vector<uint8_t> sent = content(3000);
  writeAll(far() / "out.bin", sent);
  Peer peer(far(), {"sx", "-q", "out.bin"});
  // A 133-byte block comes through whole with a chance of 0.99^133, roughly one in four, so both
  // success and giving up are possible and the checks below cover both.
  peer.one_in = 100;
  int code = receiveXmodem(peer.port, dos(near() / "in.bin").c_str(), true);
  peer.finish();
  if (code == 0) expectPadded(readAll(near() / "in.bin"), sent, "done under noise");
  else EXPECT_FALSE(fs::exists(near() / "in.bin"));
}

}  // namespace

namespace {

// One byte in a hundred damaged on 1 KB blocks, where hardly a block comes through whole:
// the receive gives up with a limit or the sender's cancel, both ends stop, and nothing
// damaged stands as done. Checksum variants are held to the bounded end alone.
TEST_F(Lrzsz, NoiseOnOneKilobyteBlocksEndsWithALimitAndBothSidesStop) {
  const std::vector<uint8_t> sent = content(8000);
  writeAll(far() / "out.bin", sent);
  struct Variant {
    const char* name;
    std::vector<std::string> args;
    bool crc;
  };
  // At this noise a 1 KB block of 1029 bytes survives about once in 30000 tries, while a 132-byte
  // checksum block survives about once in four.
  const Variant variants[] = {{"crc 1k", {"sx", "-q", "-k", "out.bin"}, true},
                              {"checksum", {"sx", "-q", "out.bin"}, false}};
  for (const Variant& v : variants) {
    fs::remove(near() / "in.bin");
    Peer peer(far(), v.args);
    peer.one_in = 100;
    const int code = receiveXmodem(peer.port, dos(near() / "in.bin").c_str(), v.crc);
    EXPECT_NE(peer.finish(), -1) << v.name << ": the sender stopped";
    if (code == 0) {
      // The contents are compared under CRC only. A one-byte sum misses damage that cancels out,
      // such as one byte raised by 16 and another lowered by 16.
      if (v.crc) expectPadded(readAll(near() / "in.bin"), sent, v.name);
    } else {
      EXPECT_TRUE(code == kTransferErrorLimit || code == kTransferHeaderLimit || code == kTransferRemoteCancel)
          << v.name << ": " << code;
      EXPECT_FALSE(fs::exists(near() / "in.bin")) << v.name;
    }
  }
}

}  // namespace
