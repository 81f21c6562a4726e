// The application's side: one connection, calls that wait for their answers, and the server's
// messages applied to the documents while they wait.
#include "platform/imk/client.h"

#include <map>

#include "platform/imk/client_socket.h"
#include "platform/imk/wire.h"
#include "platform/imk/wire_io.h"

namespace platform::imk {
namespace {

using wire::MessageId;
using wire::Status;

// Bounds each single send, whatever the request; the wait for its answer is bounded separately by
// reply_timeout_.
constexpr std::chrono::seconds kSendTimeout(5);

// How a server's non-Ok status is reported: unlike fail(), it leaves the connection open.
std::error_code refused_error() { return std::make_error_code(std::errc::invalid_argument); }

// One descriptor carries the client's requests and the server's requests to the documents. While a
// call waits for its reply, serve_until answers the server's requests inline, so Document methods
// run inside that call on the caller's thread.
class ConnectionImpl final : public Connection {
 public:
  ConnectionImpl(UniqueFd fd, std::chrono::milliseconds reply_timeout)
      : fd_(std::move(fd)), reply_timeout_(reply_timeout) {}

  // The waiting form connect uses: a plain call, whose answer's features are then taken.
  bool hello(const ClientInfo& info);
  // Sends the hello; its answer is awaited by hello_answered().
  bool send_hello(const ClientInfo& info);
  bool hello_answered(std::chrono::milliseconds wait) override;

  std::uint32_t create_context(Document& document) override;
  void destroy_context(std::uint32_t context) override;
  bool activate(std::uint32_t context, bool caps_lock_on) override;
  bool deactivate(std::uint32_t context, DeactivationReason reason,
                  std::string_view new_input_source) override;
  std::optional<bool> key_down(std::uint32_t context, const KeyStroke& key) override;
  std::optional<bool> flags_changed(std::uint32_t context, std::uint64_t modifier_flags,
                                    std::uint16_t key_code) override;
  bool commit_composition(std::uint32_t context) override;
  bool caret_moved(std::uint32_t context) override;
  std::optional<Focused> focus_in(std::uint32_t context, Document& document,
                                  bool caps_lock_on) override;
  bool focus_out(std::uint32_t context, bool discard) override;
  bool discard_composition(std::uint32_t context) override;
  std::optional<std::string> original_string(std::uint32_t context) override;
  std::optional<std::string> composed_string(std::uint32_t context) override;
  std::optional<std::vector<MenuItem>> menu(std::uint32_t context) override;
  bool invoke_menu_item(std::uint32_t context, int tag,
                        std::vector<MenuItem>* menu_after) override;
  bool serve_for(std::chrono::milliseconds duration) override;
  int descriptor() const override { return fd_ ? fd_.get() : -1; }
  bool serve_pending() override { return serve_for(std::chrono::milliseconds(0)); }
  std::error_code error() const override { return error_; }

 private:
  // Sends a request and waits for its answer, serving the server's messages meanwhile: the
  // answer's payload after an Ok status; nullopt when refused or when the connection failed.
  std::optional<std::string> call(MessageId id, std::string payload);
  bool call_ok(MessageId id, std::string payload) { return call(id, std::move(payload)).has_value(); }
  std::optional<std::string> call_text(MessageId id, std::uint32_t context);
  // Sends a request that wants no answer; false when the connection cannot take it now (failed,
  // or its hello not yet answered).
  bool send_unanswered(MessageId id, std::string payload);
  // The features the server named in its hello answer (none from an older server).
  void take_features(std::string_view answer);
  // Features count only once the hello has been answered.
  bool server_has(std::uint8_t feature) const {
    return hello_sequence_ == 0 && (features_ & feature) != 0;
  }
  // Serves the server's requests until `deadline` or until a reply arrives (into `reply`).
  enum class Waited { Reply, DeadlinePassed, Failed };
  Waited serve_until(wire::Clock::time_point deadline, ports::Message& reply);
  // False, with error_ set, when there is no connection to use.
  bool connected();
  // Applies or answers one message of the server; false when it was malformed.
  bool serve(const ports::Message& message);
  std::optional<std::string> serve_context(MessageId id, Document& document,
                                           wire::Reader& reader);
  void fail(std::errc reason);
  // The end of a key's payload: the line rectangle of the context's document, when it is the
  // same for every character.
  std::string with_known_line(std::uint32_t context, wire::Writer writer);

