#!/usr/bin/env bash
# The input menu as a desktop's panel shows it through fcitx5's kimpanel addon, under openbox:
# a panel stand-in owning the panel's bus name gets the status area's items and chooses
# "Preferences..." and then "About" as a click on the panel's menu does, each while the box has
# the focus; each opens its window on the application's display.
# Arguments: the staged root, the folder of the built tools, the build tree (its share/fcitx5
# and lib/fcitx5 hold the addon), and the folder the screenshots go to.
# KEP_FCITX5_ASAN_OPTIONS, when set, is the sanitizer's options for fcitx5.
set -euo pipefail
export KEP_ROOT=$1
bin=$2
tree=$3
shots=$4
# The server's windows reach the display (e2e_scratch.sh keeps them headless otherwise).
export KEP_NO_DISPLAY=
unset KEP_SCREENS KEP_RENDER_DIR
export KEP_TEST_WINDOW_MANAGER=openbox
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/desktop_session.sh"
mkdir -p "$shots"
if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then
  fcitx5_environment="ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS"
fi

fcitx5_session_start fcitx5-menu "$tree" kep kep kimpanel
start_panel_standin "$bin/fcitx5_kimpanel_standin"
start_textboxes "$bin/kep-textbox" 1
focus_box 1
wait_composing 1
# fcitx5 names the actions itself: the items are found by their titles.
menu_opens_windows 2 Preferences... About fcitx5-menu
finish "Preferences... and About from fcitx5's menu open their windows"
