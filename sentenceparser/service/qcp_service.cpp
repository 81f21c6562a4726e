/*
 * Serves the sentence service's local port by answering three kinds of request through the
 * sentence engine: converting a pinyin stream, learning a pair of texts and filling in pinyin.
 * Every reply is a three-digit status, a colon and text, kept within kQCPReplyMax bytes and cut
 * only between whole GBK characters. QCPInitialize creates the idle-release timer before the port,
 * and each served request marks the timer busy so that pages and freed heap are given back only
 * after a pause. QCPStopAccepting silences the callback while the port still exists, and
 * QCPShutdown drops the port before the timer. The handlers share the engine's globals part1,
 * part2, CurrentItem and NCM.
 */
#include "sentenceparser/service/qcp_service.h"

#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CoreSource/base/imelog.h"
#include "platform/idle_release.h"
#include "platform/ports.h"
#include "sentenceparser/core/convert.h"
#include "sentenceparser/core/engine_state.h"
#include "sentenceparser/core/fill_pinyin.h"
#include "sentenceparser/core/learned_words.h"
#include "sentenceparser/core/learning.h"
#include "sentenceparser/core/sp_file.h"

namespace {

std::unique_ptr<platform::ports::LocalPort> server_port;
// While false, QCPMessageCallback answers no message at all; QCPInitialize sets it true again.
bool accepting = true;

// A pause in typing gives back the word libraries' mapped pages and the freed heap; the first
// request after it maps again what it reads.
std::unique_ptr<platform::IdleRelease> idle_release;

// Run by the idle release after requests stop; malloc_trim(0) hands free heap back to the system
// without keeping any padding.
void give_memory_back() {
  sentence::release_library_pages();
  ::malloc_trim(0);
}

constexpr char kConvertFailedHead[] = "Convert stream '";
constexpr char kConvertFailedTail[] = "' failed.";

// A byte from 0x81 to 0xFE starts a two-byte GBK character; any other byte counts as one
// character.
bool is_gbk_lead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// With no NUL, find gives npos and substr keeps the whole view.
std::string_view up_to_nul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// The payload as the engine's C text: copied and NUL-terminated, into the fixed buffer when it
// fits, else onto the heap; the heap copy goes with this object on every path.
class PayloadCopy {
 public:
  // A payload of exactly kQCPFixedPayloadMax bytes still fits fixed_ together with its NUL; only
  // longer payloads go on the heap, sized one byte past the data.
  explicit PayloadCopy(std::string_view data) {
    if (data.size() > kQCPFixedPayloadMax) {
      heap_ = std::make_unique<char[]>(data.size() + 1);
      text_ = heap_.get();
    }
    std::memcpy(text_, data.data(), data.size());
    text_[data.size()] = '\0';
  }
  char* text() { return text_; }

 private:
  char fixed_[kQCPFixedPayloadMax + 2];
  std::unique_ptr<char[]> heap_;
  char* text_ = fixed_;
};

// Copies at most kRequestPartSize - 1 bytes of `bytes`, whole GBK characters only, into `part`.
void copy_part(std::string_view bytes, char (&part)[sentence::kRequestPartSize]) {
  // The limit leaves one byte for the NUL, and a lead byte that would be split is left out; with a
  // limit of 3 and the bytes 'a', C4 E3, BA C3, the copy keeps 3 bytes.
  const std::size_t length = gbk_prefix_length(bytes, sizeof part - 1);
  std::memcpy(part, bytes.data(), length);
  part[length] = '\0';
}

std::string convert_failed(std::string_view payload) {
  // The room for the quoted input is the reply maximum less 4 for "NNN:" and less the head and
  // tail texts, so the finished reply never passes kQCPReplyMax.
  constexpr std::size_t kQuoteRoom =
      kQCPReplyMax - 4 - (sizeof kConvertFailedHead - 1) - (sizeof kConvertFailedTail - 1);
  std::string_view quoted = up_to_nul(payload);
  const int length = static_cast<int>(gbk_prefix_length(quoted, kQuoteRoom));
  return QCError(QCP_STATUS_CONVERT_FAILED, "%s%.*s%s", kConvertFailedHead, length, quoted.data(),
                 kConvertFailedTail);
}

std::string convert_stream(std::string_view data) {
  PayloadCopy input(data);
  char output[1024] = "";
  const int result = sentence::ConvertStream(input.text(), output, 0);
  if (result != sentence::kConvertOk) {
    IME_DEBUG("ConvertStream gave %d.", result);
    return convert_failed(data);
  }
  // CurrentItem is clamped to 0..kMaxItems, so -1 gives no flags and kMaxItems+5 gives kMaxItems,
  // and the loop below never reads past kMaxItems entries of NCM.
  const int items = sentence::CurrentItem < 0                  ? 0
                    : sentence::CurrentItem > sentence::kMaxItems ? sentence::kMaxItems
                                                                   : sentence::CurrentItem;
  // The reply is "000:", the text, one separator and one flag character per item, so the text gets
  // what is left; with 3 items that is kQCPReplyMax - 8.
  const std::size_t text_room = kQCPReplyMax - 4 - 1 - static_cast<std::size_t>(items);
  // strnlen stops at 1023 bytes even if the engine left no NUL in output.
  std::string_view text(output, ::strnlen(output, sizeof output - 1));
  std::string reply = "000:";
  reply.append(text.substr(0, gbk_prefix_length(text, text_room)));
  reply += QCP_PART_SEPARATOR;
  for (int i = 0; i < items; ++i) {
    reply += (sentence::NCM[i].flags & sentence::kItemWordEnd) ? '_' : '0';
  }
  return reply;
}

std::string learn_text(std::string_view data) {
  // Only the first separator splits the request; any later separators stay in the second part.
  const std::size_t separator = data.find(QCP_PART_SEPARATOR);
  if (separator == std::string_view::npos) {
    return QCError(QCP_STATUS_BAD_REQUEST, "Invalid format.");
  }
  // Both parts go into the engine's global part1 and part2, each cut to whole GBK characters.
  copy_part(data.substr(0, separator), sentence::part1);
  copy_part(data.substr(separator + 1), sentence::part2);
  if (sentence::LearnText(sentence::part1, sentence::part2, 0) != 1) {
    return QCError(QCP_STATUS_BAD_REQUEST, "Learn failed.");
  }
  // Reloading after a failed save would drop what was just learned; the words stay in memory.
  if (sentence::SaveAutoCi(1) != 1) {
    return QCError(QCP_STATUS_SAVE_FAILED, "Save failed.");
  }
  // The reload runs only after a successful save, and its result does not change the reply.
  sentence::LoadAutoCi(1);
  return QCError(QCP_STATUS_OK, "S");
}

std::string fill_pinyin(std::string_view data) {
  PayloadCopy input(data);
  // Room for the pinyin in a reply after its "000:" head, so the reply is never cut.
  char output[kQCPReplyMax - 4 + 1] = {};
  // output starts zeroed, so if FillPy writes nothing its first byte stays NUL and the request is
  // reported as failed.
  sentence::FillPy(input.text(), output, sizeof output);
  if (output[0] == '\0') return QCError(QCP_STATUS_BAD_REQUEST, "Fill failed.");
  // The pinyin is passed as a "%s" argument, so any '%' in it is never read as a format.
  return QCError(QCP_STATUS_OK, "%s", output);
}

}  // namespace

