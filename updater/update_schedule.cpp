/*
 * Answers the two scheduling questions from the input method's settings file and a pair of Unix
 * times, without windows or the network.
 */
#include "updater/update_schedule.h"

#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/plist.h"

namespace kepupdater {

bool automatic_updates_off(const std::filesystem::path& home) {
  std::error_code error;
  const std::optional<std::string> text = platform::files::read_file(home / "Library/KEP/imkkep.plist", error);
  if (!text) return false;
  const std::optional<platform::plist::Value> settings = platform::plist::parse(*text);
  const platform::plist::Dictionary* dictionary = settings ? settings->as_dictionary() : nullptr;
  const platform::plist::Value* value = dictionary != nullptr ? dictionary->find("AutoUpdate") : nullptr;
  const std::optional<bool> on = value != nullptr ? value->bool_value() : std::nullopt;
  // Only an AutoUpdate read as false turns updates off; a missing file, unparsable text or absent
  // key all reach here as nullopt.
  return on.has_value() && !*on;
}

bool check_due(std::optional<std::int64_t> last_check, std::int64_t now, Seconds interval) {
  if (!last_check || *last_check > now) return true;
  // The interval is compared as a double, so a fractional interval counts. Example: last 1000, now
  // 4600, interval 3600 gives 3600 >= 3600, so a check is due.
  return static_cast<double>(now - *last_check) >= interval.count();
}

}  // namespace kepupdater
