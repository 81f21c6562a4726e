/*
 * Implements notifications inside one process and their delivery between one user's processes over
 * Unix datagram sockets. NotificationCenter keeps its observers in a shared ObserverList, and each
 * ObserverHandle holds only a weak pointer and an id, so removing an entry or destroying the
 * centre stops deliveries without leaving a dangling pointer. post_distributed encodes a
 * Notification as one datagram and sends it to every ".notify" socket in the runtime folder,
 * unlinking those that nobody is bound to. DistributedCenter::create binds such a socket for this
 * process and registers it with a RunLoop, whose callback receive() decodes datagrams and posts
 * them to the centre's own NotificationCenter.
 */
#include "platform/notify.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "platform/runtime_dir.h"
#include "platform/unix_socket.h"

namespace platform::notify {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'K', 'E', 'P', 'N'};
constexpr std::uint8_t kVersion = 1;
// 10 bytes: 4 of magic, 1 of version, 1 reserved, then two 2-byte lengths.
constexpr std::size_t kHeaderSize = 10;
// 10 + 255 + 1024 = 1289 bytes, the largest datagram that encode can produce and that receive()
// accepts.
constexpr std::size_t kMaxDatagram = kHeaderSize + kMaxNameLength + kMaxObjectLength;
constexpr std::string_view kSuffix = ".notify";
// A busy observer gets this long to make room before the post gives up on it.
constexpr std::chrono::milliseconds kDeliveryTimeout(1000);

// A nullopt object on the observer side matches any object; otherwise the objects must be exactly
// equal.
bool matches(const std::optional<std::string>& wanted, const std::string& object) {
  return !wanted || *wanted == object;
}

// Reads two bytes little-endian: bytes 0x05 then 0x01 give 0x0105 = 261. The caller must ensure
// that at + 1 is in range, which decode does by checking the header size first.
std::uint16_t get_u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Keeps only the low 16 bits of value, low byte first. encode calls this only after checking that
// both lengths are at most 1024.
void put_u16(std::string& out, std::size_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Produces 16 zero-padded lowercase hex digits, and text holds those plus the terminator. If
// getrandom fails or returns fewer than 8 bytes, the steady clock's tick count is used instead.
std::string random_suffix() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

// Stale means nobody receives at that path, so the caller can remove it. Failed covers every other
// error.
enum class Delivery { Delivered, Stale, Failed };

Delivery deliver(int sender, const fs::path& path, const std::string& datagram) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!unix_socket::make_address(path, address, length)) return Delivery::Failed;
  // Retrying every 2 ms until the 1 s deadline gives about 500 attempts at most.
  auto deadline = unix_socket::Clock::now() + kDeliveryTimeout;
  while (true) {
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE.
    ssize_t n = ::sendto(sender, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&address), length);
    if (n >= 0) return Delivery::Delivered;
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED || errno == ENOENT) return Delivery::Stale;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Delivery::Failed;
    // The observer's queue is full; an unconnected sender cannot poll for room in it, so
    // retry briefly until the time-out.
    if (unix_socket::Clock::now() >= deadline) return Delivery::Failed;
    ::usleep(2000);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// NotificationCenter

NotificationCenter& NotificationCenter::local() {
  // A function-local static is built on the first call, its initialization is thread-safe, and it
  // lasts until program exit.
  static NotificationCenter center;
  return center;
}

