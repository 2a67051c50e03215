// Writes and strictly reads the profile file.
#include "config_profile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <string>

#include "board_limits.h"
#include "bounded_file_read.h"
#include "counted_text.h"
#include "field_validation.h"
#include "global_variables.h"
#include "json_repeated_keys.h"
#include "sensor_ranges.h"
#include "shown_values.h"
#include "value_codecs.h"

namespace qlx {

namespace {

// Turns a board's settings into a JSON profile and back, and works out what a profile would change
// on a board. Writing goes through profileJson. Reading goes from readProfileFile through
// readProfile, which judges the JSON text, to readObject, which checks the keys and values through
// one shared ProfileChecker that gathers the problems. A profile is returned only when that list
// stays empty. After that, profileTarget and profilePlan compare its values with those the board
// holds, and profileWarnings compares the versions.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kPortKey = QStringLiteral("port");
const QString kUnitKey = QStringLiteral("unit");
const QString kPermittedMinKey = QStringLiteral("permittedMin");
const QString kPermittedMaxKey = QStringLiteral("permittedMax");
const QString kReadAtKey = QStringLiteral("readAt");
const QString kReadByKey = QStringLiteral("readBy");

QString letterKey(BoardField field) { return utf8(boardFieldInfo(field).letterJsonKey); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Any index other than the maximum one is written as "min", so this never fails on an unexpected
// value. readObject turns the two words back into the indices and accepts no third word.
QString errorSignalWord(integer index) {
    return index == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
               ? QStringLiteral("max")
               : QStringLiteral("min");
}

// A type outside its catalogue, after a read that was not plausible, has no name to write.
QJsonValue typeNameJson(BoardField field, integer index) {
    // The null written here does not read back: readType wants text under the name key and reports
    // a null as a wrong type, so a profile with an unnamed type is refused as a whole.
    const std::optional<QString> name = typeName(field, index);
    return name ? QJsonValue(*name) : QJsonValue(QJsonValue::Null);
}

// Used for writing in profileJson and for reading in readType, so both directions share one
// mapping from index to letter. The input has its own letters; any other field passed here takes
// those of mapNumberChar.
QString typeLetter(BoardField field, integer index) {
    return field == BoardField::input ? updateIndicationSnsrIdentifier(index)
                                      : mapNumberChar(index);
}

// The codec decides which alternative of the value is taken, and std::get throws if the value
// holds another one. A field must therefore be stored with the type its codec implies: integer for
// types, error signal and seconds, double for reals, and QString for the two text codecs, which
// leave the switch and reach the last return.
QJsonValue fieldJson(BoardField field, const FieldValue& value) {
    switch (boardFieldInfo(field).codec) {
        case FieldCodec::inputLetter:
        case FieldCodec::outputLetter:
            return typeNameJson(field, std::get<integer>(value));
        case FieldCodec::hexReal:
            return profileReal(std::get<double>(value));
        case FieldCodec::errorSignal:
            return errorSignalWord(std::get<integer>(value));
        case FieldCodec::seconds:
            return static_cast<double>(std::get<integer>(value));
        case FieldCodec::friendlyName:
        case FieldCodec::text:
            break;
    }
    return std::get<QString>(value);
}

// Line and column (from 1, in characters) of a byte offset into UTF-8 text.
QString placeOf(const QByteArray& bytes, qsizetype offset) {
    const QByteArray before = bytes.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("linha %1, coluna %2").arg(line).arg(column);
}

QString jsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return QStringLiteral("nulo");
        case QJsonValue::Bool:
            return QStringLiteral("verdadeiro/falso");
        case QJsonValue::Double:
            return QStringLiteral("número");
        case QJsonValue::String:
            return QStringLiteral("texto");
        case QJsonValue::Array:
            return QStringLiteral("lista");
        case QJsonValue::Object:
            return QStringLiteral("objeto");
        case QJsonValue::Undefined:
            break;
    }
    return QStringLiteral("indefinido");
}

// Collects the problems of one document while its fields are read.
class ProfileChecker {
  public:
    // Only a reference is kept, so the object must outlive the checker. readObject meets this by
    // using the checker within its own call.
    explicit ProfileChecker(const QJsonObject& object) : object_(object) {}

