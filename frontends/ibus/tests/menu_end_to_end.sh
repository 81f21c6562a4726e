#!/usr/bin/env bash
# The input menu as IBus's panel shows it, under openbox: a panel stand-in owning the panel's
# bus name gets the engine's properties and chooses "Preferences…" and then "About" as a click
# on the panel's menu does, each while the box has the focus; each opens its window on the
# application's display.
# Arguments: the staged root, the folder of the built tools, the engine's component folder,
# and the folder the screenshots go to.
set -euo pipefail
export KEP_ROOT=$1
bin=$2
components=$3
shots=$4
# The server's windows reach the display (e2e_scratch.sh keeps them headless otherwise).
export KEP_NO_DISPLAY=
unset KEP_SCREENS KEP_RENDER_DIR
export KEP_TEST_WINDOW_MANAGER=openbox
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"
mkdir -p "$shots"

desktop_session_start ibus-menu "$components" kep
start_panel_standin "$bin/ibus_panel_standin"
start_textboxes "$bin/kep-textbox" 1
focus_box 1
wait_composing 1
# The engine names each item's property by the item's tag.
menu_opens_windows 1 kep-menu-1101 kep-menu-1107 ibus-menu
finish "Preferences… and About from IBus's panel open their windows"
