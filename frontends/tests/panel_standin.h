// What the frameworks' panel stand-ins of the desktop tests share: the state file a test reads
// and the commands it writes to their input.
#pragma once

#include <glib.h>

#include <functional>
#include <string>

namespace kep_standin {

// Writes `text` to `path` whole (a file renamed over it), so a reader never sees half of it;
// a failure is said on the standard error, prefixed by `program`.
void write_state(const char* program, const char* path, const std::string& text);

// Calls `activate(KEY)` for each "activate KEY" line of the standard input, from the main
// loop, and ends `loop` when the input ends; another line is said on the standard error.
void serve_commands(const char* program, GMainLoop* loop,
                    std::function<void(const std::string& key)> activate);

}  // namespace kep_standin
