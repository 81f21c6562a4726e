/*
 * Posts DARUZ_DICT_UPDATED to IMKKEP as a distributed notification; a failed post is only logged,
 * never returned to the caller.
 */
#include "celldict/updater/announce.h"

#include <system_error>

#include "celldict/update/update_log.h"
#include "platform/notify.h"

namespace kepcelldictupdater {

void post_dictionaries_updated() {
  std::error_code error;
  if (!platform::notify::post_distributed({"DARUZ_DICT_UPDATED", "IMKKEP"}, error)) {
    celldict::update::updlog("Posting DARUZ_DICT_UPDATED failed: %s", error.message().c_str());
  }
}

}  // namespace kepcelldictupdater
