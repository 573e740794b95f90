// The serial port: the device control block, connecting and disconnecting, the 100 ms
// tick that does all receiving, the carrier and the online clock, the break, and the one
// routine through which every byte is written.
#include <kvutil.h>
#include <w16/wincomm.h>
#include <w16/windows.h>

#include <cstdio>
#include <cstring>

#include "term_ids.h"
#include "term_module.h"

namespace kvterm {
namespace {

constexpr DWORD kWriteStallMs = 30000;  // a queue that does not move for this long has failed
constexpr UINT kAllEvents = 0xFFFF;

// The modem-status register of each port's serial chip.
constexpr unsigned kModemStatusPort[4] = {0x3FE, 0x2FE, 0x3EE, 0x2EE};

void setFlowFlags(DCB& block, bool xon_xoff) {
  block.fOutX = block.fInX = xon_xoff ? 1 : 0;
  block.fDtrflow = block.fRtsflow = xon_xoff ? 0 : 1;
}

void portName(int number, char* name, int size) {
  moduleString(UINT(IDS_PORT_NAME_FIRST + (number & 3)), name, size);
}

void flushBoth(int id) {
  FlushComm(id, 0);
  FlushComm(id, 1);
}

// OpenComm on the block's port; a negative result has been reported.
int openPort(const DCB& block) {
  char name[8];
  portName(block.Id, name, sizeof name);
  const int id = OpenComm(name, kQueueSize, kQueueSize);
  if (id < 0) {
    // The port is held by this process or another: nothing of ours is closed.
    showModuleMessage(moduleState().terminal, IDS_OPEN_ERROR);
  }
  return id;
}

void disconnect() {
  ModuleState& m = moduleState();
  TermState& t = termState();
  abortTransfer();
  flushBoth(t.port_id);
  CloseComm(t.port_id);
  t.block.Id = BYTE(t.port_number);
  t.connected = t.carrier = t.online = false;
  t.online_ms = 0;
  // No tick comes while disconnected: an ending transfer ends now.
  if (t.transfer_state < 0) finishTransfer();
  saveCapture(true);
  if (!m.closing) {
    CheckMenuItem(m.menu, CMD_CONNECT, MF_BYCOMMAND | MF_UNCHECKED);
    updateStripStates();
  }
}

void clockArea(HDC dc) {
  const TermState& t = termState();
  const DWORD seconds = t.online_ms / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu", (unsigned long)(seconds / 3600),
                (unsigned long)(seconds / 60 % 60), (unsigned long)(seconds % 60));
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0xC0, 0xC0, 0xC0));
  const int length = int(std::strlen(text));
  TextOut(dc, t.clock_area.left, t.clock_area.top, text, length);
  SIZE size{};
  GetTextExtentPoint(dc, text, length, &size);
  const int x = t.clock_area.left + size.cx + 6;
  MoveTo(dc, x, 0);
  LineTo(dc, x, t.clock_area.bottom);
  SelectObject(dc, old);
}

void followCarrier() {
  TermState& t = termState();
  const bool carrier = (_inp(kModemStatusPort[t.port_number & 3]) & 0x80) != 0;
  if (carrier == t.carrier) return;
  t.carrier = carrier;
  if (!carrier) {
    t.online = false;
    repaintStatus();
  } else {
    t.online = true;
    t.last_clock = GetTickCount();
    t.online_ms = 0;
    repaintStatus();
  }
}

void updateClock() {
  TermState& t = termState();
  if (!t.online) return;
  const DWORD now = GetTickCount();
  const DWORD elapsed = now - t.last_clock;
  if (elapsed < 1000) return;
  t.last_clock = now;
  t.online_ms += elapsed;
  const ModuleState& m = moduleState();
  if (!m.status || t.clock_area.right <= t.clock_area.left) return;
  HDC dc = GetDC(m.status);
  clockArea(dc);
  ReleaseDC(m.status, dc);
}

}  // namespace

void drawOnlineClock(HDC dc) { clockArea(dc); }

