#include "platform/desktop/desktop_session.h"

#include <signal.h>

#include <algorithm>

#include "platform/desktop/desktop_log.h"
#include "platform/imk/missing_server.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform::imk {

// Passes a context's texts on only while it has the focus: a late text of a window that lost
// it would land in the window that has it.
class FocusGate final : public DesktopSink {
 public:
  FocusGate(const DesktopSession& session, DesktopSink& sink, std::string id)
      : session_(session), sink_(sink), id_(std::move(id)) {}
  void show_preedit(const Preedit& preedit) override {
    if (session_.focused() == id_) sink_.show_preedit(preedit);
  }
  void commit_text(std::string_view text) override {
    if (session_.focused() == id_) sink_.commit_text(text);
  }
  void show_candidates(const CandidatePage& page) override {
    if (session_.focused() == id_) sink_.show_candidates(page);
  }

 private:
  const DesktopSession& session_;
  DesktopSink& sink_;
  std::string id_;
};

namespace {

constexpr char kBackspace = 0x7f;
// How often a held composition looks for the server being started, which says nothing when
// it begins to serve.
constexpr std::chrono::milliseconds kStartPoll{50};

bool is_backspace(const KeyStroke& key) { return key.characters == std::string(1, kBackspace); }
bool is_escape(const KeyStroke& key) { return key.key_code == kKeyEscape; }

// A key that types one printable ASCII character with no command modifier: what a composition
// is made of and what its letters are when no server converts them.
bool types_character(const KeyStroke& key) {
  return key.characters.size() == 1 && key.characters[0] >= 0x20 && key.characters[0] < 0x7f &&
         (key.modifier_flags & (kControlFlag | kOptionFlag | kCommandFlag)) == 0;
}

}  // namespace

// The letters the keys type, as an application without an input method would get them.
std::string typed_letters(const std::vector<KeyStroke>& keys) {
  std::string letters;
  for (const KeyStroke& key : keys) {
    if (is_backspace(key)) {
      if (!letters.empty()) letters.pop_back();
    } else if (types_character(key)) {
      letters += key.characters;
    }
  }
  return letters;
}

struct DesktopSession::Context {
  Context(const DesktopSession& session, DesktopSink& sink, const std::string& id,
          std::string application_name, double screen_height)
      : application(std::move(application_name)),
        gate(session, sink, id),
        document(gate, screen_height) {}
  std::string application;
  std::uint32_t server_context = 0;  // 0 until created on the current connection
  bool active = false;
  Clock::time_point last_used{};
  // The keys of the composition the application shows, from its first; they bring it back on
  // another server. Not `replayable` once part of it was committed.
  std::vector<KeyStroke> keys;
  bool replayable = true;
  // The composition is held (its letters shown) until a server answers or `hold_until`.
  bool holding = false;
  Clock::time_point hold_until{};
  // Whether the composition's window was sent the caret told after its first key.
  bool caret_followed = false;
  // Activated since the sink was last told (or the front end last asked for the menu).
  bool served_untold = false;
  // The server's menu as it answered the activation or a menu item, for the front end's next
  // look at it.
  std::optional<std::vector<MenuItem>> known_menu;
  FocusGate gate;
  DesktopDocument document;

  void end_composition() {
    keys.clear();
    replayable = true;
    holding = false;
    caret_followed = false;
  }
};

DesktopSession::DesktopSession(DesktopOptions options, DesktopSink& sink)
    : options_(std::move(options)), sink_(sink) {}

DesktopSession::~DesktopSession() {
  focus_out(Clock::now());
  while (!contexts_.empty()) end_context(contexts_.begin());
}

DesktopSession::Context* DesktopSession::focused_context() {
  auto found = contexts_.find(focused_);
  return found == contexts_.end() ? nullptr : found->second.get();
}

