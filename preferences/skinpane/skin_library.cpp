/*
 * Finds the installed skins by walking the skin folder recursively and loading each candidate
 * folder into one shared view, which then draws any missing previews. The view is shared state:
 * add_skin loads a skin before write_preview switches its scheme, and the record copies the view's
 * information afterwards. The file also locates and creates the skin folder, and compares a stored
 * SkinPath with a record.
 */
#include "preferences/skinpane/skin_library.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "candidatewindow/skin/skin_ini.h"
#include "candidatewindow/skin/skin_log.h"
#include "platform/files.h"

namespace skinpane {

namespace fs = std::filesystem;

namespace {

// The sample page every preview shows: four candidates under a title, at a fixed caret.
constexpr const char* kSampleCandidates = "输入法\x01输入\x01书\x01数";
constexpr const char* kSampleTitle = "IMKKEP输入法";
constexpr platform::ui::Point kSampleCaret{300, 300};
// Skins nested deeper than this are not looked for: a hostile tree must not make the walk endless.
constexpr int kMaxDepth = 8;

// extension() keeps the dot, so only four characters can match: "Ink.SSF" gives ".SSF", which
// lowers to ".ssf". "Inkssf" has no extension, so it is not a skin here even though
// is_skin_package_name accepts it.
bool has_skin_extension(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() != 4) return false;
  std::string lowered;
  for (const char c : extension) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered == ".ssf";
}

// lstat does not follow links, so a preview that is a link, even a dangling one, counts as present
// and is never written through.
bool exists_unfollowed(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

void add_skin(const fs::path& skin, kepskin::QBorderlessView& view, std::vector<SkinRecord>& records) {
  kepskin::skin_log("Load skin :%s", skin.c_str());
  if (view.setSkinFile(skin) != kepskin::kSkinLoaded) {
    kepskin::skin_log("Skin %s is not valid.", skin.c_str());
    return;
  }
  const struct {
    const char* scheme;
    const char* file;
  } previews[] = {{"scheme_h1", kPreviewHorizontal}, {"scheme_v1", kPreviewVertical}};
  for (const auto& preview : previews) {
    // A preview that already exists is kept, so each picture is drawn only once per skin.
    if (exists_unfollowed(skin / preview.file)) continue;
    std::string why;
    if (!write_preview(view, preview.scheme, skin / preview.file, &why)) {
      kepskin::skin_log("No preview %s of %s: %s", preview.file, skin.c_str(), why.c_str());
    }
  }
  // The record is taken after the previews are drawn, from the information that loading the skin
  // set on the view.
  records.push_back({skin, view.name, view.author, view.version, view.date});
}

void walk(const fs::path& folder, int depth, kepskin::QBorderlessView& view, std::vector<SkinRecord>& records) {
  std::error_code error;
  for (const fs::directory_entry& entry : platform::files::list_directory(folder, error)) {
    std::error_code ignored;
    // Links to folders are skipped, so the walk stays inside the tree and cannot loop through
    // them.
    if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) continue;
    if (has_skin_extension(entry.path())) add_skin(entry.path(), view, records);
    // A skin folder is still descended into, so a skin nested inside another skin is listed too.
    if (depth < kMaxDepth) walk(entry.path(), depth + 1, view, records);
  }
}

}  // namespace

fs::path skin_folder() {
  const char* home = std::getenv("HOME");
  // A missing or relative HOME gives an empty path, which ensure_skin_folder reports.
  if (home == nullptr || home[0] != '/') return {};
  return fs::path(home) / "Library/KEP/Skins";
}

bool ensure_skin_folder(const fs::path& folder, std::string* why) {
  std::error_code error;
  if (folder.empty()) {
    *why = "HOME is not an absolute path";
    return false;
  }
  if (fs::is_directory(folder, error)) return true;
  // Only the last level is created; a missing parent is reported instead of made.
  if (!fs::is_directory(folder.parent_path(), error)) {
    *why = "the data folder " + folder.parent_path().string() + " does not exist";
    return false;
  }
  if (!platform::files::make_directories(folder, 0755, error)) {
    *why = "cannot create " + folder.string() + ": " + error.message();
    return false;
  }
  return true;
}

void prepare_preview_view(kepskin::QBorderlessView& view) {
  view.imeMode = 0;
  view.schemeMode = 1;
  view.fixedNumbering = true;
  // One page of one: no page arrows on a sample.
  view.page = 1;
  view.total = 1;
}

bool write_preview(kepskin::QBorderlessView& view, const std::string& scheme, const fs::path& file,
                   std::string* why) {
  view.setScheme(scheme);
  prepare_preview_view(view);
  kepskin::skin_log("Set skin preview %s...", scheme == "scheme_v1" ? "v" : "h");
  // The image is cleared first, so a failed draw shows up as no image rather than the previous
  // preview being written again.
  view.layerImage.reset();
  view.displayCandidateString(kSampleCandidates, kSampleTitle, kSampleCaret, 0);
  if (!view.layerImage) {
    *why = "the page could not be drawn";
    return false;
  }
  std::error_code error;
  if (!view.layerImage->write_png(file, error)) {
    *why = error.message();
    return false;
  }
  return true;
}

std::vector<SkinRecord> load_skins(const fs::path& folder, kepskin::QBorderlessView& view) {
  std::vector<SkinRecord> records;
  walk(folder, 0, view, records);
  return records;
}

bool names_skin(const SkinRecord& record, const std::string& skin_path) {
  if (skin_path.empty()) return false;
  const auto normal = [](const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  return normal(record.path) == normal(skin_path);
}

}  // namespace skinpane