void startConnection() {
  const ModuleState& m = moduleState();
  TermState& t = termState();
  t.settings = TerminalSettings{};
  t.emulation = kAnsi;
  t.capture = 0;
  t.transfer_state = 0;
  t.ticks = 0;
  loadSettings(t.settings, m.title, m.data_directory);
  t.block = DCB{};
  if (BuildCommDCB(t.settings.port_text, &t.block) != 0) {
    char fallback[40];
    if (BuildCommDCB(moduleString(IDS_DEFAULT_PORT_TEXT, fallback, sizeof fallback), &t.block) != 0)
      showModuleMessage(GetFocus(), IDS_BUILD_DCB_ERROR);
  }
  t.port_number = t.block.Id & 3;
  t.block.fOutX = t.block.fInX = t.settings.xon_xoff ? 1 : 0;
  t.block.XonChar = 17;
  t.block.XoffChar = 19;
  t.block.fNull = 1;
  t.block.XonLim = 30;
  t.block.XoffLim = 1025;
  t.block.fBinary = 0;
}

void connectCommand() {
  ModuleState& m = moduleState();
  TermState& t = termState();
  HWND window = m.terminal;
  _SETWAITCURSOR(window);
  if (!t.connected) {
    t.repaint_countdown = 0;
    t.block.Id = BYTE(t.port_number);
    const int id = openPort(t.block);
    t.port_id = int16_t(id);
    if (id >= 0) {
      flushBoth(id);
      t.block.Id = BYTE(id);
      setFlowFlags(t.block, t.settings.xon_xoff);
      if (SetCommState(&t.block) != 0) {
        // A port we cannot set up is of no use open.
        CloseComm(id);
        t.block.Id = BYTE(t.port_number);
        showModuleMessage(window, IDS_STATE_ERROR);
      } else {
        t.connected = true;
        m.closing = false;
        EnableCommNotification(id, window, 1, kQueueSize);
        CheckMenuItem(m.menu, CMD_CONNECT, MF_BYCOMMAND | MF_CHECKED);
        updateStripStates();
        if (m.screen) SetFocus(m.screen);
      }
    }
  } else {
    disconnect();
  }
  if (!m.closing) repaintStatus();
  _RESTORECURSOR(window);
}

void applyPortSettings(DCB& block) {
  TermState& t = termState();
  const int new_number = block.Id & 3;
  if (t.connected && new_number == t.port_number) {
    // The open port takes the new settings: closing it would drop the peer.
    DCB next = block;
    next.Id = BYTE(t.port_id);
    setFlowFlags(next, t.settings.xon_xoff);
    if (SetCommState(&next) != 0) showModuleMessage(moduleState().terminal, IDS_STATE_ERROR);
    else t.block = next;
    block = t.block;
    block.Id = BYTE(t.port_number);
    repaintStatus();
    return;
  }
  const DCB kept = t.block;
  const int kept_number = t.port_number;
  const bool was_connected = t.connected;
  if (was_connected) {
    flushBoth(t.port_id);
    CloseComm(t.port_id);
    t.connected = false;
  }
  t.block = block;
  t.block.Id = BYTE(new_number);
  t.port_number = new_number;
  const int id = openPort(t.block);
  if (id < 0) {
    t.block = kept;
    t.block.Id = BYTE(kept_number);
    t.port_number = kept_number;
    block = t.block;
    if (was_connected) {
      // The old port was given up: the module stays disconnected.
      t.carrier = t.online = false;
      CheckMenuItem(moduleState().menu, CMD_CONNECT, MF_BYCOMMAND | MF_UNCHECKED);
      updateStripStates();
    }
    repaintStatus();
    return;
  }
  flushBoth(id);
  t.block.Id = BYTE(id);
  setFlowFlags(t.block, t.settings.xon_xoff);
  if (SetCommState(&t.block) != 0) showModuleMessage(moduleState().terminal, IDS_STATE_ERROR);
  if (was_connected) {
    t.port_id = int16_t(id);
    t.connected = true;
    EnableCommNotification(id, moduleState().terminal, 1, kQueueSize);
  } else {
    flushBoth(id);
    CloseComm(id);
    t.block.Id = BYTE(new_number);
  }
  repaintStatus();
}

void sendBreak() {
  TermState& t = termState();
  if (!t.connected) return;
  if (SetCommBreak(t.port_id) == 0) t.break_countdown = 4;
}