void DesktopSession::focus_in(std::string_view id, std::string_view application,
                              Clock::time_point now) {
  if (!focused_.empty() && focused_ != id) focus_out(now);
  auto found = contexts_.find(id);
  if (found == contexts_.end()) {
    make_room();
    const std::string key(id);
    found = contexts_
                .emplace(key, std::make_unique<Context>(*this, sink_, key, std::string(application),
                                                        options_.screen_height))
                .first;
  }
  found->second->last_used = now;
  focused_ = std::string(id);
  last_focused_ = focused_;
  ready_context(now);
  tell_served();
}

void DesktopSession::focus_out(Clock::time_point now) {
  Context* found = focused_context();
  focused_.clear();
  if (found == nullptr) return;
  Context& context = *found;
  // The application keeps or drops what it shows (nothing reaches it now that it lost the
  // focus); held letters are not typed again.
  const bool composing = context.document.composing() && !context.holding;
  context.end_composition();
  context.document.show_text("");
  auto application = applications_.find(context.application);
  if (!context.active || application == applications_.end() || !application->second.connection) {
    return;
  }
  Connection& connection = *application->second.connection;
  context.active = false;
  context.known_menu.reset();
  // Sent without waiting: the focus change's one wait is the next context's activation.
  check(context, connection.focus_out(context.server_context, composing), now);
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
  std::error_code error;
  if (!entry.pending) {
    ClientInfo info;
    info.application_path = application;
    info.supports_unicode = true;
    info.wants_candidates = options_.candidate_lists;
    entry.pending = Connection::connect_later(options_.connection_name, info,
                                              options_.reply_timeout, error);
    if (!entry.pending) {
      // Nobody serves the name: the server is started, and a later key finds it.
      if (error == std::errc::connection_refused) start_server(now);
      return nullptr;
    }
  }
  // A server that let a call time out is not waited on again until it answers.
  const std::chrono::milliseconds wait = stalled_ ? std::chrono::milliseconds(0)
                                                  : options_.reply_timeout;
  if (entry.pending->hello_answered(wait)) {
    entry.connection = std::move(entry.pending);
    answered_again();
    return entry.connection.get();
  }
  if (entry.pending->error() != std::errc::operation_in_progress) {
    entry.pending.reset();
  } else if (!stalled_) {
    stall(now);
  }
  return nullptr;
}

void DesktopSession::stall(Clock::time_point now) {
  desktop_log()("the input-method server did not answer within %lld ms: it is not waited on "
                "again until it answers",
                static_cast<long long>(options_.reply_timeout.count()));
  stalled_ = true;
  std::vector<std::string> live;
  for (const auto& [name, application] : applications_) {
    if (application.connection) live.push_back(name);
  }
  for (const std::string& name : live) drop_connection(name, now);
}

void DesktopSession::answered_again() {
  if (stalled_) desktop_log()("the input-method server answers again");
  stalled_ = false;
  server_answered_ = true;
}

void DesktopSession::start_server(Clock::time_point now) {
  if (options_.server_bundle_identifier.empty()) return;
  if (server_pid_) {
    // One being started is given its time.
    if (now < server_started_at_ + options_.hold_limit && ::kill(*server_pid_, 0) == 0) return;
    // One that ended without ever answering is started again later and later; after one that
    // served, at once.
    if (server_answered_) {
      restart_delay_ = std::chrono::milliseconds(0);
    } else if (!restart_delay_grown_) {
      restart_delay_ = std::clamp(restart_delay_ * 2, options_.first_restart_delay,
                                  options_.max_restart_delay);
      restart_delay_grown_ = true;
    }
    if (now < server_started_at_ + restart_delay_) return;
  }
  std::optional<std::filesystem::path> program = server_program(options_.server_bundle_identifier);
  if (!program) {
    // Asked again at each key: said once.
    if (!told_no_server_program_) {
      desktop_log()("%s", missing_server_text(options_.connection_name,
                                              options_.server_bundle_identifier)
                              .c_str());
    }
    told_no_server_program_ = true;
    return;
  }
  told_no_server_program_ = false;
  std::error_code error;
  const std::vector<std::string> environment = options_.server_environment.empty()
                                                   ? process::environment_with({})
                                                   : options_.server_environment;
  server_pid_ = process::launch_detached(*program, {}, environment, options_.server_log, error);
  if (!server_pid_) {
    desktop_log()("cannot start the server %s: %s", program->c_str(), error.message().c_str());
  }
  server_started_at_ = now;
  server_answered_ = false;
  restart_delay_grown_ = false;
}

