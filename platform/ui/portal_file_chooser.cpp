/*
 * Asks the desktop portal's file chooser, over the session bus, for files or folders on a thread
 * of its own. The constructor gives that thread a shared Exchange. Exchange::ask connects to the
 * bus, checks that the portal's name has an owner, subscribes to the request's Response signal,
 * calls OpenFile, then runs a private main loop until a response arrives or the question is
 * cancelled. A failure becomes an answer carrying only its reason in why. The destructor cancels
 * and joins the thread, and only an answer not cancelled by then is posted to the handler.
 */
#include "platform/ui/portal_file_chooser.h"

#include <gio/gio.h>

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace platform::ui {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// The portal's Response codes.
constexpr guint32 kResponseSuccess = 0;
constexpr guint32 kResponseCancelled = 1;

// "*.[sS][cC][eE][lL]": the panel compares extensions regardless of ASCII case.
std::string pattern_of(const std::string& type) {
  // Letters become a bracket pair, lower case then upper; other characters are copied, so "mp3"
  // gives "*.[mM][pP]3".
  std::string pattern = "*.";
  for (char c : type) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// a(sa(us)): one filter, named by the types, a glob per type; nullptr for no types.
GVariant* filters_variant(const std::vector<std::string>& types) {
  // With no types, ask adds no filters option and portal_filters_text returns an empty string.
  if (types.empty()) return nullptr;
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  std::string name;
  for (const std::string& type : types) {
    g_variant_builder_add(&patterns, "(us)", 0u, pattern_of(type).c_str());
    if (!name.empty()) name += ", ";
    // The filter is named by the types joined with ", ": {"png", "jpg"} names it "png, jpg".
    name += type;
  }
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  g_variant_builder_add(&filters, "(sa(us))", name.c_str(), &patterns);
  return g_variant_builder_end(&filters);
}

std::string error_text(GError* error) {
  // Takes ownership of the error and frees it; a null error gives "unknown error".
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

FileChooserAnswer unavailable(std::string why) {
  FileChooserAnswer answer;
  answer.why = std::move(why);
  return answer;
}

}  // namespace

std::string portal_filters_text(const std::vector<std::string>& types) {
  GVariant* filters = filters_variant(types);
  if (filters == nullptr) return {};
  // The built variant is floating, so it is sunk before printing and released after.
  g_variant_ref_sink(filters);
  gchar* printed = g_variant_print(filters, FALSE);
  std::string text = printed;
  g_free(printed);
  g_variant_unref(filters);
  return text;
}

// What the asking thread works with; the object's thread only cancels it.
struct PortalFileChooser::Exchange {
  FileChooserQuestion question;
  // A context and loop of the exchange's own, pushed as the thread default while asking, so bus
  // signals subscribed during ask are dispatched to this loop and not to the program's.
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GCancellable* cancellable = g_cancellable_new();
  FileChooserAnswer answer;
  // Set by the first well-formed Response. Once the loop ends, it tells an answer from a
  // cancellation.
  bool answered = false;

  ~Exchange() {
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  FileChooserAnswer ask();
  static void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar*, GVariant* parameters, gpointer self);
};

void PortalFileChooser::Exchange::on_response(GDBusConnection*, const gchar*, const gchar*,
                                              const gchar*, const gchar*, GVariant* parameters,
                                              gpointer self) {
  auto& exchange = *static_cast<Exchange*>(self);
  // A response of another shape is ignored and the loop keeps running.
  if (exchange.answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  exchange.answered = true;
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  FileChooserAnswer& answer = exchange.answer;
  if (response == kResponseSuccess) {
    answer.outcome = FileChooserAnswer::Outcome::Chosen;
    const gchar** uris = nullptr;
    if (g_variant_lookup(results, "uris", "^a&s", &uris)) {
      for (const gchar** uri = uris; *uri != nullptr; ++uri) {
        // Only local files can be opened; another URI is passed on as it is and refused.
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        answer.paths.emplace_back(path != nullptr ? path : *uri);
        g_free(path);
      }
      g_free(uris);
    }
    // A success that named no file is reported as unavailable, not as chosen.
    if (answer.paths.empty()) answer = unavailable("the file chooser answered no file");
  } else if (response == kResponseCancelled) {
    answer.outcome = FileChooserAnswer::Outcome::Cancelled;
  } else {
    answer = unavailable("the file chooser ended without an answer");
  }
  g_variant_unref(results);
  // Quitting hands control back to ask, which removes the subscription.
  g_main_loop_quit(exchange.loop);
}

FileChooserAnswer PortalFileChooser::Exchange::ask() {
  // Without a session bus address, the question fails at once and no connection is made.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return unavailable("no session bus");
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, &error);
  if (bus == nullptr) return unavailable("the session bus: " + error_text(error));
  // Nobody is started to answer: a desktop without a portal gets the panel's own browser.
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kPortalName), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
  if (owned == nullptr) {
    g_object_unref(bus);
    return unavailable("the session bus: " + error_text(error));
  }
  gboolean has_owner = FALSE;
  g_variant_get(owned, "(b)", &has_owner);
  g_variant_unref(owned);
  if (!has_owner) {
    g_object_unref(bus);
    return unavailable("no desktop portal on the session bus");
  }

  // The request's path is known before the call, so its answer cannot come before the
  // subscription.
  static std::atomic<unsigned> next_token{1};
  // Tokens count up across the program: the third question asked sends "kep3".
  const std::string token = "kep" + std::to_string(next_token++);
  // The bus's unique name without its leading ':' and with dots as underscores, e.g. ":1.42"
  // becomes "1_42", as the portal uses it in the request path.
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;
  guint subscription = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kRequest, "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_response, this, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(question.multiple));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(question.folders));
  if (!question.accept_label.empty()) {
    g_variant_builder_add(&options, "{sv}", "accept_label",
                          g_variant_new_string(question.accept_label.c_str()));
  }
  if (GVariant* filters = filters_variant(question.types)) {
    g_variant_builder_add(&options, "{sv}", "filters", filters);
  }
  if (!question.current_folder.empty()) {
    g_variant_builder_add(&options, "{sv}", "current_folder",
                          g_variant_new_bytestring(question.current_folder.c_str()));
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, kFileChooser, "OpenFile",
      g_variant_new("(ssa{sv})", "", question.title.c_str(), &options), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error);
  // A failed call unsubscribes and returns before any loop is run.
  if (reply == nullptr) {
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);
    return unavailable("the file chooser: " + error_text(error));
  }
  const gchar* given = nullptr;
  g_variant_get(reply, "(&o)", &given);
  if (handle != given) {
    // A portal older than handle tokens names its own request.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    handle = given;
    subscription = g_dbus_connection_signal_subscribe(
        bus, kPortalName, kRequest, "Response", handle.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, this, nullptr);
  }
  g_variant_unref(reply);

  // Until the answer, or the cancellation by the panel that asked.
  GSource* cancelled = g_cancellable_source_new(cancellable);
  // The cancellable's source quits the loop when the panel cancels, so the loop ends on either an
  // answer or a cancellation.
  g_source_set_callback(
      cancelled,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop, nullptr);
  g_source_attach(cancelled, context);
  g_main_loop_run(loop);
  g_source_destroy(cancelled);
  g_source_unref(cancelled);
  // The subscription goes before answered is read, so no response can arrive between that check
  // and the Close call.
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  if (!answered) {
    // The panel ended first: the desktop's dialog goes too.
    g_dbus_connection_call(bus, kPortalName, handle.c_str(), kRequest, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    // Close is sent without waiting for a reply, so it is flushed before the connection is
    // released.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    answer = unavailable("the question was withdrawn");
  }
  g_object_unref(bus);
  return answer;
}

PortalFileChooser::PortalFileChooser(RunLoop& loop, FileChooserQuestion question,
                                     AnswerHandler on_answer)
    : exchange_(std::make_shared<Exchange>()), answers_(loop) {
  exchange_->question = std::move(question);
  // The thread holds its own reference to the exchange and uses this only to post through
  // answers_; the destructor's join keeps this alive while the thread runs.
  thread_ = std::thread([exchange = exchange_, this, on_answer = std::move(on_answer)] {
    g_main_context_push_thread_default(exchange->context);
    FileChooserAnswer answer = exchange->ask();
    g_main_context_pop_thread_default(exchange->context);
    // A question cancelled by the time ask returns posts nothing.
    if (g_cancellable_is_cancelled(exchange->cancellable)) return;
    // Posted through answers_, which was built on the given RunLoop, so the handler does not run
    // on this thread.
    answers_.post([on_answer, answer = std::move(answer)] { on_answer(answer); });
  });
}

PortalFileChooser::~PortalFileChooser() {
  // The cancellable reaches the bus connection, both blocking calls and the main loop in ask, so
  // cancelling lets the thread end and the join return.
  g_cancellable_cancel(exchange_->cancellable);
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform::ui
