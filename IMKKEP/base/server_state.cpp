/*
 * Defines the process-wide server state and the bracket-pairing table; a run begins by giving
 * gServerRun its member defaults.
 */
#include "IMKKEP/base/server_state.h"

namespace imkkep {

const std::map<std::string, std::string> kMatchingCode = {{"》", "《"}, {"】", "【"}, {"」", "「"},
                                                          {"』", "『"}, {"）", "（"}, {"”", "“"},
                                                          {"’", "‘"},   {"〉", "〈"}};

ServerState gServer;
ServerRunState gServerRun;

void KEPResetServerState() { gServerRun = {}; }

}  // namespace imkkep
