/*
 * Moves files over a TransferPort with the XMODEM and YMODEM protocols. Each of the four entry
 * functions builds one Engine, runs it, and calls finish(), which sends cancel codes if an error
 * was recorded, before returning the error code. The receiver asks for a block, checks it, writes
 * it and acknowledges it; the sender waits for the receiver's start byte and repeats each block
 * until it is acknowledged. YMODEM puts a block 0 with name and size ahead of each file and ends
 * the batch with an empty one. Both directions share one block buffer, the progress record and the
 * last control byte seen.
 */
#include "binary_transfer.h"

#include "whole_file_save.h"

#include <w16/byte_io.h>
#include <w16/windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kvterm {

// CRC-16 with the polynomial 0x1021, high bit first, starting from 0 and with no final inversion.
// The single byte 0x01 gives 0x1021: seven shifts bring the bit to 0x8000, and the eighth pushes
// it out and applies the polynomial.
uint16_t xmodemCrc(const uint8_t* data, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= uint16_t(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

namespace {

constexpr uint8_t kSoh = 1, kStx = 2, kEot = 4, kAck = 6, kBs = 8, kNak = 21, kCan = 24, kCrcStart = 'C';
constexpr int kMaxConsecutive = 9;  // one more ends the transfer
// Waits are in ticks of a tenth of a second: one second for a byte, three for a reply, ten for a
// round of waiting for the receiver.
constexpr int kByteWait = 10;
constexpr int kReplyWait = 30;
constexpr int kReceiverRound = 100;
constexpr uint32_t kPurgeLimit = 300;  // a line that never falls silent fails as a time-out

enum class Kind { Xmodem, Ymodem };
enum class Got { Block, Eot, Fail };
// Silence is kept apart from Retry because the block that closes a batch may go unanswered and
// still count as delivered.
enum class Reply { Acked, Retry, Silence, Fail };

// The protocol state of one transfer, which in YMODEM covers the whole batch. Steps that fail
// record an error and return false or Fail, and the callers just unwind; finish() then acts on the
// recorded error.
class Engine {
 public:
  Engine(TransferPort& port, Kind kind, bool crc) : port_(port), kind_(kind) { progress_.crc = crc; }

  int error() const { return error_; }

  // ---- receiving ----

  // Receives one file into `target` (blocks numbered from 1). `size_limit` > 0 drops what
  // a block holds past that many bytes.
  void receiveFile(const std::string& target, int32_t size_limit) {
    progress_.block_number = 1;
    progress_.consecutive_errors = 0;
    progress_.file_name = target;
    WholeFileSave save(target.c_str());
    if (!save.open()) {
      fail(kTransferOpenFailed, kMsgOpenFailed, "Failed to open file");
      return;
    }
    progress_.byte_count = 0;
    progress_.file_size = size_limit;
    show();
    // The sender is asked to start only once the target is open, so no data arrives that could not
    // be stored.
    if (!sendStart()) return;
    for (;;) {
      Got got = receiveBlock();
      if (got == Got::Fail) return;
      if (got == Got::Eot) {
        // Only this path reaches commit(); each failing return leaves the save uncommitted.
        if (!writeByte(kAck)) return setError(kTransferAckWrite);
        if (!save.commit()) return setError(kTransferFileWrite);
        return;
      }
      size_t keep = block_size_;
      // Cuts the padding of the last block. With a limit of 200 the first 128-byte block is kept
      // whole, the second keeps 72 bytes and later ones none. With a limit of 0 the padding stays
      // in the file.
      if (size_limit > 0) keep = size_t(std::clamp<int64_t>(int64_t(size_limit) - progress_.byte_count, 0, block_size_));
      if (keep > 0 && _lwrite(save.file(), data_.data(), UINT(keep)) != keep) return setError(kTransferFileWrite);
      progress_.byte_count += int32_t(keep);
      // Acknowledged after the write, so the sender holds the next block back until this one is
      // stored.
      if (!writeByte(kAck)) return setError(kTransferAckWrite);
      ++progress_.block_number;
      show();
    }
  }

  // Block 0 of a YMODEM batch: its bytes, or EOT, or a failure.
  Got receiveBlockZero() {
    // Set before sendStart() and receiveBlock(), which read it to choose the start byte and the
    // number to expect.
    progress_.block_number = 0;
    progress_.consecutive_errors = 0;
    show();
    if (!sendStart()) return Got::Fail;
    return receiveBlock();
  }
  // Meaningful after Got::Block, since the size starts at -1. The view looks into the shared
  // buffer, so the next block received overwrites it.
  std::span<const uint8_t> block() const { return {data_.data(), size_t(block_size_)}; }
  bool ack() {
    if (writeByte(kAck)) return true;
    setError(kTransferAckWrite);
    return false;
  }

  // ---- sending ----

  void sendFile(const char* path) {
    progress_.block_number = 1;
    progress_.consecutive_errors = 0;
    progress_.file_name = path;
    OFSTRUCT of{};
    HFILE file = OpenFile(path, &of, OF_READ);
    if (file == HFILE_ERROR) {
      fail(kTransferOpenFailed, kMsgOpenFailed, "Failed to open file");
      return;
    }
    // The size is found by seeking to the end; the second seek goes back so that reading starts at
    // the first byte.
    LONG end = _llseek(file, 0, 2);
    _llseek(file, 0, 0);
    progress_.file_size = end > 0 ? end : 0;
    progress_.byte_count = 0;
    // The body returns from several places, so it is a function of its own and the file is closed
    // here once for each of them.
    sendFileBody(file);
    _lclose(file);
  }

  // The receiver's first byte settles the check mode: "C" for CRC, NAK for checksum. An engine in
  // checksum mode passes over "C" and keeps waiting for NAK. Ten rounds of about ten seconds
  // without an answer end the transfer.
  bool waitForReceiver() {
    // Forgets control bytes from an earlier phase, so that both cancel codes must arrive during
    // this wait.
    last_control_ = -1;
    for (;;) {
      uint32_t start = port_.ticks();
      // The unsigned difference stays right when the tick counter wraps round.
      while (port_.ticks() - start < uint32_t(kReceiverRound)) {
        int b = read(kByteWait);
        if (!running()) return false;
        if (b < 0) continue;
        if (b == kNak) {
          last_control_ = b;
          if (progress_.crc) {
            message(kMsgChecksumFallback, "Falling back to checksum mode");
            progress_.crc = false;
          }
          return true;
        }
        if (b == kCrcStart) {
          last_control_ = b;
          if (progress_.crc) return true;
          continue;
        }
        if (b == kCan) {
          if (last_control_ == kCan) {
            fail(kTransferRemoteCancel, kMsgCancelCode, "Cancel Code Received");
            return false;
          }
          last_control_ = b;
          continue;
        }
        last_control_ = b;
        purge();
      }
      if (countError(kMsgTimeout, "Timeout")) {
        setError(kTransferHeaderLimit);
        return false;
      }
    }
  }

  // Sends the block in the data buffer until it is acknowledged. `silence_ends`: no
  // reply at all counts as done (the block that closes a batch: the receiver holds every
  // file already, and one on a pseudo-terminal may flush its last ACK away as it exits).
  bool sendUntilAcked(int number, bool silence_ends = false) {
    // The buffer must stay untouched until this returns, because a repeat sends the same bytes
    // again. Nine failures in a row are allowed and the tenth ends the transfer; the caller resets
    // the count between blocks.
    for (;;) {
      if (!sendBlock(number)) return false;
      Reply reply = awaitReply();
      if (reply == Reply::Acked || (reply == Reply::Silence && silence_ends)) return true;
      if (reply == Reply::Fail) return false;
      if (countError(kMsgBadBlock, "Bad Block")) {
        fail(kTransferErrorLimit, kMsgErrorLimit, "Exceeded maximum error count");
        return false;
      }
    }
  }

  // The block holds the name, a NUL, the size in decimal digits, and zeros. "a.txt" with 1234
  // bytes takes ten bytes of the 128. An empty name leaves the block all zeros, which closes the
  // batch.
  void prepareBlockZero(std::string_view name, int32_t size) {
    std::fill(data_.begin(), data_.end(), 0);
    block_size_ = 128;
    progress_.block_number = 0;
    progress_.consecutive_errors = 0;
    if (name.empty()) return;
    w16::ByteWriter w;
    w.c_string(name);
    w.text(std::to_string(size));
    // A long name goes in a 1 KB block 0; one too long even for that is cut.
    if (w.size() > 128) block_size_ = 1024;
    std::memcpy(data_.data(), w.bytes.data(), std::min(w.size(), size_t(block_size_) - 1));
  }

  // ---- common ----

  void setError(int code) {
    // The first error wins, so a failure that follows from it does not hide the cause.
    if (error_ == 0) error_ = code;
  }
  // The clean-up: a failure tells the peer to stop.
  void finish() {
    if (error_ == 0) return;
    if (error_ == kTransferUserCancel && port_.settle) port_.settle();
    // The results of these writes are ignored: the transfer has already failed, and the recorded
    // error is what gets reported.
    for (int i = 0; i < 10; ++i) writeByte(kCan);
    for (int i = 0; i < 10; ++i) writeByte(kBs);
  }
  void message(int id, const std::string& text) {
    if (port_.message) port_.message(id, text);
  }
  void fail(int code, int id, const std::string& text) {
    message(id, text);
    setError(code);
  }
  void show() {
    progress_.block_size = block_size_;
    if (port_.progress) port_.progress(progress_);
  }
  // Asked again after blocking reads, so that a read cut short by the user is recorded as a cancel
  // and not counted as a time-out.
  bool running() {
    if (port_.running()) return true;
    setError(kTransferUserCancel);
    return false;
  }
  TransferProgress& progress() { return progress_; }
  void flushQueues() {
    if (port_.flush_queues) port_.flush_queues();
  }

 private:
  int read(int ticks) { return port_.read_byte(ticks); }
  bool writeByte(uint8_t b) { return port_.write(&b, 1); }

  // Reads until a second passes without a byte (at most 30 seconds).
  void purge() {
    uint32_t start = port_.ticks();
    while (port_.running() && port_.ticks() - start < kPurgeLimit) {
      if (read(kByteWait) < 0) return;
    }
  }

  // Counts a failed step; true when that makes more than the allowed run of failures.
  bool countError(int id, const std::string& text) {
    // The total keeps growing, while the consecutive count is reset by good blocks and stops at
    // 255. The ninth failure in a row still returns false, the tenth true.
    ++progress_.total_errors;
    if (progress_.consecutive_errors < 255) ++progress_.consecutive_errors;
    message(id, text);
    show();
    return progress_.consecutive_errors > kMaxConsecutive;
  }

  // NAK past block 1; "C" or NAK as the mode asks for the first block (or block 0).
  bool sendStart() {
    // In CRC mode blocks 0 and 1 are requested with "C" and block 2 onward with NAK; in checksum
    // mode it is NAK throughout. As the request for a repeat it therefore also repeats the choice
    // of mode.
    uint8_t start = progress_.block_number > 1 || !progress_.crc ? kNak : kCrcStart;
    if (writeByte(start)) return true;
    setError(kTransferStartWrite);
    return false;
  }

  // A bad block: the line is emptied before the request to send again, so the repeated
  // block is not purged with the rest of the bad one.
  bool rejectBlock(int id, const std::string& text, bool purge_first) {
    // False means that the transfer is over and the error is set; true means that the request has
    // gone out and the caller should read again.
    if (purge_first) purge();
    if (!running()) return false;
    if (countError(id, text)) {
      setError(kTransferErrorLimit);
      return false;
    }
    return sendStart();
  }

  // Returns when a block with a good check value and the expected number is in the buffer, when
  // EOT arrives, or when the transfer has to end. Damaged, repeated and missing blocks are dealt
  // with inside the loop. Writing and acknowledging a good block is left to the caller.
  Got receiveBlock() {
    const int expected = progress_.block_number;
    for (;;) {
      if (!running()) return Got::Fail;
      int header = read(expected <= 1 ? 50 : 100);
      if (!running()) return Got::Fail;
      if (header == kSoh || header == kStx || header == kEot) {
        last_control_ = header;
      } else {
        bool cancel = header == kCan;
        // Two cancel codes in a row are needed, since line noise can produce one. A single one
        // counts as a bad header and the block is requested again.
        if (cancel && last_control_ == kCan) {
          setError(kTransferRemoteCancel);
          return Got::Fail;
        }
        last_control_ = header;
        // Not after a cancel code, because purging would swallow the second one.
        if (header >= 0 && !cancel) purge();
        if (!running()) return Got::Fail;
        if (countError(kMsgBadBlock, "Bad Block")) {
          setError(kTransferHeaderLimit);
          return Got::Fail;
        }
        // An XMODEM sender that does not answer "C" may know checksums only. The first two
        // failures repeat "C"; from the third on the request is a NAK and the block is checked by
        // its sum.
        if (progress_.consecutive_errors > 2 && expected == 1 && kind_ == Kind::Xmodem) progress_.crc = false;
        if (!sendStart()) return Got::Fail;
        continue;
      }
      if (header == kEot) return Got::Eot;
      block_size_ = header == kSoh ? 128 : 1024;

      int number = read(kByteWait);
      int complement = number < 0 ? -1 : read(kByteWait);
      // The second byte must be 255 less the number: block 5 arrives as 5 and 250. If the first is
      // missing, the second is not waited for.
      if (number < 0 || complement < 0 || number != 255 - complement) {
        char text[40];
        std::snprintf(text, sizeof text, "Bad block numbers %02x %02x", number & 0xFF, complement & 0xFF);
        if (!rejectBlock(kMsgBadBlockNumbers, text, true)) return Got::Fail;
        continue;
      }
      bool whole = true;
      for (int i = 0; i < block_size_ && whole; ++i) {
        int b = read(kByteWait);
        if (b < 0) whole = false;
        else data_[size_t(i)] = uint8_t(b);
      }
      if (!whole) {
        if (!rejectBlock(kMsgTimeout, "Timeout", true)) return Got::Fail;
        continue;
      }
      const bool crc = progress_.crc;
      int high = read(kByteWait);
      // Checksum mode has a single check byte; the low one is set to 0 so that the test for
      // missing bytes passes.
      int low = crc && high >= 0 ? read(kByteWait) : 0;
      const char* check_text = crc ? "Bad CRC" : "Bad Checksum";
      const int check_id = crc ? kMsgBadCrc : kMsgBadChecksum;
      if (high < 0 || low < 0) {
        if (!rejectBlock(check_id, check_text, true)) return Got::Fail;
        continue;
      }
      uint16_t wanted;
      if (crc) {
        wanted = xmodemCrc(data_.data(), size_t(block_size_));
      } else {
        uint8_t sum = 0;
        for (int i = 0; i < block_size_; ++i) sum = uint8_t(sum + data_[size_t(i)]);
        wanted = sum;
      }
      uint16_t got = crc ? uint16_t((high << 8) | low) : uint16_t(high);
      // The check value is tested before the number, so that only a verified copy of the
      // previous block is acknowledged as a duplicate.
      if (got != wanted) {
        if (!rejectBlock(check_id, check_text, true)) return Got::Fail;
        continue;
      }
      // The sender repeats a block when our ACK was lost. It is acknowledged again but not handed
      // to the caller, which has already used it. When block 1 is expected, this also covers a
      // repeated block 0. Each repeat counts as an error, so an endless run of them ends.
      if (number == ((expected - 1) & 0xFF)) {
        if (!writeByte(kAck)) {
          setError(kTransferAckWrite);
          return Got::Fail;
        }
        char text[40];
        std::snprintf(text, sizeof text, "Duplicate block %ld", long(expected));
        if (countError(kMsgDuplicateBlock, text)) {
          setError(kTransferErrorLimit);
          return Got::Fail;
        }
        continue;
      }
      // Numbers travel as one byte while block_number counts on: block 256 arrives as 0 and block
      // 257 as 1. No purge is needed here, as the block has been read to its end.
      if (number != (expected & 0xFF)) {
        if (!rejectBlock(kMsgBadBlockNumber, "Bad Block Number", false)) return Got::Fail;
        continue;
      }
      progress_.consecutive_errors = 0;
      return Got::Block;
    }
  }

  // Reads the next block from the file: 1 KB in YMODEM while more than 896 bytes remain;
  // a short read is padded with 0x1A; none at all is the end of the file (size 0).
  bool readBlock(HFILE file) {
    int size = 128;
    // 896 bytes are seven small blocks; a larger rest goes in one large one. A YMODEM file of 2000
    // bytes takes two 1 KB blocks: after the first, 976 bytes remain, and the second is padded
    // with 48.
    if (kind_ == Kind::Ymodem && progress_.file_size - progress_.byte_count > 896) size = 1024;
    UINT got = _lread(file, data_.data(), UINT(size));
    if (got == HFILE_ERROR) got = 0;
    if (got == 0) {
      block_size_ = 0;
      return true;
    }
    std::fill(data_.begin() + got, data_.begin() + size, uint8_t(0x1A));
    block_size_ = int16_t(size);
    // Counts bytes of the file without the padding, because the choice of block size above depends
    // on what remains.
    progress_.byte_count += int32_t(got);
    return true;
  }

  void sendFileBody(HFILE file) {
    if (!waitForReceiver()) return;
    readBlock(file);
    if (block_size_ == 0) return setError(kTransferFileWrite);
    for (;;) {
      int number = progress_.block_number;
      // The end of the file makes one more pass, in which sendBlock() sends EOT in place of a
      // block and repeats it until acknowledged.
      bool end = block_size_ == 0;
      if (!sendUntilAcked(number)) return;
      progress_.consecutive_errors = 0;
      if (end) return;
      ++progress_.block_number;
      // Read only after the ACK, since it overwrites the buffer a repeat would need.
      readBlock(file);
      show();
    }
  }

  bool sendBlock(int number) {
    if (!running()) return false;
    show();
    if (block_size_ == 0) {
      if (writeByte(kEot)) return true;
      setError(kTransferEotWrite);
      return false;
    }
    // Only the low byte of the number is sent: block 256 goes out as 0 with the complement 255.
    const uint8_t head[3] = {block_size_ == 128 ? kSoh : kStx, uint8_t(number), uint8_t(255 - uint8_t(number))};
    if (!port_.write(head, 1)) {
      setError(kTransferBlockWrite);
      return false;
    }
    if (!port_.write(head + 1, 2)) {
      fail(kTransferBlockWrite, kMsgSendNumber, "Error sending block number");
      return false;
    }
    if (!port_.write(data_.data(), size_t(block_size_))) {
      fail(kTransferBlockWrite, kMsgSendBuffer, "Error sending buffer");
      return false;
    }
    uint8_t check[2];
    size_t check_size = 1;
    if (progress_.crc) {
      uint16_t crc = xmodemCrc(data_.data(), size_t(block_size_));
      // High byte first, the order in which receiveBlock() puts it together.
      check[0] = uint8_t(crc >> 8);
      check[1] = uint8_t(crc);
      check_size = 2;
    } else {
      uint8_t sum = 0;
      for (int i = 0; i < block_size_; ++i) sum = uint8_t(sum + data_[size_t(i)]);
      check[0] = sum;
    }
    if (!port_.write(check, check_size)) {
      fail(kTransferBlockWrite, kMsgSendCheck, "Error sending checksum");
      return false;
    }
    return true;
  }

  // No reply, or one that is neither ACK, NAK nor CAN, is a failure: the block goes again.
  Reply awaitReply() {
    // The output is drained first so that the reply time starts when the block has left, not while
    // it is still queued. The drain can take a while, so a cancel is looked for before its result
    // is used.
    bool drained = !port_.drain_output || port_.drain_output();
    if (!running()) return Reply::Fail;
    if (!drained) return Reply::Retry;
    int b = read(kReplyWait);
    if (!running()) return Reply::Fail;
    // Saved before it is overwritten: a cancel code counts only if the reply before it was one
    // too.
    int previous = last_control_;
    last_control_ = b;
    if (b == kAck) return Reply::Acked;
    if (b == kNak) return Reply::Retry;
    if (b == kCan) {
      if (previous != kCan) return Reply::Retry;
      fail(kTransferRemoteCancel, kMsgCancelCode, "Cancel Code Received");
      return Reply::Fail;
    }
    if (b < 0) return Reply::Silence;
    // Clears the rest of the noise, which would otherwise be taken for the reply to the repeated
    // block.
    purge();
    return Reply::Retry;
  }

  // Borrowed from the caller; it must outlive the engine.
  TransferPort& port_;
  Kind kind_;
  TransferProgress progress_;
  std::array<uint8_t, 1024> data_{};
  // 128 or 1024 for a block in the buffer, 0 at the end of the file being sent, -1 before the
  // first block.
  int16_t block_size_ = -1;
  int last_control_ = -1;
  int error_ = 0;
};

// The last component of a name a peer sent: after "/", "\" or ":".
std::string_view lastComponent(std::string_view name) {
  // Keeps a peer from choosing the folder: "C:\a\b.txt" becomes "b.txt". A name that ends in a
  // separator becomes empty, which validFileName() refuses.
  size_t cut = name.find_last_of("/\\:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Expects a name without separators, as lastComponent() returns it, and does not look for them
// itself.
bool validFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // Unsigned, so that bytes from 0x80 up are not negative and do not fall under the control
  // character test.
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("<>|\"*?", c)) return false;
  }
  return true;
}

bool fileExists(const std::string& path) {
  OFSTRUCT of{};
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// The path for a received name: its own, or the first of NAME-1.EXT, NAME-2.EXT, ... that
// names no file yet.
std::string freePath(const std::string& folder, std::string_view name) {
  std::string path = folder + std::string(name);
  if (!fileExists(path)) return path;
  size_t dot = name.rfind('.');
  // A leading dot does not start an extension: ".profile" becomes ".profile-1", while "a.tar.gz"
  // becomes "a.tar-1.gz".
  std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  std::string_view extension = stem.size() == name.size() ? std::string_view() : name.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    path = folder + std::string(stem) + "-" + std::to_string(n) + std::string(extension);
    if (!fileExists(path)) return path;
  }
  // Empty when 9999 numbered names are taken as well; the caller treats that as a failure to open.
  return {};
}

// The size after the name's NUL: decimal digits; none, or more than fit 31 bits, is unknown.
int32_t announcedSize(w16::ByteReader& r) {
  // Wider than the result, so a digit too many shows up before it can overflow: 2147483648 gives
  // 0. receiveFile() takes 0 as no limit.
  int64_t size = 0;
  int digits = 0;
  while (r.has(1)) {
    uint8_t c = r.u8();
    if (c < '0' || c > '9') break;
    size = size * 10 + (c - '0');
    if (size > INT32_MAX) return 0;
    ++digits;
  }
  return digits ? int32_t(size) : 0;
}

}  // namespace

int receiveXmodem(TransferPort& port, const char* path, bool crc) {
  Engine engine(port, Kind::Xmodem, crc);
  // XMODEM announces no size, so there is no limit and the padding of the last block stays in the
  // file.
  engine.receiveFile(path ? path : "", 0);
  engine.finish();
  return engine.error();
}

int sendXmodem(TransferPort& port, const char* path, bool crc) {
  Engine engine(port, Kind::Xmodem, crc);
  engine.sendFile(path ? path : "");
  engine.finish();
  return engine.error();
}

// Each pass receives one file: block 0, its name and size, then the data. A block 0 with an empty
// name or an EOT in its place ends the batch normally; a failure leaves the loop with the error
// recorded.
int receiveYmodem(TransferPort& port, const char* download_directory) {
  std::string folder = download_directory ? download_directory : "";
  // The folder is joined to names by plain concatenation, so it needs a separator at its end. An
  // empty one stays empty and the names remain relative.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':' && folder.back() != '/') folder += '\\';
  Engine engine(port, Kind::Ymodem, true);
  for (;;) {
    engine.progress() = TransferProgress{};
    engine.progress().file_size = 0;
    engine.flushQueues();
    Got got = engine.receiveBlockZero();
    if (got == Got::Fail) break;
    if (got == Got::Eot) {
      engine.ack();
      break;
    }
    std::span<const uint8_t> block = engine.block();
    if (block[0] == 0) {  // the end of the batch
      engine.ack();
      break;
    }
    w16::ByteReader r(block);
    std::string_view sent = r.c_string();
    std::string_view name = lastComponent(sent);
    if (!r.ok || !validFileName(name)) {
      std::string shown(r.ok ? sent : std::string_view(reinterpret_cast<const char*>(block.data()), 40));
      engine.fail(kTransferOpenFailed, kMsgBadName, "Refused file name: " + shown.substr(0, 40));
      break;
    }
    // Reads on from where the name ended, so it must follow c_string().
    int32_t size = announcedSize(r);
    std::string target = freePath(folder, name);
    if (target.empty()) {
      engine.fail(kTransferOpenFailed, kMsgOpenFailed, "Failed to open file");
      break;
    }
    if (target != folder + std::string(name)) engine.message(kMsgRenamed, "Saved as " + target.substr(folder.size()));
    // Block 0 is acknowledged on its own, after the name is accepted; receiveFile() then sends a
    // second start byte to ask for the data.
    if (!engine.ack()) break;
    engine.receiveFile(target, size);
    if (engine.error() != 0) break;
  }
  engine.finish();
  return engine.error();
}

// The first pass sends block 0 and the file, the second an empty block 0 that closes the batch.
// The receiver asks anew before each part, so waitForReceiver() runs for block 0, inside
// sendFile(), and again for the closing block.
int sendYmodem(TransferPort& port, const char* path) {
  std::string file_path = path ? path : "";
  Engine engine(port, Kind::Ymodem, true);
  for (bool named = true;; named = false) {
    engine.flushQueues();
    engine.progress().consecutive_errors = 0;
    if (!engine.waitForReceiver()) break;
    int32_t size = 0;
    std::string_view name;
    if (named) {
      OFSTRUCT of{};
      HFILE file = OpenFile(file_path.c_str(), &of, OF_READ);
      if (file == HFILE_ERROR) {
        engine.fail(kTransferOpenFailed, kMsgOpenFailed, "Failed to open file");
        break;
      }
      LONG end = _llseek(file, 0, 2);
      // Opened here just for the size; sendFile() opens the file again for its data.
      _lclose(file);
      size = end > 0 ? end : 0;
      name = lastComponent(file_path);
    }
    engine.prepareBlockZero(name, size);
    engine.show();
    // Silence is accepted for the closing block alone; a block 0 with a name must be acknowledged
    // before the file follows.
    if (!engine.sendUntilAcked(0, !named)) break;
    if (!named) break;
    engine.sendFile(file_path.c_str());
    if (engine.error() != 0) break;
  }
  engine.finish();
  return engine.error();
}

}  // namespace kvterm
