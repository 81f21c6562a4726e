// The Client a controller writes to: one context of one connection. Texts are checked before
// they leave, and queries go out through the connection, which waits for their answers.
#pragma once

#include <cstdint>

#include "platform/imk/input_method.h"

namespace platform::imk {

class ServerConnection;

class ContextClient final : public Client {
 public:
  ContextClient(ServerConnection& connection, std::uint32_t context)
      : connection_(connection), context_(context) {}

  const ClientInfo& info() const override;
  pid_t process_id() const override;

  void set_marked_text(std::string_view text, Range selection, Range replacement,
                       MarkedTextStyle style) override;
  void insert_text(std::string_view text, Range replacement) override;
  std::optional<Range> selected_range() override;
  std::optional<std::string> substring(Range range) override;
  std::optional<Rect> line_rect(std::uint64_t index) override;
  void override_keyboard(std::string_view layout) override;
  void show_candidates(const CandidatePage& page) override;

  bool caps_lock_on() const override { return caps_lock_on_; }
  // The line rectangle (or none) the application sent with the key being handled: line_rect
  // answers it without asking. Forgotten after the key.
  void set_known_line(std::optional<Rect> line) { known_line_ = line; }
  void forget_known_line() { known_line_.reset(); }
  void set_caps_lock(bool on) { caps_lock_on_ = on; }
  // While set, the marked and inserted texts the controller writes go nowhere: the application
  // has already kept or let go of what it showed (a composition discarded at a focus change).
  void set_texts_dropped(bool dropped) { texts_dropped_ = dropped; }

 private:
  ServerConnection& connection_;
  std::uint32_t context_;
  bool caps_lock_on_ = false;
  bool texts_dropped_ = false;
  std::optional<std::optional<Rect>> known_line_;
  // The page sent last: the same page again (a hidden list hidden again) is not sent.
  CandidatePage sent_page_;
};

}  // namespace platform::imk
