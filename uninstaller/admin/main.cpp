// KEPUninstallerAdmin: removes the input method for every user; it runs as root.
#include "uninstaller/uninstaller_program.h"

int main(int argc, char** argv) {
  return kepuninstaller::run_program(kepuninstaller::Variant::Admin, argc, argv);
}
