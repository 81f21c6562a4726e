/*
 * Takes the host out of an http or https address and checks that it resolves within a time bound.
 * The lookup runs on a detached thread that shares a reference-counted Lookup with the caller. The
 * caller waits on its condition variable up to the bound. Whichever side drops the Lookup last
 * frees it, so a lookup that ends after the caller has given up still writes into live state.
 */
#include "updater/host_reachable.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kepupdater {

namespace {

// What the lookup thread and the waiting caller share; the thread may outlive the caller.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool found = false;
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::optional<std::string> address_host(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!starts_with_ignoring_case(url, scheme)) continue;
    std::string_view rest = url.substr(scheme.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    // A bracketed IPv6 literal comes back without its brackets, so its colons are not read as a
    // port.
    if (!rest.empty() && rest.front() == '[') {
      const std::size_t close = rest.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      rest = rest.substr(1, close - 1);
    } else {
      // Otherwise any port is cut off at the first colon.
      rest = rest.substr(0, rest.find(':'));
    }
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
  }
  return std::nullopt;
}

bool host_available(std::string_view url, std::chrono::milliseconds bound) {
  const std::optional<std::string> host = address_host(url);
  if (!host) return false;
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host = *host] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only success with a non-null result list counts; the list is freed before the lock is taken.
    const bool resolved = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found != nullptr;
    if (found != nullptr) ::freeaddrinfo(found);
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->found = resolved;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->mutex);
  // The predicate ignores spurious wakeups; after a timeout, finished is read again under the
  // lock, so a result that arrives just in time still counts.
  lookup->done.wait_for(lock, bound, [&] { return lookup->finished; });
  return lookup->finished && lookup->found;
}

}  // namespace kepupdater
