#include "recording.h"

namespace qlx {

// TODO: fill in.
std::optional<CsvTable> toggleRecording(const QDateTime&) { return std::nullopt; }

}  // namespace qlx
