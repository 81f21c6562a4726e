#include "ibus_engine.h"

#include <glib-unix.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ibus_caret.h"
#include "ibus_lookup.h"
#include "ibus_properties.h"
#include "platform/desktop/candidate_click.h"
#include "platform/desktop/loop_sources.h"
#include "platform/imk/candidate_page.h"

namespace kep_ibus {
namespace {

using platform::imk::DesktopSession;
using Clock = DesktopSession::Clock;

// IBus's stand-in for "no application focused": no context of the server is made for it.
constexpr std::string_view kPlaceholderClient = "fake";
// The client name of Qt's IBus module, which commits the marked text it shows itself when a
// click or a focus change resets it, and only then asks IBus to reset.
constexpr std::string_view kQtClient = "QIBusInputContext";

// A source of the default main context, removed with its handle.
class GSourceHandle {
 public:
  explicit GSourceHandle(guint id) : id_(id) {}
  GSourceHandle(GSourceHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GSourceHandle& operator=(GSourceHandle&&) = delete;
  ~GSourceHandle() {
    if (id_ != 0) g_source_remove(id_);
  }

 private:
  guint id_;
};

gboolean serve_connection(gint, GIOCondition, gpointer);
gboolean wake_session(gpointer);

// The one session of the program; the texts of the focused context go to the engine object
// that IBus last gave that context's focus or keys.
class Frontend final : public platform::imk::DesktopSink {
 public:
  explicit Frontend(const platform::imk::DesktopOptions& options)
      : session(options, *this),
        sources_(
            [](int fd) {
              return GSourceHandle(g_unix_fd_add(
                  fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), serve_connection,
                  nullptr));
            },
            [](std::chrono::microseconds delay) {
              return GSourceHandle(g_timeout_add(
                  static_cast<guint>(std::chrono::ceil<std::chrono::milliseconds>(delay).count()),
                  wake_session, nullptr));
            }) {}

  void show_preedit(const platform::imk::Preedit& preedit) override;
  void commit_text(std::string_view text) override;
  // The server's page in the focused context's lookup table; hidden for a page without
  // candidates.
  void show_candidates(const platform::imk::CandidatePage& page) override;
  // Watches every connection of the session, and nothing else, from the main loop.
  void watch_connections();
  void focused_context_served() override { show_menu(); }
  void show_menu();
  // The focus moved: the table shown so far goes (the session passes on only the focused
  // context's pages).
  void focus_changed() { hide_page(); }
  // A click on the shown table's `index`th candidate: its digit, as if typed under the Caps
  // Lock of `x_state` (other modifiers held while clicking do not change the digit).
  void select_candidate(guint index, std::uint32_t x_state);
  void engine_destroyed(IBusEngine* destroyed);
  // The session's deadline came; its timer goes at the sync that follows.
  void wake_fired() {
    session.tick(Clock::now());
    watch_connections();
  }

  DesktopSession session;
  IBusEngine* engine = nullptr;
  // Whether the focused client commits the shown marked text itself at a reset (Qt's module).
  bool client_commits_preedit = false;
  // How many menus were registered so far.
  std::size_t menus_shown = 0;

 private:
  void hide_page();
  // What was shown goes from memory only (its engine is gone).
  void forget_page();

