// Builds the profile that restores a past configuration as found.
#include "as_found_profile.h"

#include <QJsonDocument>

#include "history_texts.h"

namespace qlx::history {

// Turns the wire texts kept with a past write back into field values, then adds the board's
// identity, the time and the tool of that write. The values are converted first, so nothing is
// built when they have no meaning.
std::optional<ConfigProfile> asFoundProfile(const StoredWrite& write) {
    const WriteRecord& record = write.record;
    const std::optional<FieldValues> values = valuesOfWireTexts(record.asFound);
    if (!values) {
        return std::nullopt;
    }
    ConfigProfile profile;
    profile.values = *values;
    profile.identity = {record.board.serialNumber, record.board.hardwareVersion,
                        record.board.firmwareVersion};
    ProfileInformation information;
    information.identity = profile.identity;
    information.readAt = record.time;
    information.readBy = record.tool + QLatin1Char(' ') + record.toolVersion;
    // The origin is computed from these exact bytes, so compact output would give the same values
    // another digest.
    const QByteArray document =
        QJsonDocument(profileJson(profile.values, information)).toJson(QJsonDocument::Indented);
    profile.origin =
        profileOrigin(QStringLiteral("como-encontrado-%1.json").arg(write.uuid), document);
    return profile;
}

}  // namespace qlx::history
