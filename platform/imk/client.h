// The client side of the input-method framework: what an application links to reach the input
// method. A Connection talks to the server named by its connection name; each Document is one
// input context. While a call waits for its answer, or while serve_for() waits, the library
// applies the server's marked and inserted text to the document and answers the server's
// queries from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/imk/input_method.h"
#include "platform/imk/keys.h"

namespace platform::imk {

// The application's side of one input context.
class Document {
 public:
  virtual ~Document() = default;
  virtual void set_marked_text(std::string_view text, Range selection, Range replacement,
                               MarkedTextStyle style) = 0;
  virtual void insert_text(std::string_view text, Range replacement) = 0;
  // Query answers; nullopt answers "none".
  virtual std::optional<Range> selected_range() = 0;
  virtual std::optional<std::string> substring(Range range) = 0;
  virtual std::optional<Rect> line_rect(std::uint64_t index) = 0;
  // Whether line_rect answers alike for every character and whatever the marked text (a
  // desktop bus tells only the caret's rectangle): its answer then travels with each key, so
  // the server need not ask for it while the application waits.
  virtual bool line_rect_is_fixed() const { return false; }
  // A keyboard layout the server asked for (only when the client declared it can override).
  virtual void override_keyboard(std::string_view /*layout*/) {}
  // The candidates the server shows now (only when the client asked for them in its hello);
  // none hides them.
  virtual void show_candidates(const CandidatePage& /*page*/) {}
};

class Connection {
 public:
  // Connects to the server serving `connection_name` and says hello with `info`. Fails with
  // std::errc::connection_refused when nobody serves the name; with `start_server` set, the
  // server program of `server_bundle_identifier` is then started from its bundle (under the
  // root prefix) and waited for up to `start_timeout`. A start_timeout of 0 does not wait: the
  // call fails with operation_in_progress once the server is started, and a later connect
  // finds it (for a caller that must not block, such as a desktop front end).
  struct Options {
    bool start_server = false;
    std::string server_bundle_identifier;
    std::chrono::milliseconds start_timeout{5000};
    // How long a call waits for the server's answer before it fails with timed_out and the
    // connection is closed. Generous by default: the server may reload its data on activation
    // and ask several queries of its own first. A front end for every application on a desktop
    // sets it well under a second, so that a stalled server costs one slow key.
    std::chrono::milliseconds reply_timeout{10000};
  };
  static std::unique_ptr<Connection> connect(std::string_view connection_name,
                                             const ClientInfo& info, std::error_code& error);
  static std::unique_ptr<Connection> connect(std::string_view connection_name,
                                             const ClientInfo& info, const Options& options,
                                             std::error_code& error);
  // Connects and sends the hello without waiting for its answer, for a caller that must never
  // wait on a server that may have stopped: hello_answered() tells when the answer came. Fails
  // as connect() does when nobody serves the name; starts no server.
  static std::unique_ptr<Connection> connect_later(std::string_view connection_name,
                                                   const ClientInfo& info,
                                                   std::chrono::milliseconds reply_timeout,
                                                   std::error_code& error);
  virtual ~Connection() = default;

  // Whether the server answered the hello, waiting up to `wait` for it (and applying what else
  // arrives meanwhile). False while it is awaited (error() is operation_in_progress) and when
  // the connection failed or the hello was refused. A call made before the answer waits for it
  // first, within the reply time-out.
  virtual bool hello_answered(std::chrono::milliseconds wait) = 0;

  // Contexts. The document must outlive its context. 0 when the server refused the context.
  virtual std::uint32_t create_context(Document& document) = 0;
  virtual void destroy_context(std::uint32_t context) = 0;

  // Each call below returns false (or nullopt) when the connection failed; error() says why.
  virtual bool activate(std::uint32_t context, bool caps_lock_on) = 0;
  virtual bool deactivate(std::uint32_t context, DeactivationReason reason,
                          std::string_view new_input_source = {}) = 0;
  // The server's "handled" answer.
  virtual std::optional<bool> key_down(std::uint32_t context, const KeyStroke& key) = 0;
  virtual std::optional<bool> flags_changed(std::uint32_t context, std::uint64_t modifier_flags,
                                            std::uint16_t key_code) = 0;
  virtual bool commit_composition(std::uint32_t context) = 0;
  // Tells the server that the document's caret line moved, without waiting for anything: for a
  // document whose line_rect is fixed (its answer travels with the message). False when the
  // connection cannot take it now (failed, or its hello not yet answered).
  virtual bool caret_moved(std::uint32_t context) = 0;
  // A focus change in as few waits as the server allows. focus_in activates `context` (0: a
  // new one for `document`) and answers its id with the server's menu for it: one call (three
  // with a server that predates the focus messages); nullopt when the connection failed or the
  // server refused the context, a context of 0 when it refused a new one. focus_out deactivates
  // `context` as the focus leaves it, its composition first ended without the document
  // receiving its text when `discard`: sent without waiting (two calls with an older server).
  struct Focused {
    std::uint32_t context = 0;
    std::vector<MenuItem> menu;
  };
  virtual std::optional<Focused> focus_in(std::uint32_t context, Document& document,
                                          bool caps_lock_on) = 0;
  virtual bool focus_out(std::uint32_t context, bool discard) = 0;
  // Ends the server's composition without the document receiving its text: the server is asked
  // to commit, and the text it inserts and the marked text it sets for this context while
  // answering are dropped here. For a document that lost focus and has already kept (or let go)
  // the text it showed; the server's own state ends as after any commit.
  virtual bool discard_composition(std::uint32_t context) = 0;
  // The composition text ("" when the server has none).
  virtual std::optional<std::string> original_string(std::uint32_t context) = 0;
  virtual std::optional<std::string> composed_string(std::uint32_t context) = 0;
  virtual std::optional<std::vector<MenuItem>> menu(std::uint32_t context) = 0;
  // With `menu_after`, it receives the menu as the item left it: from the call's answer (a call
  // more with a server that does not send it there).
  virtual bool invoke_menu_item(std::uint32_t context, int tag,
                                std::vector<MenuItem>* menu_after = nullptr) = 0;

  // Stays with the server for `duration` with no call of its own, applying what the server
  // sends meanwhile (marked and inserted text, queries) as while a call waits.
  virtual bool serve_for(std::chrono::milliseconds duration) = 0;

  // For a main loop of the application's own: the connection's descriptor, readable when the
  // server has sent something (-1 once the connection failed), and the call that applies
  // whatever has arrived without waiting for more. serve_pending() is false when the
  // connection failed; error() says why.
  virtual int descriptor() const = 0;
  virtual bool serve_pending() = 0;

  virtual std::error_code error() const = 0;
};

}  // namespace platform::imk
