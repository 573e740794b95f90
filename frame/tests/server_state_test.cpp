/*
 * Feeds sequences of server state codes to the frame without starting it, and checks when the
 * frame asks to close and which server bits stay set. The codes act on the shared frame state one
 * after another, so their order decides the outcome and the state is reset before a new sequence.
 */
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <vector>

#include "frame_services.h"
#include "frame_state.h"

// No module is loaded here, so every AM_REVOKESERVER is answered 0 (revoked).
TEST(ServerState, ReleaseStepsDecideTheClose) {
  // The version has the major number in the low byte: 0x0A03 is 3.10 and 0x0003 is 3.0. Bits and
  // close request are separate results: the 3.0 row closes with bit 1 still set, while the 3.1 row
  // with the same codes ends at 0 and does not close.
  struct Case {
    const char* name;
    WORD windows_version;
    bool embedding;
    std::vector<WPARAM> codes;
    bool close_requested;
    unsigned bits_left;
  } cases[] = {
      {"chart only, released", 0x0A03, true, {5, 3}, true, 0},
      {"chart document, released", 0x0A03, true, {7, 5, 3}, true, 0},
      {"3.0 closes while the sheet serves", 0x0003, true, {4, 5, 3}, true, 1},
      {"3.1 asks the sheet to revoke", 0x0A03, true, {4, 5, 3}, false, 0},
      {"sheet document kept open", 0x0A03, true, {6, 5, 3}, false, 1},
      {"not embedding: nothing closes", 0x0A03, false, {5, 3}, false, 0},
      {"sheet released with the chart serving", 0x0A03, true, {5, 4, 2}, false, 0},
      {"unknown codes do nothing", 0x0A03, true, {8, 99}, false, 0},
      {"loads without modules change nothing", 0x0A03, true, {0, 1}, false, 0},
  };
  for (const Case& c : cases) {
    // Bits, document flags and the close request would otherwise carry over from the previous
    // case.
    frame::reset_state();
    frame::FrameState& f = frame::state();
    f.windows_version = c.windows_version;
    f.embedding = c.embedding;
    for (WPARAM code : c.codes) frame::server_state(code);
    EXPECT_EQ(f.server_close_requested, c.close_requested) << c.name;
    EXPECT_EQ(f.server_bits, c.bits_left) << c.name;
  }
}

TEST(ServerState, RevokingBothClearsTheDocumentFlags) {
  frame::reset_state();
  frame::FrameState& f = frame::state();
  frame::server_state(SERVER_SHEET_DOCUMENT);
  frame::server_state(SERVER_CHART_DOCUMENT);
  // Revoking must clear the flags of both open documents as well as the bits; a flag left set
  // would still count as an open document.
  frame::revoke_servers();
  EXPECT_FALSE(f.sheet_document_open);
  EXPECT_FALSE(f.chart_document_open);
  EXPECT_EQ(f.server_bits, 0u);
}