void DesktopSession::drop_connection(const std::string& application, Clock::time_point now) {
  Application& entry = applications_[application];
  const bool timed_out = entry.connection && entry.connection->error() == std::errc::timed_out;
  // A time-out is said by stall(), which also drops the connections still alive.
  if (entry.connection && !timed_out && !stalled_) {
    desktop_log()("the server of %s went away; another is started",
                  application.empty() ? "an unnamed application" : application.c_str());
  }
  entry.connection.reset();
  if (timed_out) stall(now);
  for (auto& [id, context] : contexts_) {
    if (context->application != application) continue;
    context->server_context = 0;
    context->active = false;
    const bool composing = context->document.composing() || !context->keys.empty();
    if (id == focused_ && composing && !context->holding) start_holding(*context, now);
  }
}

void DesktopSession::start_holding(Context& context, Clock::time_point now) {
  if (!context.replayable) {
    // Part of it was committed: the rest cannot be typed again, and goes as shown, without
    // the separators between its syllables.
    std::string rest = context.document.marked_text();
    std::erase(rest, '\'');
    context.document.show_text("");
    context.end_composition();
    if (!rest.empty()) context.gate.commit_text(rest);
    return;
  }
  context.holding = true;
  context.hold_until = now + options_.hold_limit;
  // What the application showed came from the server: it shows the letters typed instead.
  context.document.show_text(typed_letters(context.keys));
  if (!stalled_) start_server(now);
}

bool DesktopSession::resume(Context& context, Clock::time_point now) {
  if (ready_context(now, true) != &context) return false;
  std::vector<KeyStroke> keys = std::exchange(context.keys, {});
  context.holding = false;
  context.document.show_text("");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (send_key(context, keys[i], now)) continue;
    // Gone again: the keys not yet typed join those typed so far, held for the next server.
    if (!context.holding) start_holding(context, now);
    const std::vector<KeyStroke> rest(keys.begin() + static_cast<long>(i), keys.end());
    if (!context.holding) {
      context.gate.commit_text(typed_letters(rest));
      return false;
    }
    context.keys.insert(context.keys.end(), rest.begin(), rest.end());
    context.document.show_text(typed_letters(context.keys));
    return false;
  }
  return true;
}

void DesktopSession::give_up(Context& context) {
  const std::string letters = typed_letters(context.keys);
  context.document.show_text("");
  context.end_composition();
  if (!letters.empty()) context.gate.commit_text(letters);
}

bool DesktopSession::hold_key(Context& context, const KeyStroke& key) {
  context.keys.push_back(key);
  if (types_character(key) || is_backspace(key)) {
    const std::string letters = typed_letters(context.keys);
    context.document.show_text(letters);
    if (letters.empty()) context.end_composition();
    return true;
  }
  context.keys.pop_back();
  if (is_escape(key)) {
    // Escape cancels a composition, with a server or without: nothing of it is typed.
    context.document.show_text("");
    context.end_composition();
    return true;
  }
  // Any other key ends the composition: its letters are typed, then the key reaches the
  // application.
  give_up(context);
  return false;
}

std::optional<bool> DesktopSession::send_key(Context& context, const KeyStroke& key,
                                             Clock::time_point now) {
  Connection& connection = connection_of(context);
  const std::size_t commits = context.document.commits();
  std::optional<bool> handled = connection.key_down(context.server_context, key);
  if (!handled) {
    check(context, false, now);
    return std::nullopt;
  }
  if (!context.document.composing()) {
    context.end_composition();
  } else if (context.document.commits() != commits) {
    context.keys.clear();
    context.replayable = false;
  } else if (*handled) {
    context.keys.push_back(key);
  }
  return handled;
}

