// Declares how input and output types are found by what a technician types, and shown.
#pragma once

#include <QString>
#include <optional>

#include "global_variables.h"

namespace qlx::cli {

// An input type by its display name (any case, accents optional), its value name ("tipoK",
// "pt100"), the board's letter given as "letra:D", or a lone letter that means one type only: a
// board letter that is no thermocouple's type letter ("D", "V"), or a thermocouple's type letter
// that the board does not use for another type ("R"). A lone letter that means a thermocouple
// to a technician and another type to the board ("K": type K, or the board's Ni-100) finds
// nothing. An output type by its display name, value name or letter. Nothing when none matches.
std::optional<integer> findInputType(const QString& text);
std::optional<integer> findOutputType(const QString& text);

// Why findInputType found nothing for `text`: both meanings of an ambiguous letter and how to
// ask for each, or else the valid choices.
QString inputTypeProblem(const QString& text);

// One line naming every valid choice with its letter (for inputs in the "letra:D" form).
QString validInputTypes();
QString validOutputTypes();

// The letter a type goes out as on the wire.
QString inputLetter(integer index);
QString outputLetter(integer index);

// A type as the desktop tool names it, followed by its letter: "Termopar tipo K (D)". An index
// outside the catalogue shows as its number.
QString shownInputType(integer index);
QString shownOutputType(integer index);

}  // namespace qlx::cli
