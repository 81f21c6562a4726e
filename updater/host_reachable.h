// Whether the update service's host can be found at all, asked of the resolver before any
// transfer so that an offline machine gives up at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kepupdater {

// The host part of an http or https address ("http://a.example:80/x" gives "a.example");
// nullopt for another scheme or no host.
std::optional<std::string> address_host(std::string_view url);

// True when the address's host resolves within `bound`. The lookup runs on a thread of its
// own, so a resolver that hangs costs no more than the bound.
bool host_available(std::string_view url, std::chrono::milliseconds bound);

}  // namespace kepupdater
