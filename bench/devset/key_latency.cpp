// Key latency as a user types: every phrase of the development set typed once, letter by letter,
// from a fresh composition, into the engine with the shipped settings and the staged sentence
// service and converter running as the server starts them, and into librime (pinyin_simp) in
// the same run, phrase by phrase in turn so that both meet the same load. Each key is timed
// from its arrival to its page being read; nothing is committed, so nothing is learned.
//   build-release/bin/devset_key_latency [--busy=N] [--phrases=N] [--default-slice] [devset.tsv]
// --busy=N keeps N processes spinning for the whole run (one per core to load the machine).
// Keys are typed on a thread that asks for the slice the server's key thread asks for
// (platform/key_latency.h), librime's as well; --default-slice keeps the system's default.
// Reported per system: keys, median, 99th percentile, the share of keys over 1 ms, and the CPU
// time a key costs (the typing thread's, plus the service programs' for the engine).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_sentences.h"
#include "bench/staged_program.h"
#include "devset.h"
#include "platform/key_latency.h"
#include "session/engine_host.h"
#include "session/typing_session.h"

#ifdef KEP_HAVE_RIME
#include <rime_api.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The CPU time the calling thread has used, in microseconds.
double thread_cpu_us() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// User and system CPU time of `pid` so far, in microseconds; 0 when unreadable.
double process_cpu_us(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  const char* close = std::strrchr(text, ')');
  if (close == nullptr || length == 0) return 0;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // After the name: state (field 3) .. utime (14) and stime (15).
  if (std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Processes that spin for the object's life, in one session of their own as a build started
// from a terminal is (the scheduler shares the processor between sessions first).
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    if (count <= 0) return;
    leader_ = ::fork();
    if (leader_ != 0) return;
    ::setsid();
    for (int i = 1; i < count; ++i) {
      if (::fork() == 0) break;
    }
    for (volatile unsigned long spin = 0;; spin = spin + 1) {
    }
  }
  ~BusyLoops() {
    if (leader_ <= 0) return;
    // The leader's setsid may not have run yet: it is killed on its own too.
    ::kill(-leader_, SIGKILL);
    ::kill(leader_, SIGKILL);
    ::waitpid(leader_, nullptr, 0);
    ::kill(-leader_, SIGKILL);
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  pid_t leader_ = 0;
};

struct Timings {
  std::vector<double> key_us;
  double cpu_us = 0;
};

void report(const char* name, const Timings& timings) {
  const std::size_t keys = timings.key_us.size();
  std::size_t slow = 0;
  for (double us : timings.key_us) slow += us > 1000 ? 1 : 0;
  std::printf("%-22s keys %6zu  p50 %7.0f us  p99 %7.0f us  max %8.0f us  over 1 ms %5.2f%%  cpu/key %6.0f us\n",
              name, keys, percentile(timings.key_us, 0.5), percentile(timings.key_us, 0.99),
              percentile(timings.key_us, 1.0), keys == 0 ? 0.0 : 100.0 * static_cast<double>(slow) / static_cast<double>(keys),
              keys == 0 ? 0.0 : timings.cpu_us / static_cast<double>(keys));
}

// Types `letters` one at a time through `key`, timing each.
void type_timed(std::string_view letters, const std::function<void(char)>& key, Timings* timings) {
  for (char letter : letters) {
    const double cpu_before = thread_cpu_us();
    const Clock::time_point start = Clock::now();
    key(letter);
    timings->key_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    timings->cpu_us += thread_cpu_us() - cpu_before;
  }
}

#ifdef KEP_HAVE_RIME
// librime with the schema pinyin_simp, deployed into a scratch folder; each key is followed by
// reading the composition's first page, as a front end does to show it.
class RimeTyping {
 public:
  explicit RimeTyping(const std::filesystem::path& folder) : user_(folder.string()), logs_((folder / "log").string()) {
    std::filesystem::create_directories(logs_);
    std::FILE* custom = std::fopen((folder / "default.custom.yaml").c_str(), "w");
    if (custom != nullptr) {
      std::fputs("patch:\n  schema_list:\n    - schema: pinyin_simp\n", custom);
      std::fclose(custom);
    }
    RIME_STRUCT(RimeTraits, traits);
    traits.shared_data_dir = "/usr/share/rime-data";
    traits.user_data_dir = user_.c_str();
    traits.log_dir = logs_.c_str();
    traits.min_log_level = 2;
    traits.app_name = "rime.kep-key-latency";
    rime_->setup(&traits);
    rime_->initialize(&traits);
    if (rime_->start_maintenance(True)) rime_->join_maintenance_thread();
    session_ = rime_->create_session();
    if (session_ != 0 && !rime_->select_schema(session_, "pinyin_simp")) session_ = 0;
  }
  ~RimeTyping() {
    if (session_ != 0) rime_->destroy_session(session_);
    rime_->finalize();
  }
  bool ok() const { return session_ != 0; }
  void key(char letter) {
    rime_->process_key(session_, letter, 0);
    RIME_STRUCT(RimeContext, context);
    if (rime_->get_context(session_, &context)) {
      if (context.menu.num_candidates > 0) first_ = context.menu.candidates[0].text;
      rime_->free_context(&context);
    }
  }
  void cancel() { rime_->clear_composition(session_); }

 private:
  RimeApi* rime_ = rime_get_api();
  std::string user_;
  std::string logs_;
  RimeSessionId session_ = 0;
  std::string first_;
};
#endif

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

int main(int argc, char** argv) {
  int busy = 0;
  std::size_t limit = 0;
  bool default_slice = false;
  std::filesystem::path path = std::filesystem::path(KEP_DEVSET_DIR) / "manpages.tsv";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (starts_with(arg, "--busy=")) {
      busy = std::atoi(argv[i] + 7);
    } else if (arg == "--default-slice") {
      default_slice = true;
    } else if (starts_with(arg, "--phrases=")) {
      limit = static_cast<std::size_t>(std::atol(argv[i] + 10));
    } else if (starts_with(arg, "-")) {
      std::fprintf(stderr, "usage: devset_key_latency [--busy=N] [--phrases=N] [--default-slice] [devset.tsv]\n");
      return 2;
    } else {
      path = argv[i];
    }
  }
  std::string error;
  std::optional<std::vector<devset::Phrase>> phrases = devset::read_devset(path, &error);
  if (!phrases) {
    std::fprintf(stderr, "devset_key_latency: %s\n", error.c_str());
    return 1;
  }
  if (limit > 0 && phrases->size() > limit) phrases->resize(limit);
  if (!default_slice) platform::request_short_slices();

  devset::ScratchFolder scratch;
  if (scratch.path().empty()) return 1;
  ::setenv("HOME", (scratch.path()).c_str(), 1);
  PrivateRuntime runtime;
  if (!runtime.ok()) return 1;
  // The services as the server starts them, in the run's own runtime folder.
  StagedProgram converter(KEP_CONVERTER_PROGRAM, "KEPCCServerPort");
  StagedProgram sentences(KEP_SENTENCE_PROGRAM, "KEPCPServerPort");
  if (!converter.serving() || !sentences.serving()) {
    std::fprintf(stderr, "devset_key_latency: the staged services did not start; is the root staged?\n");
    return 1;
  }
  if (!kep_session::start_engine_host(&error)) {
    std::fprintf(stderr, "devset_key_latency: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    std::optional<kep_session::TypingSession> session = kep_session::TypingSession::open(false);
#ifdef KEP_HAVE_RIME
    RimeTyping rime(scratch.path() / "rime");
    if (!rime.ok()) std::fprintf(stderr, "devset_key_latency: librime opened no pinyin_simp session\n");
#endif
    if (!session) {
      status = 1;
    } else {
      Timings engine;
      Timings peer;
      const double services_before = process_cpu_us(converter.pid()) + process_cpu_us(sentences.pid());
      {
        BusyLoops loops(busy);
        for (std::size_t i = 0; i < phrases->size(); ++i) {
          const std::string letters = (*phrases)[i].letters();
          auto type_engine = [&] {
            session->cancel();
            type_timed(letters, [&](char letter) { session->type({kep_session::KeyKind::Character, letter}); }, &engine);
            session->cancel();
          };
#ifdef KEP_HAVE_RIME
          auto type_peer = [&] {
            if (!rime.ok()) return;
            rime.cancel();
            type_timed(letters, [&](char letter) { rime.key(letter); }, &peer);
            rime.cancel();
          };
#else
          auto type_peer = [] {};
#endif
          // In turn, so that neither always types right after the other.
          if (i % 2 == 0) {
            type_engine();
            type_peer();
          } else {
            type_peer();
            type_engine();
          }
        }
      }
      engine.cpu_us += process_cpu_us(converter.pid()) + process_cpu_us(sentences.pid()) - services_before;
      std::printf("%zu phrases, %d busy processes, typing thread's slice %lld us\n", phrases->size(), busy,
                  static_cast<long long>(platform::requested_slice().count()));
      report("engine with services", engine);
      if (!peer.key_us.empty()) report("librime pinyin_simp", peer);
    }
  }
  kep_session::stop_engine_host();
  return status;
}
