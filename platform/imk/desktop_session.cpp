/*
 * Bridges a desktop front end's focus, key and menu events to an input-method server, with one
 * connection per application name shared by that application's contexts. Each front-end id maps to
 * a Context holding its document, a gate that passes texts only while that id has the focus, and
 * its id on the current connection. ready_context connects, creates and activates the focused
 * context when a key or menu call needs it. check() drops the whole connection on any failure but
 * a refusal and zeroes its contexts, so they are created again on the next connection.
 * max_contexts and idle_limit bound the contexts, and an application's entry goes with its last
 * context.
 */
#include "platform/imk/desktop_session.h"

#include <algorithm>

namespace platform::imk {

// Passes a context's texts on only while it has the focus: a late text of a window that lost
// it would land in the window that has it.
class FocusGate final : public DesktopSink {
 public:
  FocusGate(const DesktopSession& session, DesktopSink& sink, std::string id)
      : session_(session), sink_(sink), id_(std::move(id)) {}
  // The focus is compared at each text, not at creation, so the same gate passes texts again once
  // its id has the focus back.
  void show_preedit(const Preedit& preedit) override {
    if (session_.focused() == id_) sink_.show_preedit(preedit);
  }
  void commit_text(std::string_view text) override {
    if (session_.focused() == id_) sink_.commit_text(text);
  }

