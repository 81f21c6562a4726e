// Key latency through fcitx5 (bench/ibus/key_latency_rounds.h says how it is measured): the
// system's addon beside fcitx5's own pinyin, behind one fcitx5, typed into through its D-Bus
// front end.
//   fcitx5_key_latency --engines=a,b,... [options of key_latency_rounds.h]
// --reference defaults to pinyin; fcitx5 has no do-nothing input method, so --floor defaults to
// none. Run it inside fcitx5's session (bench/ibus/fcitx5_run.sh starts everything).
#include "bench/ibus/fcitx5_typist.h"
#include "bench/ibus/key_latency_rounds.h"

int main(int argc, char** argv) {
  return run_key_latency(argc, argv,
                         {"fcitx5_key_latency", "fcitx5", "pinyin", "none",
                          [](int wait_ms) { return std::make_unique<Fcitx5Typist>(wait_ms); }});
}
