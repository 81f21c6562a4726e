// Where a code table is made before anyone may see it, and how it is put in place.
//
// A build (or an import) writes the table's parts under their final names into a private folder
// "<folder>/..build.XXXXXX" and holds an flock on that folder for as long as it lasts: a folder
// whose lock nobody holds was left by a build that died. Publishing moves the parts into the
// code-table folder one by one, the scheme file (which makes the table a table for the pane and
// the input method) last.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "scheme_files.h"

namespace codetable {

// Told with the path of each part just moved into the code-table folder.
using PublishStep = std::function<void(const std::string& path)>;

class BuildFolder {
 public:
  // Makes and locks a new private folder in `folder`. Nothing, with the reason in `error`, when
  // it cannot be made.
  static std::optional<BuildFolder> Create(const std::string& folder, std::string* error);

  BuildFolder(BuildFolder&& other) noexcept;
  BuildFolder& operator=(BuildFolder&&) = delete;
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
  // Removes the private folder with whatever is still in it, then lets go of its lock.
  ~BuildFolder();

  // "<private folder>/<name><extension>", where the part is written.
  std::string part(const std::string& name, std::string_view extension) const;

  // Moves "<name>.qdb", "<name>.idx" and "<name>.pct", all written into the private folder, into
  // the code-table folder, and drops the old table's counters. false with the reason in `error`
  // when a move fails; the parts moved before are then taken away again.
  bool Publish(const std::string& name, std::string* error, const PublishStep& step = {});

 private:
  BuildFolder(platform::UniqueFd fd, std::string folder, std::string path)
      : fd_(std::move(fd)), folder_(std::move(folder)), path_(std::move(path)) {}
  platform::UniqueFd fd_;  // the folder's lock; declared first so that it goes last
  std::string folder_;
  std::string path_;
};

// Cleans the code-table folder of what dead builds left: a private folder whose lock nobody
// holds is removed, after its publishing is finished when it had begun (so that no table stays
// half replaced); temporary files that earlier versions wrote beside the tables are removed once
// they are old enough that no live writer can own them. The folders of live builds are never
// touched. Returns how many private folders were removed.
int RemoveAbandonedBuilds(const std::string& folder, const SchemeLog& log = {});

}  // namespace codetable
