// What a desktop front end does with the server, whatever the bus: one server context per input
// context of the bus (keyed by the bus's id for it, expired when idle), one connection per
// application (its hello names the application, so state kept per application and the silent
// list apply to it), keys and modifier changes through the key table, and the focus rule. A
// front end turns its bus's calls into these and shows what reaches its DesktopSink.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imk/client.h"
#include "platform/desktop/desktop_document.h"
#include "platform/desktop/desktop_keys.h"

namespace platform::imk {

// The letters `keys` type, as an application without an input method gets them (printable
// ASCII, Backspace deleting the last).
std::string typed_letters(const std::vector<KeyStroke>& keys);

struct DesktopOptions {
  std::string connection_name;
  std::string server_bundle_identifier;
  // A stalled server costs one call this long; it is not waited on again until it answers.
  std::chrono::milliseconds reply_timeout{300};
  // When nobody serves the name, the server is started from its bundle without waiting for it:
  // at once after one that served; after one that ended without ever answering, when a delay
  // doubling from `first_restart_delay` up to `max_restart_delay` has passed since its start.
  std::chrono::milliseconds first_restart_delay{500};
  std::chrono::milliseconds max_restart_delay{30000};
  // The keys of a composition whose server went away are held this long for the next server,
  // which gets them again; then their letters are committed as typed.
  std::chrono::milliseconds hold_limit{10000};
  // The started server's whole environment ("NAME=value"); this process's when empty. Its
  // standard error goes to `server_log` when set.
  std::vector<std::string> server_environment;
  std::optional<std::filesystem::path> server_log;
  // A bus never says that a context ended: one unused this long is ended here.
  std::chrono::milliseconds idle_limit{std::chrono::minutes(30)};
  // The server takes at most this many contexts from one process.
  std::size_t max_contexts = 256;
  // For the caret's bottom-left origin.
  double screen_height = 900;
  // Whether the server's candidate pages reach the sink: for a front end that shows them in
  // its bus's own list, where the candidate window cannot reach the screen.
  bool candidate_lists = false;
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
  // The application reset its input (a click, a move of its caret): it has already kept or
  // dropped the marked text it shows by its own rule, so the server's composition is
  // discarded, nothing of it reaching the application.
  void reset();
  // The caret of the focused context: top-left origin, y downwards. The first that moved while
  // a composition shows is sent to the server without waiting.
  void set_caret(double x, double y, double width, double height);
  // The server's input menu for the focused context (empty without one).
  std::vector<MenuItem> menu();
  void invoke_menu_item(int tag);

  // For the front end's main loop: the descriptors of the connections, and the call that
  // applies what they have sent, when one is readable.
  std::vector<int> descriptors() const;
  void serve_pending(Clock::time_point now);
  // When the front end's main loop should call tick(): while a composition is held for a
  // server being started; nullopt when nothing is due.
  std::optional<Clock::time_point> wake_at() const;
  void tick(Clock::time_point now);
  // Ends the contexts unused for idle_limit (never the focused one).
  void expire_idle(Clock::time_point now);

  std::size_t context_count() const { return contexts_.size(); }
  std::string_view focused() const { return focused_; }

 private:
  struct Context;
  struct Application {
    std::unique_ptr<Connection> connection;
    // A connection whose hello has not been answered yet, watched but never waited on once
    // the server has let a call time out (`stalled_`).
    std::unique_ptr<Connection> pending;
  };

  bool take_key(std::uint32_t keysym, std::uint32_t key_id, std::uint32_t x_state, bool released,
                Clock::time_point now);
  // Tells the sink once that the focused context got its server context.
  void tell_served();
  // The focused context with its server context created and activated; nullptr when the server
  // cannot be reached now, and unless the context `holding` its composition is as asked.
  Context* ready_context(Clock::time_point now, bool holding = false);
  Connection* connection_for(const std::string& application, Clock::time_point now);
  // The connection failed: its contexts are created again on the next connection, and the
  // focused context's composition is held for it.
  void drop_connection(const std::string& application, Clock::time_point now);
  // The server let a call or a hello time out: it serves every application from one loop, so
  // none of their connections is waited on until it answers a hello again.
  void stall(Clock::time_point now);
  void answered_again();
  // Starts the server unless one is being started or its restart delay has not passed.
  void start_server(Clock::time_point now);
  // A press for `context` on its connection, its composition's keys kept: the server's answer,
  // nullopt when the connection failed.
  std::optional<bool> send_key(Context& context, const KeyStroke& key, Clock::time_point now);
  // A press while `context` holds its composition: kept (true) or, when it ends the
  // composition, the held letters committed and the key left to the application (false).
  bool hold_key(Context& context, const KeyStroke& key);
  void start_holding(Context& context, Clock::time_point now);
  // The held keys go to a server that answers now; false while none does.
  bool resume(Context& context, Clock::time_point now);
  // No server came: the held letters are committed as typed.
  void give_up(Context& context);
  Context* focused_context();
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
  // The server this session started last, when, and the delay before the next start.
  std::optional<pid_t> server_pid_;
  Clock::time_point server_started_at_{};
  bool server_answered_ = false;
  bool restart_delay_grown_ = false;
  bool stalled_ = false;
  std::chrono::milliseconds restart_delay_{0};
  // Whether the log said already that no server program was found.
  bool told_no_server_program_ = false;
};

}  // namespace platform::imk