// Steps over whole characters and stops before any character that would end past min(size, limit);
// a lone lead byte at the very end is dropped too.
std::size_t gbk_prefix_length(std::string_view text, std::size_t limit) {
  const std::size_t end = text.size() < limit ? text.size() : limit;
  std::size_t i = 0;
  while (i < end) {
    const std::size_t unit = is_gbk_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + unit > end) break;
    i += unit;
  }
  return i;
}

// vsnprintf returns the length the text would have had, so a body longer than what was written
// means it was truncated, and only then is it cut back to a character boundary; a failed head
// gives an empty string, and a failed body leaves only the head.
std::string QCError(int status, const char* format, ...) {
  char buffer[kQCPReplyMax + 1];
  int head = std::snprintf(buffer, sizeof buffer, "%03d:", status);
  if (head < 0) return {};
  std::size_t length = static_cast<std::size_t>(head) < kQCPReplyMax ? head : kQCPReplyMax;
  va_list arguments;
  va_start(arguments, format);
  const int body = std::vsnprintf(buffer + length, sizeof buffer - length, format, arguments);
  va_end(arguments);
  if (body > 0) {
    const std::size_t written = std::strlen(buffer + length);
    // Cut only when the text did not fit, and then at a character boundary.
    const bool cut = static_cast<std::size_t>(body) > written;
    length += cut ? gbk_prefix_length(std::string_view(buffer + length, written), written) : written;
  }
  return std::string(buffer, length);
}

// Unknown message ids and any request after QCPStopAccepting get no reply.
std::optional<std::string> QCPMessageCallback(std::int32_t msgid, std::string_view data) {
  if (!accepting) return std::nullopt;
  switch (msgid) {
    case QCP_MSG_CONVERT_STREAM:
      return convert_stream(data);
    case QCP_MSG_LEARN_TEXT:
      return learn_text(data);
    case QCP_MSG_FILL_PY:
      return fill_pinyin(data);
    default:
      return std::nullopt;
  }
}

// On a failed port the idle release is dropped again and 1 is returned; setting accepting lets a
// new initialize serve after an earlier stop.
int QCPInitialize(platform::RunLoop& loop) {
  std::error_code error;
  idle_release = std::make_unique<platform::IdleRelease>(loop, platform::kRestAfterRequests, give_memory_back);
  // busy() runs after the reply is built, so the rest before memory is given back counts from the
  // end of each request.
  auto serve = [](std::int32_t msgid, std::string_view data) {
    std::optional<std::string> reply = QCPMessageCallback(msgid, data);
    idle_release->busy();
    return reply;
  };
  server_port = platform::ports::LocalPort::create(kQCPServerPortName, serve, loop, error);
  if (!server_port) {
    IME_ERROR("Cannot serve %s: %s", kQCPServerPortName, error.message().c_str());
    idle_release.reset();
    return 1;
  }
  accepting = true;
  return 0;
}

void QCPStopAccepting() { accepting = false; }

// The port goes first because its serve callback calls idle_release->busy().
void QCPShutdown() {
  server_port.reset();
  idle_release.reset();
}
