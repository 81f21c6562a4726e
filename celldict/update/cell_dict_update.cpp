/*
 * Decides and performs one updater download. The line's uid is looked up among the scanned
 * installed dictionaries and the local version is compared with the line's. Only when a download
 * is needed is the file fetched and imported under the installed folder's file name.
 */
#include "celldict/update/cell_dict_update.h"

#include <optional>

#include "celldict/update/dict_version.h"
#include "celldict/update/update_log.h"

namespace celldict::update {

namespace fs = std::filesystem;

DownloadOutcome downloadFile(const UpdateLine& line, const ScanResult& scan,
                             const fs::path& dictionary_folder, const TransferLimits& limits) {
  using Status = DownloadOutcome::Status;
  DownloadOutcome outcome;
  const auto installed = scan.uidInfo.find(line.uid);
  if (installed == scan.uidInfo.end()) {
    updlog("uidInfo dictionary has no entry for '%s'.", loggable(line.uid).c_str());
    return outcome;
  }
  const std::optional<std::string> local = local_version_text(installed->second);
  // A local version that cannot be read leaves the outcome as default-constructed, just like a uid
  // with no entry.
  if (!local) return outcome;
  if (!needs_download(*local, line.version)) {
    updlog("No need to update :[%s,%s]", local->c_str(), loggable(line.version).c_str());
    outcome.status = Status::UpToDate;
    return outcome;
  }
  const std::string name = installed->second.filename().string();
  std::optional<DownloadedFile> file = download_cell_dict(line.url, name, limits);
  if (!file) {
    outcome.status = Status::DownloadFailed;
    return outcome;
  }
  updlog("Now import the %s uid=%s", file->path().c_str(), line.uid.c_str());
  ImportResult imported = importDaruzCellFile(dictionary_folder, file->path(), name);
  if (!imported.imported()) {
    outcome.status = Status::ImportFailed;
    return outcome;
  }
  outcome.status = Status::Imported;
  // The imported file's samples come back only on success.
  outcome.samples = std::move(imported.samples);
  return outcome;
}

}  // namespace celldict::update
