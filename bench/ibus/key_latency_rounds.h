// Key latency through an input-method bus: one client and one daemon for every engine, the
// engines typing the same distinct phrases in alternating blocks so that machine noise meets
// them all alike, idle and with one spinning process per core. Each phrase is typed once per
// engine (a phrase typed again would run warm) as full-pinyin letters and Space; a press is
// timed from its send to the reply that carries the engine's answer, and a letter of an engine
// that shows candidates also to the later of that reply and its candidate list's arrival. Rounds
// alternate idle and loaded, each on phrases of its own; the figures are the medians over the
// rounds of each round's p50 and p99, and the processor time of every process of the session
// (the daemon, the engine and what it started) per key. The arguments every bus's client takes:
//   --engines=a,b,... [--rounds=5] [--phrases=60] [--block=10] [--busy=N] [--dictionary=FILE]
//   [--subject=ENGINE] [--reference=ENGINE] [--floor=ENGINE] [--out=FILE]
// --subject is the engine judged (default kep), --reference the peer it is held against, --floor
// the engine that does nothing (the bus's own floor); the table ends with the subject's ratios
// to both. The exit status is 1 when an engine other than --floor committed nothing for some
// phrase.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bench/ibus/typist.h"

struct LatencyBench {
  const char* program;    // for messages
  const char* bus;        // for the table's title
  std::string reference;  // --reference's default
  std::string floor;      // --floor's default
  // The client's input context, waiting up to the given milliseconds for the bus to come up.
  std::function<std::unique_ptr<Typist>(int wait_ms)> make_typist;
};

// The whole benchmark as `argv` describes it, inside the bus's session; main()'s exit status.
int run_key_latency(int argc, char** argv, const LatencyBench& bench);
