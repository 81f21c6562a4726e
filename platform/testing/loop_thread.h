// A run loop on a thread of its own, serving what a test made on it (a port, an input method's
// server), so that the test's thread can play the client.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/runloop.h"

namespace platform::testing_support {

template <typename Served>
class LoopThread {
 public:
  // Makes the served object on the loop's thread; nullptr with `error` set when it cannot.
  using Create = std::function<std::unique_ptr<Served>(RunLoop& loop, std::error_code& error)>;

  explicit LoopThread(Create create) {
    std::promise<std::error_code> created;
    auto result = created.get_future();
    thread_ = std::thread([this, &create, &created] {
      RunLoop loop;
      std::error_code error;
      served_ = create(loop, error);
      loop_ = &loop;
      created.set_value(error);
      if (served_) loop.run();
      // Ended on the thread it was made on, before its loop goes.
      served_.reset();
      // Keep the loop alive until the owner is done with loop_.
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] { return released_; });
    });
    error_ = result.get();
  }
  ~LoopThread() {
    if (!error_) loop_->stop();
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  const std::error_code& error() const { return error_; }
  RunLoop& loop() { return *loop_; }
  // Runs `task` with the served object (nullptr once the loop stopped) on the loop's thread.
  void with_served(const std::function<void(Served*)>& task) {
    loop_->perform_and_wait([&] { task(served_.get()); });
  }
  // The serving thread, for measuring what the loop costs.
  std::thread::native_handle_type native_handle() { return thread_.native_handle(); }

 private:
  std::thread thread_;
  RunLoop* loop_ = nullptr;
  std::unique_ptr<Served> served_;
  std::error_code error_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool released_ = false;
};

}  // namespace platform::testing_support
