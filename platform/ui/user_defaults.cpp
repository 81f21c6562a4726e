/*
 * Keeps one program's settings as a property-list dictionary in a file under HOME's
 * Library/Preferences, read when the store is opened and written back only by synchronize. Lookups
 * try the file's own values first and then the registered defaults, which are never written. set
 * and remove mark the store changed only when its contents really differ. synchronize refuses to
 * write when the file was unreadable or not a dictionary at load, or is so now, so a file the
 * store cannot understand is left as it is.
 */
#include "platform/ui/user_defaults.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/files.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {

// Gives DefaultsError readable messages and maps each one to a generic condition, so callers can
// compare a returned code with std::errc values.
class DefaultsCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "user defaults"; }
  std::string message(int value) const override {
    switch (static_cast<DefaultsError>(value)) {
      case DefaultsError::home_unset: return "HOME is not set, so there is no defaults folder";
      case DefaultsError::home_relative:
        return "HOME is not an absolute path, so the defaults folder would move with the "
               "working directory";
      case DefaultsError::bad_identifier: return "the bundle identifier cannot name a file";
      case DefaultsError::file_unreadable:
        return "the defaults file cannot be read; it is left as it is and nothing is saved";
      case DefaultsError::file_damaged:
        return "the defaults file is not a property-list dictionary; it is left as it is and "
               "nothing is saved";
    }
    // Reached only for an int that is none of the enumerators.
    return "user defaults error";
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    switch (static_cast<DefaultsError>(value)) {
      case DefaultsError::home_unset:
      case DefaultsError::home_relative:
      case DefaultsError::bad_identifier: return std::errc::invalid_argument;
      case DefaultsError::file_unreadable: return std::errc::permission_denied;
      case DefaultsError::file_damaged: return std::errc::illegal_byte_sequence;
    }
    // Any other value stays a condition of this category.
    return std::error_condition(value, *this);
  }
};

// The identifier becomes a file name, so anything that could leave the Preferences folder or cut
// the path short is refused: "a/b", ".." and "" all fail.
bool usable_identifier(std::string_view identifier) {
  return !identifier.empty() && identifier != "." && identifier != ".." &&
         identifier.find('/') == std::string_view::npos &&
         identifier.find('\0') == std::string_view::npos;
}

// Either values is set and refusal is clear, or refusal is set and values is empty.
struct FileState {
  std::optional<plist::Dictionary> values;  // set when the file holds a dictionary
  std::error_code refusal;                  // file_unreadable or file_damaged
  std::error_code cause;                    // the system's reason it could not be read
};

// A missing file is an empty dictionary; anything else that is not a dictionary is refused.
FileState read_state(const fs::path& path) {
  FileState state;
  std::error_code error;
  std::optional<std::string> bytes = files::read_file(path, error, files::kMaxSettingsBytes);
  if (!bytes) {
    // A file not yet written is not an error: it reads as an empty dictionary.
    if (error == std::errc::no_such_file_or_directory) {
      state.values.emplace();
      return state;
    }
    state.refusal = make_error_code(DefaultsError::file_unreadable);
    // refusal says what the store did; cause keeps the system's own code for reporting.
    state.cause = error;
    return state;
  }
  std::optional<plist::Value> parsed = plist::parse(*bytes);
  if (!parsed || !parsed->is_dictionary()) {
    state.refusal = make_error_code(DefaultsError::file_damaged);
    return state;
  }
  // as_dictionary cannot be null here, because is_dictionary was checked just above.
  state.values = std::move(*parsed->as_dictionary());
  return state;
}

}  // namespace

std::error_code make_error_code(DefaultsError error) {
  // A single instance, because codes compare their categories by address.
  static const DefaultsCategory category;
  return {static_cast<int>(error), category};
}

// Checks, in order, that HOME is set, that it is absolute and that the identifier is usable; the
// first failure sets error. With HOME /home/u and "org.x" the file is
// /home/u/Library/Preferences/org.x.plist.
std::optional<UserDefaults> UserDefaults::open(std::string_view identifier,
                                               std::error_code& error) {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home == nullptr || *home == '\0') {
    error = DefaultsError::home_unset;
    return std::nullopt;
  }
  fs::path home_path(home);
  if (!home_path.is_absolute()) {
    error = DefaultsError::home_relative;
    return std::nullopt;
  }
  if (!usable_identifier(identifier)) {
    error = DefaultsError::bad_identifier;
    return std::nullopt;
  }
  return at(home_path / "Library" / "Preferences" / (std::string(identifier) + ".plist"));
}

UserDefaults UserDefaults::at(fs::path file) {
  UserDefaults defaults(std::move(file));
  defaults.load();
  return defaults;
}

void UserDefaults::load() {
  FileState state = read_state(path_);
  load_error_ = state.refusal;
  read_error_ = state.cause;
  // A refused file still leaves an empty dictionary, so reads work; load_error_ then blocks every
  // later synchronize.
  values_ = state.values ? std::move(*state.values) : plist::Dictionary{};
  changed_ = false;
}

void UserDefaults::register_defaults(const plist::Dictionary& defaults) {
  // A key registered again replaces the earlier default.
  for (const auto& [key, value] : defaults.entries()) registered_.set(key, value);
}

const plist::Value* UserDefaults::object(std::string_view key) const {
  // A stored value shadows the registered default for the same key.
  if (const plist::Value* own = values_.find(key)) return own;
  return registered_.find(key);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const plist::Value* value = object(key);
  // nullopt when no value exists; otherwise whatever the value's own accessor gives.
  return value ? value->string_value() : std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
  const plist::Value* value = object(key);
  return value ? value->integer_value() : std::nullopt;
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
  const plist::Value* value = object(key);
  return value ? value->bool_value() : std::nullopt;
}

const plist::Array* UserDefaults::array(std::string_view key) const {
  const plist::Value* value = object(key);
  return value ? value->as_array() : nullptr;
}

void UserDefaults::set(std::string key, plist::Value value) {
  // Compared only with stored values, so an equal value writes nothing, while a value equal to a
  // registered default is still stored.
  if (const plist::Value* old = values_.find(key); old != nullptr && *old == value) return;
  values_.set(std::move(key), std::move(value));
  changed_ = true;
}

void UserDefaults::remove(std::string_view key) {
  // Erasing an absent key leaves changed_ as it was.
  if (values_.erase(key)) changed_ = true;
}

bool UserDefaults::synchronize(std::error_code& error) {
  // With nothing changed this succeeds, even after a refused load.
  if (!changed_) return true;
  if (load_error_) {
    error = load_error_;
    return false;
  }
  // Read again just before writing, so a file damaged or made unreadable since load is not
  // replaced; a readable dictionary there is replaced by values_.
  if (FileState now = read_state(path_); now.refusal) {
    error = now.refusal;
    return false;
  }
  // The folder is made 0700 and the file written 0600.
  if (!files::make_directories(path_.parent_path(), 0700, error)) return false;
  if (!files::write_atomic(path_, plist::to_xml(plist::Value(values_)), error, 0600)) return false;
  // Left true on any failure, so the next synchronize tries again.
  changed_ = false;
  return true;
}

}  // namespace platform::ui
