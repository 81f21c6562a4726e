// "DARUZ_DICT_UPDATED" to the server: dictionaries were staged, or a requested check is done.
#pragma once

namespace kepcelldictupdater {

// Posts the notification; a failure is logged.
void post_dictionaries_updated();

}  // namespace kepcelldictupdater
