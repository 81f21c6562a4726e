// Work an owner hands to a run loop that must not outlive the owner: a task still queued when
// its scope goes never runs, so it may point into the owner without a guard of its own.
#pragma once

#include <memory>
#include <utility>

#include "platform/runloop.h"

namespace platform {

class ScopedTasks {
 public:
  explicit ScopedTasks(RunLoop& loop) : loop_(loop) {}
  ScopedTasks(const ScopedTasks&) = delete;
  ScopedTasks& operator=(const ScopedTasks&) = delete;
  // On the loop's thread, after every thread posting through it has stopped.
  ~ScopedTasks() = default;

  // Queues `task` on the loop, as RunLoop::perform does; any thread.
  bool post(RunLoop::Callback task) const {
    return loop_.perform([scope = std::weak_ptr<const Token>(token_), task = std::move(task)] {
      if (!scope.expired()) task();
    });
  }

 private:
  struct Token {};
  RunLoop& loop_;
  // Never changed while the scope lives, so threads may copy it without a lock.
  const std::shared_ptr<const Token> token_ = std::make_shared<const Token>();
};

}  // namespace platform
