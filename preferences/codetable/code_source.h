// The text a code table is compiled from: UTF-8 lines of a code followed by one or more texts,
// separated by runs of blanks and tabs. Lines whose first byte is "#" are comments; empty lines
// and a code without texts give nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace codetable {

// Lines longer than this are refused rather than cut: a cut would make a code of the rest.
inline constexpr std::size_t kMaxSourceLineBytes = 1 << 20;

// Pairs a table can number: record numbers are 32-bit and the engine keeps one counter more.
inline constexpr std::size_t kMaxPairs = 0x7FFFFFFE;

// Told how far a long step has got (bytes read, records written) every kProgressStep lines or
// records; answering false stops the step, which then fails with kStoppedText.
using StepProgress = std::function<bool(std::uint64_t done)>;
inline constexpr std::uint64_t kProgressStep = 50;
inline constexpr const char* kStoppedText = "Build stopped.";

// One (code, text) pair: the source holds `ordinal` pairs before it.
struct CodePair {
  std::string key;
  std::string value;
  std::uint32_t ordinal = 0;
  std::size_t line = 0;  // 1-based, for messages
};

// The code and texts of one line (line end already removed); empty for comments and blank
// lines.
std::vector<std::string_view> SplitSourceLine(std::string_view line);

// Reads the source's pairs in source order, numbering them from 0. The number of pairs, or -1
// with the reason in `error` ("Open source file %s failed!", an over-long line, or a stop).
long long TagSrc(std::string* error, const std::string& path, std::vector<CodePair>* pairs,
                 const StepProgress& progress = {});

// True when the file holds only well-formed UTF-8 (the pane refuses other sources).
bool IsUtf8File(const std::string& path);

}  // namespace codetable
