// Declares the profile that writes a past configuration "as found" back to its board.
#pragma once

#include <optional>

#include "config_profile.h"
#include "history_database.h"

namespace qlx::history {

// The configuration `write` found on its board as a profile, its name and values included, so
// it is applied and verified as any profile is. Its origin names that write
// ("como-encontrado-<uuid>.json") with the SHA-256 of the document "Salvar perfil…" would write
// for it. nullopt when a kept value names none.
std::optional<ConfigProfile> asFoundProfile(const StoredWrite& write);

}  // namespace qlx::history
