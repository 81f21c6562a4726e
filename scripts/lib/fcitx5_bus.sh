# fcitx5 on the session bus, shared by scripts/desktop.sh and the desktop tests.
#   fcitx5_serves       fcitx5 owns its name on the bus (asked of the bus: a call to fcitx5
#                       itself would have the bus start one with all its addons)
#   fcitx5_call METHOD [ARGUMENT...]   a method of fcitx5's controller, its answer as gdbus prints it
fcitx5_serves() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.fcitx.Fcitx5 2>/dev/null | grep -q true
}
fcitx5_call() {
  gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
    --method "org.fcitx.Fcitx.Controller1.$1" "${@:2}"
}
