// The processor time of the benchmark's session: every process started with the session's
// runtime folder (KEP_RUNTIME_DIR, which the daemon, the engines it starts and what they start
// all inherit), other than the client and the busy loops it forked, by program name. Read from
// /proc between an engine's blocks of phrases, so that the difference over a block is what the
// whole input-method system spent on that block's keys.
#pragma once

#include <map>
#include <string>

// Microseconds of user and system time by program name (the kernel's command name).
using ProgramCpu = std::map<std::string, double>;

// The session's processes' times now; empty when KEP_RUNTIME_DIR is not set.
ProgramCpu session_cpu();

// `later` minus `earlier`, program by program (a program that started between them counts whole).
ProgramCpu cpu_spent(const ProgramCpu& earlier, const ProgramCpu& later);
