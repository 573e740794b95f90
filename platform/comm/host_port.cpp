/*
 * Turns a port's configured text into an open, non-blocking descriptor and moves bytes, line
 * settings and modem signals over it. configured_target finds the text and parse_target splits it
 * into a PortTarget, and open_host_port picks the opener for its kind, which fills in the
 * HostPort. The remaining functions branch on that HostPort's kind and modem_lines. A lasting read
 * or write failure sets hung_up, after which reads, writes and carrier queries fail until the port
 * is closed or reopened.
 */
#include "comm/host_port.h"

#include "kernel/dos_path.h"
#include "kernel/profile_store.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace w16::comm {

namespace {

// Counts for each address tried, so a host name with two silent addresses can hold the caller for
// 10 seconds.
constexpr int kConnectTimeoutMs = 5000;

struct Rate {
  unsigned bauds;
  speed_t speed;
};
// The rates a device can be set to. bauds_of also yields rates missing here, such as 14400, and a
// device refuses those with IE_BAUDRATE.
constexpr Rate kRates[] = {{110, B110},     {300, B300},     {600, B600},      {1200, B1200},
                           {2400, B2400},   {4800, B4800},   {9600, B9600},    {19200, B19200},
                           {38400, B38400}, {57600, B57600}, {115200, B115200}};

// The CBR_ indexes, from CBR_110 (0xFF10) up; 0 where no rate has the index.
constexpr unsigned kIndexedRates[] = {110,   300,  600, 1200, 2400,  4800,  9600,   14400, 19200, 0,
                                      0,     38400, 0,  0,    0,     56000, 0,      0,     0,     128000,
                                      0,     0,     0,  256000};

int open_device(const std::string& path, HostPort& port) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return IE_HARDWARE;
  termios t{};
  // Fails on anything that is not a terminal, so a plain file at the path is refused here.
  if (tcgetattr(fd, &t) != 0) {
    ::close(fd);
    return IE_HARDWARE;
  }
  cfmakeraw(&t);
  // CLOCAL makes the terminal ignore carrier, so a modem dropping it does not end the descriptor;
  // HUPCL lowers the lines at the last close.
  t.c_cflag |= CREAD | CLOCAL | HUPCL;
  // With both at zero a read that finds nothing returns 0 at once, which is why read_some cannot
  // take 0 from a device as its end.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
  int lines = 0;
  // A device that cannot answer this query still opens; its carrier is then judged by poll.
  port.modem_lines = ioctl(fd, TIOCMGET, &lines) == 0;
  port.fd = fd;
  return 0;
}

int open_pty(const std::string& link, HostPort& port) {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return IE_HARDWARE;
  const char* far_end = nullptr;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || !(far_end = ptsname(fd))) {
    ::close(fd);
    return IE_HARDWARE;
  }
  // Copied because ptsname answers in a static buffer that a later call may overwrite.
  std::string far = far_end;
  // The far end starts raw: bytes pass as they are, whatever the peer is.
  int s = ::open(far.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s >= 0) {
    termios t{};
    if (tcgetattr(s, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(s, TCSANOW, &t);
    }
    ::close(s);
  }
  // Only a link left by an earlier port is replaced, never another kind of file.
  struct stat st{};
  if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(link.c_str());
  // Fails when something other than a link holds the name, so the port is refused and that file
  // stays.
  if (symlink(far.c_str(), link.c_str()) != 0) {
    ::close(fd);
    return IE_HARDWARE;
  }
  port.fd = fd;
  // Recorded only once the link exists, so close() has nothing to remove after a failed open.
  port.link = link;
  return 0;
}

