// Conversations: kept connections between two processes of the session over which OLECLI
// and OLESVR send requests both ways (ole/ole_wire.h).
//
// A conversation starts as a connection to another process's session socket that asks to
// stay open. Both ends then send requests, replies and notices at any time. A side that
// waits for a reply goes on serving what arrives meanwhile, on this conversation and on
// every other and on the session socket, so a request that calls back before it is
// answered cannot deadlock. The message pump polls the conversations with the session
// socket. When a peer goes (its process ended or it sent garbage), each side's `gone`
// hears of it once.
#pragma once

#include "ole/ole_wire.h"

#include <optional>
#include <string>

#pragma GCC visibility push(default)

namespace w16::ole {

using ConversationId = uint32_t;

// What a library does with what arrives: requests of ops below WireOp::clipboard_fetch go
// to the server side (OLESVR), those from WireOp::notify on to the client side (OLECLI),
// and those between to the session clipboard.
// Plain functions: a library that set them clears them at its exit, and nothing of it is
// left for the layer to call or destroy after it is unloaded.
struct Side {
  // Fills the reply; its kind and call are set by the conversation.
  WireMessage (*answer)(ConversationId, const WireMessage&) = nullptr;
  void (*notice)(ConversationId, const WireMessage&) = nullptr;
  void (*gone)(ConversationId) = nullptr;
};
void set_server_side(Side side);
void set_client_side(Side side);
void set_clipboard_side(Side side);

// Names this process serves, answered to other processes' lookups.
enum class NameKind : uint8_t { class_name = 1, document = 2 };
void publish(NameKind kind, const std::string& name);
void withdraw(NameKind kind, const std::string& name);
bool publishes(uint8_t kind, std::string_view name);

// A conversation with the process of the session that publishes the name; 0 when none does.
ConversationId converse_with(NameKind kind, const std::string& name);
// Sends a request and waits for its reply; nothing when the peer went or did not answer in
// time. The request's kind and call are set here.
std::optional<WireMessage> call(ConversationId id, WireMessage request);
// Sends a notice; false when the peer is gone.
bool notify(ConversationId id, WireMessage notice);
bool alive(ConversationId id);
void hang_up(ConversationId id);

// The session socket's side: a connection that asked to become a conversation, and the
// call the pump makes when something may have arrived.
ConversationId adopt(int fd);
void serve_conversations();

}  // namespace w16::ole

#pragma GCC visibility pop
