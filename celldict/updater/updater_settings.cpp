/*
 * Reads the updater's settings from two property-list dictionaries, the user defaults first and
 * the bundle's Info.plist second. A key that is absent is passed over, and a value of the wrong
 * kind or out of range is logged before the next source is asked; with neither, the field keeps
 * its default from UpdaterSettings. number() does that search for numeric keys, and read_seconds
 * and read_count store its answer as a Seconds or an integer. transfer_limits turns the seconds
 * into whole milliseconds for the fetch code. own_bundle and open_user_defaults find the two
 * sources and log when they cannot.
 */
#include "celldict/updater/updater_settings.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "celldict/update/update_log.h"

namespace kepcelldictupdater {

using celldict::update::updlog;

namespace {

// A wait longer than a year is surely a typing error; so is a body above a gigabyte.
constexpr double kMaxSeconds = 366.0 * 86400;
// 1024 × 1024 × 1024, which is 1,073,741,824 bytes.
constexpr double kMaxBody = 1024.0 * 1024 * 1024;

// Where a setting's value comes from, first the user's, then the bundle's.
struct Sources {
  const platform::plist::Dictionary& user;
  const platform::plist::Dictionary& shipped;
};

// The first finite value within [low, high] ends the search, so a good user value hides the
// bundle's. A bad user value (for example a string, or 0 where low is 0.001) is logged, and then
// the bundle's value is tried. When neither source has a usable value the result is nullopt and
// the caller's field stays as it was.
std::optional<double> number(const Sources& sources, std::string_view key, double low, double high) {
  for (const platform::plist::Dictionary* source : {&sources.user, &sources.shipped}) {
    const platform::plist::Value* value = source->find(key);
    if (value == nullptr) continue;
    std::optional<double> read = value->real_value();
    // Both bounds are inclusive, and isfinite turns away NaN and infinity before the range test.
    if (read && std::isfinite(*read) && *read >= low && *read <= high) return read;
    updlog("The setting %.*s is not a number from %g to %g; it is left out.",
           static_cast<int>(key.size()), key.data(), low, high);
  }
  return std::nullopt;
}

void read_seconds(const Sources& sources, std::string_view key, Seconds* value, double low = 0) {
  // The upper bound is kMaxSeconds, 31,622,400 seconds (366 days); the lower bound is zero unless
  // the caller passes another.
  if (auto read = number(sources, key, low, kMaxSeconds)) *value = Seconds(*read);
}

void read_count(const Sources& sources, std::string_view key, std::int64_t* value, double low,
                double high) {
  // The cast truncates toward zero, so 3598.9 is stored as 3598. The checked range keeps the value
  // inside what int64 can hold.
  if (auto read = number(sources, key, low, high)) *value = static_cast<std::int64_t>(*read);
}

std::chrono::milliseconds millis(Seconds seconds) {
  // Rounds up so that a small positive time never becomes zero milliseconds: 0.0015 s gives
  // ceil(1.5) = 2 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds.count() * 1000)));
}

}  // namespace

celldict::update::TransferLimits UpdaterSettings::transfer_limits() const {
  celldict::update::TransferLimits limits;
  limits.connect_timeout = millis(connect_timeout);
  limits.total_timeout = millis(transfer_timeout);
  limits.idle_timeout = millis(idle_timeout);
  // When load_settings has set it, the value lies from 8 to 2^30, so the conversion to unsigned
  // never sees a negative number.
  limits.max_body_bytes = static_cast<std::uint64_t>(max_body_bytes);
  return limits;
}

std::optional<platform::Bundle> own_bundle() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Three steps up lead from Contents/MacOS/program to the bundle folder:
  // /x/App.app/Contents/MacOS/App gives /x/App.app.
  std::optional<platform::Bundle> bundle = platform::Bundle::at(exe.parent_path().parent_path().parent_path());
  if (!bundle) updlog("Cannot read the program's own bundle beside %s.", exe.c_str());
  return bundle;
}

std::optional<platform::ui::UserDefaults> open_user_defaults() {
  std::error_code error;
  auto defaults = platform::ui::UserDefaults::open(kBundleIdentifier, error);
  if (!defaults) updlog("The updater's settings cannot be opened: %s", error.message().c_str());
  return defaults;
}

UpdaterSettings load_settings(const platform::Bundle& bundle,
                              const platform::ui::UserDefaults& defaults) {
  // The order here is the order in which number() and the URL loop below search the sources.
  const Sources sources{defaults.values(), bundle.info()};
  UpdaterSettings settings;
  // The URL is a string, not a number, so it has its own search. The first non-empty string wins,
  // an empty or non-string value is logged and the bundle's is tried, and with neither the default
  // address stays.
  for (const platform::plist::Dictionary* source : {&sources.user, &sources.shipped}) {
    const platform::plist::Value* url = source->find("KEPCellDictUpdateURL");
    if (url == nullptr) continue;
    if (url->is_string() && !url->as_string()->empty()) {
      settings.service_url = *url->as_string();
      break;
    }
    updlog("The setting KEPCellDictUpdateURL is not an address; it is left out.");
  }
  read_seconds(sources, "KEPCellDictFirstDelay", &settings.first_delay);
  // The step count must lie from 0 to ten million.
  read_count(sources, "KEPCellDictWaitSteps", &settings.wait_steps, 0, 1e7);
  read_seconds(sources, "KEPCellDictWaitStep", &settings.wait_step);
  read_seconds(sources, "KEPCellDictCheckInterval", &settings.check_interval);
  read_seconds(sources, "KEPCellDictNoticeTime", &settings.notice_time);
  read_seconds(sources, "KEPCellDictNoticeFade", &settings.notice_fade);
  // A time-out of zero would mean none at all.
  read_seconds(sources, "KEPCellDictConnectTimeout", &settings.connect_timeout, 0.001);
  read_seconds(sources, "KEPCellDictTransferTimeout", &settings.transfer_timeout, 0.001);
  read_seconds(sources, "KEPCellDictIdleTimeout", &settings.idle_timeout, 0.001);
  // A body limit below 8 bytes or above a gigabyte is refused.
  read_count(sources, "KEPCellDictMaxBodyBytes", &settings.max_body_bytes, 8, kMaxBody);
  return settings;
}

}  // namespace kepcelldictupdater
