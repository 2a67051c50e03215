// Declares how input and output types are found by what a technician types, and shown.
#pragma once

#include <QString>
#include <optional>

#include "global_variables.h"

namespace qlx::cli {

// An input type by its display name (any case, accents optional), its letter or its value name
// ("tipoK", "pt100"); nothing when none matches.
std::optional<integer> findInputType(const QString& text);
std::optional<integer> findOutputType(const QString& text);

// One line naming every valid choice with its letter.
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
