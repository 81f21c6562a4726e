// The body of both uninstaller programs: finds the program's own bundle, serves its control
// port, shows the window and runs until the user quits. Answers the exit status.
#pragma once

#include "uninstaller/uninstall_targets.h"

namespace kepuninstaller {

int run_program(Variant variant);

}  // namespace kepuninstaller
