// Declares how a configured board turns an indication into its analogue output, as one pure rule
// that the live panel and the measurement check share.
#pragma once

namespace qlx {

// The output that belongs to the indication `value`: the output's span times the offset into the
// range, over the range's span, from the output at the range minimum. Kept in this order of
// operations, so the panel and the check agree to the last bit.
constexpr double retransmittedOutput(double value, double rangeMinimum, double rangeMaximum,
                                     double outputAtMinimum, double outputAtMaximum) {
    return (outputAtMaximum - outputAtMinimum) * (value - rangeMinimum) /
               (rangeMaximum - rangeMinimum) +
           outputAtMinimum;
}

}  // namespace qlx
