/*
 * Reads the text a code table is compiled from. TagSrc streams the file through read_line, which
 * caps each line at kMaxSourceLineBytes. It drops a trailing carriage return, splits the line with
 * SplitSourceLine, and turns the code plus each following text into a CodePair numbered in file
 * order. IsUtf8File is a separate whole-file check that walks the bytes one sequence at a time
 * with utf8_sequence. No state is shared between calls.
 */
#include "code_source.h"

#include <fstream>
#include <iterator>

namespace codetable {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Length of the UTF-8 sequence starting at `s`, or 0 when it is malformed (overlong forms,
// surrogates and values past U+10FFFF included).
std::size_t utf8_sequence(const unsigned char* s, std::size_t left) {
  // Worked example: the bytes C0 80 give n = 2 and cp = 0, which is below min 0x80. That is an
  // overlong form, so the result is 0.
  const unsigned char b = s[0];
  if (b < 0x80) return 1;
  std::size_t n;
  std::uint32_t min;
  std::uint32_t cp;
  if ((b & 0xE0) == 0xC0) {
    n = 2, min = 0x80, cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, min = 0x800, cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, cp = b & 0x07;
  } else {
    // A continuation byte (80 to BF) or F8 to FF in the lead position is malformed.
    return 0;
  }
  // A sequence cut short by the end of the buffer is malformed rather than read past the end.
  if (left < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

enum class LineRead { kLine, kEnd, kTooLong };

// Reads up to the next line feed (dropped) without holding more than `limit` bytes.
LineRead read_line(std::streambuf* in, std::string* line, std::size_t limit) {
  line->clear();
  for (;;) {
    const int c = in->sbumpc();
    // A last line with no line feed still counts as a line. An empty read at end of file means
    // nothing is left.
    if (c == std::char_traits<char>::eof()) return line->empty() ? LineRead::kEnd : LineRead::kLine;
    if (c == '\n') return LineRead::kLine;
    // The size is tested before each push, so a line of exactly `limit` bytes is accepted and only
    // byte limit+1 is refused.
    if (line->size() == limit) return LineRead::kTooLong;
    line->push_back(static_cast<char>(c));
  }
}

}  // namespace

std::vector<std::string_view> SplitSourceLine(std::string_view line) {
  std::vector<std::string_view> tokens;
  // Only a "#" as the very first byte makes a comment. After leading blanks, "#" is an ordinary
  // token.
  if (!line.empty() && line.front() == '#') return tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    // Runs of blanks produce no empty tokens.
    if (at > start) tokens.push_back(line.substr(start, at - start));
  }
  return tokens;
}

long long TagSrc(std::string* error, const std::string& path, std::vector<CodePair>* pairs,
                 const StepProgress& progress) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "Open source file " + path + " failed!";
    return -1;
  }
  // The caller's vector is cleared only after the open succeeds. On a later failure it keeps the
  // pairs read so far.
  pairs->clear();
  std::string line;
  std::size_t line_number = 0;
  std::uint64_t bytes_read = 0;
  for (;;) {
    const LineRead read = read_line(in.rdbuf(), &line, kMaxSourceLineBytes);
    if (read == LineRead::kEnd) break;
    ++line_number;
    // The +1 counts the dropped line feed, so the total follows the position reached in the file.
    bytes_read += line.size() + 1;
    // Progress is asked every 50 lines, before the length test, so a stop reported on an over-long
    // line wins.
    if (progress && line_number % kProgressStep == 0 && !progress(bytes_read)) {
      if (error != nullptr) *error = kStoppedText;
      return -1;
    }
    if (read == LineRead::kTooLong) {
      if (error != nullptr) {
        *error = "Line " + std::to_string(line_number) + " of " + path + " is longer than " +
                 std::to_string(kMaxSourceLineBytes) + " bytes.";
      }
      return -1;
    }
    // Only one carriage return is removed, which turns CRLF line ends into plain lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string_view> tokens = SplitSourceLine(line);
    // Token 0 is the code. "ab x y" gives (ab, x) and (ab, y), with consecutive ordinals. A code
    // with no texts gives nothing.
    for (std::size_t k = 1; k < tokens.size(); ++k) {
      // The check runs before the push, so at most kMaxPairs pairs are ever stored.
      if (pairs->size() >= kMaxPairs) {
        if (error != nullptr) *error = "The source holds more than " + std::to_string(kMaxPairs) + " codes.";
        return -1;
      }
      CodePair pair;
      pair.key = std::string(tokens[0]);
      pair.value = std::string(tokens[k]);
      // The ordinal equals the pair's index, which keeps ordinals unique and rising over the whole
      // file.
      pair.ordinal = static_cast<std::uint32_t>(pairs->size());
      pair.line = line_number;
      pairs->push_back(std::move(pair));
    }
  }
  return static_cast<long long>(pairs->size());
}

bool IsUtf8File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The whole file is held in memory for the check.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  // An empty file holds no malformed sequence, so it counts as UTF-8.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = utf8_sequence(s + at, bytes.size() - at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

}  // namespace codetable