Connection& DesktopSession::connection_of(const Context& context) {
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

DesktopSession::Context* DesktopSession::ready_context(Clock::time_point now, bool holding) {
  Context* found = focused_context();
  if (found == nullptr || found->holding != holding) return nullptr;
  Context& context = *found;
  Connection* connection = connection_for(context.application, now);
  if (connection == nullptr) return nullptr;
  if (!context.active) {
    // One call makes the context when it has none, activates it and brings its menu.
    std::optional<Connection::Focused> focused =
        connection->focus_in(context.server_context, context.document, caps_lock_);
    if (!focused || focused->context == 0) {
      check(context, false, now);
      return nullptr;
    }
    context.server_context = focused->context;
    context.active = true;
    context.known_menu = std::move(focused->menu);
    context.served_untold = true;
  }
  return &context;
}

bool DesktopSession::key_event(std::uint32_t keysym, std::uint32_t key_id, std::uint32_t x_state,
                               bool released, Clock::time_point now) {
  const bool taken = take_key(keysym, key_id, x_state, released, now);
  tell_served();
  return taken;
}

void DesktopSession::tell_served() {
  Context* context = focused_context();
  if (context == nullptr || !context->active || !context->served_untold) return;
  context->served_untold = false;
  sink_.focused_context_served();
}

bool DesktopSession::take_key(std::uint32_t keysym, std::uint32_t key_id, std::uint32_t x_state,
                              bool released, Clock::time_point now) {
  std::optional<FlagsChange> change = modifiers_.change(keysym, x_state, released);
  if (change) caps_lock_ = (change->modifier_flags & kCapsLockFlag) != 0;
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
  Context* focused = focused_context();
  if (focused != nullptr) {
    focused->last_used = now;
    // A key may change the modes the menu shows.
    focused->known_menu.reset();
  }
  if (focused != nullptr && focused->holding && !resume(*focused, now)) {
    // No server yet: a modifier changes nothing held, a key joins the composition.
    if (change) return false;
    const bool handled = focused->holding && hold_key(*focused, *key);
    held_[key_id] = handled;
    return handled;
  }
  Context* context = ready_context(now);
  if (context == nullptr) return false;
  std::optional<bool> handled;
  if (change) {
    handled = connection_of(*context).flags_changed(context->server_context,
                                                    change->modifier_flags, change->key_code);
    if (!check(*context, handled.has_value(), now)) return false;
    if (!context->document.composing()) context->end_composition();
    return *handled;
  }
  handled = send_key(*context, *key, now);
  // A key the server did not answer joins the composition held for the next server, when
  // there is one.
  const bool taken = handled ? *handled : context->holding && hold_key(*context, *key);
  held_[key_id] = taken;
  return taken;
}

void DesktopSession::reset() {
  Context* context = focused_context();
  if (context == nullptr) return;
  const bool composing = context->document.composing() || context->holding;
  context->end_composition();
  context->document.show_text("");
  if (!context->active || !composing) return;
  check(*context, connection_of(*context).discard_composition(context->server_context),
        Clock::now());
}

void DesktopSession::set_caret(double x, double y, double width, double height) {
  Context* context = focused_context();
  if (context == nullptr) return;
  const std::optional<Rect> before = context->document.line_rect(0);
  context->document.set_caret(x, y, width, height);
  // A bus tells the caret after the application showed the key's marked text: the first
  // composition of a context went out with no caret, and one whose window moved with a stale
  // one. The server hears of the first caret that differs at once, without waiting, so its
  // window moves there; later ones leave the window where the composition began.
  if (!context->active || context->holding || context->caret_followed ||
      !context->document.composing() || context->document.line_rect(0) == before) {
    return;
  }
  auto application = applications_.find(context->application);
  if (application != applications_.end() && application->second.connection) {
    context->caret_followed = application->second.connection->caret_moved(context->server_context);
  }
}

std::vector<MenuItem> DesktopSession::menu() {
  Context* context = ready_context(Clock::now());
  if (context == nullptr) return {};
  // The front end has the menu in hand: the sink need not be told.
  context->served_untold = false;
  if (context->known_menu) return *std::exchange(context->known_menu, std::nullopt);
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
    if (last != contexts_.end() && last->second->server_context != 0 &&
        connection_for(last->second->application, Clock::now()) != nullptr) {
      context = last->second.get();
    }
  }
  if (context == nullptr) return;
  std::vector<MenuItem> after;
  context->known_menu.reset();
  if (check(*context,
            connection_of(*context).invoke_menu_item(context->server_context, tag, &after),
            Clock::now())) {
    context->known_menu = std::move(after);
  }
}

