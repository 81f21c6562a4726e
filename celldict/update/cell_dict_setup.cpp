/*
 * Sets up the dictionary tools once per process. Initialize runs set_up under std::call_once and
 * caches its result, so every later call returns the first call's answer, a failure included.
 * set_up stops at the first failing step and logs it.
 */
#include "celldict/update/cell_dict_setup.h"

#include <mutex>
#include <system_error>

#include "CoreSource/base/datafolder.h"
#include "CoreSource/base/imelog.h"
#include "celldict/update/update_log.h"
#include "platform/files.h"

namespace celldict::update {

namespace fs = std::filesystem;

namespace {

int set_up() {
  if (ime_make_data_folder() != 0) {
    updlog("The data folder cannot be used: %s", ime_data_folder_error().c_str());
    return -1;
  }
  const fs::path folder = dictionary_folder();
  std::error_code error;
  if (!platform::files::make_directories(folder, 0700, error)) {
    updlog("Create '%s' failed: %s", folder.c_str(), error.message().c_str());
    return -1;
  }
  ime_test_platform();
  if (ime_set_default_resources() != 0) {
    updlog("The engine's resource folder cannot be named.");
    return -1;
  }
  return 0;
}

}  // namespace

fs::path dictionary_folder() {
  const std::string& data = QAGetAppSupportPathString();
  // An empty support path yields an empty path rather than a relative "Dictionary".
  return data.empty() ? fs::path() : fs::path(data) / "Dictionary";
}

int Initialize() {
  static std::once_flag once;
  static int result = -1;
  std::call_once(once, [] { result = set_up(); });
  return result;
}

}  // namespace celldict::update
