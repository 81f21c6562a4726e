/*
 * Routes answers by kind. answer hands an answer to the first waiter registered for its kind;
 * otherwise it refuses it for kinds that need a showing dialog, and queues it for the rest.
 * take_queued later hands queued answers out oldest first.
 */
#include "platform/ui/dialog_answers.h"

#include <algorithm>

#include "platform/ui/control_command.h"

namespace platform::ui {

DialogAnswers::WaiterId DialogAnswers::wait(std::string kind, Taker taker) {
  // Ids start at 1, so 0 is free to mean no waiter, as DialogRun uses it.
  const WaiterId id = next_id_++;
  waiting_.push_back(Waiter{id, std::move(kind), std::move(taker)});
  return id;
}

void DialogAnswers::stop_waiting(WaiterId id) {
  std::erase_if(waiting_, [id](const Waiter& waiter) { return waiter.id == id; });
}

std::optional<DialogAnswers::Values> DialogAnswers::take_queued(std::string_view kind) {
  auto found = queued_.find(kind);
  if (found == queued_.end() || found->second.empty()) return std::nullopt;
  Values values = std::move(found->second.front());
  found->second.pop_front();
  return values;
}

std::size_t DialogAnswers::queued(std::string_view kind) const {
  auto found = queued_.find(kind);
  return found == queued_.end() ? 0 : found->second.size();
}

std::string DialogAnswers::answer(const std::string& kind, Values values) {
  auto waiter = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const Waiter& each) { return each.kind == kind; });
  if (waiter != waiting_.end()) {
    // A copy: taking the answer ends the dialog, which stops its waiting.
    Taker taker = waiter->taker;
    return taker(values);
  }
  if (answer_needs_showing_dialog(kind)) return "no " + kind + " panel is open";
  // operator[] makes the queue on a kind's first queued answer.
  std::deque<Values>& queue = queued_[kind];
  // With kMaxQueued at 32, the 33rd unconsumed answer of a kind is refused.
  if (queue.size() >= kMaxQueued) return "too many " + kind + " answers queued";
  queue.push_back(std::move(values));
  return {};
}

}  // namespace platform::ui
