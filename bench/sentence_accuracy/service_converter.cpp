#include "service_converter.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "CoreSource/services/sentence_client.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/text.h"
#include "sentenceparser/service/qcp_service.h"

namespace sentence_accuracy {

namespace {

using namespace std::chrono_literals;

// The figures must not depend on the machine's speed: a request that outlasted the keys' time-out
// (a sanitized service's first one, a loaded machine) would leave the service alone for the
// following requests and count every sentence as wrong.
constexpr int kRequestTimeoutMs = 10000;

// The first request: the service reads its libraries before it answers one.
const std::vector<std::string> kFirstRequest = {"ni", "hao"};

// The process's peak resident memory in kB (VmHWM), or 0 when unreadable.
long peak_resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

class ServiceConverter : public Converter {
 public:
  explicit ServiceConverter(pid_t pid) : pid_(pid), key_timeout_ms_(ime_sentence_timeout_ms) {
    ime_sentence_timeout_ms = kRequestTimeoutMs;
  }
  void set_start_up(std::chrono::steady_clock::duration start_up) { start_up_ = start_up; }
  ~ServiceConverter() override {
    ime_sentence_timeout_ms = key_timeout_ms_;
    stop(pid_);
  }
  const char* name() const override { return "service"; }

  // Digits and marks go in as they are, GBK like the rest of the request: fixed items.
  std::string convert(const std::vector<std::string>& pieces) override {
    std::string request;
    for (const std::string& piece : pieces) {
      if (!request.empty()) request += '_';
      request += piece;
    }
    const std::optional<std::string> gbk = platform::text::from_utf8(request, platform::text::Encoding::Gbk);
    std::string text;
    std::string flags;
    if (!gbk || QAConvertStream(gbk->c_str(), &text, &flags) != QCP_CONVERT_OK) return {};
    return platform::text::to_utf8(text, platform::text::Encoding::Gbk).value_or(std::string());
  }

  std::string notes() const override {
    char line[160];
    std::snprintf(line, sizeof line, "start-up %.0f ms to the first answer, peak resident memory %.1f MB",
                  std::chrono::duration<double, std::milli>(start_up_).count(),
                  static_cast<double>(peak_resident_kb(pid_)) / 1024.0);
    return line;
  }

  static void stop(pid_t pid) {
    std::error_code error;
    if (platform::process::send_signal(pid, SIGTERM, error) &&
        platform::process::wait_for_exit(pid, 5s)) {
      return;
    }
    platform::process::send_signal(pid, SIGKILL, error);
    platform::process::wait_for_exit(pid, 5s);
  }

 private:
  pid_t pid_;
  int key_timeout_ms_;
  std::chrono::steady_clock::duration start_up_{};
};

}  // namespace

std::unique_ptr<Converter> open_service_converter(const std::filesystem::path& program,
                                                  std::string* error) {
  std::error_code launch_error;
  const auto launched = std::chrono::steady_clock::now();
  const std::optional<pid_t> pid = platform::process::launch(program, {}, launch_error);
  if (!pid) {
    *error = "cannot start " + program.string() + ": " + launch_error.message();
    return nullptr;
  }
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::error_code open_error;
    if (platform::ports::RemotePort::open(kQCPServerPortName, open_error)) {
      auto converter = std::make_unique<ServiceConverter>(*pid);
      converter->convert(kFirstRequest);
      converter->set_start_up(std::chrono::steady_clock::now() - launched);
      return converter;
    }
    if (platform::process::wait_for_exit(*pid, 10ms)) {
      *error = program.string() + " ended while starting";
      return nullptr;
    }
  }
  ServiceConverter::stop(*pid);
  *error = program.string() + " did not serve " + kQCPServerPortName;
  return nullptr;
}

}  // namespace sentence_accuracy
