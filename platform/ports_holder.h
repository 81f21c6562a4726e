// Who serves a named port: the process holding the owner lock beside its socket, so that a
// program refused a name can tell a person which process to stop or start after.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::ports {

// The process that holds the owner lock of port `name` in the runtime folder (from the
// kernel's table of file locks); nullopt when nobody holds it or it cannot be told.
std::optional<pid_t> holder_of(std::string_view name);

// "PROGRAM (pid N)" for the holder of `name`, the program being the file name of its
// executable; "another process" when the holder cannot be told.
std::string describe_holder(std::string_view name);

// "PROGRAM (pid N)" for process `pid`, as describe_holder names a holder.
std::string describe_process(pid_t pid);

}  // namespace platform::ports