  UniqueFd fd_;
  std::chrono::milliseconds reply_timeout_;
  // The sequence number of a hello whose answer has not come; 0 once it has.
  std::uint32_t hello_sequence_ = 0;
  // Bits from the hello answer's first byte, tested by server_has.
  std::uint8_t features_ = 0;
  // The context whose texts are dropped while its composition is discarded; 0 for none.
  std::uint32_t discarding_ = 0;
  wire::Receiver receiver_;
  // Shared by the hello, calls and unanswered sends, so each request frame gets its own number;
  // call and hello_answered match replies against it.
  std::uint32_t next_sequence_ = 1;
  // Filled by create_context and focus_in, emptied by destroy_context. The pointers are not owned:
  // each document must outlive its entry.
  std::map<std::uint32_t, Document*> documents_;
  std::error_code error_;
};

// A document whose composition is being discarded: its texts go nowhere, its queries are
// answered as usual.
class DroppingDocument final : public Document {
 public:
  explicit DroppingDocument(Document& document) : document_(document) {}
  void set_marked_text(std::string_view, Range, Range, MarkedTextStyle) override {}
  void insert_text(std::string_view, Range) override {}
  std::optional<Range> selected_range() override { return document_.selected_range(); }
  std::optional<std::string> substring(Range range) override {
    return document_.substring(range);
  }
  std::optional<Rect> line_rect(std::uint64_t index) override {
    return document_.line_rect(index);
  }