std::vector<int> DesktopSession::descriptors() const {
  std::vector<int> fds;
  for (const auto& [name, application] : applications_) {
    for (const auto* connection : {application.connection.get(), application.pending.get()}) {
      if (connection != nullptr && connection->descriptor() >= 0) {
        fds.push_back(connection->descriptor());
      }
    }
  }
  return fds;
}

void DesktopSession::serve_pending(Clock::time_point now) {
  std::vector<std::string> failed;
  bool answered = false;
  for (auto& [name, application] : applications_) {
    if (application.connection && !application.connection->serve_pending()) failed.push_back(name);
    if (application.pending) {
      if (application.pending->hello_answered(std::chrono::milliseconds(0))) {
        application.connection = std::move(application.pending);
        answered_again();
        answered = true;
      } else if (application.pending->error() != std::errc::operation_in_progress) {
        // The stalled server went away: the next one is started.
        application.pending.reset();
        stalled_ = false;
        answered = true;
      }
    }
  }
  for (const std::string& name : failed) drop_connection(name, now);
  if (answered) {
    tick(now);
    // A server that answered between keys serves the focused context at once.
    Context* context = focused_context();
    if (context != nullptr && !context->active && !context->holding) ready_context(now);
  }
  tell_served();
}

std::optional<DesktopSession::Clock::time_point> DesktopSession::wake_at() const {
  auto found = contexts_.find(focused_);
  if (found == contexts_.end() || !found->second->holding) return std::nullopt;
  auto application = applications_.find(found->second->application);
  // A connection awaiting its hello wakes the loop itself when the answer comes.
  const bool watched = application != applications_.end() && application->second.pending;
  const Clock::time_point poll = Clock::now() + kStartPoll;
  return watched ? found->second->hold_until : std::min(poll, found->second->hold_until);
}

void DesktopSession::tick(Clock::time_point now) {
  Context* context = focused_context();
  if (context == nullptr || !context->holding) return;
  if (!resume(*context, now) && now >= context->hold_until) give_up(*context);
  tell_served();
}

void DesktopSession::end_context(
    std::map<std::string, std::unique_ptr<Context>, std::less<>>::iterator at) {
  Context& context = *at->second;
  auto application = applications_.find(context.application);
  if (context.server_context != 0 && application != applications_.end() &&
      application->second.connection) {
    application->second.connection->destroy_context(context.server_context);
  }
  const std::string name = context.application;
  contexts_.erase(at);
  const bool last = std::none_of(contexts_.begin(), contexts_.end(),
                                 [&](const auto& entry) { return entry.second->application == name; });
  if (last) applications_.erase(name);
}

void DesktopSession::expire_idle(Clock::time_point now) {
  for (auto at = contexts_.begin(); at != contexts_.end();) {
    auto next = std::next(at);
    if (at->first != focused_ && now - at->second->last_used >= options_.idle_limit) {
      end_context(at);
    }
    at = next;
  }
}

void DesktopSession::make_room() {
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
