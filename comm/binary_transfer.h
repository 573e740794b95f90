// XMODEM (checksum or CRC-16, 128-byte blocks, 1 KB blocks accepted) and YMODEM batch
// transfers over a port given as callbacks, so that the terminal's own port routines (its
// tick-filled input buffer, its write routine, its message pump) plug in unchanged and the
// tests can put a real peer or a scripted one on the far end.
//
// Times are in ticks of 100 ms. Every wait goes through `read_byte`, which pumps whatever
// the caller needs (messages, the CANCEL strip) and answers -1 when nothing came in time
// or the transfer stopped running.
//
// Each entry point answers 0 or one of the error codes below. Every failure sends CAN x 10
// and BS x 10, so the peer stops too. A received file goes to a file beside its target and
// takes the target's name only once its end was acknowledged: a failed or cancelled
// receive leaves no partial file and a file it would replace stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvterm {

enum TransferError : int {
  kTransferOk = 0,
  kTransferNoBuffers = -601,
  kTransferOpenFailed = -602,
  kTransferStartWrite = -603,
  kTransferAckWrite = -604,
  kTransferRemoteCancel = -606,
  kTransferFileWrite = -607,
  kTransferHeaderLimit = -608,
  kTransferUserCancel = -609,  // the user's cancel or a lost line; not reported afterwards
  kTransferErrorLimit = -610,
  kTransferBadHeader = -611,
  kTransferBlockWrite = -612,
  kTransferEotWrite = -613,
};

// What the transfer pane shows, handed over at every change.
struct TransferProgress {
  int32_t block_number = 1;  // next block expected or to be read; 0 for YMODEM block 0
  int32_t byte_count = -1;   // bytes written or read; -1 until a file is open
  int32_t file_size = 0;     // the file's size (sending) or the announced size; 0 unknown
  int16_t block_size = -1;   // 128 or 1024; 0 at the end of a sent file; -1 before the first
  int16_t total_errors = 0;
  uint8_t consecutive_errors = 0;
  bool crc = true;
  std::string file_name;  // the file being sent or received (DOS path)
};

// Message numbers of the pane's "Last Message" texts (the module's string table).
enum TransferMessage : int {
  kMsgDuplicateBlock = 240,  // "Duplicate block %ld"
  kMsgBadBlock = 241,        // "Bad Block"
  kMsgBadBlockNumber = 242,  // "Bad Block Number"
  kMsgBadBlockNumbers = 243, // "Bad block numbers %02x %02x"
  kMsgBadCrc = 244,          // "Bad CRC"
  kMsgBadChecksum = 245,     // "Bad Checksum"
  kMsgTimeout = 246,         // "Timeout"
  kMsgErrorLimit = 247,      // "Exceeded maximum error count"
  kMsgSendCheck = 248,       // "Error sending checksum"
  kMsgSendNumber = 249,      // "Error sending block number"
  kMsgSendBuffer = 250,      // "Error sending buffer"
  kMsgCancelCode = 251,      // "Cancel Code Received"
  kMsgChecksumFallback = 252,// "Falling back to checksum mode"
  kMsgNoBuffers = 260,       // "Failed to allocate XFER buffer(s)"
  kMsgOpenFailed = 261,      // "Failed to open file"
  // Texts the YMODEM receive adds (shown as given; the module has no strings for them):
  kMsgBadName = 262,         // "Refused file name: %s" (the batch ends with -602)
  kMsgRenamed = 263,         // "Saved as %s" (the name was taken already)
};

struct TransferPort {
  // Writes the bytes; false when not all of them could be written.
  std::function<bool(const uint8_t* bytes, size_t count)> write;
  // The next received byte within `ticks`, or -1.
  std::function<int(int ticks)> read_byte;
  // The tick count (wraps; only differences are used).
  std::function<uint32_t()> ticks;
  // False once the user cancelled or the line was lost.
  std::function<bool()> running;
  // Waits until the output queue is empty; false when it made no progress for 30 seconds.
  std::function<bool()> drain_output;
  // Empties both port queues (optional).
  std::function<void()> flush_queues;
  // The pane's last message: its number and its text (optional).
  std::function<void(int message, const std::string& text)> message;
  // The pane's figures changed (optional).
  std::function<void(const TransferProgress&)> progress;
  // After the user's cancel, before the CANs go: waits a little for the answer the peer
  // still owes (optional). A receiver that empties its input right after it answers a
  // block would otherwise lose CANs that crossed its answer, and wait on for ever.
  std::function<void()> settle;
};

// The CRC-16 of XMODEM: polynomial 0x1021, initial 0, most significant bit first, no
// reflection, no final XOR ("123456789" gives 0x31C3).
uint16_t xmodemCrc(const uint8_t* data, size_t count);

// One file into `path` (DOS path); `crc` asks for CRC-16 (falls back to checksum after
// three failed starts).
int receiveXmodem(TransferPort& port, const char* path, bool crc);
// One file from `path`; `crc` as the receiver's start decides, NAK switching it off.
int sendXmodem(TransferPort& port, const char* path, bool crc);
// A batch of files into `download_directory` (DOS path, with or without a final "\").
// A name is reduced to its last component; an existing file is never replaced: the new
// one takes a numbered free name.
int receiveYmodem(TransferPort& port, const char* download_directory);
// The one file at `path` as a batch; block 0 carries only its name and extension.
int sendYmodem(TransferPort& port, const char* path);

}  // namespace kvterm
