/*
 * The one instance of each shared state struct, each starting from its member defaults.
 */
#include "record/engine_globals.h"

ime_settings_t ime_settings;
ime_match_t ime_match;
ime_system_t ime_system;
