// Looks fields up by JSON key and compares their values.
#include "board_fields.h"

namespace qlx {

namespace {

// Gives the constant field tables their run-time side: labels and keys become QString, a key is
// searched row by row back to its field, and new FieldValues start from zeros of the right type.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameKey(QStringView key, std::string_view name) {
    // Rows without a letter key hold an empty one; without this test an empty key would match the
    // offset row.
    return !name.empty() &&
           key == QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()));
}

FieldValue zeroOf(FieldCodec codec) {
    // The case numbers are positions in the FieldValue variant and must follow its order.
    switch (valueAlternative(codec)) {
        case 1:
            return 0.0;
        case 2:
            return QString();
        default:
            return integer{0};
    }
}

}  // namespace

FieldValues::FieldValues() {
    // Default slots would all hold integer 0, and get<double> or get<QString> would throw.
    for (const BoardFieldInfo& info : kBoardFields) {
        (*this)[info.field] = zeroOf(info.codec);
    }
}

// Different alternatives also differ: integer 0 against 0.0 is a difference.
bool valuesDiffer(const FieldValue& edited, const FieldValue& board) { return !(edited == board); }

QString fieldLabel(BoardField field) { return utf8(boardFieldInfo(field).label); }
QString fieldJsonKey(BoardField field) { return utf8(boardFieldInfo(field).jsonKey); }
QString identityLabel(IdentityField field) { return utf8(identityFieldInfo(field).label); }
QString identityJsonKey(IdentityField field) { return utf8(identityFieldInfo(field).jsonKey); }

std::optional<BoardField> boardFieldForJsonKey(QStringView key) {
    for (const BoardFieldInfo& info : kBoardFields) {
        if (sameKey(key, info.jsonKey) || sameKey(key, info.letterJsonKey)) {
            return info.field;
        }
    }
    return std::nullopt;
}

std::optional<IdentityField> identityFieldForJsonKey(QStringView key) {
    for (const IdentityFieldInfo& info : kIdentityFields) {
        if (sameKey(key, info.jsonKey)) {
            return info.field;
        }
    }
    return std::nullopt;
}

}  // namespace qlx
