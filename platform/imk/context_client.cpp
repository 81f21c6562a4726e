/*
 * Implements one context's Client over a ServerConnection. Texts the controller writes become
 * one-way notifications that carry the context id, and queries become asks whose answers are
 * parsed back into values. Outgoing text is checked for UTF-8 first and dropped, with a note on
 * stderr, when it is invalid. State set by the connection's owner decides what is skipped: texts
 * while a composition is discarded, a line rectangle that already came with the key, and a
 * candidate page equal to the one sent last.
 */
#include "platform/imk/context_client.h"

#include <cstdio>

#include "platform/imk/server_connection.h"
#include "platform/imk/wire.h"
#include "platform/text.h"

namespace platform::imk {
namespace {

using wire::MessageId;

// A text the server would send that is not UTF-8 is dropped here, as the other direction is
// refused at the server: the application never receives bytes it cannot decode.
bool sendable(std::string_view text, const char* what) {
  if (text::is_valid_utf8(text)) return true;
  std::fprintf(stderr, "input method: %s that is not UTF-8 not sent\n", what);
  return false;
}

// An answer's "present" byte and the value after it; nullopt for "none" and for an answer
// that does not parse, or whose text is not UTF-8.
template <typename T, typename ReadValue>
std::optional<T> read_answer(const std::optional<std::string>& answer, ReadValue read_value) {
  if (!answer) return std::nullopt;
  wire::Reader reader(*answer);
  std::uint8_t present = 0;
  // The answer's first byte must be 1 for a value to follow; 0 or any other byte yields nullopt
  // without reading further.
  if (!reader.u8(present) || present != 1) return std::nullopt;
  T value{};
  // The value read, the reader's completeness check and its text check must all pass; any failure
  // makes the answer nullopt, the same as "none".
  if (!read_value(reader, value) || !reader.complete() || reader.invalid_text()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

const ClientInfo& ContextClient::info() const { return connection_.info(); }

pid_t ContextClient::process_id() const { return connection_.peer(); }

void ContextClient::set_marked_text(std::string_view text, Range selection, Range replacement,
                                    MarkedTextStyle style) {
  // Both checks come before encoding, so while texts are dropped nothing reaches the application,
  // and a text that fails is never partly sent.
  if (texts_dropped_ || !sendable(text, "marked text")) return;
  wire::Writer writer;
  writer.u32(context_).text(text).range(selection).range(replacement).marked_style(style);
  connection_.notify(MessageId::SetMarkedText, writer.take());
}

void ContextClient::insert_text(std::string_view text, Range replacement) {
  if (texts_dropped_ || !sendable(text, "inserted text")) return;
  wire::Writer writer;
  writer.u32(context_).text(text).range(replacement);
  connection_.notify(MessageId::InsertText, writer.take());
}

std::optional<Range> ContextClient::selected_range() {
  wire::Writer writer;
  writer.u32(context_);
  return read_answer<Range>(connection_.ask(MessageId::SelectedRange, writer.take()),
                            [](wire::Reader& reader, Range& range) { return reader.range(range); });
}

std::optional<std::string> ContextClient::substring(Range range) {
  wire::Writer writer;
  writer.u32(context_).range(range);
  return read_answer<std::string>(
      connection_.ask(MessageId::Substring, writer.take()),
      [](wire::Reader& reader, std::string& text) { return reader.text(text); });
}

std::optional<Rect> ContextClient::line_rect(std::uint64_t index) {
  // known_line_ is an optional of an optional. When it is set to an empty inner value, the
  // application sent "none", and that "none" is returned without asking. Only when it is unset is
  // the server asked. The index plays no part when the answer is known.
  if (known_line_) return *known_line_;
  wire::Writer writer;
  writer.u32(context_).u64(index);
  return read_answer<Rect>(connection_.ask(MessageId::LineRect, writer.take()),
                           [](wire::Reader& reader, Rect& rect) { return reader.rect(rect); });
}

void ContextClient::override_keyboard(std::string_view layout) {
  // A client that did not declare it can override never receives the request; it is ignored here
  // without a message.
  if (!info().can_override_keyboard || !sendable(layout, "keyboard layout")) return;
  wire::Writer writer;
  writer.u32(context_).text(layout);
  connection_.notify(MessageId::OverrideKeyboard, writer.take());
}

void ContextClient::show_candidates(const CandidatePage& page) {
  // A page equal to the one sent last is skipped; hiding an already hidden list twice sends one
  // message.
  if (!info().wants_candidates || page == sent_page_) return;
  // All three strings of every candidate are checked before anything is written, so one bad label
  // keeps the whole page from being sent.
  for (const Candidate& candidate : page.candidates) {
    if (!sendable(candidate.text, "candidate") || !sendable(candidate.label, "candidate label") ||
        !sendable(candidate.comment, "candidate comment")) {
      return;
    }
  }
  wire::Writer writer;
  writer.u32(context_);
  wire::write_candidate_page(writer, page);
  connection_.notify(MessageId::CandidatePage, writer.take());
  // Recorded only after sending, so a refused page never counts as shown, and sent_page_ keeps the
  // page shown before.
  sent_page_ = page;
}

}  // namespace platform::imk
