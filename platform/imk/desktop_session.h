// What a desktop front end does with the server, whatever the bus: one server context per input
// context of the bus (keyed by the bus's id for it, expired when idle), one connection per
// application (its hello names the application, so state kept per application and the silent
// list apply to it), keys and modifier changes through the key table, and the focus rule. A
// front end turns its bus's calls into these and shows what reaches its DesktopSink.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imk/client.h"
#include "platform/imk/desktop_document.h"
#include "platform/imk/desktop_keys.h"

namespace platform::imk {

struct DesktopOptions {
  std::string connection_name;
  std::string server_bundle_identifier;
  // A stalled server costs one key this long; the key then goes to the application.
  std::chrono::milliseconds reply_timeout{300};
  // After a server that did not answer in time, keys go to the application for this long
  // before it is tried again. A server that went away is tried again at the next key.
  std::chrono::milliseconds retry_after{5000};
  // When nobody serves the name, the server is started from its bundle, at most once in this
  // time; nothing waits for it, a later key finds it.
  std::chrono::milliseconds start_interval{10000};
  // A bus never says that a context ended: one unused this long is ended here.
  std::chrono::milliseconds idle_limit{std::chrono::minutes(30)};
  // The server takes at most this many contexts from one process.
  std::size_t max_contexts = 256;
  // For the caret's bottom-left origin.
  double screen_height = 900;
};

class DesktopSession {
 public:
  using Clock = std::chrono::steady_clock;

  // Texts of the focused context reach `sink`; those of others are dropped.
  DesktopSession(DesktopOptions options, DesktopSink& sink);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // `id` (the bus's id of the input context) gets the focus; `application` names its program
  // ("" when the bus does not say). Another focused context loses the focus first.
  void focus_in(std::string_view id, std::string_view application, Clock::time_point now);
  // The focused context loses it: the front end keeps or drops the preedit it shows (a commit
  // sent now would land in the newly focused window), so the server's composition is discarded.
  void focus_out(Clock::time_point now);
  // A bus that says a context ended.
  void forget(std::string_view id);

  // A key press or release under `x_state` (the X state before the key): whether the server
  // took it. `key_id` (the hardware key code) pairs a release with its press, which it is
  // answered as.
  bool key_event(std::uint32_t keysym, std::uint32_t key_id, std::uint32_t x_state,
                 bool released, Clock::time_point now);
  // The application reset its input: the composition is committed to it.
  void reset();
  // The caret of the focused context: top-left origin, y downwards.
  void set_caret(double x, double y, double width, double height);
  // The server's input menu for the focused context (empty without one).
  std::vector<MenuItem> menu();
  void invoke_menu_item(int tag);

  // For the front end's main loop: the descriptors of the connections, and the call that
  // applies what they have sent, when one is readable.
  std::vector<int> descriptors() const;
  void serve_pending(Clock::time_point now);
  // Ends the contexts unused for idle_limit (never the focused one).
  void expire_idle(Clock::time_point now);

  std::size_t context_count() const { return contexts_.size(); }
  std::string_view focused() const { return focused_; }

 private:
  struct Context;
  struct Application {
    std::unique_ptr<Connection> connection;
    Clock::time_point retry_at{};
    Clock::time_point start_at{};
  };

  // The focused context with its server context created and activated; nullptr when the server
  // cannot be reached now.
  Context* ready_context(Clock::time_point now);
  Connection* connection_for(const std::string& application, Clock::time_point now);
  // The connection failed: its contexts are created again on the next connection.
  void drop_connection(const std::string& application, Clock::time_point now);
  Connection& connection_of(const Context& context);
  // `ok`, the result of a call for `context`; when false, the connection is dropped unless the
  // server merely refused the call.
  bool check(const Context& context, bool ok, Clock::time_point now);
  // Ends a context, and its application's connection with its last context.
  void end_context(std::map<std::string, std::unique_ptr<Context>, std::less<>>::iterator at);
  // Makes room for one more context by ending the least recently used unfocused one.
  void make_room();

  DesktopOptions options_;
  DesktopSink& sink_;
  std::map<std::string, std::unique_ptr<Context>, std::less<>> contexts_;
  std::map<std::string, Application, std::less<>> applications_;
  std::string focused_;
  // The context focused last, which the menu's items act for while none has the focus.
  std::string last_focused_;
  ModifierKeys modifiers_;
  bool caps_lock_ = false;
  // The answer of each key still held, by key id.
  std::map<std::uint32_t, bool> held_;
};

}  // namespace platform::imk
