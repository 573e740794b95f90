// The host side of a serial port: a serial device, a pseudo-terminal of the layer's own, or
// a TCP connection, as the port table names it. Bytes move without blocking.
#pragma once

#include <w16/wincomm.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace w16::comm {

enum class HostKind { Device, Pty, Tcp };

struct PortTarget {
  HostKind kind = HostKind::Device;
  std::string path;  // the device, or where the pseudo-terminal's far end is linked
  std::string host, service;  // a TCP peer
};

// What the port table says for COM1 to COM4 (index 0 to 3): [ports] of the layer's
// w16.ini, the environment's W16_COMn before it. Empty when nothing usable is configured.
std::optional<PortTarget> configured_target(int index);
// One entry's text: "/dev/...", "pty:LINK" or "tcp:HOST:PORT".
std::optional<PortTarget> parse_target(const std::string& text);

struct HostPort {
  HostKind kind = HostKind::Device;
  int fd = -1;
  std::string link;          // a pseudo-terminal's link, removed at close
  bool modem_lines = false;  // a device that reports its modem lines
  bool hung_up = false;      // the peer went away (a TCP close, a device hang-up)

  HostPort() = default;
  HostPort(const HostPort&) = delete;
  HostPort& operator=(const HostPort&) = delete;
  ~HostPort() { close(); }
  void close();
};

// Opens the target; 0, or the IE_ code OpenComm answers.
int open_host_port(const PortTarget& target, HostPort& port);
// Rate, byte size, parity and stop bits of the block on a device (others take any); 0 or
// the IE_ code SetCommState answers.
int apply_line_settings(HostPort& port, const DCB& dcb);
// Bytes read (0: none now); -1 when the peer has gone.
long read_some(HostPort& port, uint8_t* into, size_t n);
// Bytes written (0: the host takes none now); -1 when the peer has gone.
long write_some(HostPort& port, const uint8_t* from, size_t n);
// Carrier detect: the DCD line, a peer on the pseudo-terminal, a live connection.
bool host_carrier(HostPort& port);
bool host_dsr(HostPort& port);
void set_break(HostPort& port, bool on);
void set_modem_line(HostPort& port, int line, bool on);  // TIOCM_DTR or TIOCM_RTS

// Bauds of a block's rate field (a count or a CBR_ index); 0 for an unknown index.
unsigned bauds_of(UINT rate);

}  // namespace w16::comm
