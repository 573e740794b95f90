/*
 * Checks how BuildCommDCB reads mode texts and how the DCB is laid out in memory. One test runs a
 * table of texts and compares the filled block, or confirms that a refused text left it alone. The
 * other sets fields by name and reads them back as raw bytes.
 */
#include <w16/windows.h>

#include <gtest/gtest.h>

namespace {

// The id counts from 0, so COM4 is 3. In a refused row only text and result are used.
struct Case {
  const char* text;
  int result;
  int id, bauds, parity, size, stop;
};

const Case kCases[] = {
    {"COM1:9600,N,8,1", 0, 0, 9600, NOPARITY, 8, ONESTOPBIT},
    {"com2:96,e,7,1", 0, 1, 9600, EVENPARITY, 7, ONESTOPBIT},
    {"COM1:24,n,8,1", 0, 0, 2400, NOPARITY, 8, ONESTOPBIT},
    {"COM4:19,O,8,2", 0, 3, 19200, ODDPARITY, 8, TWOSTOPBITS},
    {"COM3 : 1200 , M , 5 , 1.5", 0, 2, 1200, MARKPARITY, 5, ONE5STOPBITS},
    {"COM1:30", 0, 0, 300, EVENPARITY, 7, ONESTOPBIT},          // MODE's defaults
    {"COM1:11", 0, 0, 110, EVENPARITY, 7, TWOSTOPBITS},         // two stop bits at 110
    {"COM2", -1, 0, 0, 0, 0, 0},                                // no rate
    {"COM1:9601,N,8,1", -1, 0, 0, 0, 0, 0},
    {"COM1:96,X,8,1", -1, 0, 0, 0, 0, 0},
    {"COM1:96,N,9,1", -1, 0, 0, 0, 0, 0},
    {"COM1:96,N,8,3", -1, 0, 0, 0, 0, 0},
    {"COM5:96,N,8,1", -1, 0, 0, 0, 0, 0},
    {"LPT1:96,N,8,1", -1, 0, 0, 0, 0, 0},
    {"", -1, 0, 0, 0, 0, 0},
};

TEST(BuildCommDCB, ReadsModeTexts) {
  for (const Case& c : kCases) {
    DCB d{};
    // No accepted row yields 77, so finding it afterwards shows that Id was not written.
    d.Id = 77;
    int expected = c.result;
    EXPECT_EQ(BuildCommDCB(c.text, &d), expected) << c.text;
    if (expected != 0) {
      EXPECT_EQ(d.Id, 77) << c.text << ": a refused text leaves the block";
      continue;
    }
    EXPECT_EQ(d.Id, c.id) << c.text;
    EXPECT_EQ(d.BaudRate, c.bauds) << c.text;
    EXPECT_EQ(d.Parity, c.parity) << c.text;
    EXPECT_EQ(d.ByteSize, c.size) << c.text;
    EXPECT_EQ(d.StopBits, c.stop) << c.text;
    EXPECT_EQ(d.XonChar, 17);
    EXPECT_EQ(d.XoffChar, 19);
  }
}

TEST(BuildCommDCB, TheBlockIsLaidOutAsWindowsLaysItOut) {
  DCB d{};
  d.BaudRate = 0x1234;
  d.fOutX = 1;
  d.fNull = 1;
  d.XoffLim = 0xABCD;
  d.TxDelay = 0x5678;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&d);
  // The one-byte Id comes first, so the rate starts at offset 1, low byte first; padding would
  // move it.
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(b[2], 0x12);
  EXPECT_EQ(b[12] | b[13] << 8, (1 << 8) | (1 << 11));  // fOutX is bit 8, fNull bit 11
  EXPECT_EQ(b[18] | b[19] << 8, 0xABCD);
  EXPECT_EQ(b[23] | b[24] << 8, 0x5678);
}

}  // namespace
