// The body of both uninstaller programs: answers --help (refusing any other argument), finds the
// program's own bundle, serves its control port, shows the window and runs until the user quits.
// Answers the exit status.
#pragma once

#include "uninstaller/uninstall_targets.h"

namespace kepuninstaller {

int run_program(Variant variant, int argc, char** argv);

}  // namespace kepuninstaller
