/*
 * Runs one update check on the calling thread: getScanID finds the installed dictionaries and
 * their query, fetch_update_reply asks the service, and each reply line goes to downloadFile under
 * the same transfer limits and stop flag. A reply that looks like an HTML page is logged and ends
 * the check unrecorded. A missing or empty reply skips the downloads and the announcement, but the
 * check is still recorded. Sample words are kept only from an Imported outcome for kNoticeUid.
 * They are shown on the run loop's thread unless the user's imkkep.plist hides the panel.
 */
#include "celldict/updater/cell_dict_check.h"

#include <optional>
#include <system_error>

#include "celldict/dictbuilder.h"
#include "celldict/update/cell_dict_setup.h"
#include "celldict/update/cell_dict_update.h"
#include "celldict/update/staged_import.h"
#include "celldict/update/update_fetch.h"
#include "celldict/update/update_log.h"
#include "celldict/update/update_reply.h"
#include "celldict/updater/announce.h"
#include "CoreSource/base/datafolder.h"
#include "platform/plist.h"
#include "platform/ui/alert.h"
#include "platform/ui/localized_strings.h"
#include "platform/ui/user_defaults.h"

namespace kepcelldictupdater {

using celldict::update::updlog;

namespace {

// Puts a newline between lines and none after the last; for example {"a","b"} gives "a\nb", and an
// empty vector gives "".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

// Any nonzero result from Initialize counts as failure. Only after success are abandoned builds
// removed and stopFlag reset to 0.
bool set_up_dictionary_tools() {
  if (celldict::update::Initialize() != 0) return false;
  celldict::update::remove_abandoned_builds(celldict::update::dictionary_folder());
  stopFlag = 0;
  return true;
}

void alert_set_up_failure(platform::RunLoop& loop, platform::ui::WindowRegistry& windows,
                          const platform::Bundle* bundle) {
  // Each key is also its own fallback text, so without a bundle the alert shows the raw keys, such
  // as "Quit".
  auto text = [bundle](const char* key) {
    return bundle != nullptr ? platform::ui::localized_string(*bundle, key, key) : std::string(key);
  };
  platform::ui::Alert alert(windows, loop, kProgramName);
  alert.set_message_text(text("ERROR"));
  alert.set_informative_text(text("Load internal data failed!."));
  alert.add_button("BUTTON_QUIT", text("Quit"));
  alert.run_modal();
}

CellDictCheck::CellDictCheck(platform::RunLoop& loop, platform::ui::WindowRegistry& windows,
                             UpdaterSettings settings)
    : loop_(loop),
      settings_(std::move(settings)),
      notice_(std::make_unique<UpdateNotice>(loop, windows, settings_.notice_time, settings_.notice_fade)) {}

// Returns false without recording when the scan yields no query, when stop is set once the fetch
// returns, or when the reply looks like an HTML page.
bool CellDictCheck::run(std::int64_t decided_at, const std::atomic<bool>& stop) {
  std::optional<celldict::update::ScanResult> scan =
      celldict::update::getScanID(celldict::update::dictionary_folder());
  if (!scan || scan->query.empty()) return false;
  uidInfo_ = std::move(*scan);
  celldict::update::TransferLimits limits = settings_.transfer_limits();
  // Pointing abort at stop lets a set stop end the fetch while it is under way.
  limits.abort = &stop;
  std::optional<std::string> reply =
      celldict::update::fetch_update_reply(settings_.service_url, uidInfo_.query, limits);
  // Checked before the reply is examined, so an aborted fetch is neither processed nor recorded,
  // whatever it returned.
  if (stop) return false;
  if (reply && !reply->empty()) {
    if (celldict::update::looks_like_html(*reply)) {
      celldict::update::log_web_page_reply(*reply);
      return false;
    }
    processUpdate(*reply, stop);
    // Runs even when no line was imported, so the server still hears that a check with an answer
    // is done.
    notfiyUpdates();
  }
  record_check(decided_at);
  return true;
}

void CellDictCheck::record_check(std::int64_t decided_at) {
  std::optional<platform::ui::UserDefaults> defaults = open_user_defaults();
  std::error_code error;
  if (defaults) {
    defaults->set(kLastCheckKey, platform::plist::Value(decided_at));
    if (!defaults->synchronize(error)) {
      updlog("Save %s failed: %s", kLastCheckKey, error.message().c_str());
    }
  }
}

void CellDictCheck::processUpdate(const std::string& reply, const std::atomic<bool>& stop) {
  // Cleared first, so a call in which the notice dictionary is not imported shows no samples left
  // from an earlier call.
  samples_.clear();
  celldict::update::TransferLimits limits = settings_.transfer_limits();
  limits.abort = &stop;
  for (const celldict::update::UpdateLine& line : celldict::update::parse_reply(reply)) {
    if (stop) return;
    updlog("Downloaded from '%s'. UID=%s VER=%s", celldict::update::loggable(line.url).c_str(),
           celldict::update::loggable(line.uid).c_str(),
           celldict::update::loggable(line.version).c_str());
    celldict::update::DownloadOutcome outcome = celldict::update::downloadFile(
        line, uidInfo_, celldict::update::dictionary_folder(), limits);
    // Only an Imported outcome for kNoticeUid keeps its samples; a later matching line replaces
    // the earlier ones.
    if (outcome.status == celldict::update::DownloadOutcome::Status::Imported &&
        line.uid == celldict::update::kNoticeUid) {
      samples_ = std::move(outcome.samples);
    }
  }
}

// A read failure, a plist that is not a dictionary, a missing key or a non-boolean value all count
// as not hidden.
bool CellDictCheck::notice_hidden_by_user() const {
  std::error_code error;
  std::optional<platform::plist::Value> settings =
      platform::plist::read_file(QAGetAppSupportPathString() + "/imkkep.plist", error);
  if (!settings || !settings->is_dictionary()) return false;
  const platform::plist::Value* hide = settings->as_dictionary()->find("HideDaruzUpdateWindow");
  return hide != nullptr && hide->bool_value().value_or(false);
}

void CellDictCheck::notfiyUpdates() {
  post_dictionaries_updated();
  if (samples_.empty() || notice_hidden_by_user()) return;
  // The text is joined here and captured by value, while notice_ is reached through this; the
  // check must therefore outlive the queued task.
  loop_.perform([this, text = joined(samples_)] { notice_->showUpdates(text); });
}

}  // namespace kepcelldictupdater
