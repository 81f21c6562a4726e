/*
 * Reads the updater's settings. For each key, the user dictionary is tried first, then the
 * bundle's Info.plist. A key found in neither keeps its UpdaterSettings default. A value of the
 * wrong kind or out of range is logged and skipped, so the next source can still supply that key.
 */
#include "updater/updater_settings.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "updater/updater_log.h"

namespace kepupdater {

namespace {

// One leap year in seconds (31,622,400) is the upper bound for every wait.
constexpr double kMaxSeconds = 366.0 * 86400;

// The first finite value within range wins. For example, a user value of 0 for
// KEPUpdaterQueryTimeout, whose low is 0.001, is logged, and a shipped value is used instead.
std::optional<double> number(const platform::plist::Dictionary& user, const platform::plist::Dictionary& shipped,
                             std::string_view key, double low, double high) {
  for (const platform::plist::Dictionary* source : {&user, &shipped}) {
    const platform::plist::Value* value = source->find(key);
    if (value == nullptr) continue;
    const std::optional<double> read = value->real_value();
    if (read && std::isfinite(*read) && *read >= low && *read <= high) return read;
    uplog("The setting %.*s is not a number from %g to %g; it is left out.", static_cast<int>(key.size()),
          key.data(), low, high);
  }
  return std::nullopt;
}

}  // namespace

std::chrono::milliseconds millis(Seconds seconds) {
  // The value is rounded up to whole milliseconds, so 1.5 s gives 1500 ms and 0.0004 s gives 1 ms;
  // a positive wait never becomes zero.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds.count() * 1000)));
}

UpdaterSettings load_settings(const platform::Bundle& bundle, const platform::plist::Dictionary& user) {
  const platform::plist::Dictionary& shipped = bundle.info();
  UpdaterSettings settings;
  for (const platform::plist::Dictionary* source : {&user, &shipped}) {
    const platform::plist::Value* url = source->find("KEPUpdateURL");
    if (url == nullptr) continue;
    // The first non-empty string ends the search. A non-string or empty value is logged, and the
    // shipped dictionary is tried next.
    if (url->is_string() && !url->as_string()->empty()) {
      settings.service_url = *url->as_string();
      break;
    }
    uplog("The setting KEPUpdateURL is not an address; it is left out.");
  }
  // Each wait has its own lower bound. check_interval and start_wait may be 0; the others must be
  // at least 1 ms.
  const struct {
    const char* key;
    Seconds* value;
    double low;
  } waits[] = {
      {"CheckInterval", &settings.check_interval, 0},
      {"KEPUpdaterStartWait", &settings.start_wait, 0},
      {"KEPUpdaterNotDueWait", &settings.not_due_wait, 0.001},
      {"KEPUpdaterNextCheckWait", &settings.next_check_wait, 0.001},
      {"KEPUpdaterResolveTimeout", &settings.resolve_timeout, 0.001},
      {"KEPUpdaterQueryTimeout", &settings.query_timeout, 0.001},
      {"KEPUpdaterDownloadConnectTimeout", &settings.download_connect_timeout, 0.001},
      {"KEPUpdaterDownloadTotalTimeout", &settings.download_total_timeout, 0.001},
      {"KEPUpdaterDownloadIdleTimeout", &settings.download_idle_timeout, 0.001},
  };
  for (const auto& wait : waits) {
    if (auto read = number(user, shipped, wait.key, wait.low, kMaxSeconds)) *wait.value = Seconds(*read);
  }
  // The package cap ranges from 1 byte to 8 GiB. The cast truncates, so 1.9 becomes 1.
  if (auto read = number(user, shipped, "KEPUpdaterMaxPackageBytes", 1, 8.0 * (1ll << 30))) {
    settings.max_package_bytes = static_cast<std::int64_t>(*read);
  }
  return settings;
}

}  // namespace kepupdater
