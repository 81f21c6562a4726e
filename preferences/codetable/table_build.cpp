/*
 * Compiles a code source into a table through Build, a one-use object whose run() does everything
 * and always ends with observer_->stop(). build() validates the inputs, reads pairs with TagSrc
 * and drops over-long texts. It then checks the pairs, sorts them for version 10 only, and lays
 * out the data image. The data, index and scheme files are written into a BuildFolder and
 * published together. Progress is measured first in source bytes and then in records, and a
 * Throttle thins the bar updates. stop_requested is consulted between steps and inside the read
 * and write callbacks.
 */
#include "table_build.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "CoreSource/dict/plugfmt.h"
#include "build_folder.h"
#include "code_source.h"
#include "platform/files.h"
#include "scheme_line.h"
#include "table_data.h"
#include "table_index.h"

namespace codetable {

namespace {

// Progress steps as the pane's bar expects them: pairs + 30 in all.
constexpr long long kProgressExtra = 30;
constexpr long long kSortStep = 10;

// Passes on about a hundred moves of a long step, so that a bar drawn on each move costs
// little beside the step itself.
class Throttle {
 public:
  // Example: whole 1000 gives stride 10. moved(0) is true and sets next to 11, moved(5) is false,
  // and moved(11) is true. With whole below 100 the stride is 0, so every call at or past the last
  // reported value passes.
  explicit Throttle(std::uint64_t whole) : stride_(whole / 100) {}
  bool moved(std::uint64_t done) {
    if (done < next_) return false;
    next_ = done + stride_ + 1;
    return true;
  }

 private:
  std::uint64_t stride_;
  std::uint64_t next_ = 0;
};

class Build {
 public:
  Build(const std::string& source, const std::string& name, const std::string& folder,
        const SchemeLine& scheme, BuildObserver* observer, int version)
      : source_(source), name_(name), folder_(folder), scheme_(scheme), version_(version),
        observer_(observer != nullptr ? observer : &silent_) {}

  int run(std::string* error) {
    // stop() is sent whatever the outcome. `error` is written only on failure.
    const bool ok = build();
    observer_->stop();
    if (!ok && error != nullptr) *error = error_;
    return ok ? 0 : -1;
  }

 private:
  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  bool build() {
    if (!IsTableName(name_)) return fail("Scheme name '" + name_ + "' cannot name a file.");
    struct stat st;
    if (::stat(source_.c_str(), &st) != 0) return fail("Source file '" + source_ + "' not exists!");
    const auto source_bytes = static_cast<std::uint64_t>(st.st_size);
    if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return fail("Output folder '" + folder_ + "' not exists!");
    }
    // Clears leftovers of dead builds before this build creates its own BuildFolder.
    RemoveAbandonedBuilds(folder_, [this](const std::string& line) { observer_->log(line); });

    observer_->status(kStatusTag);
    // Reading is measured in bytes of the source until the pairs are counted.
    observer_->set_progress_max(static_cast<long long>(source_bytes));
    std::vector<CodePair> pairs;
    Throttle reading(source_bytes);
    const auto read = [&](std::uint64_t bytes) {
      if (reading.moved(bytes)) observer_->set_progress(static_cast<long long>(bytes));
      return !observer_->stop_requested();
    };
    if (TagSrc(&error_, source_, &pairs, read) < 0) return false;
    // Texts are dropped before the empty check, so a source made only of over-long texts fails
    // with the skipped report attached.
    const std::string skipped = skipped_report(DropOverlongTexts(&pairs));
    if (pairs.empty()) {
      return fail("Source file '" + source_ + "' holds no codes." + (skipped.empty() ? "" : " " + skipped));
    }
    const long long count = static_cast<long long>(pairs.size());
    observer_->log("MaxRow=" + std::to_string(count));
    // Runs after the drop, so an over-long text is never refused here, only skipped.
    if (!CheckPairs(pairs, version_, &error_)) return false;
    if (observer_->stop_requested()) return fail(kStoppedText);