 private:
  const DesktopSession& session_;
  DesktopSink& sink_;
  std::string id_;
};

struct DesktopSession::Context {
  Context(const DesktopSession& session, DesktopSink& sink, const std::string& id,
          std::string application_name, double screen_height)
      : application(std::move(application_name)),
        gate(session, sink, id),
        document(gate, screen_height) {}
  std::string application;
  // Also reset to 0, with active cleared, when drop_connection discards the application's
  // connection.
  std::uint32_t server_context = 0;  // 0 until created on the current connection
  bool active = false;
  // Orders eviction in make_room and decides expiry in expire_idle.
  Clock::time_point last_used{};
  FocusGate gate;
  // The document writes through gate, so gate is declared first and is built before the document
  // takes its reference.
  DesktopDocument document;
};

DesktopSession::DesktopSession(DesktopOptions options, DesktopSink& sink)
    : options_(std::move(options)), sink_(sink) {}

DesktopSession::~DesktopSession() {
  // Focus leaves first, so the focused composition is discarded and deactivated before each
  // context is destroyed and its application entry erased.
  focus_out(Clock::now());
  while (!contexts_.empty()) end_context(contexts_.begin());
}

void DesktopSession::focus_in(std::string_view id, std::string_view application,
                              Clock::time_point now) {
  // Focusing the id that already has the focus keeps its context active; a different id first
  // takes the focus from the old one.
  if (!focused_.empty() && focused_ != id) focus_out(now);
  auto found = contexts_.find(id);
  if (found == contexts_.end()) {
    // Room is made before the new entry exists, so eviction can never pick the context being
    // added.
    make_room();
    const std::string key(id);
    found = contexts_
                .emplace(key, std::make_unique<Context>(*this, sink_, key, std::string(application),
                                                        options_.screen_height))
                .first;
  }
  found->second->last_used = now;
  focused_ = std::string(id);
  // last_focused_ survives focus_out, so menu items chosen after a panel took the focus still find
  // this context.
  last_focused_ = focused_;
  // A failure here leaves the context inactive, and the next key or menu call tries again.
  ready_context(now);
}

void DesktopSession::focus_out(Clock::time_point now) {
  auto found = contexts_.find(focused_);
  // Cleared even when nothing is sent, so FocusGate blocks this context's texts from here on.
  focused_.clear();
  if (found == contexts_.end()) return;
  Context& context = *found->second;
  auto application = applications_.find(context.application);
  if (!context.active || application == applications_.end() || !application->second.connection) {
    return;
  }
  Connection& connection = *application->second.connection;
  context.active = false;
  // Discard comes before deactivate, so the composition ends without its text reaching the sink.
  // The && keeps deactivate off a connection that the first failure dropped.
  check(context, connection.discard_composition(context.server_context), now) &&
      check(context,
            connection.deactivate(context.server_context, DeactivationReason::FocusMoved), now);
}

void DesktopSession::forget(std::string_view id) {
  if (id == focused_) focus_out(Clock::now());
  auto found = contexts_.find(id);
  if (found != contexts_.end()) end_context(found);
}

Connection* DesktopSession::connection_for(const std::string& application,
                                           Clock::time_point now) {
  Application& entry = applications_[application];
  if (entry.connection) return entry.connection.get();
  // Before retry_at, which follows a stalled connection, no attempt is made, so each key does not
  // wait out another reply time-out.
  if (now < entry.retry_at) return nullptr;
  ClientInfo info;
  info.application_path = application;
  info.supports_unicode = true;
  Connection::Options options;
  // After a start, the next one waits start_interval; with no bundle identifier the server is
  // never started.
  options.start_server = !options_.server_bundle_identifier.empty() && now >= entry.start_at;
  options.server_bundle_identifier = options_.server_bundle_identifier;
  // A zero start time-out makes the connect after launching fail with operation_in_progress
  // instead of blocking the desktop; a later key finds the started server.
  options.start_timeout = std::chrono::milliseconds(0);
  options.reply_timeout = options_.reply_timeout;
  std::error_code error;
  entry.connection = Connection::connect(options_.connection_name, info, options, error);
  if (entry.connection) return entry.connection.get();
  if (options.start_server) entry.start_at = now + options_.start_interval;
  // Refused (nobody serves the name yet) costs nothing to try again at the next key.
  if (error == std::errc::timed_out) entry.retry_at = now + options_.retry_after;
  return nullptr;
}

void DesktopSession::drop_connection(const std::string& application, Clock::time_point now) {
  for (auto& [id, context] : contexts_) {
    if (context->application != application) continue;
    context->server_context = 0;
    context->active = false;
  }
  Application& entry = applications_[application];
  // Read before the reset. A timed-out connection delays reconnecting by retry_after; any other
  // failure allows the next attempt at once.
  const bool stalled = entry.connection && entry.connection->error() == std::errc::timed_out;
  entry.connection.reset();
  entry.retry_at = stalled ? now + options_.retry_after : now;
}

Connection& DesktopSession::connection_of(const Context& context) {
  // operator[] would insert an empty entry for an unknown application; every caller reaches this
  // only after that application's connection was in use.
  return *applications_[context.application].connection;
}

bool DesktopSession::check(const Context& context, bool ok, Clock::time_point now) {
  if (ok) return true;
  // A refusal (of a context, an item) leaves the connection as it was.
  if (connection_of(context).error() != std::errc::invalid_argument) {
    drop_connection(context.application, now);
  }
  return false;
}

DesktopSession::Context* DesktopSession::ready_context(Clock::time_point now) {
  auto found = contexts_.find(focused_);
  if (found == contexts_.end()) return nullptr;
  Context& context = *found->second;
  Connection* connection = connection_for(context.application, now);
  if (connection == nullptr) return nullptr;
  // A context from an earlier connection was zeroed when that connection was dropped, so it is
  // created anew on this one.
  if (context.server_context == 0) {
    context.server_context = connection->create_context(context.document);
    if (context.server_context == 0) {
      // check decides from the connection's error whether the 0 was a refusal, which keeps the
      // connection, or a failure, which drops it.
      check(context, false, now);
      return nullptr;
    }
  }
  if (!context.active) {
    if (!check(context, connection->activate(context.server_context, caps_lock_), now)) {
      return nullptr;
    }
    context.active = true;
  }
  return &context;
}

bool DesktopSession::key_event(std::uint32_t keysym, std::uint32_t key_id, std::uint32_t x_state,
                               bool released, Clock::time_point now) {
  // A modifier key yields a flags change, which is sent as flags_changed on press and on release
  // alike.
  std::optional<FlagsChange> change = modifiers_.change(keysym, x_state, released);
  if (change) caps_lock_ = (change->modifier_flags & kCapsLockFlag) != 0;
  // An ordinary key's release is not sent; it returns the handled answer its press got and forgets
  // the key. A release with no recorded press returns false.
  if (released && !change) {
    auto held = held_.find(key_id);
    if (held == held_.end()) return false;
    const bool handled = held->second;
    held_.erase(held);
    return handled;
  }
  std::optional<KeyStroke> key;
  if (!change) {
    key = modifiers_.key_press(keysym, x_state);
    if (!key) return false;
    caps_lock_ = (key->modifier_flags & kCapsLockFlag) != 0;
  }
  auto found = contexts_.find(focused_);
  // Refreshed even when the server cannot be reached, so the context's idle time counts from its
  // last key.
  if (found != contexts_.end()) found->second->last_used = now;
  Context* context = ready_context(now);
  if (context == nullptr) return false;
  Connection& connection = connection_of(*context);
  std::optional<bool> handled =
      change ? connection.flags_changed(context->server_context, change->modifier_flags,
                                        change->key_code)
             : connection.key_down(context->server_context, *key);
  // A failed call counts as not handled, so the key goes on to the application.
  if (!check(*context, handled.has_value(), now)) handled = false;
  // Recorded for the matching release; modifier changes are never held.
  if (!change) held_[key_id] = *handled;
  return *handled;
}

void DesktopSession::reset() {
  auto found = contexts_.find(focused_);
  if (found == contexts_.end() || !found->second->active) return;
  Context& context = *found->second;
  check(context, connection_of(context).commit_composition(context.server_context), Clock::now());
}

void DesktopSession::set_caret(double x, double y, double width, double height) {
  auto found = contexts_.find(focused_);
  // The caret is kept only in the document; nothing is sent to the server here.
  if (found != contexts_.end()) found->second->document.set_caret(x, y, width, height);
}

std::vector<MenuItem> DesktopSession::menu() {
  Context* context = ready_context(Clock::now());
  if (context == nullptr) return {};
  auto items = connection_of(*context).menu(context->server_context);
  if (!check(*context, items.has_value(), Clock::now())) return {};
  return *items;
}

void DesktopSession::invoke_menu_item(int tag) {
  // The framework's menu (a panel's, a tray's) takes the focus from the application as it
  // opens: its items act for the context that had the focus last.
  Context* context = ready_context(Clock::now());
  if (context == nullptr && focused_.empty()) {
    auto last = contexts_.find(last_focused_);
    // The last context is used only while it still has a server context on a live connection; it
    // is not activated again.
    if (last != contexts_.end() && last->second->server_context != 0 &&
        connection_for(last->second->application, Clock::now()) != nullptr) {
      context = last->second.get();
    }
  }
  if (context == nullptr) return;
  check(*context, connection_of(*context).invoke_menu_item(context->server_context, tag),
        Clock::now());
}

std::vector<int> DesktopSession::descriptors() const {
  std::vector<int> fds;
  for (const auto& [name, application] : applications_) {
    // Only live connections are listed; a failed one reports -1 and is left out of the front end's
    // poll set.
    if (application.connection && application.connection->descriptor() >= 0) {
      fds.push_back(application.connection->descriptor());
    }
  }
  return fds;
}

void DesktopSession::serve_pending(Clock::time_point now) {
  std::vector<std::string> failed;
  for (auto& [name, application] : applications_) {
    if (application.connection && !application.connection->serve_pending()) failed.push_back(name);
  }
  // Each failed connection's contexts are zeroed and created again once a later key reconnects.
  for (const std::string& name : failed) drop_connection(name, now);
}

void DesktopSession::end_context(
    std::map<std::string, std::unique_ptr<Context>, std::less<>>::iterator at) {
  Context& context = *at->second;
  auto application = applications_.find(context.application);
  // Destroyed on the server only when the context exists on a live connection; otherwise it is
  // just forgotten.
  if (context.server_context != 0 && application != applications_.end() &&
      application->second.connection) {
    application->second.connection->destroy_context(context.server_context);
  }
  // Copied before the erase, because the name lives in the context being erased.
  const std::string name = context.application;
  contexts_.erase(at);
  const bool last = std::none_of(contexts_.begin(), contexts_.end(),
                                 [&](const auto& entry) { return entry.second->application == name; });
  // The application's entry, with its connection, goes with its last context.
  if (last) applications_.erase(name);
}

void DesktopSession::expire_idle(Clock::time_point now) {
  for (auto at = contexts_.begin(); at != contexts_.end();) {
    // Taken before end_context erases the entry at `at`, which would invalidate that iterator.
    auto next = std::next(at);
    // The test is >=, so a context unused for exactly idle_limit is ended; the focused one never
    // is.
    if (at->first != focused_ && now - at->second->last_used >= options_.idle_limit) {
      end_context(at);
    }
    at = next;
  }
}

void DesktopSession::make_room() {
  // With max_contexts 8 and eight contexts, the least recently used context that lacks the focus
  // is ended. When every context has the focus, nothing is ended.
  if (contexts_.size() < options_.max_contexts) return;
  auto oldest = contexts_.end();
  for (auto at = contexts_.begin(); at != contexts_.end(); ++at) {
    if (at->first == focused_) continue;
    if (oldest == contexts_.end() || at->second->last_used < oldest->second->last_used) {
      oldest = at;
    }
  }
  if (oldest != contexts_.end()) end_context(oldest);
}

}  // namespace platform::imk
