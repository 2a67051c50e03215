#pragma once

// The board-independent rules of the toolkit in one include.
#include "chart_series.h"      // IWYU pragma: export
#include "console.h"           // IWYU pragma: export
#include "csv_export.h"        // IWYU pragma: export
#include "field_validation.h"  // IWYU pragma: export
#include "live_value.h"        // IWYU pragma: export
#include "recording.h"         // IWYU pragma: export
#include "sensor_ranges.h"     // IWYU pragma: export
#include "value_codecs.h"      // IWYU pragma: export