int open_tcp(const PortTarget& target, HostPort& port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(target.host.c_str(), target.service.c_str(), &hints, &found) != 0) return IE_HARDWARE;
  int result = IE_HARDWARE;
  for (addrinfo* a = found; a && result != 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    // A non-blocking connect normally ends here. Writability says only that the attempt is over;
    // SO_ERROR says whether it succeeded.
    if (!connected && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      connected = ::poll(&p, 1, kConnectTimeoutMs) == 1 &&
                  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (connected) {
      port.fd = fd;
      result = 0;
    } else {
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  return result;
}

}  // namespace

std::optional<PortTarget> parse_target(const std::string& text) {
  PortTarget t;
  if (text.rfind("pty:", 0) == 0 && text.size() > 4) {
    t.kind = HostKind::Pty;
    t.path = text.substr(4);
    return t;
  }
  if (text.rfind("tcp:", 0) == 0) {
    // The last colon splits host from service, so an IPv6 host keeps its own: "tcp:[::1]:23" has
    // it at 9, giving host "[::1]", stripped below to "::1", and service "23".
    size_t colon = text.rfind(':');
    // Refuses "tcp:23" (colon at 3), "tcp::23" (colon at 4, no host) and "tcp:host:" (no service).
    if (colon <= 4 || colon + 1 >= text.size()) return std::nullopt;
    t.kind = HostKind::Tcp;
    t.host = text.substr(4, colon - 4);
    t.service = text.substr(colon + 1);
    if (t.host.size() > 2 && t.host.front() == '[' && t.host.back() == ']') t.host = t.host.substr(1, t.host.size() - 2);
    return t;
  }
  if (!text.empty() && text[0] == '/') {
    t.path = text;
    return t;
  }
  return std::nullopt;
}

std::optional<PortTarget> configured_target(int index) {
  std::string name = "COM" + std::to_string(index + 1);
  // A non-empty variable decides alone: if its text does not parse, the ini entry is not tried.
  if (const char* env = getenv(("W16_" + name).c_str()); env && *env) return parse_target(env);
  std::optional<std::string> value = profile::read_value(dos::layer_home() + "/w16.ini", "ports", name);
  if (!value || value->empty()) return std::nullopt;
  return parse_target(*value);
}

// Resets what it releases, so a second call, such as the destructor's, does nothing more. The kind
// is kept.
void HostPort::close() {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  if (!link.empty()) {
    struct stat st{};
    if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(link.c_str());
    link.clear();
  }
  hung_up = false;
  modem_lines = false;
}

// Whatever the port held is closed first. After a failure fd is -1, though kind already names the
// new target.
int open_host_port(const PortTarget& target, HostPort& port) {
  port.close();
  port.kind = target.kind;
  switch (target.kind) {
    case HostKind::Device: return open_device(target.path, port);
    case HostKind::Pty: return open_pty(target.path, port);
    case HostKind::Tcp: return open_tcp(target, port);
  }
  return IE_HARDWARE;
}

unsigned bauds_of(UINT rate) {
  if (rate >= CBR_110) {
    // 0xFF18 gives index 8, which is 19200; 0xFF30 gives 32, past the table, so 0.
    size_t i = rate - CBR_110;
    return i < std::size(kIndexedRates) ? kIndexedRates[i] : 0;
  }
  return rate;
}

// Values are checked before the kind, so a pseudo-terminal or TCP port refuses the same bad sizes.
// The terminal is changed by one tcsetattr at the end, so a refused block leaves it as it was.
int apply_line_settings(HostPort& port, const DCB& dcb) {
  unsigned bauds = bauds_of(dcb.BaudRate);
  if (bauds == 0) return IE_BAUDRATE;
  if (dcb.ByteSize < 4 || dcb.ByteSize > 8) return IE_BYTESIZE;
  if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS) return IE_DEFAULT;
  if (port.kind != HostKind::Device) return 0;
  const Rate* rate = nullptr;
  for (const Rate& r : kRates)
    if (r.bauds == bauds) rate = &r;
  if (!rate) return IE_BAUDRATE;
  termios t{};
  if (tcgetattr(port.fd, &t) != 0) return IE_HARDWARE;
  cfsetispeed(&t, rate->speed);
  cfsetospeed(&t, rate->speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  // Four data bits have no host setting: five is the nearest.
  constexpr tcflag_t kSizes[] = {CS5, CS5, CS6, CS7, CS8};
  // The range check above keeps the index within 0 to 4: ByteSize 7 picks entry 3, CS7.
  t.c_cflag |= kSizes[dcb.ByteSize - 4];
  if (dcb.Parity == ODDPARITY) t.c_cflag |= PARENB | PARODD;
  if (dcb.Parity == EVENPARITY) t.c_cflag |= PARENB;
  if (dcb.StopBits == TWOSTOPBITS) t.c_cflag |= CSTOPB;
  if (tcsetattr(port.fd, TCSANOW, &t) != 0) return IE_HARDWARE;
  return 0;
}

long read_some(HostPort& port, uint8_t* into, size_t n) {
  if (port.fd < 0 || port.hung_up) return port.fd < 0 ? 0 : -1;
  ssize_t got = ::read(port.fd, into, n);
  if (got > 0) return long(got);
  if (got == 0) {
    // A socket at its end has lost its peer. A raw device answers 0 when it has nothing
    // (and when it was hung up, which poll tells apart).
    if (port.kind == HostKind::Pty) return 0;
    if (port.kind == HostKind::Device) {
      pollfd p{port.fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLHUP)) return 0;
    }
    port.hung_up = true;
    return -1;
  }
  // Neither is a loss of the peer; the caller simply asks again.
  if (errno == EAGAIN || errno == EINTR) return 0;
  if (port.kind == HostKind::Pty && errno == EIO) return 0;  // no peer holds the far end
  port.hung_up = true;
  return -1;
}

long write_some(HostPort& port, const uint8_t* from, size_t n) {
  if (port.fd < 0 || port.hung_up) return -1;
  // A short count is normal and the caller keeps the rest. MSG_NOSIGNAL turns a write to a closed
  // connection into an error instead of a SIGPIPE.
  ssize_t put = port.kind == HostKind::Tcp ? ::send(port.fd, from, n, MSG_NOSIGNAL) : ::write(port.fd, from, n);
  if (put >= 0) return long(put);
  if (errno == EAGAIN || errno == EINTR) return 0;
  if (port.kind == HostKind::Pty && errno == EIO) return 0;
  port.hung_up = true;
  return -1;
}

bool host_carrier(HostPort& port) {
  if (port.fd < 0 || port.hung_up) return false;
  if (port.modem_lines) {
    int lines = 0;
    return ioctl(port.fd, TIOCMGET, &lines) == 0 && (lines & TIOCM_CD);
  }
  // A TCP peer's close may show here only as readable data, so carrier then drops once read_some
  // meets the end and sets hung_up.
  pollfd p{port.fd, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  // A pseudo-terminal's master hangs up while no peer holds the far end.
  return !(p.revents & (POLLHUP | POLLERR));
}

bool host_dsr(HostPort& port) {
  if (port.fd < 0 || port.hung_up) return false;
  if (!port.modem_lines) return host_carrier(port);
  int lines = 0;
  return ioctl(port.fd, TIOCMGET, &lines) == 0 && (lines & TIOCM_DSR);
}

void set_break(HostPort& port, bool on) {
  if (port.fd >= 0 && port.kind == HostKind::Device) ioctl(port.fd, on ? TIOCSBRK : TIOCCBRK);
}

void set_modem_line(HostPort& port, int line, bool on) {
  // The line is a bit mask passed by address; lines outside it keep their state.
  if (port.fd >= 0 && port.modem_lines) ioctl(port.fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace w16::comm
