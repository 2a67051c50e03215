// Limits that the field checks, the plausibility check of a configuration read, the command
// table and the simulated board must agree on.
#pragma once

#include "board_enums.h"

namespace qlx {

// The offset the configuration page lets through is the one a configuration read accepts.
inline constexpr double kLowestOffset = -1000.0;
inline constexpr double kHighestOffset = 1000.0;

// The update rate (sampling time) in seconds.
inline constexpr integer kLowestSamplingTime = 1;
inline constexpr integer kHighestSamplingTime = 60;

// The board stores a friendly name of at most 25 characters and reads it back padded to exactly
// that many, framed by "(", the command letter and ")".
inline constexpr int kFriendlyNameLength = 25;
inline constexpr int kFriendlyNameReplyLength = kFriendlyNameLength + 3;

// The two current outputs come first; every output index above them is a voltage output.
constexpr bool isCurrentOutput(integer outputIndex) {
    return outputIndex <= static_cast<integer>(ListaIndicesDeSaida::ma20_4);
}

// How far, in the output's unit, a live value may lie beyond the output's band before it counts
// as out of range; the same factor scales the chart's error margin.
inline constexpr double kCurrentOutputTolerance = 0.4;  // mA
inline constexpr double kVoltageOutputTolerance = 0.2;  // V

constexpr double outputTolerance(integer outputIndex) {
    return isCurrentOutput(outputIndex) ? kCurrentOutputTolerance : kVoltageOutputTolerance;
}

}  // namespace qlx