void takeInput() {
  TermState& t = termState();
  if (!t.connected) return;
  uint8_t buffer[kQueueSize];
  for (;;) {
    COMSTAT status{};
    GetCommError(t.port_id, &status);
    if (status.cbInQue == 0) return;
    int room = int(sizeof buffer);
    const bool ascii_receive = t.transfer_state > 0 && t.transfer_kind == TransferKind::kAsciiReceive;
    const bool binary = t.transfer_state > 0 && t.transfer_kind == TransferKind::kBinary;
    const bool into_buffer = ascii_receive || binary;
    // A transfer takes what fits in its buffer; the rest waits in the port's queue.
    if (into_buffer) room = kTransferBufferSize - t.transfer_unread;
    if (room <= 0) return;
    int n = ReadComm(t.port_id, buffer, room);
    if (n < 0) {
      t.last_error = WORD(GetCommError(t.port_id, &status));
      t.last_events = GetCommEventMask(t.port_id, int(kAllEvents));
      return;
    }
    if (n == 0) return;
    t.received_since_tick = true;
    // A binary transfer's bytes are the protocol's, not text for the screen.
    if (!binary) {
      putBytes(buffer, size_t(n));
      if (scriptActive()) matchBytes(buffer, size_t(n));
    }
    if (into_buffer) {
      for (int i = 0; i < n; ++i) {
        t.transfer_buffer[t.transfer_write] = buffer[i];
        t.transfer_write = (t.transfer_write + 1) % kTransferBufferSize;
      }
      t.transfer_unread += n;
    }
  }
}

void timerTick() {
  TermState& t = termState();
  if (!t.connected) return;
  if (t.break_countdown > 0) {
    if (--t.break_countdown == 0) ClearCommBreak(t.port_id);
  }
  updateClock();
  ++t.ticks;
  if (t.tick_running) return;
  t.tick_running = true;
  followCarrier();
  takeInput();
  if (!t.connected) {
    t.tick_running = false;
    return;
  }
  if (!t.received_since_tick) {
    // A script's line runs only in a tick without input, and not while its last command
    // is still being carried out (a dialog, a pause, a blocked write).
    if (scriptActive() && !scriptExecuting()) scriptStep();
    if (t.transfer_state == -1) finishTransfer();
  }
  t.received_since_tick = false;
  if (t.transfer_state == 0 && t.repaint_countdown > 0) {
    if (--t.repaint_countdown == 0 && moduleState().screen)
      InvalidateRect(moduleState().screen, nullptr, FALSE);
  }
  if (t.transfer_state != 0) {
    if (t.ascii_countdown > 0) --t.ascii_countdown;
    if (t.byte_countdown > 0) --t.byte_countdown;
  }
  t.tick_running = false;
}

UINT writePort(const char* bytes, int count) {
  TermState& t = termState();
  if (!t.connected) return 0;
  const bool transfer_at_start = t.transfer_state > 0;
  DWORD stalled_since = GetTickCount();
  UINT queued = UINT(-1);
  for (int i = 0; i < count;) {
    if (!t.connected) return 0;
    // As much as the queue takes at once; a refusal is handled byte by byte as before.
    const int n = WriteComm(t.port_id, bytes + i, count - i);
    const int taken = n < 0 ? -n : n;
    if (taken > 0) {
      i += taken;
      stalled_since = GetTickCount();
      continue;
    }
    COMSTAT status{};
    const int error = GetCommError(t.port_id, &status);
    if (status.status & CSTF_XOFFHOLD) {
      // Held by the peer's Xoff: wait for its Xon, with messages going on.
      WaitMessage();
      MSG msg;
      if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (transfer_at_start && (t.transfer_state <= 0 || t.transfer_abort)) return 0;
      stalled_since = GetTickCount();
      continue;
    }
    GetCommEventMask(t.port_id, int(kAllEvents));
    if (error != 0 && error != CE_TXFULL) {
      if (t.transfer_state > 0) return UINT(error);
      char caption[40], text[40];
      moduleString(IDS_WRITE_ERROR, caption, sizeof caption);
      moduleString(UINT(error), text, sizeof text);
      MessageBox(moduleState().screen, text, caption, MB_OK);
      return UINT(error);
    }
    // A full queue, or a refusal without a code: sleep until the queue has room again
    // (its CN_TRANSMIT wakes the wait); a queue that does not move for 30 s has failed.
    if (status.cbOutQue < queued) stalled_since = GetTickCount();
    queued = status.cbOutQue;
    if (GetTickCount() - stalled_since >= kWriteStallMs) return CE_TXFULL;
    WaitMessage();
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return 0;
}

void watchOutput(int threshold) {
  const TermState& t = termState();
  if (t.connected) EnableCommNotification(t.port_id, moduleState().terminal, 1, threshold);
}

UINT inputEmpty() {
  COMSTAT status{};
  GetCommError(termState().port_id, &status);
  return status.cbInQue == 0;
}

UINT outputEmpty() {
  COMSTAT status{};
  GetCommError(termState().port_id, &status);
  return status.cbOutQue == 0;
}

}  // namespace kvterm