    // Each reader that returns no value has added an entry here first. readObject relies on that:
    // an empty list means that every required value was read.
    QStringList problems;

    void wrongType(const QString& key, const QString& expected) {
        problems.append(QStringLiteral("\"%1\": deve ser %2, não %3")
                            .arg(key, expected, jsonTypeName(object_.value(key))));
    }

    // Callers test has first. A key that is absent would otherwise be reported as a wrong type,
    // "indefinido", instead of as a missing key.
    std::optional<QString> text(const QString& key) {
        const QJsonValue value = object_.value(key);
        if (!value.isString()) {
            wrongType(key, QStringLiteral("texto"));
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<double> number(const QString& key) {
        const QJsonValue value = object_.value(key);
        if (!value.isDouble()) {
            wrongType(key, QStringLiteral("número"));
            return std::nullopt;
        }
        return value.toDouble();
    }

    std::optional<integer> whole(const QString& key) {
        const std::optional<double> value = number(key);
        if (!value) {
            return std::nullopt;
        }
        // A number such as 5.0 counts as whole and 5.5 does not. The magnitude is tested before
        // the cast below, because converting a double that the integer type cannot hold is
        // undefined behaviour.
        if (std::floor(*value) != *value || std::fabs(*value) > 1e9) {
            problems.append(QStringLiteral("\"%1\": deve ser um número inteiro, não %2")
                                .arg(key, shortestRealText(*value)));
            return std::nullopt;
        }
        return static_cast<integer>(*value);
    }

    // True also for a key whose value is null. Such a key goes on to the type check and is
    // reported as "nulo", not as missing.
    bool has(const QString& key) const { return object_.contains(key); }

    void missing(const QString& key) {
        problems.append(QStringLiteral("falta a chave \"%1\"").arg(key));
    }

  private:
    const QJsonObject& object_;
};

// A type by its display name and its letter, either or both given; they must agree.
std::optional<integer> readType(ProfileChecker& check, BoardField field, const QStringList& names,
                                const QString& kind) {
    const QString nameKey = fieldJsonKey(field);
    const QString letterKeyName = letterKey(field);
    std::optional<integer> byName;
    std::optional<integer> byLetter;
    // Set when a key is present but unusable. Both keys are still examined, so a bad name and a
    // bad letter are reported together, while the missing-key and agreement checks are skipped, as
    // they would only repeat the same trouble.
    bool bad = false;
    if (check.has(nameKey)) {
        if (const std::optional<QString> name = check.text(nameKey)) {
            // The match is exact, including case, and the position in the list is itself the
            // type's index. The lists passed in must therefore keep the order of the indices.
            const qsizetype index = names.indexOf(*name);
            if (index < 0) {
                check.problems.append(QStringLiteral("\"%1\": tipo de %2 desconhecido %3")
                                          .arg(nameKey, kind, quoted(*name)));
                bad = true;
            } else {
                byName = static_cast<integer>(index);
            }
        } else {
            bad = true;
        }
    }
    if (check.has(letterKeyName)) {
        if (const std::optional<QString> letter = check.text(letterKeyName)) {
            // The letter is looked up by trying each index through typeLetter, so there is no
            // second table to keep in step with the one used for writing.
            for (integer index = 0; index < names.size(); ++index) {
                if (typeLetter(field, index) == *letter) {
                    byLetter = index;
                }
            }
            if (!byLetter) {
                check.problems.append(
                    QStringLiteral("\"%1\": a letra %2 não é de nenhum tipo de %3")
                        .arg(letterKeyName, quoted(*letter), kind));
                bad = true;
            }
        } else {
            bad = true;
        }
    }
    if (bad) {
        return std::nullopt;
    }
    // With neither key present, only the name key is reported as missing, although the letter
    // alone would have been enough.
    if (!byName && !byLetter) {
        check.missing(nameKey);
        return std::nullopt;
    }
    // Neither key takes precedence over the other. A file edited in only one of the two places is
    // refused, since nothing tells which of them was meant.
    if (byName && byLetter && *byName != *byLetter) {
        check.problems.append(QStringLiteral("\"%1\" (%2, letra %3) e \"%4\" (%5) não concordam")
                                  .arg(nameKey, quoted(names.at(*byName)),
                                       typeLetter(field, *byName), letterKeyName,
                                       quoted(typeLetter(field, *byLetter))));
        return std::nullopt;
    }
    return byName ? byName : byLetter;
}

// Joins the presence test to one of the checker's readers, given as a member pointer: text, number
// or whole. An absent key and a wrong type get different messages, and both return nothing after
// recording a problem. Use it for keys a profile cannot do without; optional ones are tested with
// has instead.
template <typename T>
std::optional<T> required(ProfileChecker& check, const QString& key,
                          std::optional<T> (ProfileChecker::*read)(const QString&)) {
    if (!check.has(key)) {
        check.missing(key);
        return std::nullopt;
    }
    return (check.*read)(key);
}

QString limitText(double value) { return shortestRealText(value); }

// Takes optionals so that it can run even when an earlier read failed. A limit that is absent here
// already has its problem recorded and is passed over, while the other one is still checked
// against the sensor.
void checkRange(ProfileChecker& check, std::optional<integer> input, std::optional<double> minimum,
                std::optional<double> maximum) {
    if (!input) {
        return;  // the limits are the sensor's
    }
    const SensorInfo sensor = sensorInfo(*input);
    const auto lowest = static_cast<double>(sensor.lowest);
    const auto highest = static_cast<double>(sensor.highest);
    const QString limits = QStringLiteral("%1 a %2 %3 para %4")
                               .arg(limitText(lowest), limitText(highest), sensor.unit,
                                    listaNomesDeSensores().at(*input));
    // The bounds themselves are allowed. The condition is written as a negated "inside" test so
    // that a value that is not a number, for which every comparison is false, would count as
    // outside.
    const auto outside = [&](const QString& key, double value) {
        if (!(value >= lowest && value <= highest)) {
            check.problems.append(QStringLiteral("\"%1\": %2 fora da faixa permitida de %3")
                                      .arg(key, limitText(value), limits));
            return true;
        }
        return false;
    };
    const bool minOutside = minimum && outside(fieldJsonKey(BoardField::rangeMinimum), *minimum);
    const bool maxOutside = maximum && outside(fieldJsonKey(BoardField::rangeMaximum), *maximum);
    // The order is judged only when both limits are inside the sensor's range, so one mistake does
    // not produce two messages. For a sensor from 0 to 100, a minimum of 120 with a maximum of 50
    // reports only the 120; 80 with 50 reports the order. Equal limits are refused too.
    if (minimum && maximum && !minOutside && !maxOutside && !(*minimum < *maximum)) {
        check.problems.append(
            QStringLiteral("\"rangeMin\" (%1) deve ficar abaixo de \"rangeMax\" (%2)")
                .arg(limitText(*minimum), limitText(*maximum)));
    }
}

std::optional<QString> readName(ProfileChecker& check) {
    const QString key = fieldJsonKey(BoardField::name);
    std::optional<QString> name = required(check, key, &ProfileChecker::text);
    if (!name) {
        return std::nullopt;
    }
    // The length is checked before the characters, and the first fault ends the check, so a name
    // adds at most one problem. The size counts UTF-16 units, which equals the number of
    // characters for any name that passes the Latin-1 check below.
    if (name->size() > kFriendlyNameLength) {
        check.problems.append(QStringLiteral("\"%1\": no máximo %2 caracteres (tem %3)")
                                  .arg(key)
                                  .arg(kFriendlyNameLength)
                                  .arg(name->size()));
        return std::nullopt;
    }
    for (const QChar character : *name) {
        if (!friendlyNameCharacterAccepted(character)) {
            check.problems.append(
                QStringLiteral("\"%1\": o caractere %2 não é aceito (somente Latin-1 imprimível, "
                               "sem \"(\" nem \")\")")
                    .arg(key, quoted(QString(character))));
            return std::nullopt;
        }
    }
    return name;
}

// The document's own two keys: this format, a version this program reads.
void checkFormat(ProfileChecker& check) {
    // A missing format gets its own message instead of the general one, because the likely cause
    // is that another kind of file was chosen. The checks go on all the same, so the remaining
    // problems are listed too.
    if (!check.has(kFormatKey)) {
        check.problems.append(QStringLiteral("falta a chave \"format\": o arquivo não é um perfil "
                                             "QLX-4200 (\"format\": \"%1\")")
                                  .arg(utf8(kProfileFormat)));
    } else if (const std::optional<QString> format = check.text(kFormatKey);
               format && *format != utf8(kProfileFormat)) {
        check.problems.append(QStringLiteral("\"format\": %1 não é um perfil QLX-4200 (esperado "
                                             "\"%2\")")
                                  .arg(quoted(*format), utf8(kProfileFormat)));
    }
    // Versions from 1 up to the program's own are accepted, so raising kProfileVersion requires
    // that the older layouts can still be read here. A newer version is refused rather than read
    // in part.
    const std::optional<integer> version = required(check, kVersionKey, &ProfileChecker::whole);
    if (version && *version > kProfileVersion) {
        check.problems.append(QStringLiteral("\"version\": a versão %1 do perfil é mais nova que "
                                             "a que este programa lê (%2); atualize o programa")
                                  .arg(*version)
                                  .arg(kProfileVersion));
    } else if (version && *version < 1) {
        check.problems.append(
            QStringLiteral("\"version\": %1 não é uma versão de perfil").arg(*version));
    }
}

// The keys a profile only carries for its reader: known, and of their type.
IdentityTexts readInformation(ProfileChecker& check, const QJsonObject& object) {
    // These calls are made for their side effect: a wrong type adds a problem, and the value
    // itself is dropped. The keys may be absent.
    for (const QString& key : {kUnitKey, kReadAtKey, kReadByKey}) {
        if (check.has(key)) {
            check.text(key);
        }
    }
    // Unlike the other texts, the port may be null.
    if (check.has(kPortKey) && !object.value(kPortKey).isNull()) {
        check.text(kPortKey);
    }
    for (const QString& key : {kPermittedMinKey, kPermittedMaxKey}) {
        if (check.has(key)) {
            check.number(key);
        }
    }
    IdentityTexts identity;
    for (const IdentityField field : kAllIdentityFields) {
        const QString key = identityJsonKey(field);
        if (check.has(key)) {
            // The empty text used for a wrong type never reaches a profile, because text has
            // recorded a problem by then. For an absent key the entry stays empty, which
            // profileWarnings takes as nothing to compare.
            identity.at(fieldIndex(field)) = check.text(key).value_or(QString());
        }
    }
    return identity;
}

ProfileReading readObject(const QJsonObject& object) {
    ProfileChecker check(object);
    ProfileReading reading;
    // Tested before anything else, and returned from at once, so that this reply gets one clear
    // explanation instead of a long list of unknown and missing keys. Both keys must be present
    // for the file to be taken as such a reply.
    if (object.contains(QStringLiteral("error")) && object.contains(QStringLiteral("exitCode"))) {
        check.problems.append(
            QStringLiteral("o arquivo é a resposta de read --json quando nenhuma placa respondeu "
                           "(\"error\": %1), não um perfil")
                .arg(quoted(object.value(QStringLiteral("error")).toString())));
        reading.problems = check.problems;
        return reading;
    }
    const QStringList known = profileKeys();
    // Unknown keys are problems, not extras to ignore. A misspelt required key is thus reported
    // twice, once as unknown under the spelling used and once as missing under the right one.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key())) {
            check.problems.append(QStringLiteral("chave desconhecida %1").arg(quoted(it.key())));
        }
    }
    checkFormat(check);

