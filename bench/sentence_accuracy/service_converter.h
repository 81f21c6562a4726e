// The sentence service as the engine asks it: the staged service program, started in the
// caller's runtime folder, asked through its port with the syllables joined by "_". Its notes
// give its start-up (from its launch to its answer to a first request) and the peak of its
// resident memory, read when the runs are over.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "converter.h"

namespace sentence_accuracy {

// Starts `program` and waits until it serves its port. nullptr, with the reason in `error`,
// when it cannot be started or does not serve within a few seconds (it is stopped then).
std::unique_ptr<Converter> open_service_converter(const std::filesystem::path& program,
                                                  std::string* error);

}  // namespace sentence_accuracy