ObserverHandle::ObserverHandle(ObserverHandle&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

ObserverHandle& ObserverHandle::operator=(ObserverHandle&& other) noexcept {
  if (this != &other) {
    // Drops this handle's own registration before taking over the other's. The self-move check
    // keeps it from erasing the registration it would keep.
    reset();
    list_ = std::move(other.list_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ObserverHandle::reset() {
  if (std::shared_ptr<detail::ObserverList> list = list_.lock()) {
    const std::uint64_t id = id_;
    // Ids are unique within a list, so this erases at most one entry.
    std::erase_if(list->entries, [id](const detail::ObserverEntry& entry) { return entry.id == id; });
  }
  list_.reset();
  id_ = 0;
}

bool ObserverHandle::active() const {
  const std::shared_ptr<detail::ObserverList> list = list_.lock();
  // False when the centre is gone or the entry was already removed.
  return list && std::any_of(list->entries.begin(), list->entries.end(),
                             [this](const detail::ObserverEntry& entry) { return entry.id == id_; });
}

ObserverHandle NotificationCenter::add_observer(std::string name, std::optional<std::string> object,
                                                Observer observer) {
  // Ids start at 1 and only increase, so they are never reused within a centre.
  const std::uint64_t id = observers_->next_id++;
  observers_->entries.push_back(detail::ObserverEntry{id, std::move(name), std::move(object),
                                                      std::make_shared<Observer>(std::move(observer))});
  return ObserverHandle(observers_, id);
}

void NotificationCenter::post(const Notification& notification) {
  // Callbacks may change the list, or destroy this centre: deliver to those registered when
  // the post began and still registered when their turn comes.
  const std::shared_ptr<detail::ObserverList> list = observers_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> due;
  for (const detail::ObserverEntry& entry : list->entries) {
    if (entry.name == notification.name && matches(entry.object, notification.object)) {
      due.emplace_back(entry.id, entry.callback);
    }
  }
  // Observers added during this post are not in due, so they are first called on a later post.
  for (auto& [id, callback] : due) {
    const bool still_there =
        std::any_of(list->entries.begin(), list->entries.end(),
                    [id = id](const detail::ObserverEntry& entry) { return entry.id == id; });
    if (still_there) (*callback)(notification);
  }
}

// ---------------------------------------------------------------------------------------------
// Wire format

std::optional<std::string> encode(const Notification& notification) {
  // The object may be empty, but the name may not.
  if (notification.name.empty() || notification.name.size() > kMaxNameLength ||
      notification.object.size() > kMaxObjectLength) {
    return std::nullopt;
  }
  // For name "a" and an empty object, the datagram is 4 + 1 + 1 + 2 + 2 + 1 = 11 bytes, with
  // length fields 01 00 and 00 00.
  std::string datagram(kMagic, 4);
  datagram.push_back(static_cast<char>(kVersion));
  datagram.push_back('\0');
  put_u16(datagram, notification.name.size());
  put_u16(datagram, notification.object.size());
  datagram += notification.name;
  datagram += notification.object;
  return datagram;
}

std::optional<Notification> decode(std::string_view datagram) {
  // The reserved byte is not checked.
  if (datagram.size() < kHeaderSize || datagram.substr(0, 4) != std::string_view(kMagic, 4) ||
      static_cast<std::uint8_t>(datagram[4]) != kVersion) {
    return std::nullopt;
  }
  std::size_t name_length = get_u16(datagram, 6);
  std::size_t object_length = get_u16(datagram, 8);
  if (name_length == 0 || name_length > kMaxNameLength || object_length > kMaxObjectLength ||
      kHeaderSize + name_length + object_length != datagram.size()) {
    return std::nullopt;
  }
  return Notification{std::string(datagram.substr(kHeaderSize, name_length)),
                      std::string(datagram.substr(kHeaderSize + name_length, object_length))};
}

// ---------------------------------------------------------------------------------------------
// Posting

std::optional<std::size_t> post_distributed(const Notification& notification,
                                            std::error_code& error) {
  // Cleared so that a successful call leaves error empty.
  error.clear();
  auto datagram = encode(notification);
  if (!datagram) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  auto folder = runtime::directory(error);
  if (!folder) return std::nullopt;
  auto entries = files::list_directory(*folder, error);
  if (error) return std::nullopt;
  UniqueFd sender = unix_socket::make_socket(SOCK_DGRAM, error);
  if (!sender) return std::nullopt;

  std::size_t reached = 0;
  bool any_failed = false;
  for (const auto& entry : entries) {
    const std::string file = entry.path().filename().string();
    // A file named just ".notify", with nothing before the suffix, is skipped.
    if (file.size() <= kSuffix.size() || !file.ends_with(kSuffix)) continue;
    switch (deliver(sender.get(), entry.path(), *datagram)) {
      case Delivery::Delivered:
        ++reached;
        break;
      case Delivery::Stale:
        // Nobody is bound to it: its owner died without cleaning up.
        ::unlink(entry.path().c_str());
        break;
      case Delivery::Failed:
        any_failed = true;
        break;
    }
  }
  // One failed delivery turns the whole result into nullopt, even though other programs were
  // already reached.
  if (any_failed) {
    error = std::make_error_code(std::errc::resource_unavailable_try_again);
    return std::nullopt;
  }
  return reached;
}

// ---------------------------------------------------------------------------------------------
// DistributedCenter

std::unique_ptr<DistributedCenter> DistributedCenter::create(RunLoop& loop, std::error_code& error) {
  error.clear();
  std::unique_ptr<DistributedCenter> center(new DistributedCenter(loop));
  center->socket_ = unix_socket::make_socket(SOCK_DGRAM, error);
  if (!center->socket_) return nullptr;
  // Up to 8 names of the form pid-random.notify are tried. Only EADDRINUSE leads to another
  // attempt; any other bind error is returned at once.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string file = std::to_string(::getpid()) + "-" + random_suffix() + std::string(kSuffix);
    auto path = runtime::socket_path(file, error);
    if (!path) return nullptr;
    sockaddr_un address{};
    socklen_t length = 0;
    unix_socket::make_address(*path, address, length);
    if (::bind(center->socket_.get(), reinterpret_cast<sockaddr*>(&address), length) == 0) {
      ::chmod(path->c_str(), 0600);
      center->socket_path_ = path->string();
      break;
    }
    if (errno != EADDRINUSE) {
      error = {errno, std::generic_category()};
      return nullptr;
    }
  }
  // All 8 names were in use.
  if (center->socket_path_.empty()) {
    error = std::make_error_code(std::errc::address_in_use);
    return nullptr;
  }
  DistributedCenter* self = center.get();
  // The raw pointer stays valid because the destructor removes this source before the object goes
  // away.
  center->source_ = loop.add_fd(center->socket_.get(), POLLIN, [self](short) { self->receive(); });
  return center;
}

// The source is removed before the socket_ member is closed. Unlinking the path makes later posts
// find it missing and skip this process.
DistributedCenter::~DistributedCenter() {
  if (source_ != 0) loop_.remove_fd(source_);
  if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
}

void DistributedCenter::receive() {
  std::string buffer;
  std::string_view datagram;
  // Bounded per wake-up so that a flood cannot hold the loop.
  for (int turn = 0; turn < 64; ++turn) {
    // Anything past the 64th datagram stays queued on the socket.
    auto io = unix_socket::receive_packet(socket_.get(), kMaxDatagram, buffer, datagram);
    if (io == unix_socket::IoResult::WouldBlock) return;
    if (io != unix_socket::IoResult::Done) continue;  // oversized or empty: dropped
    if (auto notification = decode(datagram)) {
      observers_.post(*notification);
    } else {
      std::fprintf(stderr, "notify: malformed notification dropped\n");
    }
  }
}

}  // namespace platform::notify
