// Key latency through IBus (bench/ibus/key_latency_rounds.h says how it is measured): the
// system's engine, the peer engines and the benchmark's do-nothing engine, all behind one
// ibus-daemon.
//   ibus_key_latency --engines=a,b,... [options of key_latency_rounds.h]
// --reference defaults to rime, --floor to kepbench-null. Run it inside the daemon's session
// (bench/ibus/run.sh starts everything).
#include "bench/ibus/ibus_typist.h"
#include "bench/ibus/key_latency_rounds.h"

int main(int argc, char** argv) {
  return run_key_latency(argc, argv,
                         {"ibus_key_latency", "IBus", "rime", "kepbench-null",
                          [](int wait_ms) { return std::make_unique<IBusTypist>(wait_ms); }});
}