    observer_->status(kStatusSort);
    // With 1000 pairs the maximum is 1030. Sorting adds 10, writing sets 10 + records up to 1010,
    // and the end sets 1010.
    observer_->set_progress_max(count + kProgressExtra);
    // Version 20 keeps the source's order; version 10 is looked up in code order.
    if (version_ == 10) SortPairsForCmph(&pairs);
    observer_->increment_progress(kSortStep);

    observer_->status(kStatusGenKeys);
    DataImage image;
    Throttle writing(static_cast<std::uint64_t>(count));
    const auto written = [&](std::uint64_t records) {
      if (writing.moved(records)) observer_->set_progress(kSortStep + static_cast<long long>(records));
      return !observer_->stop_requested();
    };
    const bool built = version_ == 10 ? BuildCmphData(pairs, &image, &error_, written)
                                      : BuildSqlData(pairs, &image, &error_, written);
    if (!built) return false;
    if (observer_->stop_requested()) return fail(kStoppedText);

    // Held until the build returns: its folder goes with whatever is left in it.
    std::optional<BuildFolder> parts = BuildFolder::Create(folder_, &error_);
    if (!parts) return false;
    const std::string data_path = parts->part(name_, ".qdb");
    std::error_code write_error;
    // Flushed when published, with the other parts.
    if (!platform::files::write_atomic(data_path, image.bytes, write_error, 0644,
                                       platform::files::Durability::Unflushed)) {
      return fail("Cannot write '" + data_path + "': " + write_error.message());
    }
    if (version_ == 10) observer_->status(kStatusGenIdx);
    const std::string index_path = parts->part(name_, ".idx");
    const bool indexed = version_ == 10 ? WriteChmIndex(index_path, image.keys, &error_)
                                        : WriteSqlIndex(index_path, image.keys, &error_);
    if (!indexed) return false;
    // The scheme file is written last: a dead build's folder that holds it holds a whole table.
    if (!WriteSchemeFile(parts->part(name_, ".pct"), scheme_, &error_)) return false;
    if (version_ == 10) observer_->status(kStatusAppKeys);
    observer_->log("Done ...");

    // Last point to stop: past Publish the new table has replaced the old one.
    if (observer_->stop_requested()) return fail(kStoppedText);
    if (!parts->Publish(name_, &error_, [this](const std::string& path) { observer_->published(path); })) {
      return false;
    }
    observer_->set_progress(count + kSortStep);
    if (version_ == 10) observer_->status(kStatusDone);
    if (!skipped.empty()) {
      observer_->log(skipped);
      observer_->report(skipped);
    }
    return true;
  }

  // "Skipped 2 texts longer than 179 bytes (lines 4, 9)."; empty when none was.
  static std::string skipped_report(const std::vector<std::size_t>& lines) {
    if (lines.empty()) return {};
    constexpr std::size_t kLinesNamed = 10;
    std::string text = "Skipped " + std::to_string(lines.size()) +
                       (lines.size() == 1 ? " text" : " texts") + " longer than " +
                       std::to_string(IME_PLUG_MAX_TEXT_BYTES) + " bytes (" +
                       (lines.size() == 1 ? "line " : "lines ");
    for (std::size_t i = 0; i < lines.size() && i < kLinesNamed; ++i) {
      if (i > 0) text += ", ";
      text += std::to_string(lines[i]);
    }
    if (lines.size() > kLinesNamed) text += ", ...";
    return text + ").";
  }

  BuildObserver silent_;
  std::string source_;
  std::string name_;
  std::string folder_;
  SchemeLine scheme_;
  int version_;
  BuildObserver* observer_;
  std::string error_;
};

}  // namespace

int BuildSQLPlug(const std::string& source, const std::string& name, const std::string& folder,
                 BuildObserver* observer, std::string* error, const SchemeLine& scheme) {
  // 20 selects source order and the SQLite index.
  return Build(source, name, folder, scheme, observer, 20).run(error);
}

int BuildCMPHPlug(const std::string& source, const std::string& name, const std::string& folder,
                  BuildObserver* observer, std::string* error, const SchemeLine& scheme) {
  // 10 selects code-sorted records and the CHM index.
  return Build(source, name, folder, scheme, observer, 10).run(error);
}

}  // namespace codetable
