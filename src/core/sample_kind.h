// Declares what one sample of the poll stands for: a value the board read, or one of its two
// error words. The chart and the measurement check share it.
#pragma once

#include <cstdint>

namespace qlx {

enum class SampleKind : std::uint8_t { reading = 0, outOfRange, sensorError };

}  // namespace qlx
