// A relay between applications and a served input method that notes every request an
// application waits on (its "wants reply" flag), so a test can count the round trips an event
// costs. It can also pass for a server from before the focus messages, by taking the features
// byte out of the hello's answer and the menu out of a menu item's.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imk/wire.h"
#include "platform/port_frame.h"
#include "platform/ports_connect.h"
#include "platform/runtime_dir.h"
#include "platform/unix_socket.h"

namespace platform::imk::testing_support {

class CountingRelay {
 public:
  // Serves `name` and relays each connection to the server of `server_name`.
  CountingRelay(std::string_view name, std::string_view server_name, bool older_server = false)
      : server_name_(server_name), older_server_(older_server) {
    std::error_code error;
    auto path = runtime::socket_path(wire::socket_file_name(name), error);
    EXPECT_TRUE(path) << error.message();
    listener_ = unix_socket::make_socket(SOCK_SEQPACKET, error);
    sockaddr_un address{};
    socklen_t length = 0;
    unix_socket::make_address(*path, address, length);
    EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_.get(), 16), 0);
    thread_ = std::thread([this] { run(); });
  }
  ~CountingRelay() {
    stop_ = true;
    thread_.join();
  }

  // The ids of the requests the applications waited on since the last call (hellos left out:
  // a front end sends those without waiting), once everything sent so far has been relayed.
  std::vector<std::int32_t> take_waited() {
    std::unique_lock lock(mutex_);
    const int pass = quiet_passes_;
    // Two quiet passes: the second began after this call, and found nothing left to relay.
    settled_.wait(lock, [&] { return quiet_passes_ >= pass + 2; });
    return std::exchange(waited_, {});
  }

 private:
  struct Pair {
    UniqueFd application;
    UniqueFd server;
  };

  void run() {
    std::string buffer;
    while (!stop_) {
      std::vector<pollfd> fds{{listener_.get(), POLLIN, 0}};
      for (const Pair& pair : pairs_) {
        fds.push_back({pair.application.get(), POLLIN, 0});
        fds.push_back({pair.server.get(), POLLIN, 0});
      }
      const int ready = ::poll(fds.data(), fds.size(), 10);
      if (ready <= 0) {
        std::lock_guard lock(mutex_);
        ++quiet_passes_;
        settled_.notify_all();
        continue;
      }
      std::vector<Pair> kept;
      for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& pair = pairs_[i];
        const int application = pair.application.get(), server = pair.server.get();
        bool open = true;
        if (fds[1 + 2 * i].revents != 0) open = relay(application, server, true, buffer);
        if (open && fds[2 + 2 * i].revents != 0) open = relay(server, application, false, buffer);
        if (open) kept.push_back(std::move(pair));
      }
      pairs_ = std::move(kept);
      if (fds[0].revents != 0) accept_one();
    }
  }

  void accept_one() {
    UniqueFd application(
        ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!application) return;
    std::error_code error;
    auto path = runtime::socket_path(wire::socket_file_name(server_name_), error);
    UniqueFd server = path ? ports::connect_to(*path, error) : UniqueFd();
    if (server) pairs_.push_back({std::move(application), std::move(server)});
  }

  // Moves one packet; false when either end closed.
  bool relay(int from, int to, bool from_application, std::string& buffer) {
    std::string_view packet;
    if (unix_socket::receive_packet(from, ports::kMaxPacket, buffer, packet) !=
        unix_socket::IoResult::Done) {
      return false;
    }
    std::string copy(packet);
    if (copy.size() >= ports::kFrameHeaderSize) {
      const auto kind = static_cast<ports::FrameKind>(copy[5]);
      std::uint16_t flags = 0;
      std::int32_t id = 0;
      std::uint32_t offset = 0;
      std::memcpy(&flags, copy.data() + 6, 2);
      std::memcpy(&id, copy.data() + 8, 4);
      std::memcpy(&offset, copy.data() + 20, 4);
      const bool hello = id == static_cast<std::int32_t>(wire::MessageId::Hello);
      if (from_application && kind == ports::FrameKind::Request && offset == 0 &&
          (flags & ports::kFlagWantsReply) != 0 && !hello) {
        std::lock_guard lock(mutex_);
        waited_.push_back(id);
      }
      const bool item = id == static_cast<std::int32_t>(wire::MessageId::InvokeMenuItem);
      if (!from_application && older_server_ && kind == ports::FrameKind::Reply &&
          (hello || item) && copy.size() > ports::kFrameHeaderSize + 1) {
        // Status only, as a server from before the features byte and the item's menu answers.
        const std::uint32_t one = 1;
        std::memcpy(copy.data() + 16, &one, 4);
        std::memcpy(copy.data() + 24, &one, 4);
        copy.resize(ports::kFrameHeaderSize + 1);
      }
    }
    while (true) {
      switch (unix_socket::send_packet(to, copy)) {
        case unix_socket::IoResult::Done:
          return true;
        case unix_socket::IoResult::WouldBlock:
          unix_socket::wait_until(to, POLLOUT, unix_socket::Clock::now() + std::chrono::seconds(5));
          continue;
        default:
          return false;
      }
    }
  }

  std::string server_name_;
  bool older_server_;
  UniqueFd listener_;
  std::vector<Pair> pairs_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable settled_;
  int quiet_passes_ = 0;
  std::vector<std::int32_t> waited_;
  std::thread thread_;
};

}  // namespace platform::imk::testing_support