  platform::imk::LoopSources<GSourceHandle> sources_;
  std::optional<platform::imk::CandidatePage> shown_page_;
  // The page position last shown as the auxiliary text of `shown_on_` ("" when hidden).
  std::string shown_position_;
  IBusEngine* shown_on_ = nullptr;
};

Frontend* frontend = nullptr;

void Frontend::show_preedit(const platform::imk::Preedit& preedit) {
  if (engine == nullptr) return;
  IBusText* text = ibus_text_new_from_string(preedit.text.c_str());
  const guint length = g_utf8_strlen(preedit.text.c_str(), -1);
  using platform::imk::Underline;
  if (preedit.underline != Underline::None && length > 0) {
    ibus_text_append_attribute(text, IBUS_ATTR_TYPE_UNDERLINE,
                               preedit.underline == Underline::Thick ? IBUS_ATTR_UNDERLINE_DOUBLE
                                                                     : IBUS_ATTR_UNDERLINE_SINGLE,
                               0, length);
  }
  // At a focus change the application keeps the text it shows, as the server would have
  // committed it; the server's composition is discarded meanwhile. A client that commits it
  // itself must not have IBus commit it again, at the caret the click moved.
  ibus_engine_update_preedit_text_with_mode(
      engine, text, preedit.cursor, length > 0,
      client_commits_preedit ? IBUS_ENGINE_PREEDIT_CLEAR : IBUS_ENGINE_PREEDIT_COMMIT);
}

void Frontend::commit_text(std::string_view text) {
  if (engine == nullptr || text.empty()) return;
  ibus_engine_commit_text(engine, ibus_text_new_from_string(std::string(text).c_str()));
}

gboolean serve_connection(gint, GIOCondition, gpointer) {
  frontend->session.serve_pending(Clock::now());
  frontend->watch_connections();
  return G_SOURCE_CONTINUE;
}

gboolean wake_session(gpointer) {
  // The sync after the session's tick removes this source (GLib allows that from within it).
  frontend->wake_fired();
  return G_SOURCE_CONTINUE;
}

void Frontend::watch_connections() { sources_.sync(session, Clock::now()); }

void Frontend::show_menu() {
  if (engine == nullptr) return;
  ibus_engine_register_properties(engine, properties_for_menu(session.menu()));
  ++menus_shown;
}

void Frontend::show_candidates(const platform::imk::CandidatePage& page) {
  IBusLookupTable* table = engine != nullptr ? lookup_table_for(page) : nullptr;
  if (table == nullptr) {
    hide_page();
    return;
  }
  if (shown_on_ != nullptr && shown_on_ != engine) hide_page();
  shown_page_ = page;
  shown_on_ = engine;
  ibus_engine_update_lookup_table(engine, table, TRUE);
  // Every signal before the key's reply delays it: the position goes only when it changed
  // (with no table shown, no engine shows one).
  std::string position = platform::imk::candidate_page_position(page);
  if (position == shown_position_) return;
  ibus_engine_update_auxiliary_text(engine, ibus_text_new_from_string(position.c_str()),
                                    !position.empty());
  shown_position_ = std::move(position);
}

void Frontend::hide_page() {
  if (shown_on_ != nullptr) {
    ibus_engine_hide_lookup_table(shown_on_);
    if (!shown_position_.empty()) ibus_engine_hide_auxiliary_text(shown_on_);
  }
  forget_page();
}

void Frontend::forget_page() {
  shown_on_ = nullptr;
  shown_page_.reset();
  shown_position_.clear();
}

void Frontend::select_candidate(guint index, std::uint32_t x_state) {
  if (!shown_page_) return;
  if (!platform::imk::click_candidate(session, *shown_page_, index, x_state, Clock::now())) {
    return;
  }
  watch_connections();
}

void Frontend::engine_destroyed(IBusEngine* destroyed) {
  if (engine == destroyed) engine = nullptr;
  if (shown_on_ == destroyed) forget_page();
}

gboolean expire_idle(gpointer) {
  frontend->session.expire_idle(Clock::now());
  frontend->watch_connections();
  return G_SOURCE_CONTINUE;
}

// The program behind a client name such as "gtk3-im:gedit"; the name itself when it has no
// kind in front.
std::string application_of(const char* client) {
  std::string_view name = client == nullptr ? "" : client;
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The X state as the key table reads it: IBus reports Super as a bit of its own.
std::uint32_t x_state_of(guint state) {
  std::uint32_t x_state = state & (IBUS_SHIFT_MASK | IBUS_LOCK_MASK | IBUS_CONTROL_MASK |
                                   IBUS_MOD1_MASK | IBUS_MOD4_MASK);
  if ((state & IBUS_SUPER_MASK) != 0) x_state |= platform::imk::kXMod4Mask;
  return x_state;
}

}  // namespace
}  // namespace kep_ibus

// The GObject type, with the C names GObject's macros make.
struct KepEngine {
  IBusEngine parent;
};
struct KepEngineClass {
  IBusEngineClass parent;
};
G_DEFINE_TYPE(KepEngine, kep_engine, IBUS_TYPE_ENGINE)

namespace {

using kep_ibus::frontend;

gboolean process_key_event(IBusEngine* engine, guint keyval, guint keycode, guint state) {
  frontend->engine = engine;
  if (frontend->session.focused().empty()) {
    // An engine chosen while an application has the focus gets that application's keys without
    // a focus_in_id: its context goes by the engine object until IBus names one.
    frontend->session.focus_in(ibus_service_get_object_path(IBUS_SERVICE(engine)), "",
                               kep_ibus::Clock::now());
    frontend->focus_changed();
  }
  const bool handled = frontend->session.key_event(
      keyval, keycode, kep_ibus::x_state_of(state), (state & IBUS_RELEASE_MASK) != 0,
      kep_ibus::Clock::now());
  frontend->watch_connections();
  return handled ? TRUE : FALSE;
}

void focus_in_id(IBusEngine* engine, const gchar* object_path, const gchar* client) {
  if (client != nullptr && client == kep_ibus::kPlaceholderClient) return;
  frontend->engine = engine;
  frontend->client_commits_preedit = client != nullptr && client == kep_ibus::kQtClient;
  // IBus moves the engine between applications: the menu of the context focused before goes,
  // replaced by this one's when the server serves it at once, else emptied until it does.
  const std::size_t menus_shown = frontend->menus_shown;
  frontend->session.focus_in(object_path, kep_ibus::application_of(client),
                             kep_ibus::Clock::now());
  if (frontend->menus_shown == menus_shown) {
    ibus_engine_register_properties(engine, kep_ibus::properties_for_menu({}));
  }
  frontend->focus_changed();
  frontend->watch_connections();
}

void focus_out_id(IBusEngine*, const gchar* object_path) {
  if (frontend->session.focused() == object_path) {
    frontend->session.focus_out(kep_ibus::Clock::now());
    frontend->focus_changed();
  }
  frontend->watch_connections();
}

void reset(IBusEngine* engine) {
  frontend->engine = engine;
  frontend->session.reset();
  frontend->watch_connections();
}

void disable(IBusEngine*) {
  frontend->session.focus_out(kep_ibus::Clock::now());
  frontend->focus_changed();
  frontend->watch_connections();
}

void set_cursor_location(IBusEngine* engine, gint x, gint y, gint width, gint height) {
  const kep_ibus::Caret caret =
      kep_ibus::session_caret({x, y, width, height}, engine->client_capabilities);
  frontend->session.set_caret(caret.x, caret.y, caret.width, caret.height);
}

void property_activate(IBusEngine* engine, const gchar* name, guint) {
  std::optional<int> tag = kep_ibus::tag_of_property(name);
  if (!tag) return;
  frontend->engine = engine;
  frontend->session.invoke_menu_item(*tag);
  frontend->show_menu();
  frontend->watch_connections();
}

void candidate_clicked(IBusEngine* engine, guint index, guint, guint state) {
  frontend->engine = engine;
  frontend->select_candidate(index, kep_ibus::x_state_of(state));
}

void destroy(IBusObject* object) {
  if (frontend != nullptr) frontend->engine_destroyed(IBUS_ENGINE(object));
  IBUS_OBJECT_CLASS(kep_engine_parent_class)->destroy(object);
}

}  // namespace

static void kep_engine_init(KepEngine*) {}

static void kep_engine_class_init(KepEngineClass* klass) {
  IBusEngineClass* engine = IBUS_ENGINE_CLASS(klass);
  engine->process_key_event = process_key_event;
  engine->focus_in_id = focus_in_id;
  engine->focus_out_id = focus_out_id;
  engine->reset = reset;
  engine->disable = disable;
  engine->set_cursor_location = set_cursor_location;
  engine->property_activate = property_activate;
  engine->candidate_clicked = candidate_clicked;
  IBUS_OBJECT_CLASS(klass)->destroy = destroy;
}

namespace kep_ibus {

GType engine_type() { return kep_engine_get_type(); }

void set_up(const platform::imk::DesktopOptions& options) {
  frontend = new Frontend(options);  // lives as long as the program
  g_timeout_add_seconds(static_cast<guint>(platform::imk::kIdleCheckInterval.count()), expire_idle,
                        nullptr);
}

IBusEngine* create_engine(GDBusConnection* connection, const char* engine_name) {
  static int engines = 0;
  gchar* path = g_strdup_printf("/org/freedesktop/IBus/Engine/KEP/%d", ++engines);
  auto* engine = IBUS_ENGINE(g_object_new(engine_type(), "engine-name", engine_name,
                                          "object-path", path, "connection", connection,
                                          "has-focus-id", TRUE, nullptr));
  g_free(path);
  return engine;
}

}  // namespace kep_ibus
