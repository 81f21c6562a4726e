// Removal without following links. A target is a path below a trusted folder (see Target):
// every folder on the way down from there must be a real folder, so a link planted on the way
// can never send a removal elsewhere; a link at the target itself is removed, never what it
// points at; a folder is emptied depth first and no link inside it is followed either.
#pragma once

#include <system_error>

#include "uninstaller/uninstall_targets.h"

namespace kepuninstaller {

enum class Presence { Missing, Present };

// Whether the target exists (a link counts, wherever it points); nullopt with `error` set when
// the way to it is refused or cannot be read.
std::optional<Presence> presence(const Target& target, std::error_code& error);

// Removes the target; true when it is gone, a target that was missing included. Everything
// that can be removed is, and `error` tells the first failure.
bool remove_target(const Target& target, std::error_code& error);

// The first folder on the way from the base down to the target (the target itself left out)
// that is a link; nullopt when there is none, or the way ends before one (a missing folder).
std::optional<std::filesystem::path> link_on_the_way(const Target& target);

// Whether this process may remove the target: the folder holding it may be written and
// searched, a sticky one only for the owner of the folder or of the target, and so may every
// folder inside the target. True for a missing target. `error` tells the first refusal
// (std::errc::permission_denied) or why the check could not be made.
bool may_remove(const Target& target, std::error_code& error);

}  // namespace kepuninstaller
