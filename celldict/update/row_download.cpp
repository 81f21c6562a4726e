/*
 * Runs one row of the update sheet. run_update_row downloads the file with a DownloadProgress
 * wrapped around the reporter. rebuild then loads the file with ScelReader and hands the reader to
 * importLoadedCellDict for a staged build. The stop is checked before the download and again after
 * it returns, because a stop makes the progress callback end the transfer early.
 */
#include "celldict/update/row_download.h"

#include <optional>
#include <string>

#include "celldict/progress_reporter.h"
#include "celldict/scel_reader.h"
#include "celldict/update/downloaded_file.h"
#include "celldict/update/staged_import.h"
#include "celldict/update/update_log.h"

namespace celldict::update {

namespace {

// The transfer's progress as bar commands: determinate once the size is known (64-bit sizes
// pass whole), indeterminate again when everything arrived, for the rebuild that follows. A
// stop ends the transfer at its next block.
class DownloadProgress {
 public:
  explicit DownloadProgress(ProgressReporter& reporter) : reporter_(reporter) {}

  bool operator()(std::uint64_t received, std::optional<std::uint64_t> total) {
    if (reporter_.isStopped()) return false;
    // total_ latches the first nonzero size reported, so the determinate bar is set up only once.
    // A size of zero, or none, keeps the bar indeterminate.
    if (total_ == 0 && total && *total > 0) {
      total_ = *total;
      reporter_.setProgress(kProgressDeterminate, static_cast<std::int64_t>(total_));
    }
    if (total_ > 0) reporter_.setProgress(kProgressSetValue, static_cast<std::int64_t>(received));
    // Once received equals the reported total, for example 4096 of 4096, the bar turns
    // indeterminate for the rebuild that follows.
    if (received > 0 && total && received == *total) reporter_.setProgress(kProgressIndeterminate, 0);
    return true;
  }

 private:
  ProgressReporter& reporter_;
  std::uint64_t total_ = 0;
};

RowResult rebuild(const DownloadedFile& file, const std::filesystem::path& dictionary_folder,
                  const std::string& name, ProgressReporter& reporter) {
  reporter.setStatus("BUILD_PROCESS");
  ScelReader reader;
  const std::int32_t loaded = reader.load(file.path().string());
  if (loaded != SCEL_OK) {
    updlog("Load scel database from '%s' failed![%d]", file.path().c_str(), loaded);
    reporter.setStatus("DARUZ_DICT_LOAD_FAILED");
    return {RowOutcome::LoadFailed, {}};
  }
  ImportOptions options;
  options.reporter = &reporter;
  const ImportResult imported = importLoadedCellDict(reader, dictionary_folder, name, options);
  switch (imported.status) {
    case ImportResult::Status::Imported:
      // Only a successful import hides the bar; the other outcomes leave the reporter as the
      // import left it.
      reporter.setProgress(kProgressHide, 0);
      return {RowOutcome::Staged, {}};
    case ImportResult::Status::Stopped:
      return {RowOutcome::Stopped, {}};
    // Every other status, Busy and Deleted among them, becomes ImportFailed carrying the import's
    // reason.
    default:
      return {RowOutcome::ImportFailed, imported.reason};
  }
}

}  // namespace

RowResult run_update_row(const UpdateRow& row, const std::filesystem::path& dictionary_folder,
                         ProgressReporter& reporter, const TransferLimits& limits) {
  // A row stopped while it waited for its turn keeps saying so.
  if (reporter.isStopped()) {
    updlog("User stopped.");
    return {RowOutcome::Stopped, {}};
  }
  reporter.setStatus("DOWNLOAD_DARUZ_DICT");
  TransferLimits watched = limits;
  // The copy keeps the caller's limits but routes progress through this row's reporter.
  watched.progress = DownloadProgress(reporter);
  const std::string name = row.folder.filename().string();
  const std::optional<DownloadedFile> file = download_cell_dict(row.url, name, watched);
  if (reporter.isStopped()) {
    updlog("User stopped.");
    return {RowOutcome::Stopped, {}};
  }
  if (!file) {
    updlog("The download for uid %s failed.", loggable(row.uid).c_str());
    reporter.setStatus("DARUZ_DICT_DOWNLOAD_FAILED");
    return {RowOutcome::DownloadFailed, {}};
  }
  return rebuild(*file, dictionary_folder, name, reporter);
}

}  // namespace celldict::update