 private:
  Document& document_;
};

// Every context message starts with its u32 context; serve reads it first from the server's
// requests.
wire::Writer context_payload(std::uint32_t context) {
  wire::Writer writer;
  writer.u32(context);
  return writer;
}

// With the descriptor closed, every later call stops at connected() and error_ keeps this reason.
void ConnectionImpl::fail(std::errc reason) {
  error_ = std::make_error_code(reason);
  fd_.reset();
}

// An earlier failure's reason is kept rather than replaced by not_connected.
bool ConnectionImpl::connected() {
  if (fd_) return true;
  if (!error_) error_ = std::make_error_code(std::errc::not_connected);
  return false;
}

// Any frame that is not a Request is returned as the reply unchecked; its callers compare sequence
// and id. A request the server sends that serve rejects closes the connection.
ConnectionImpl::Waited ConnectionImpl::serve_until(wire::Clock::time_point deadline,
                                                   ports::Message& reply) {
  while (true) {
    ports::Message message;
    switch (receiver_.next(fd_.get(), deadline, message)) {
      case wire::Receiver::Result::Nothing:
        return Waited::DeadlinePassed;
      case wire::Receiver::Result::Closed:
        fail(std::errc::connection_reset);
        return Waited::Failed;
      case wire::Receiver::Result::Malformed:
        fail(std::errc::protocol_error);
        return Waited::Failed;
      case wire::Receiver::Result::Message:
        break;
    }
    if (message.kind != ports::FrameKind::Request) {
      reply = std::move(message);
      return Waited::Reply;
    }
    if (!serve(message)) {
      fail(std::errc::protocol_error);
      return Waited::Failed;
    }
  }
}

// If a hello sent by connect_later is still pending, it is first awaited for up to reply_timeout_;
// one that still has no answer turns operation_in_progress into a timed_out failure.
std::optional<std::string> ConnectionImpl::call(MessageId id, std::string payload) {
  if (!connected()) return std::nullopt;
  if (hello_sequence_ != 0 && !hello_answered(reply_timeout_)) {
    if (error_ == std::errc::operation_in_progress) fail(std::errc::timed_out);
    return std::nullopt;
  }
  const std::uint32_t sequence = next_sequence_++;
  ports::Message request{ports::FrameKind::Request, ports::kFlagWantsReply,
                         static_cast<std::int32_t>(id), sequence, std::move(payload)};
  if (!wire::send_message(fd_.get(), request, wire::Clock::now() + kSendTimeout)) {
    fail(std::errc::connection_reset);
    return std::nullopt;
  }
  ports::Message message;
  switch (serve_until(wire::Clock::now() + reply_timeout_, message)) {
    case Waited::DeadlinePassed:
      fail(std::errc::timed_out);
      return std::nullopt;
    case Waited::Failed:
      return std::nullopt;
    case Waited::Reply:
      break;
  }
  // The reply must carry this request's sequence and id and at least a status byte; a mismatch
  // closes the connection rather than being skipped.
  if (message.sequence != sequence || message.id != request.id || message.payload.empty()) {
    fail(std::errc::protocol_error);
    return std::nullopt;
  }
  // The connection stays usable; error_ says invalid_argument until the next successful call
  // clears it.
  if (static_cast<Status>(message.payload[0]) != Status::Ok) {
    error_ = refused_error();
    return std::nullopt;
  }
  error_.clear();
  // Only the bytes after the status: a create-context answer yields just its four context bytes.
  return message.payload.substr(1);
}

// Serves the server's requests for the whole duration; true when the deadline passes with the
// connection still open.
bool ConnectionImpl::serve_for(std::chrono::milliseconds duration) {
  if (!connected()) return false;
  ports::Message unexpected;
  switch (serve_until(wire::Clock::now() + duration, unexpected)) {
    case Waited::DeadlinePassed:
      error_.clear();
      return true;
    case Waited::Failed:
      return false;
    case Waited::Reply:
      // Every call takes its own reply before it returns, so nothing is owed one now.
      fail(std::errc::protocol_error);
      return false;
  }
  return false;
}

// The context is read first. An unknown one still gets Ok plus a 0 byte, which a query such as
// SelectedRange reads as absent.
bool ConnectionImpl::serve(const ports::Message& message) {
  wire::Reader reader(message.payload);
  std::uint32_t context = 0;
  if (!reader.u32(context)) return false;
  auto found = documents_.find(context);
  std::optional<std::string> answer;
  if (found == documents_.end()) {
    // A context destroyed meanwhile: nothing to apply, no answer to give.
    wire::Writer writer;
    answer = writer.u8(static_cast<std::uint8_t>(Status::Ok)).u8(0).take();
  } else {
    // Built for every request but used only for the context being discarded.
    DroppingDocument dropping(*found->second);
    Document& document = context == discarding_ ? dropping : *found->second;
    answer = serve_context(static_cast<MessageId>(message.id), document, reader);
    if (!answer) return false;
  }
  // A request without kFlagWantsReply is applied only; the answer built for it is dropped.
  if ((message.flags & ports::kFlagWantsReply) == 0) return true;
  ports::Message reply{ports::FrameKind::Reply, 0, message.id, message.sequence,
                       std::move(*answer)};
  // A late answer is dropped by the server, so a slow document costs only its query.
  return wire::send_message(fd_.get(), reply, wire::Clock::now() + kSendTimeout);
}

// Each case requires the payload to be read exactly to its end, so a short or overlong one returns
// nullopt, which serve turns into a protocol_error. Text the reader flags as invalid is not
// applied, yet is still answered Ok and keeps the connection.
std::optional<std::string> ConnectionImpl::serve_context(MessageId id, Document& document,
                                                         wire::Reader& reader) {
  wire::Writer answer;
  answer.u8(static_cast<std::uint8_t>(Status::Ok));
  std::string text;
  Range first, second;
  MarkedTextStyle style;
  switch (id) {
    case MessageId::SetMarkedText:
      if (!reader.text(text) || !reader.range(first) || !reader.range(second) ||
          !reader.marked_style(style) || !reader.complete()) {
        return std::nullopt;
      }
      if (!reader.invalid_text()) document.set_marked_text(text, first, second, style);
      return answer.take();
    case MessageId::InsertText:
      if (!reader.text(text) || !reader.range(first) || !reader.complete()) return std::nullopt;
      if (!reader.invalid_text()) document.insert_text(text, first);
      return answer.take();
    case MessageId::OverrideKeyboard:
      if (!reader.text(text) || !reader.complete()) return std::nullopt;
      if (!reader.invalid_text()) document.override_keyboard(text);
      return answer.take();
    case MessageId::CandidatePage: {
      CandidatePage page;
      if (!wire::read_candidate_page(reader, page) || !reader.complete()) return std::nullopt;
      if (!reader.invalid_text()) document.show_candidates(page);
      return answer.take();
    }
    case MessageId::SelectedRange: {
      if (!reader.complete()) return std::nullopt;
      std::optional<Range> range = document.selected_range();
      // Query answers are laid out as status, a presence byte of 0 or 1, then the value only when
      // present.
      answer.u8(range ? 1 : 0);
      if (range) answer.range(*range);
      return answer.take();
    }
    case MessageId::Substring: {
      if (!reader.range(first) || !reader.complete()) return std::nullopt;
      std::optional<std::string> substring = document.substring(first);
      answer.u8(substring ? 1 : 0);
      if (substring) answer.text(*substring);
      return answer.take();
    }
    case MessageId::LineRect: {
      std::uint64_t index = 0;
      if (!reader.u64(index) || !reader.complete()) return std::nullopt;
      std::optional<Rect> rect = document.line_rect(index);
      answer.u8(rect ? 1 : 0);
      if (rect) answer.rect(*rect);
      return answer.take();
    }
    // An unknown request id closes the connection through serve's false.
    default:
      return std::nullopt;
  }
}

// Sends without waiting. hello_sequence_ is set only after the send succeeds; until hello_answered
// clears it, call awaits it first and send_unanswered refuses.
bool ConnectionImpl::send_hello(const ClientInfo& info) {
  wire::Writer writer;
  wire::write_client_info(writer, info);
  const std::uint32_t sequence = next_sequence_++;
  ports::Message request{ports::FrameKind::Request, ports::kFlagWantsReply,
                         static_cast<std::int32_t>(MessageId::Hello), sequence, writer.take()};
  if (!wire::send_message(fd_.get(), request, wire::Clock::now() + kSendTimeout)) {
    fail(std::errc::connection_reset);
    return false;
  }
  hello_sequence_ = sequence;
  return true;
}

// With no hello pending this only reports whether the connection is open. A passed deadline leaves
// it open with operation_in_progress so the caller can wait again; the first frame that is not a
// request must be the hello's reply.
bool ConnectionImpl::hello_answered(std::chrono::milliseconds wait) {
  if (hello_sequence_ == 0) return connected();
  if (!connected()) return false;
  ports::Message reply;
  switch (serve_until(wire::Clock::now() + wait, reply)) {
    case Waited::DeadlinePassed:
      error_ = std::make_error_code(std::errc::operation_in_progress);
      return false;
    case Waited::Failed:
      return false;
    case Waited::Reply:
      break;
  }
  if (reply.sequence != hello_sequence_ || reply.id != static_cast<std::int32_t>(MessageId::Hello) ||
      reply.payload.empty()) {
    fail(std::errc::protocol_error);
    return false;
  }
  if (static_cast<Status>(reply.payload[0]) != Status::Ok) {
    // A refused hello closes the connection, unlike a refused call.
    fail(std::errc::connection_refused);
    return false;
  }
  take_features(std::string_view(reply.payload).substr(1));
  hello_sequence_ = 0;
  error_.clear();
  return true;
}

// The hello goes through call, which finds no hello pending here, so nothing is awaited first.
bool ConnectionImpl::hello(const ClientInfo& info) {
  wire::Writer writer;
  wire::write_client_info(writer, info);
  std::optional<std::string> answer = call(MessageId::Hello, writer.take());
  if (answer) take_features(*answer);
  return answer.has_value();
}

// An answer starting with byte 0x01 gives features_ 1; an empty answer gives 0.
void ConnectionImpl::take_features(std::string_view answer) {
  wire::Reader reader(answer);
  std::uint8_t features = 0;
  // Anything else after the status is a newer server's: read as no feature.
  features_ = reader.u8(features) ? features : 0;
}

// 0 reports failure; a server answering context 0 gets it returned without a document registered.
std::uint32_t ConnectionImpl::create_context(Document& document) {
  auto answer = call(MessageId::CreateContext, {});
  if (!answer) return 0;
  wire::Reader reader(*answer);
  std::uint32_t context = 0;
  if (!reader.u32(context) || !reader.complete()) {
    fail(std::errc::protocol_error);
    return 0;
  }
  if (context != 0) documents_[context] = &document;
  return context;
}

// The document is dropped even when the call fails, so later requests for that context get the
// unknown-context answer.
void ConnectionImpl::destroy_context(std::uint32_t context) {
  call(MessageId::DestroyContext, context_payload(context).take());
  documents_.erase(context);
}

bool ConnectionImpl::activate(std::uint32_t context, bool caps_lock_on) {
  return call_ok(MessageId::Activate, context_payload(context).u8(caps_lock_on ? 1 : 0).take());
}

bool ConnectionImpl::deactivate(std::uint32_t context, DeactivationReason reason,
                                std::string_view new_input_source) {
  // 0 for FocusMoved, 1 for every other reason.
  std::uint8_t code = reason == DeactivationReason::FocusMoved ? 0 : 1;
  return call_ok(MessageId::Deactivate,
                 context_payload(context).u8(code).text(new_input_source).take());
}

// The answer's "handled" byte.
std::optional<bool> read_handled(const std::optional<std::string>& answer) {
  // Only 0 or 1 is accepted, with nothing after it: a byte 2 gives nullopt.
  if (!answer) return std::nullopt;
  wire::Reader reader(*answer);
  std::uint8_t handled = 0;
  if (!reader.u8(handled) || !reader.complete() || handled > 1) return std::nullopt;
  return handled == 1;
}

std::optional<bool> ConnectionImpl::key_down(std::uint32_t context, const KeyStroke& key) {
  const bool caps_lock = (key.modifier_flags & kCapsLockFlag) != 0;
  auto handled = read_handled(call(MessageId::KeyDown,
                                   with_known_line(context, context_payload(context)
                                                                .text(key.characters)
                                                                .u16(key.key_code)
                                                                .u64(key.modifier_flags)
                                                                .u8(caps_lock ? 1 : 0))));
  // A refused or failed call has already set error_; what is left is a malformed answer, which
  // closes the connection.
  if (!handled && !error_) fail(std::errc::protocol_error);
  return handled;
}

std::optional<bool> ConnectionImpl::flags_changed(std::uint32_t context,
                                                  std::uint64_t modifier_flags,
                                                  std::uint16_t key_code) {
  const bool caps_lock = (modifier_flags & kCapsLockFlag) != 0;
  auto handled = read_handled(call(MessageId::FlagsChanged,
                                   with_known_line(context, context_payload(context)
                                                                .u16(key_code)
                                                                .u64(modifier_flags)
                                                                .u8(caps_lock ? 1 : 0))));
  if (!handled && !error_) fail(std::errc::protocol_error);
  return handled;
}

std::string ConnectionImpl::with_known_line(std::uint32_t context, wire::Writer writer) {
  auto found = documents_.find(context);
  if (found == documents_.end()) return writer.take();
  Document& document = *found->second;
  if (!document.line_rect_is_fixed()) return writer.take();
  const std::optional<Rect> line = document.line_rect(0);
  writer.u8(line ? 1 : 0);
  if (line) writer.rect(*line);
  return writer.take();
}

bool ConnectionImpl::commit_composition(std::uint32_t context) {
  return call_ok(MessageId::CommitComposition, context_payload(context).take());
}

bool ConnectionImpl::send_unanswered(MessageId id, std::string payload) {
  if (!connected() || hello_sequence_ != 0) return false;
  ports::Message request{ports::FrameKind::Request, 0, static_cast<std::int32_t>(id),
                         next_sequence_++, std::move(payload)};
  if (!wire::send_message(fd_.get(), request, wire::Clock::now() + kSendTimeout)) {
    fail(std::errc::connection_reset);
    return false;
  }
  return true;
}

// Nothing is sent for an unknown context or a document without a fixed line rectangle; false then.
bool ConnectionImpl::caret_moved(std::uint32_t context) {
  auto found = documents_.find(context);
  if (found == documents_.end() || !found->second->line_rect_is_fixed()) return false;
  return send_unanswered(MessageId::CaretMoved,
                         with_known_line(context, context_payload(context)));
}

std::optional<Connection::Focused> ConnectionImpl::focus_in(std::uint32_t context,
                                                            Document& document,
                                                            bool caps_lock_on) {
  // Without the server's focus messages, focus is built from create_context (when context is 0),
  // activate and menu. A context of 0 with no error_ set comes back as a Focused with context 0
  // and no menu.
  if (!server_has(wire::kFeatureFocusMessages)) {
    Focused focused{context, {}};
    if (focused.context == 0) focused.context = create_context(document);
    if (focused.context == 0) {
      if (error_) return std::nullopt;
      return focused;
    }
    std::optional<std::vector<MenuItem>> items;
    if (!activate(focused.context, caps_lock_on) || !(items = menu(focused.context))) {
      return std::nullopt;
    }
    focused.menu = std::move(*items);
    return focused;
  }
  auto answer =
      call(MessageId::FocusIn, context_payload(context).u8(caps_lock_on ? 1 : 0).take());
  if (!answer) return std::nullopt;
  wire::Reader reader(*answer);
  Focused focused;
  // A nonzero context must come back unchanged; 0 asks the server for a new one, which is then
  // registered.
  if (!reader.u32(focused.context) || !wire::read_menu(reader, focused.menu) ||
      !reader.complete() || reader.invalid_text() ||
      (context != 0 && focused.context != context)) {
    fail(std::errc::protocol_error);
    return std::nullopt;
  }
  if (focused.context != 0) documents_[focused.context] = &document;
  return focused;
}

bool ConnectionImpl::focus_out(std::uint32_t context, bool discard) {
  // The discard runs first, and a failed discard skips the deactivation.
  if (!server_has(wire::kFeatureFocusMessages)) {
    return (!discard || discard_composition(context)) &&
           deactivate(context, DeactivationReason::FocusMoved, {});
  }
  // No answer is awaited: false only when the message cannot be sent.
  return send_unanswered(MessageId::FocusOut, context_payload(context).u8(discard ? 1 : 0).take());
}

// discarding_ is set before the commit and cleared after it, so the texts the server sends while
// the commit call waits reach a DroppingDocument and are dropped.
bool ConnectionImpl::discard_composition(std::uint32_t context) {
  discarding_ = context;
  const bool ok = commit_composition(context);
  discarding_ = 0;
  return ok;
}

// An absent text (presence byte 0) comes back as an empty string, the same as an empty one.
std::optional<std::string> ConnectionImpl::call_text(MessageId id, std::uint32_t context) {
  auto answer = call(id, context_payload(context).take());
  if (!answer) return std::nullopt;
  wire::Reader reader(*answer);
  std::uint8_t present = 0;
  std::string text;
  if (!reader.u8(present) || present > 1 || (present == 1 && !reader.text(text)) ||
      !reader.complete() || reader.invalid_text()) {
    fail(std::errc::protocol_error);
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ConnectionImpl::original_string(std::uint32_t context) {
  return call_text(MessageId::OriginalString, context);
}

std::optional<std::string> ConnectionImpl::composed_string(std::uint32_t context) {
  return call_text(MessageId::ComposedString, context);
}

std::optional<std::vector<MenuItem>> ConnectionImpl::menu(std::uint32_t context) {
  auto answer = call(MessageId::Menu, context_payload(context).take());
  if (!answer) return std::nullopt;
  wire::Reader reader(*answer);
  std::vector<MenuItem> items;
  if (!wire::read_menu(reader, items) || !reader.complete() || reader.invalid_text()) {
    fail(std::errc::protocol_error);
    return std::nullopt;
  }
  return items;
}

bool ConnectionImpl::invoke_menu_item(std::uint32_t context, int tag,
                                      std::vector<MenuItem>* menu_after) {
  auto answer = call(MessageId::InvokeMenuItem, context_payload(context).i32(tag).take());
  // Without menu_after the answer is not read.
  if (!answer || menu_after == nullptr) return answer.has_value();
  if (answer->empty()) {
    // An older server's answer holds no menu.
    auto items = menu(context);
    if (items) *menu_after = std::move(*items);
    return items.has_value();
  }
  wire::Reader reader(*answer);
  if (!wire::read_menu(reader, *menu_after) || !reader.complete() || reader.invalid_text()) {
    fail(std::errc::protocol_error);
    return false;
  }
  return true;
}

}  // namespace

// Returns once the hello is sent; the caller waits for its answer with hello_answered, and any
// call awaits it first.
std::unique_ptr<Connection> Connection::connect_later(std::string_view connection_name,
                                                      const ClientInfo& info,
                                                      std::chrono::milliseconds reply_timeout,
                                                      std::error_code& error) {
  error.clear();
  UniqueFd fd = connect_socket(connection_name, error);
  if (!fd) return nullptr;
  auto connection = std::make_unique<ConnectionImpl>(std::move(fd), reply_timeout);
  if (!connection->send_hello(info)) {
    error = connection->error();
    return nullptr;
  }
  return connection;
}

std::unique_ptr<Connection> Connection::connect(std::string_view connection_name,
                                                const ClientInfo& info, std::error_code& error) {
  return connect(connection_name, info, Options{}, error);
}

// The server is started only when the socket refused the connection and start_server is set; the
// hello is then awaited for up to options.reply_timeout.
std::unique_ptr<Connection> Connection::connect(std::string_view connection_name,
                                                const ClientInfo& info, const Options& options,
                                                std::error_code& error) {
  error.clear();
  UniqueFd fd = connect_socket(connection_name, error);
  if (!fd && error == std::errc::connection_refused && options.start_server) {
    fd = start_and_connect(connection_name, options, error);
  }
  if (!fd) return nullptr;
  auto connection = std::make_unique<ConnectionImpl>(std::move(fd), options.reply_timeout);
  if (!connection->hello(info)) {
    error = connection->error();
    return nullptr;
  }
  return connection;
}

}  // namespace platform::imk