    const std::optional<integer> input =
        readType(check, BoardField::input, listaNomesDeSensores(), QStringLiteral("entrada"));
    const std::optional<integer> output =
        readType(check, BoardField::output, listaNomesDeSaidas(), QStringLiteral("saída"));
    const std::optional<double> offset =
        required(check, fieldJsonKey(BoardField::offset), &ProfileChecker::number);
    // Both ends are allowed. As in checkRange, the negated form would also refuse a value that is
    // not a number.
    if (offset && !(*offset >= kLowestOffset && *offset <= kHighestOffset)) {
        check.problems.append(
            QStringLiteral("\"offset\": %1 fora de %2 a %3")
                .arg(limitText(*offset), limitText(kLowestOffset), limitText(kHighestOffset)));
    }
    const std::optional<double> minimum =
        required(check, fieldJsonKey(BoardField::rangeMinimum), &ProfileChecker::number);
    const std::optional<double> maximum =
        required(check, fieldJsonKey(BoardField::rangeMaximum), &ProfileChecker::number);
    checkRange(check, input, minimum, maximum);

    std::optional<integer> errorSignal;
    const QString errorKey = fieldJsonKey(BoardField::errorSignal);
    if (const std::optional<QString> word = required(check, errorKey, &ProfileChecker::text)) {
        if (*word == QLatin1String("min") || *word == QLatin1String("max")) {
            errorSignal = enumIndex(*word == QLatin1String("max")
                                        ? ListaIndicesDeSinalDeErro::erroComoFaixaMaxima
                                        : ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
        } else {
            check.problems.append(QStringLiteral("\"%1\": deve ser \"min\" ou \"max\", não %2")
                                      .arg(errorKey, quoted(*word)));
        }
    }
    const QString rateKey = fieldJsonKey(BoardField::samplingTime);
    // The starting value only keeps the variable defined. If the key is missing or out of range a
    // problem is recorded, and the profile that would carry this rate is not built.
    integer rate = kLowestSamplingTime;
    if (const std::optional<integer> typed = required(check, rateKey, &ProfileChecker::whole)) {
        if (*typed < kLowestSamplingTime || *typed > kHighestSamplingTime) {
            check.problems.append(
                QStringLiteral("\"%1\": a taxa de atualização é de %2 a %3 segundos, não %4")
                    .arg(rateKey)
                    .arg(kLowestSamplingTime)
                    .arg(kHighestSamplingTime)
                    .arg(*typed));
        } else {
            rate = *typed;
        }
    }
    const std::optional<QString> name = readName(check);
    const IdentityTexts identity = readInformation(check, object);

    // Nothing above stops at the first problem, so the user gets the whole list at once. Any new
    // check must add its problem before this copy is taken, or the profile would be accepted in
    // spite of it.
    reading.problems = check.problems;
    if (!reading.problems.isEmpty()) {
        return reading;
    }
    ConfigProfile profile;
    // Every value is there when no problem was found.
    profile.values[BoardField::input] = input.value_or(0);
    profile.values[BoardField::output] = output.value_or(0);
    profile.values[BoardField::offset] = offset.value_or(0.0);
    profile.values[BoardField::rangeMinimum] = minimum.value_or(0.0);
    profile.values[BoardField::rangeMaximum] = maximum.value_or(0.0);
    profile.values[BoardField::errorSignal] = errorSignal.value_or(0);
    profile.values[BoardField::name] = name.value_or(QString());
    profile.values[BoardField::samplingTime] = rate;
    profile.identity = identity;
    reading.profile = profile;
    return reading;
}

// Trims both sides of a comparison the same way, so that spaces around a text do not count as a
// difference. Versions also pass through shownVersion, while a serial number is only trimmed.
QString unpadded(IdentityField field, const QString& text) {
    const QString trimmed = text.trimmed();
    return field == IdentityField::serialNumber ? trimmed : shownVersion(trimmed);
}

}  // namespace

double profileReal(double value) {
    // Values that are not finite or lie beyond 1e30 in magnitude are returned as they came,
    // without the step through a single.
    if (!std::isfinite(value) || std::fabs(value) > 1e30) {
        return value;
    }
    // The shortest decimal that names the same single, read as a double.
    const float single = nearestSingle(value);
    // For a single, to_chars writes the fewest digits that read back as the same single. The
    // single nearest 0.1 is 0.10000000149011612 as a double; it is written as "0.1" and returned
    // as the double 0.1. No terminating zero is written, so the string is built from the start of
    // the buffer up to the returned pointer.
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), single);
    return std::stod(std::string(buffer.data(), written.ptr));
}

