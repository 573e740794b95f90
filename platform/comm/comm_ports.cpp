// The communications functions over the layer's ports: each open port keeps an input and
// an output queue of the sizes OpenComm was given; the layer moves bytes between them and
// the host port whenever the program calls in or waits for messages, doing Xon/Xoff flow
// control and NUL discarding as the device control block asks.
#include <w16/host.h>
#include <w16/wincomm.h>
#include <w16/winuser.h>

#include "comm/host_port.h"
#include "kernel/dos_path.h"
#include "kernel/io_watch.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>

namespace w16::comm {

namespace {

// Each port is one entry of g_ports, and service_port is the step that moves its data: it takes
// input, sends output, notes a carrier change and posts the notifications. The exported functions
// find their port by id, and those that read, write or report status run that step, so the program
// sees fresh state. While the program waits, the hosts' poll loop uses collect to learn what to
// watch and service_all to act on it. OpenComm must succeed before the other calls have a port to
// work on, and CloseComm returns the entry to its closed state.
constexpr int kPortCount = 4;
// Indexed by port id, so that _inp can turn an address back into a port: 0x3FE is id 0, COM1.
constexpr unsigned kModemStatusRegisters[kPortCount] = {0x3FE, 0x2FE, 0x3EE, 0x2EE};
constexpr int kModemCts = 0x10, kModemDsr = 0x20, kModemCarrier = 0x80;

struct Port {
  bool open = false;
  HostPort host;
  int lock_fd = -1;
  std::deque<uint8_t> in, out;
  size_t in_size = 0, out_size = 0;
  DCB dcb{};
  // CE_ bits pile up here until GetCommError reads and clears them; until then ReadComm returns
  // its counts negated.
  UINT errors = 0;
  UINT events = 0;
  UINT event_mask = 0;
  bool held_by_xoff = false;  // the peer sent Xoff (or SETXOFF)
  bool sent_xoff = false;     // we asked the peer to stop
  int flow_char = -1;         // an Xon or Xoff to send ahead of the queue
  // The state last seen; service_port compares against it to find a change.
  bool carrier = false;
  int forced_carrier = -1;    // a test's setting for a port without modem lines
  bool in_break = false;
  HWND notify = 0;
  // A CN_RECEIVE has been posted and no ReadComm has followed yet; further arrivals post nothing
  // meanwhile.
  bool notify_pending = false;
  int transmit_threshold = -1;  // CN_TRANSMIT once the output queue falls below it
  bool transmit_armed = false;  // the queue has reached the threshold since the last one
};

// The entries must keep their addresses, since SetCommEventMask hands the program a pointer to a
// port's events.
Port g_ports[kPortCount];

Port* open_port(int id) {
  if (id < 0 || id >= kPortCount || !g_ports[id].open) return nullptr;
  return &g_ports[id];
}

bool carrier_of(Port& p) {
  // A forced setting overrides the host's line, but a host that has hung up still reads as no
  // carrier.
  if (p.forced_carrier >= 0) return p.forced_carrier != 0 && !p.host.hung_up;
  return host_carrier(p.host);
}

// The queue count at which the peer is asked to stop.
size_t xoff_threshold(const Port& p) {
  // XoffLim is the room left when the peer is stopped: a queue of 1024 with a limit of 10 gives
  // 1014. A limit as large as the queue or larger would give zero or wrap around, so then only a
  // full queue counts.
  return p.dcb.XoffLim < p.in_size ? p.in_size - p.dcb.XoffLim : p.in_size;
}

// Takes received bytes while the input queue has room; what does not fit stays with the
// host, so nothing is dropped.
bool take_input(Port& p) {
  bool arrived = false;
  uint8_t block[4096];
  while (p.in.size() < p.in_size) {
    size_t room = std::min(sizeof block, p.in_size - p.in.size());
    long got = read_some(p.host, block, room);
    if (got <= 0) break;
    for (long i = 0; i < got; ++i) {
      uint8_t b = block[i];
      // Flow control characters are taken out before anything else looks at them, so a block of
      // nothing but Xon and Xoff raises no EV_RXCHAR and no CN_RECEIVE.
      if (p.dcb.fOutX && b == uint8_t(p.dcb.XoffChar)) {
        p.held_by_xoff = true;
        continue;
      }
      if (p.dcb.fOutX && b == uint8_t(p.dcb.XonChar)) {
        p.held_by_xoff = false;
        continue;
      }
      if (p.dcb.fNull && b == 0) continue;
      // The event character is flagged and still queued as data.
      if (p.dcb.fChEvt && b == uint8_t(p.dcb.EvtChar)) p.events |= EV_RXFLAG;
      p.in.push_back(b);
      p.events |= EV_RXCHAR;
      arrived = true;
    }
    // A short read means the host has no more for now.
    if (size_t(got) < room) break;
  }
  // sent_xoff keeps the request to one per filling; ReadComm clears it when it asks the peer to go
  // on. The character itself leaves with the next send_output.
  if (p.dcb.fInX && !p.sent_xoff && p.in.size() >= xoff_threshold(p)) {
    p.flow_char = uint8_t(p.dcb.XoffChar);
    p.sent_xoff = true;
  }
  return arrived;
}

void send_output(Port& p) {
  // The flow character goes out even while the queue is held. If it waited, two sides that had
  // stopped each other could never start again. When the host does not take it, it stays set and
  // the queue waits behind it.
  if (p.flow_char >= 0) {
    uint8_t c = uint8_t(p.flow_char);
    if (write_some(p.host, &c, 1) != 1) return;
    p.flow_char = -1;
  }
  if (p.in_break || (p.dcb.fOutX && p.held_by_xoff)) return;
  // Remembered so that EV_TXEMPTY marks the queue becoming empty, not every call that finds it
  // empty.
  bool had_output = !p.out.empty();
  while (!p.out.empty()) {
    uint8_t block[4096];
    size_t n = std::min(sizeof block, p.out.size());
    std::copy_n(p.out.begin(), n, block);
    long put = write_some(p.host, block, n);
    if (put <= 0) break;
    p.out.erase(p.out.begin(), p.out.begin() + put);
    // The host is full; the rest stays queued for a later pass.
    if (size_t(put) < n) break;
  }
  if (had_output && p.out.empty()) p.events |= EV_TXEMPTY;
}

// CN_TRANSMIT, once, when the output queue that reached the threshold has fallen below it:
// a writer waiting for room or for the queue to empty sleeps until then.
void notify_transmit(Port& p, int id) {
  // An armed port has a threshold above 0, so the cast is sound. With a threshold of 100, a queue
  // of 120 that falls to 99 posts once, and must reach 100 again before the next post.
  if (p.transmit_armed && p.notify && p.out.size() < size_t(p.transmit_threshold)) {
    p.transmit_armed = false;
    PostMessage(p.notify, WM_COMMNOTIFY, WPARAM(id), CN_TRANSMIT);
  }
}

void service_port(int id) {
  Port& p = g_ports[id];
  if (!p.open) return;
  // Input comes first: an Xoff just received then holds the output of this same pass, and an Xoff
  // we owe the peer leaves without waiting for the next one.
  bool arrived = take_input(p);
  send_output(p);
  bool carrier = carrier_of(p);
  if (carrier != p.carrier) {
    p.carrier = carrier;
    p.events |= EV_RLSD;
  }
  if (arrived && p.notify && !p.notify_pending) {
    p.notify_pending = true;
    PostMessage(p.notify, WM_COMMNOTIFY, WPARAM(id), CN_RECEIVE);
  }
  notify_transmit(p, id);
}

void service_all() {
  for (int id = 0; id < kPortCount; ++id) service_port(id);
}

// What the hosts' waits watch: input while the queue has room, output while bytes wait.
void collect(std::vector<pollfd>& fds) {
  for (Port& p : g_ports) {
    // Poll reports a hang-up whatever is asked for, so a hung-up port left in the list would end
    // every wait at once.
    if (!p.open || p.host.fd < 0 || p.host.hung_up) continue;
    short want = 0;
    // A full queue is not watched, because bytes nobody can take yet would keep waking the wait.
    if (p.in.size() < p.in_size) want |= POLLIN;
    if (p.flow_char >= 0 || (!p.out.empty() && !(p.dcb.fOutX && p.held_by_xoff))) want |= POLLOUT;
    if (want) fds.push_back({p.host.fd, want, 0});
  }
}

void watch_ports() {
  static bool added = false;
  if (added) return;
  added = true;
  io_watch::add({collect, service_all});
}

// A port is held by one process at a time: a lock file per port in the layer's folder.
int lock_port(int id) {
  std::string folder = dos::layer_home() + "/comm";
  // The result is not looked at: an existing folder is the usual case, and any other failure shows
  // when the lock file is opened.
  mkdir(folder.c_str(), 0700);
  std::string path = folder + "/COM" + std::to_string(id + 1) + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // The attempt does not wait, so a port in use fails at once. The lock belongs to the descriptor
  // and ends with it, even when the process dies; the file left behind means nothing by itself.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// "COM1" to "COM4", an optional colon, any case; -1 otherwise.
int port_number(LPCSTR name) {
  if (!name || strncasecmp(name, "COM", 3) != 0) return -1;
  if (name[3] < '1' || name[3] > '4') return -1;
  // Each character is looked at only after the one before it proved not to be the terminator, so a
  // short name is not read past its end.
  if (name[4] != 0 && !(name[4] == ':' && name[5] == 0)) return -1;
  return name[3] - '1';
}

// Back to a closed port; a test's carrier setting stays.
void close_port(Port& p) {
  // The host port closes before the lock is released, so that another process cannot get the port
  // while it is still open here.
  p.host.close();
  if (p.lock_fd >= 0) ::close(p.lock_fd);
  p.lock_fd = -1;
  p.open = false;
  p.in.clear();
  p.out.clear();
  p.dcb = DCB{};
  p.errors = p.events = p.event_mask = 0;
  p.held_by_xoff = p.sent_xoff = p.carrier = p.in_break = p.notify_pending = false;
  p.flow_char = -1;
  p.notify = 0;
  p.transmit_threshold = -1;
  p.transmit_armed = false;
}

}  // namespace

}  // namespace w16::comm

using namespace w16::comm;

int OpenComm(LPCSTR name, UINT in_queue, UINT out_queue) {
  int id = port_number(name);
  if (id < 0) return IE_BADID;
  Port& p = g_ports[id];
  if (p.open) return IE_OPEN;
  if (in_queue == 0 || out_queue == 0) return IE_MEMORY;
  std::optional<PortTarget> target = configured_target(id);
  if (!target) return IE_HARDWARE;
  // The lock is taken before the host port is touched, and given back if the opening fails; the
  // entry is marked open only after both have succeeded.
  int lock = lock_port(id);
  if (lock < 0) return IE_OPEN;
  int result = open_host_port(*target, p.host);
  if (result != 0) {
    ::close(lock);
    return result;
  }
  p.open = true;
  p.lock_fd = lock;
  p.in_size = in_queue;
  p.out_size = out_queue;
  p.dcb = DCB{};
  p.dcb.Id = BYTE(id);
  p.dcb.BaudRate = 9600;
  p.dcb.ByteSize = 8;
  p.dcb.XonChar = 17;
  p.dcb.XoffChar = 19;
  // Recorded now so that a carrier already up at opening is not reported as a change.
  p.carrier = carrier_of(p);
  watch_ports();
  return id;
}

int CloseComm(int id) {
  Port* p = open_port(id);
  if (!p) return IE_NOPEN;
  // What is still queued goes out first, as far as the host takes it now.
  send_output(*p);
  close_port(*p);
  return 0;
}

// Only parses; no port is touched until SetCommState. "COM1:96,n,8,1" gives id 0, 9600 baud,
// parity 0, 8 data bits and one stop bit. The caller's block is written only when the whole text
// was accepted.
int BuildCommDCB(LPCSTR text, DCB* dcb) {
  if (!text || !dcb) return -1;
  std::string s;
  for (const char* c = text; *c; ++c)
    if (*c != ' ' && *c != '\t') s += char(std::toupper(uint8_t(*c)));
  if (s.size() < 4 || s.compare(0, 3, "COM") != 0 || s[3] < '1' || s[3] > '4') return -1;
  BYTE id = BYTE(s[3] - '1');
  size_t at = 4;
  if (at < s.size() && s[at] == ':') ++at;
  std::vector<std::string> parts;
  std::string part;
  // The loop runs one step past the text so that the end closes the last part as a comma does.
  // "COM1:" thus yields one empty part, which the check below refuses.
  for (; at <= s.size(); ++at) {
    if (at == s.size() || s[at] == ',') {
      parts.push_back(part);
      part.clear();
    } else {
      part += s[at];
    }
  }
  if (parts.empty() || parts[0].empty() || parts.size() > 5) return -1;
  // Rates in full or by their first two digits, as MODE takes them.
  struct Code {
    const char* text;
    UINT bauds;
  };
  static constexpr Code kCodes[] = {{"11", 110},   {"15", 150},   {"30", 300},   {"60", 600},
                                    {"12", 1200},  {"24", 2400},  {"48", 4800},  {"96", 9600},
                                    {"19", 19200}, {"110", 110},  {"150", 150},  {"300", 300},
                                    {"600", 600},  {"1200", 1200}, {"2400", 2400}, {"4800", 4800},
                                    {"9600", 9600}, {"19200", 19200}, {"38400", 38400},
                                    {"57600", 57600}};
  UINT bauds = 0;
  for (const Code& c : kCodes)
    if (parts[0] == c.text) bauds = c.bauds;
  if (!bauds) return -1;
  // A missing or empty field keeps these values: "COM1:12,,8" is 1200 baud, even parity, 8 data
  // bits, one stop bit.
  BYTE parity = EVENPARITY, size = 7, stop = bauds == 110 ? TWOSTOPBITS : ONESTOPBIT;
  if (parts.size() > 1 && !parts[1].empty()) {
    // The place in this string is the DCB's parity value: N is 0, O is 1, E is 2, M is 3 and S is
    // 4.
    static constexpr char kParities[] = "NOEMS";
    const char* found = parts[1].size() == 1 ? std::strchr(kParities, parts[1][0]) : nullptr;
    if (!found || !*found) return -1;
    parity = BYTE(found - kParities);
  }
  if (parts.size() > 2 && !parts[2].empty()) {
    if (parts[2].size() != 1 || parts[2][0] < '5' || parts[2][0] > '8') return -1;
    size = BYTE(parts[2][0] - '0');
  }
  if (parts.size() > 3 && !parts[3].empty()) {
    if (parts[3] == "1") stop = ONESTOPBIT;
    else if (parts[3] == "1.5") stop = ONE5STOPBITS;
    else if (parts[3] == "2") stop = TWOSTOPBITS;
    else return -1;
  }
  // A fifth field of P is accepted and has no effect on the block.
  if (parts.size() > 4 && !parts[4].empty() && parts[4] != "P") return -1;
  DCB d{};
  d.Id = id;
  d.BaudRate = bauds;
  d.ByteSize = size;
  d.Parity = parity;
  d.StopBits = stop;
  d.fBinary = 1;
  d.XonChar = 17;
  d.XoffChar = 19;
  d.XonLim = 10;
  d.XoffLim = 10;
  *dcb = d;
  return 0;
}

int SetCommState(const DCB* dcb) {
  if (!dcb) return IE_DEFAULT;
  Port* p = open_port(dcb->Id);
  if (!p) return IE_NOPEN;
  // The host gets the settings first; if it refuses them, the port's old block stays in force.
  int result = apply_line_settings(p->host, *dcb);
  if (result != 0) return result;
  bool flow_was_on = p->dcb.fOutX;
  p->dcb = *dcb;
  // With output flow control off, received Xons are plain data and could no longer lift the hold,
  // so an old one would return if the control were turned on again.
  if (flow_was_on && !p->dcb.fOutX) p->held_by_xoff = false;
  return 0;
}

int GetCommState(int id, DCB* dcb) {
  Port* p = open_port(id);
  if (!p || !dcb) return IE_NOPEN;
  *dcb = p->dcb;
  return 0;
}

int ReadComm(int id, void* buffer, int size) {
  Port* p = open_port(id);
  if (!p || size < 0 || (size > 0 && !buffer)) return -1;
  service_port(id);
  size_t n = std::min(size_t(size), p->in.size());
  std::copy_n(p->in.begin(), n, static_cast<uint8_t*>(buffer));
  p->in.erase(p->in.begin(), p->in.begin() + n);
  // Cleared before the second service_port below, so that bytes arriving there post a new
  // CN_RECEIVE.
  p->notify_pending = false;
  // The peer is let go only at XonLim or below, well after the count has dropped under the Xoff
  // mark, so that small reads do not toggle it.
  if (p->dcb.fInX && p->sent_xoff && p->in.size() <= p->dcb.XonLim) {
    p->flow_char = uint8_t(p->dcb.XonChar);
    p->sent_xoff = false;
  }
  // Room was made: what the host holds comes in now.
  service_port(id);
  // The bytes were delivered even when the count is negative; the sign only says that GetCommError
  // has something to tell.
  return p->errors ? -int(n) : int(n);
}

int WriteComm(int id, const void* buffer, int size) {
  Port* p = open_port(id);
  if (!p || size < 0 || (size > 0 && !buffer)) return -1;
  service_port(id);
  size_t room = p->out_size - std::min(p->out_size, p->out.size());
  size_t n = std::min(size_t(size), room);
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  p->out.insert(p->out.end(), b, b + n);
  // Armed before sending: a write that reaches the threshold and drains at once still gets its
  // CN_TRANSMIT.
  if (p->transmit_threshold > 0 && p->out.size() >= size_t(p->transmit_threshold)) p->transmit_armed = true;
  send_output(*p);
  notify_transmit(*p, id);
  // What fits is queued all the same. With room for 28 of 50 bytes the result is -28; with no room
  // it is 0, and only CE_TXFULL shows the loss.
  if (n < size_t(size)) {
    p->errors |= CE_TXFULL;
    return -int(n);
  }
  return int(n);
}

int GetCommError(int id, COMSTAT* status) {
  Port* p = open_port(id);
  if (!p) return CE_MODE;
  service_port(id);
  if (status) {
    status->status = BYTE((p->held_by_xoff && p->dcb.fOutX ? CSTF_XOFFHOLD : 0) |
                          (p->sent_xoff ? CSTF_XOFFSENT : 0));
    status->cbInQue = UINT(std::min<size_t>(p->in.size(), 0xFFFF));
    status->cbOutQue = UINT(std::min<size_t>(p->out.size(), 0xFFFF));
  }
  int errors = p->errors;
  p->errors = 0;
  return errors;
}

UINT* SetCommEventMask(int id, UINT mask) {
  Port* p = open_port(id);
  if (!p) return nullptr;
  p->event_mask = mask;
  // Events outside the new mask are dropped. The pointer returned is to the live word, which later
  // servicing goes on updating.
  p->events &= mask;
  return &p->events;
}

UINT GetCommEventMask(int id, int mask) {
  Port* p = open_port(id);
  if (!p) return 0;
  service_port(id);
  UINT taken = p->events & UINT(mask);
  // Only the events asked for are cleared; the others wait for a later call.
  p->events &= ~UINT(mask);
  return taken;
}

int FlushComm(int id, int queue) {
  Port* p = open_port(id);
  if (!p) return IE_NOPEN;
  if (queue == 0) p->out.clear();
  else if (queue == 1) p->in.clear();
  else return IE_BADID;
  return 0;
}

int SetCommBreak(int id) {
  Port* p = open_port(id);
  if (!p) return IE_NOPEN;
  p->in_break = true;
  set_break(p->host, true);
  return 0;
}

int ClearCommBreak(int id) {
  Port* p = open_port(id);
  if (!p) return IE_NOPEN;
  p->in_break = false;
  set_break(p->host, false);
  // Sends what was queued during the break, which send_output had held back.
  service_port(id);
  return 0;
}

LONG EscapeCommFunction(int id, int function) {
  // The two limits are answered before the port lookup, so they need no open port. The answer is
  // the highest id, 3, not the count.
  if (function == GETMAXCOM) return kPortCount - 1;
  if (function == GETMAXLPT) return 0;
  Port* p = open_port(id);
  if (!p) return IE_NOPEN;
  switch (function) {
    // Acts as if the peer had sent Xoff, and so stops the output only while fOutX is set.
    case SETXOFF: p->held_by_xoff = true; return 0;
    case SETXON: p->held_by_xoff = false; service_port(id); return 0;
    case SETRTS: set_modem_line(p->host, TIOCM_RTS, true); return 0;
    case CLRRTS: set_modem_line(p->host, TIOCM_RTS, false); return 0;
    case SETDTR: set_modem_line(p->host, TIOCM_DTR, true); return 0;
    case CLRDTR: set_modem_line(p->host, TIOCM_DTR, false); return 0;
    case RESETDEV: return 0;
    case GETBASEIRQ: return 0;
    default: return -1;
  }
}

// Uses the single slot that Xon and Xoff also use, so the character passes ahead of the queue, and
// a second one is refused while the first still waits. Success means accepted, not yet sent.
int TransmitCommChar(int id, char c) {
  Port* p = open_port(id);
  if (!p || p->flow_char >= 0) return -1;
  p->flow_char = uint8_t(c);
  send_output(*p);
  return 0;
}

BOOL EnableCommNotification(int id, HWND window, int, int write_threshold) {
  Port* p = open_port(id);
  if (!p) return FALSE;
  p->notify = window;
  p->notify_pending = false;
  p->transmit_threshold = write_threshold;
  p->transmit_armed = write_threshold > 0 && p->out.size() >= size_t(write_threshold);
  // Bytes that came in before the window was named would otherwise go unannounced until more
  // arrived.
  if (window && !p->in.empty()) {
    p->notify_pending = true;
    PostMessage(window, WM_COMMNOTIFY, WPARAM(id), CN_RECEIVE);
  }
  return TRUE;
}

// Answers a read of a modem status register from the port's state. CTS follows DSR, so carrier and
// DSR together read as 0xB0. A closed port reads 0, and any other address 0xFF.
int _inp(unsigned port) {
  for (int id = 0; id < kPortCount; ++id) {
    if (port != kModemStatusRegisters[id]) continue;
    Port* p = open_port(id);
    if (!p) return 0;
    service_port(id);
    return (p->carrier ? kModemCarrier : 0) | (host_dsr(p->host) ? kModemDsr | kModemCts : 0);
  }
  return 0xFF;
}

void w16_comm_set_carrier(int id, int state) {
  if (id < 0 || id >= kPortCount) return;
  // A negative state hands the decision back to the host's line. The setting may be made before
  // the port is opened, and on an open port the servicing below reports the change at once.
  g_ports[id].forced_carrier = state < 0 ? -1 : state != 0;
  if (g_ports[id].open) service_port(id);
}
