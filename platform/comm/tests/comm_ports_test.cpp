// Ports against real peers: a socat pseudo-terminal pair, the layer's own pseudo-terminal
// and a TCP listener of the test.
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string temp_folder() {
  char t[] = "/tmp/w16commXXXXXX";
  // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
  return mkdtemp(t) ? t : "";
}

// Calls until the port has what the test waits for, or two seconds pass.
template <class F>
bool eventually(F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    // Checked only after a failed try, so the condition runs at least once even on a slow machine.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Returns whatever came before the time ran out, so a failed comparison shows the partial text.
std::string read_port(int id, size_t want) {
  std::string got;
  eventually([&] {
    char b[256];
    int n = ReadComm(id, b, sizeof b);
    // A negative count reports a pending error, and its size is still the number of bytes read.
    if (n < 0) n = -n;
    got.append(b, size_t(n));
    return got.size() >= want;
  });
  return got;
}

// What arrives at the far end; the port's owner keeps calling in meanwhile, as a program
// polling its port does.
std::string read_fd(int fd, size_t want, int id = -1) {
  // The descriptor must be non-blocking: a read that waited would never get back to the two-second
  // limit.
  std::string got;
  eventually([&] {
    if (id >= 0) GetCommError(id, nullptr);
    char b[256];
    ssize_t n = read(fd, b, sizeof b);
    if (n > 0) got.append(b, size_t(n));
    return got.size() >= want;
  });
  return got;
}

// Raw mode lets bytes such as "\r" and 0x13 through unchanged and stops the terminal from echoing
// them back to the port.
int open_raw(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

DCB state_of(int id) {
  DCB d{};
  GetCommState(id, &d);
  return d;
}

// The layer's own pseudo-terminal: the test holds its far end.
class OwnPty : public testing::Test {
 protected:
  // The order matters: OpenComm reads the variable, and the link that open_raw follows exists only
  // once the port is open. The output queue is just 64 bytes so that a test can fill it.
  void SetUp() override {
    folder_ = temp_folder();
    link_ = folder_ + "/modem";
    setenv("W16_COM2", ("pty:" + link_).c_str(), 1);
    id_ = OpenComm("COM2", 1024, 64);
    ASSERT_EQ(id_, 1);
    far_ = open_raw(link_);
    ASSERT_GE(far_, 0);
  }
  // Runs even when SetUp stopped at an assertion, and one test closes the far end itself, hence
  // the check on far_.
  void TearDown() override {
    if (far_ >= 0) close(far_);
    CloseComm(id_);
    std::string rm = "rm -rf " + folder_;
    (void)system(rm.c_str());
  }
  std::string folder_, link_;
  int id_ = -1, far_ = -1;
};

TEST_F(OwnPty, BytesGoBothWaysAndTheQueuesCountThem) {
  EXPECT_EQ(WriteComm(id_, "ATDT555\r", 8), 8);
  EXPECT_EQ(read_fd(far_, 8), "ATDT555\r");
  ASSERT_EQ(write(far_, "CONNECT 2400\r\n", 14), 14);
  COMSTAT s{};
  // The bytes arrive some time after the write, so the count is polled until all 14 are queued.
  EXPECT_TRUE(eventually([&] { return GetCommError(id_, &s) == 0 && s.cbInQue == 14; }));
  char b[8];
  // Takes "CONNECT" and leaves 7 of the 14 bytes, which the last line expects as " 2400\r\n".
  EXPECT_EQ(ReadComm(id_, b, 7), 7);
  EXPECT_EQ(GetCommError(id_, &s), 0);
  EXPECT_EQ(s.cbInQue, 7);
  EXPECT_EQ(read_port(id_, 7), " 2400\r\n");
}

TEST_F(OwnPty, CarrierFollowsThePeerOnTheFarEnd) {
  // 0x2FE is COM2's modem status register, and bit 0x80 is carrier detect.
  EXPECT_TRUE(eventually([&] { return (_inp(0x2FE) & 0x80) != 0; }));
  EXPECT_EQ(_inp(0x3FE), 0) << "COM1 is not open";
  close(far_);
  far_ = -1;
  EXPECT_TRUE(eventually([&] { return (_inp(0x2FE) & 0x80) == 0; }));
  // The change is also kept as an event, so a program that did not look at the register in time
  // still learns of it.
  EXPECT_TRUE(GetCommEventMask(id_, EV_RLSD) & EV_RLSD);
  far_ = open_raw(link_);
  EXPECT_TRUE(eventually([&] { return (_inp(0x2FE) & 0x80) != 0; }));
  // A fake modem's carrier, for a port without modem lines.
  w16_comm_set_carrier(id_, 0);
  EXPECT_EQ(_inp(0x2FE) & 0x80, 0);
  // Ends the override, so carrier again follows the far end, which is still held open.
  w16_comm_set_carrier(id_, -1);
  EXPECT_NE(_inp(0x2FE) & 0x80, 0);
  EXPECT_EQ(_inp(0x300), 0xFF) << "not a register of the ports";
}

TEST_F(OwnPty, XoffHoldsOutputUntilXon) {
  DCB d = state_of(id_);
  d.fOutX = 1;
  ASSERT_EQ(SetCommState(&d), 0);
  ASSERT_EQ(write(far_, "\x13", 1), 1);
  COMSTAT s{};
  // The hold has to be seen before anything is written; otherwise "held" could leave before the
  // XOFF is noticed.
  EXPECT_TRUE(eventually([&] { GetCommError(id_, &s); return (s.status & CSTF_XOFFHOLD) != 0; }));
  EXPECT_EQ(WriteComm(id_, "held", 4), 4);
  GetCommError(id_, &s);
  EXPECT_EQ(s.cbOutQue, 4);
  EXPECT_EQ(s.cbInQue, 0) << "flow characters are not input";
  ASSERT_EQ(write(far_, "\x11", 1), 1);
  // The id is passed so that the port is called while waiting, which lets the held bytes go out.
  EXPECT_EQ(read_fd(far_, 4, id_), "held");
}

TEST_F(OwnPty, AFullOutputQueueReportsTxFull) {
  // The far end stops reading: the host's buffer fills, then the 64-byte queue.
  std::string block(64, 'x');
  int written = 0;
  bool full = eventually([&] {
    int n = WriteComm(id_, block.data(), int(block.size()));
    // A short write may come back negative, and its size still counts the bytes taken.
    written += n < 0 ? -n : n;
    return n < int(block.size());
  });
  ASSERT_TRUE(full);
  EXPECT_EQ(GetCommError(id_, nullptr) & CE_TXFULL, CE_TXFULL);
  EXPECT_EQ(GetCommError(id_, nullptr), 0) << "GetCommError clears what it reports";
  // More than the queue's 64 bytes shows that the host took some before the queue filled.
  EXPECT_GT(written, 64);
}

TEST_F(OwnPty, NulsAreDroppedWhenTheBlockAsks) {
  DCB d = state_of(id_);
  d.fNull = 1;
  ASSERT_EQ(SetCommState(&d), 0);
  // The length is given because the text holds NULs: five bytes go out and three should arrive.
  ASSERT_EQ(write(far_, "a\0b\0c", 5), 5);
  EXPECT_EQ(read_port(id_, 3), "abc");
}

TEST_F(OwnPty, TheReceiverNotifiesOnceUntilRead) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "CommNotifyTest";
  RegisterClass(&wc);
  HWND w = CreateWindow("CommNotifyTest", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // One waiting byte is enough to notify of input; -1 turns off notices about output.
  ASSERT_TRUE(EnableCommNotification(id_, w, 1, -1));
  ASSERT_EQ(write(far_, "x", 1), 1);
  MSG m{};
  EXPECT_TRUE(eventually([&] {
    GetCommError(id_, nullptr);
    return PeekMessage(&m, w, WM_COMMNOTIFY, WM_COMMNOTIFY, PM_REMOVE) != 0;
  }));
  EXPECT_EQ(m.wParam, WPARAM(id_));
  EXPECT_EQ(LOWORD(m.lParam), CN_RECEIVE);
  ASSERT_EQ(write(far_, "y", 1), 1);
  // An absence cannot be polled for, so the second byte gets 20 ms to arrive before the check.
  usleep(20000);
  GetCommError(id_, nullptr);
  EXPECT_FALSE(PeekMessage(&m, w, WM_COMMNOTIFY, WM_COMMNOTIFY, PM_REMOVE)) << "one at a time";
  char b[4];
  // Takes both "x" and "y", bringing the queue below the threshold, so the next byte notifies
  // again.
  EXPECT_EQ(ReadComm(id_, b, sizeof b), 2);
  ASSERT_EQ(write(far_, "z", 1), 1);
  EXPECT_TRUE(eventually([&] {
    GetCommError(id_, nullptr);
    return PeekMessage(&m, w, WM_COMMNOTIFY, WM_COMMNOTIFY, PM_REMOVE) != 0;
  }));
  DestroyWindow(w);
}

TEST_F(OwnPty, APortIsHeldByOneProcessAtATime) {
  EXPECT_EQ(OpenComm("COM2", 64, 64), IE_OPEN) << "this process holds it";
  pid_t child = fork();
  // The child leaves through _exit, so it does not run the fixture's TearDown and delete the
  // folder its parent still uses. Its exit status carries the result.
  if (child == 0) _exit(OpenComm("COM2:", 64, 64) == IE_OPEN ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process is refused";
}

TEST(CommPorts, OpenRefusesWhatIsNotAPort) {
  // The environment may already name a COM3, which would hide the unconfigured case.
  unsetenv("W16_COM3");
  EXPECT_EQ(OpenComm("COM3", 64, 64), IE_HARDWARE) << "nothing configured";
  EXPECT_EQ(OpenComm("COM5", 64, 64), IE_BADID);
  EXPECT_EQ(OpenComm("LPT1", 64, 64), IE_BADID);
  setenv("W16_COM3", "/nonexistent/tty", 1);
  EXPECT_EQ(OpenComm("COM3", 64, 64), IE_HARDWARE);
  // With no known prefix and no leading slash, parse_target gives nothing.
  setenv("W16_COM3", "serial0", 1);
  EXPECT_EQ(OpenComm("COM3", 64, 64), IE_HARDWARE) << "not a kind of port";
  EXPECT_EQ(ReadComm(2, nullptr, 0), -1);
  EXPECT_EQ(CloseComm(2), IE_NOPEN);
}

TEST(CommPorts, SetCommStateRefusesBadValues) {
  std::string folder = temp_folder();
  setenv("W16_COM1", ("pty:" + folder + "/p").c_str(), 1);
  int id = OpenComm("COM1", 64, 64);
  ASSERT_EQ(id, 0);
  DCB d{};
  ASSERT_EQ(BuildCommDCB("COM1:96,N,8,1", &d), 0);
  EXPECT_EQ(SetCommState(&d), 0);
  // Each bad block differs from the accepted one in a single field, so the code returned belongs
  // to that field.
  DCB bad = d;
  bad.ByteSize = 9;
  EXPECT_EQ(SetCommState(&bad), IE_BYTESIZE);
  bad = d;
  // 0xFF30 lies 32 above CBR_110, beyond the 24 indexed rates, so bauds_of answers 0.
  bad.BaudRate = 0xFF30;
  EXPECT_EQ(SetCommState(&bad), IE_BAUDRATE);
  bad = d;
  bad.Id = 3;
  EXPECT_EQ(SetCommState(&bad), IE_NOPEN);
  EXPECT_EQ(state_of(id).BaudRate, 9600) << "a refused block changes nothing";
  CloseComm(id);
  struct stat st{};
  EXPECT_NE(lstat((folder + "/p").c_str(), &st), 0) << "closing removes the link";
  // rmdir removes only an empty folder, which it is once the link has gone.
  rmdir(folder.c_str());
}

// A socat pseudo-terminal pair: one end is the port's device, the test holds the other.
TEST(CommPorts, ADeviceFromASocatPair) {
  std::string folder = temp_folder();
  std::string a = folder + "/a", b = folder + "/b";
  pid_t socat = fork();
  if (socat == 0) {
    execlp("socat", "socat", ("pty,raw,echo=0,link=" + a).c_str(), ("pty,raw,echo=0,link=" + b).c_str(),
           nullptr);
    // Reached only when socat cannot be run; the wait below then times out and fails the test.
    _exit(127);
  }
  struct stat st{};
  // stat follows the links, so this waits for the terminals themselves and not just for their
  // names.
  ASSERT_TRUE(eventually([&] { return stat(a.c_str(), &st) == 0 && stat(b.c_str(), &st) == 0; }))
      << "socat did not start";
  setenv("W16_COM4", a.c_str(), 1);
  int id = OpenComm("COM4", 4096, 4096);
  ASSERT_EQ(id, 3);
  DCB d{};
  ASSERT_EQ(BuildCommDCB("COM4:19,N,8,1", &d), 0);
  // A device port, unlike the pseudo-terminal ones, carries the block through to the host's
  // terminal settings, here at 19200.
  EXPECT_EQ(SetCommState(&d), 0);
  int far = open_raw(b);
  ASSERT_GE(far, 0);
  EXPECT_NE(_inp(0x2EE) & 0x80, 0) << "a device without modem lines has carrier while open";
  // 3000 bytes fit the 4096-byte queue, so one call can take them all; the repeating alphabet
  // makes lost or reordered bytes show.
  std::string text(3000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('A' + i % 26);
  EXPECT_EQ(WriteComm(id, text.data(), int(text.size())), int(text.size()));
  EXPECT_EQ(read_fd(far, text.size()), text);
  ASSERT_EQ(write(far, "reply", 5), 5);
  EXPECT_EQ(read_port(id, 5), "reply");
  close(far);
  CloseComm(id);
  kill(socat, SIGTERM);
  waitpid(socat, nullptr, 0);
  std::string rm = "rm -rf " + folder;
  (void)system(rm.c_str());
}

TEST(CommPorts, ATcpPeer) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port number is left at zero, so the system picks a free one and getsockname reads it back.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  socklen_t length = sizeof at;
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
  // The backlog lets OpenComm's connection complete before accept is called, so one thread can
  // play both sides.
  listen(listener, 1);
  setenv("W16_COM1", ("tcp:127.0.0.1:" + std::to_string(ntohs(at.sin_port))).c_str(), 1);
  int id = OpenComm("COM1", 1024, 1024);
  ASSERT_EQ(id, 0);
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  fcntl(peer, F_SETFL, O_NONBLOCK);
  EXPECT_NE(_inp(0x3FE) & 0x80, 0);
  EXPECT_EQ(WriteComm(id, "hello", 5), 5);
  EXPECT_EQ(read_fd(peer, 5), "hello");
  ASSERT_EQ(write(peer, "world", 5), 5);
  EXPECT_EQ(read_port(id, 5), "world");
  close(peer);
  EXPECT_TRUE(eventually([&] { return (_inp(0x3FE) & 0x80) == 0; })) << "carrier ends with the connection";
  CloseComm(id);
  close(listener);
  // The address still holds the port number of the closed listener, so the connection is refused.
  setenv("W16_COM1", ("tcp:127.0.0.1:" + std::to_string(ntohs(at.sin_port))).c_str(), 1);
  EXPECT_EQ(OpenComm("COM1", 64, 64), IE_HARDWARE) << "nobody listens";
}

}  // namespace