// The list readObject accepts. A key added to profileJson must be added here as well, or the
// program would refuse the files it writes itself.
QStringList profileKeys() {
    QStringList keys{kFormatKey, kVersionKey};
    for (const BoardFieldInfo& info : kBoardFields) {
        keys.append(utf8(info.jsonKey));
        if (!info.letterJsonKey.empty()) {
            keys.append(utf8(info.letterJsonKey));
        }
    }
    keys << kPortKey << kUnitKey << kPermittedMinKey << kPermittedMaxKey;
    for (const IdentityField field : kAllIdentityFields) {
        keys.append(identityJsonKey(field));
    }
    keys << kReadAtKey << kReadByKey;
    return keys;
}

QJsonObject profileJson(const FieldValues& values, const ProfileInformation& information) {
    QJsonObject json{
        {kFormatKey, utf8(kProfileFormat)},
        {kVersionKey, kProfileVersion},
        {kPortKey, information.port},
        {kUnitKey, information.unit},
        {kPermittedMinKey, information.permittedMin},
        {kPermittedMaxKey, information.permittedMax},
    };
    for (const BoardFieldInfo& info : kBoardFields) {
        json.insert(fieldJsonKey(info.field), fieldJson(info.field, values[info.field]));
        // Only fields with a letter key get a second entry, and their value must hold an integer,
        // since std::get throws otherwise.
        if (!info.letterJsonKey.empty()) {
            json.insert(letterKey(info.field),
                        typeLetter(info.field, std::get<integer>(values[info.field])));
        }
    }
    for (const IdentityField field : kAllIdentityFields) {
        json.insert(identityJsonKey(field), information.identity.at(fieldIndex(field)));
    }
    // With its offset from UTC, so the time means the same wherever the file is read.
    const QDateTime readAt = information.readAt.toOffsetFromUtc(information.readAt.offsetFromUtc());
    json.insert(kReadAtKey, readAt.toString(Qt::ISODateWithMs));
    json.insert(kReadByKey, information.readBy);
    return json;
}

