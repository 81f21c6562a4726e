// KEPUninstallerUser: removes the input method with the user's own rights.
#include "uninstaller/uninstaller_program.h"

int main(int argc, char** argv) {
  return kepuninstaller::run_program(kepuninstaller::Variant::User, argc, argv);
}
