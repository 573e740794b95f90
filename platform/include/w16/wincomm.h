// USER's communications functions: serial ports COM1 to COM4.
//
// Each port is what the layer's port table names for it: [ports] of the layer's w16.ini
// (COM1= to COM4=), overridden by the environment (W16_COM1 to W16_COM4):
//   /dev/ttyS0, /dev/pts/3 ...   a serial device or the far end of a pseudo-terminal pair
//                                (raw, hung up on close); carrier is the device's DCD
//                                line, or, on a device without modem lines, "open and not
//                                hung up"
//   pty:/path/to/link            a pseudo-terminal made when the port opens, its far end
//                                linked at the path; carrier while a peer holds that end
//   tcp:host:port                a TCP connection made when the port opens; carrier while
//                                connected
// A port with nothing configured fails to open with IE_HARDWARE.
//
// ReadComm and WriteComm never block: they work on the layer's own queues, which the layer
// fills from and empties into the device whenever the program calls a communications
// function or waits for messages. The layer does Xon/Xoff flow control itself on every
// kind of port, and drops received NULs when the block asks it to.
#pragma once

#include <w16/wintypes.h>

#define WM_COMMNOTIFY 0x0044
// WM_COMMNOTIFY's long parameter.
#define CN_RECEIVE 0x0001
#define CN_TRANSMIT 0x0002
#define CN_EVENT 0x0004

// OpenComm's and SetCommState's failures.
#define IE_BADID (-1)
#define IE_OPEN (-2)
#define IE_NOPEN (-3)
#define IE_MEMORY (-4)
#define IE_DEFAULT (-5)
#define IE_HARDWARE (-10)
#define IE_BYTESIZE (-11)
#define IE_BAUDRATE (-12)

// GetCommError's error bits.
#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010
#define CE_CTSTO 0x0020
#define CE_DSRTO 0x0040
#define CE_RLSDTO 0x0080
#define CE_TXFULL 0x0100
#define CE_PTO 0x0200
#define CE_IOE 0x0400
#define CE_DNS 0x0800
#define CE_OOP 0x1000
#define CE_MODE 0x8000

// Events of SetCommEventMask and GetCommEventMask.
#define EV_RXCHAR 0x0001
#define EV_RXFLAG 0x0002
#define EV_TXEMPTY 0x0004
#define EV_CTS 0x0008
#define EV_DSR 0x0010
#define EV_RLSD 0x0020
#define EV_BREAK 0x0040
#define EV_ERR 0x0080
#define EV_RING 0x0100
#define EV_PERR 0x0200
#define EV_CTSS 0x0400
#define EV_DSRS 0x0800
#define EV_RLSDS 0x1000
#define EV_RINGTE 0x2000

// EscapeCommFunction.
#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define RESETDEV 7
#define GETMAXLPT 8
#define GETMAXCOM 9
#define GETBASEIRQ 10

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

// Rates may be given in bauds or as these indexes.
#define CBR_110 0xFF10
#define CBR_300 0xFF11
#define CBR_600 0xFF12
#define CBR_1200 0xFF13
#define CBR_2400 0xFF14
#define CBR_4800 0xFF15
#define CBR_9600 0xFF16
#define CBR_14400 0xFF17
#define CBR_19200 0xFF18
#define CBR_38400 0xFF1B
#define CBR_56000 0xFF1F
#define CBR_128000 0xFF23
#define CBR_256000 0xFF27

// COMSTAT.status bits.
#define CSTF_CTSHOLD 0x01
#define CSTF_DSRHOLD 0x02
#define CSTF_RLSDHOLD 0x04
#define CSTF_XOFFHOLD 0x08
#define CSTF_XOFFSENT 0x10
#define CSTF_EOF 0x20
#define CSTF_TXIM 0x40

// The device control block, 25 bytes as Windows 3.x lays it out. Its fields are read and
// written by value (it is packed).
typedef struct __attribute__((packed)) tagDCB {
  BYTE Id;
  UINT BaudRate;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  UINT RlsTimeout;
  UINT CtsTimeout;
  UINT DsrTimeout;
  UINT fBinary : 1;
  UINT fRtsDisable : 1;
  UINT fParity : 1;
  UINT fOutxCtsFlow : 1;
  UINT fOutxDsrFlow : 1;
  UINT fDummy : 2;
  UINT fDtrDisable : 1;
  UINT fOutX : 1;
  UINT fInX : 1;
  UINT fPeChar : 1;
  UINT fNull : 1;
  UINT fChEvt : 1;
  UINT fDtrflow : 1;
  UINT fRtsflow : 1;
  UINT fDummy2 : 1;
  char XonChar;
  char XoffChar;
  UINT XonLim;
  UINT XoffLim;
  char PeChar;
  char EofChar;
  char EvtChar;
  UINT TxDelay;
} DCB;
#ifdef __cplusplus
static_assert(sizeof(DCB) == 25, "the device control block is 25 bytes");
#endif

typedef struct tagCOMSTAT {
  BYTE status;  // CSTF_ bits
  UINT cbInQue;
  UINT cbOutQue;
} COMSTAT;

// Port ids are 0 to 3 (COM1 to COM4); the names "COM1" to "COM4" take an optional colon.
W16API int OpenComm(LPCSTR name, UINT in_queue, UINT out_queue);
W16API int CloseComm(int id);
// MODE syntax: "COM1:9600,N,8,1" or with two-digit rates ("COM2:96,E,7,1"); the parts
// left out are even parity, 7 data bits and one stop bit (two at 110 bauds). 0 when the
// text is understood, else -1 (the block unchanged).
W16API int BuildCommDCB(LPCSTR text, DCB* dcb);
W16API int SetCommState(const DCB* dcb);
W16API int GetCommState(int id, DCB* dcb);
// Bytes read; when an error is pending, the negated count (GetCommError tells and clears).
W16API int ReadComm(int id, void* buffer, int size);
// Bytes queued; when the queue could not take them all, the negated count and CE_TXFULL.
W16API int WriteComm(int id, const void* buffer, int size);
W16API int GetCommError(int id, COMSTAT* status);
W16API UINT* SetCommEventMask(int id, UINT mask);
W16API UINT GetCommEventMask(int id, int mask);
// Queue 0: transmit, 1: receive.
W16API int FlushComm(int id, int queue);
W16API int SetCommBreak(int id);
W16API int ClearCommBreak(int id);
W16API LONG EscapeCommFunction(int id, int function);
W16API int TransmitCommChar(int id, char c);
// Posts WM_COMMNOTIFY (CN_RECEIVE) to the window when new input arrives, one at a time:
// the next is posted once ReadComm has been called; and CN_TRANSMIT once the output queue,
// having held write_threshold bytes or more (now or since), holds fewer (write_threshold
// 1: it emptied; 0 or less: never). A null window stops both.
W16API BOOL EnableCommNotification(int id, HWND window, int read_threshold, int write_threshold);

// The serial chips' registers as far as the suite reads them: the modem-status register of
// each port (COM1 0x3FE, COM2 0x2FE, COM3 0x3EE, COM4 0x2EE), bit 7 carrier detect, bit 5
// DSR, bit 4 CTS, answered from the open port. Any other address reads 0xFF.
W16API int _inp(unsigned port);