// Keeps the file name without its folders, and the SHA-256 of the exact bytes in hexadecimal. A
// change in spacing alone gives another hash, even though the profile reads the same.
ProfileOrigin profileOrigin(const QString& path, const QByteArray& bytes) {
    return {
        QFileInfo(path).fileName(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
}

namespace {

// Qt's own texts for a JSON parse error are English.
QString jsonErrorText(QJsonParseError::ParseError error) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new one. A value not listed falls through to the general text at the end.
    switch (error) {
        case QJsonParseError::NoError:
            return {};
        case QJsonParseError::UnterminatedObject:
            return QStringLiteral("um objeto não foi fechado com }");
        case QJsonParseError::MissingNameSeparator:
            return QStringLiteral("falta \":\" depois do nome de uma chave");
        case QJsonParseError::UnterminatedArray:
            return QStringLiteral("uma lista não foi fechada com ]");
        case QJsonParseError::MissingValueSeparator:
            return QStringLiteral("falta \",\" entre dois valores");
        case QJsonParseError::IllegalValue:
            return QStringLiteral("valor inválido");
        case QJsonParseError::TerminationByNumber:
            return QStringLiteral("o texto termina no meio de um número");
        case QJsonParseError::IllegalNumber:
            return QStringLiteral("número inválido");
        case QJsonParseError::IllegalEscapeSequence:
            return QStringLiteral("sequência de escape inválida num texto");
        case QJsonParseError::IllegalUTF8String:
            return QStringLiteral("o texto não é UTF-8 válido");
        case QJsonParseError::UnterminatedString:
            return QStringLiteral("um texto entre aspas não foi fechado");
        case QJsonParseError::MissingObject:
            return QStringLiteral("o arquivo não começa com um objeto { … }");
        case QJsonParseError::DeepNesting:
            return QStringLiteral("aninhamento profundo demais");
        case QJsonParseError::DocumentTooLarge:
            return QStringLiteral("o documento é grande demais");
        case QJsonParseError::GarbageAtEnd:
            return QStringLiteral("há texto depois do fim do JSON");
    }
    return QStringLiteral("erro de sintaxe");
}

}  // namespace

// The stages run from the text to its meaning: syntax, repeated keys, a list instead of an object,
// then the contents. Each stage returns on failure, because the messages of the next would rest on
// a document already known to be wrong.
ProfileReading readProfile(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ProfileReading reading;
    if (error.error != QJsonParseError::NoError) {
        reading.problems.append(QStringLiteral("o arquivo não é JSON válido (%1): %2")
                                    .arg(placeOf(bytes, error.offset), jsonErrorText(error.error)));
        return reading;
    }
    // A key named twice reads as its last value while a person reading the file may see the
    // first: nothing else is judged until the file says one thing.
    const QList<RepeatedJsonKey> repeated = repeatedJsonKeys(bytes);
    // Every repeated key is listed with its place before the return below, so all of them can be
    // corrected in one go.
    for (const RepeatedJsonKey& key : repeated) {
        reading.problems.append(QStringLiteral("chave repetida %1 (%2): cada chave vale uma vez só")
                                    .arg(quoted(key.key), placeOf(bytes, key.offset)));
    }
    if (!repeated.isEmpty()) {
        return reading;
    }
    if (document.isArray()) {
        reading.problems.append(
            QStringLiteral("o arquivo tem uma lista de %1 (read --all --json); um perfil é um "
                           "objeto só: grave cada placa no seu arquivo")
                .arg(counted(document.array().size(), QStringLiteral("perfil"),
                             QStringLiteral("perfis"))));
        return reading;
    }
    return readObject(document.object());
}

ProfileReading readProfileFile(const QString& path) {
    // The size limit is applied by the reading itself, so a huge file chosen by mistake is never
    // handed to the JSON parser.
    const BoundedFileRead file = readBoundedFile(path, kLargestProfileBytes);
    if (!file.problem.isEmpty()) {
        return {std::nullopt, {file.problem}};
    }
    ProfileReading reading = readProfile(file.bytes);
    // The origin is added only to an accepted profile. It is computed from the bytes already in
    // memory, so the hash belongs to exactly the content that was checked, even if the file
    // changes on disk meanwhile.
    if (reading.profile) {
        reading.profile->origin = profileOrigin(path, file.bytes);
    }
    return reading;
}

// Only the hardware and firmware versions are compared; a different serial number gives no
// warning. A version the profile leaves empty is passed over, but an empty one on the board still
// counts as a difference. The result is text to show and stops nothing here.
QStringList profileWarnings(const ConfigProfile& profile, const IdentityTexts& board) {
    QStringList warnings;
    for (const IdentityField field :
         {IdentityField::hardwareVersion, IdentityField::firmwareVersion}) {
        const QString fromProfile = unpadded(field, profile.identity.at(fieldIndex(field)));
        const QString onBoard = unpadded(field, board.at(fieldIndex(field)));
        if (!fromProfile.isEmpty() && fromProfile != onBoard) {
            warnings.append(QStringLiteral("o perfil foi lido de uma placa com %1 %2; esta placa "
                                           "tem %3")
                                .arg(identityLabel(field).toLower(), fromProfile, onBoard));
        }
    }
    return warnings;
}

ConfigSendPlan profilePlan(const FieldValues& target, const FieldValues& held, bool everyField) {
    ConfigSendPlan plan;
    for (const BoardField field : kAllBoardFields) {
        // Reals are compared by the digits of their single form, not as doubles. A profile's 0.1
        // and the same single widened to 0.10000000149011612 are different doubles, and comparing
        // those would plan a write that changes nothing.
        const bool differs = boardFieldInfo(field).codec == FieldCodec::hexReal
                                 ? singleHexDigits(std::get<double>(target[field])) !=
                                       singleHexDigits(std::get<double>(held[field]))
                                 : valuesDiffer(target[field], held[field]);
        // Fields left out of the plan stay unset. With everyField the plan holds all of them,
        // including those that already match.
        if (everyField || differs) {
            plan.of(field) = target[field];
        }
    }
    return plan;
}

FieldValues profileTarget(const ConfigProfile& profile, const FieldValues& board, bool withName) {
    FieldValues target = profile.values;
    // Taking over the board's own name makes that field equal on both sides, so a plan against the
    // same board values leaves it out unless every field is asked for.
    if (!withName) {
        target[BoardField::name] = board[BoardField::name];
    }
    return target;
}

}  // namespace qlx
