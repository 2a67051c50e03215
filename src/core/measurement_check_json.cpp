// Holds the measurement check's JSON form and its strict reading: every member checked for its
// type, every enumeration by its stable word, so a stored check reads back exactly as written.
#include "measurement_check_json.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace qlx {
namespace {

// The words an enumeration is stored as, in the enumeration's order; never renamed, since stored
// checks and the server's rows hold them.
constexpr std::array<const char*, 2> kStageWords{"asFound", "asLeft"};
// A word's position is the enumerator's value: enumWord indexes by it and JsonReader::word casts
// the matching index back. "outOfRange" sits at 3 because PointVerdict::outOfRange is 3, so an
// enumerator inserted or moved in the header needs the same change here, or stored verdicts read
// back as different ones.
constexpr std::array<const char*, 5> kVerdictWords{"passed", "failed", "unstable", "outOfRange",
                                                   "sensorError"};
// "indication" comes first here but second in the next table, because ToleranceUnit and PointUnit
// declare their enumerators in different orders. The two tables cannot be swapped or merged.
constexpr std::array<const char*, 2> kToleranceUnitWords{"indication", "percentOfSpan"};
constexpr std::array<const char*, 2> kPointUnitWords{"percentOfRange", "indication"};

// Integers a JSON number (a double) holds exactly.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// Turns an enumerator into its stored word by position; JsonReader::word does the inverse. A value
// past the table, or a negative one (huge once cast to size_t), gives an empty string. No table
// holds an empty word, so word() refuses such a check when it is read back.
template <typename Enum, std::size_t N>
QString enumWord(const std::array<const char*, N>& words, Enum value) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(words.at(index)) : QString();
}

// The conversion to UTC comes first so that the text ends in "Z", with three digits of
// milliseconds: 14:30:05.007 at UTC-3 is written as 17:30:05.007Z. JsonReader::time accepts
// exactly this shape, so the two must change together.
QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// An unset time is stored as null and not left out, because JsonReader::time reports a missing
// member as a fault but reads null as an unset time.
QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(timeText(time)) : QJsonValue(QJsonValue::Null);
}

// The alternative the variant holds decides the JSON type. An integer goes through a double, which
// is exact up to 2^53 in magnitude, the same bound readConfiguration sets when reading it back.
QJsonValue fieldValueJson(const FieldValue& value) {
    if (const auto* number = std::get_if<integer>(&value)) {
        return static_cast<double>(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    // With integer and double ruled out, std::get throws for whatever is not a QString, so a
    // further alternative in FieldValue needs its own branch above.
    return std::get<QString>(value);
}

// Writes from kAllBoardFields while readConfiguration walks kBoardFields, and both take the key
// from fieldJsonKey. A field listed only in kBoardFields would not be written, and the reader
// would then report it as missing.
QJsonObject configurationJson(const FieldValues& values) {
    QJsonObject object;
    for (const BoardField field : kAllBoardFields) {
        object.insert(fieldJsonKey(field), fieldValueJson(values[field]));
    }
    return object;
}

// The points are stored as typed, in pointUnit, not converted to the indication's unit; the
// converted value of each judged point is the "nominal" that pointJson writes.
QJsonObject planJson(const CheckPlan& plan) {
    QJsonArray points;
    for (const double point : plan.points) {
        points.append(point);
    }
    QJsonObject tolerance{
        {QStringLiteral("unit"), enumWord(kToleranceUnitWords, plan.tolerance.unit)},
        {QStringLiteral("minus"), plan.tolerance.minus},
        {QStringLiteral("plus"), plan.tolerance.plus}};
    QJsonObject object{{QStringLiteral("pointUnit"), enumWord(kPointUnitWords, plan.pointUnit)},
                       {QStringLiteral("points"), points},
                       {QStringLiteral("tolerance"), tolerance},
                       {QStringLiteral("samplesPerPoint"), plan.samplesPerPoint},
                       {QStringLiteral("stabilityLimitSeconds"), plan.stabilityLimitSeconds}};
    // Absence carries meaning: it stands for the default of a quarter of the narrower tolerance
    // side. Storing the derived number instead would read back as a band the user had chosen.
    if (plan.stabilityBand) {
        object.insert(QStringLiteral("stabilityBand"), *plan.stabilityBand);
    }
    return object;
}

QJsonObject referenceJson(const ReferenceInstrument& reference) {
    QJsonObject object{{QStringLiteral("description"), reference.description},
                       {QStringLiteral("identifier"), reference.identifier},
                       {QStringLiteral("uncertainty"), reference.uncertainty},
                       {QStringLiteral("usedExpired"), reference.usedExpired}};
    // Left out when there is no due date. A null would not do, since optionalDate accepts a
    // missing member but refuses one that is present and not a date text.
    if (reference.calibrationDue) {
        object.insert(QStringLiteral("calibrationDue"),
                      reference.calibrationDue->toString(Qt::ISODate));
    }
    return object;
}

// Stores the computed figures along with the tolerance in force for the point, so a reader needs
// neither the samples nor the configured range to see how the verdict came about.
QJsonObject pointJson(const CheckPointResult& point) {
    QJsonObject object{{QStringLiteral("nominal"), point.nominal},
                       {QStringLiteral("reference"), point.reference},
                       {QStringLiteral("samplesUsed"), point.samplesUsed},
                       {QStringLiteral("mean"), point.mean},
                       {QStringLiteral("spread"), point.spread},
                       {QStringLiteral("error"), point.error},
                       {QStringLiteral("tolerance"),
                        QJsonObject{{QStringLiteral("below"), point.tolerance.below},
                                    {QStringLiteral("above"), point.tolerance.above}}},
                       {QStringLiteral("idealOutput"), point.idealOutput},
                       {QStringLiteral("verdict"), enumWord(kVerdictWords, point.verdict)}};
    // Absent means no meter reading was taken, which a stored 0 could not be told apart from.
    if (point.measuredOutput) {
        object.insert(QStringLiteral("measuredOutput"), *point.measuredOutput);
    }
    if (point.outputErrorPercent) {
        object.insert(QStringLiteral("outputErrorPercent"), *point.outputErrorPercent);
    }
    return object;
}

// Reads members of one object; the first problem met is kept, with the member's path, and every
// later read returns a default so the caller can read on and look once at the end.
class JsonReader {
  public:
    // Clears the caller's string first because an empty string is what failed() takes as "no
    // problem"; an old message left in it would make a good check look refused. The reader keeps a
    // reference, so the string must outlive it.
    explicit JsonReader(QString& error) : error_(error) { error_.clear(); }

    [[nodiscard]] bool failed() const { return !error_.isEmpty(); }

    // Keeping only the first problem matters because one fault causes others: a missing "plan"
    // reads on as an empty object whose members are all missing too. The user sees the cause, for
    // example: Verificação inválida: "plan.points[2]" precisa ser um número.
    void fail(const QString& path, const QString& what) {
        if (!failed()) {
            error_ = QStringLiteral("Verificação inválida: \"%1\" %2.").arg(path, what);
        }
    }

    // The member, or Undefined with the problem kept when it is missing.
    QJsonValue member(const QJsonObject& object, const QString& path, const QString& key) {
        // QJsonObject::value gives Undefined only for an absent key. A member stored as null is
        // present, so it passes here and is left to the caller's type check.
        QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(joined(path, key), QStringLiteral("está faltando"));
        }
        return value;
    }

    QJsonObject object(const QJsonObject& parent, const QString& path, const QString& key) {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isObject()) {
            fail(joined(path, key), QStringLiteral("precisa ser um objeto"));
        }
        // For any other type toObject() gives an empty object, so the caller can go on reading
        // members from it; the faults that follow are dropped because the first one is already
        // kept.
        return value.toObject();
    }

    // On a missing or mistyped member the result is an empty array, so the callers' loops over it
    // do not run.
    QJsonArray array(const QJsonObject& parent, const QString& path, const QString& key) {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isArray()) {
            fail(joined(path, key), QStringLiteral("precisa ser uma lista"));
        }
        return value.toArray();
    }

    // An empty text is accepted, as fields such as workOrder are stored empty when not given; null
    // and numbers are refused, not converted.
    QString text(const QJsonObject& parent, const QString& path, const QString& key) {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isString()) {
            fail(joined(path, key), QStringLiteral("precisa ser um texto"));
        }
        return value.toString();
    }

    // Accepts only JSON true and false; 0, 1 or "true" is a fault. The false returned after a
    // fault comes with the error already set.
    bool boolean(const QJsonObject& parent, const QString& path, const QString& key) {
        const QJsonValue value = member(parent, path, key);
        if (!value.isUndefined() && !value.isBool()) {
            fail(joined(path, key), QStringLiteral("precisa ser verdadeiro ou falso"));
        }
        return value.toBool();
    }

    // Takes the value itself, not a key, so that list elements and optional members already found
    // can share the check under their own path. The finite test matters for objects built in
    // memory, where a double can hold infinity or NaN.
    double real(const QJsonValue& value, const QString& path) {
        if (value.isUndefined()) {
            return 0.0;  // already reported missing
        }
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            fail(path, QStringLiteral("precisa ser um número"));
            return 0.0;
        }
        return value.toDouble();
    }

    double real(const QJsonObject& parent, const QString& path, const QString& key) {
        return real(member(parent, path, key), joined(path, key));
    }

    // Only an absent key gives nullopt. A key that is present must hold a number, so null is a
    // fault here and not another way to say "none".
    std::optional<double> optionalReal(const QJsonObject& parent, const QString& path,
                                       const QString& key) {
        if (!parent.contains(key)) {
            return std::nullopt;
        }
        return real(parent.value(key), joined(path, key));
    }

    integer wholeNumber(const QJsonValue& value, const QString& path, double lowest,
                        double highest) {
        const double number = real(value, path);
        // This also stops on a problem found by an earlier read, so after any fault the result is
        // 0 whatever the value holds.
        if (failed()) {
            return 0;
        }
        // The bounds are tested before the cast because converting a double outside the integer's
        // range is undefined behaviour. JSON has a single number type, so 5.0 passes as 5, while
        // 5.5 is refused since trunc gives 5.
        if (std::trunc(number) != number || number < lowest || number > highest) {
            fail(path, QStringLiteral("precisa ser um número inteiro"));
            return 0;
        }
        return static_cast<integer>(number);
    }

    // Both int limits are exact as doubles, so whatever passes fits the cast. Only type and size
    // are checked: zero and negative counts are read as they stand, and whether a plan can be run
    // is planProblem's question.
    int count(const QJsonObject& parent, const QString& path, const QString& key) {
        return static_cast<int>(wholeNumber(member(parent, path, key), joined(path, key),
                                            std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max()));
    }

    // The inverse of enumWord: the index of the matching word becomes the enumerator, so
    // "unstable" at index 2 gives PointVerdict::unstable. The comparison is exact, including case,
    // and N comes from the table, so the loop follows its length.
    template <typename Enum, std::size_t N>
    Enum word(const QJsonObject& parent, const QString& path, const QString& key,
              const std::array<const char*, N>& words) {
        const QString found = text(parent, path, key);
        if (failed()) {
            // A placeholder, not a reading: 0 is the first enumerator, which for PointVerdict is
            // "passed". It must not be used without looking at failed(); checkFromJson discards
            // the whole check in that case.
            return static_cast<Enum>(0);
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (found == QLatin1String(words.at(i))) {
                return static_cast<Enum>(i);
            }
        }
        QStringList known;
        for (const char* each : words) {
            known.append(QLatin1Char('"') + QLatin1String(each) + QLatin1Char('"'));
        }
        fail(joined(path, key), QStringLiteral("precisa ser um de %1").arg(known.join(u", ")));
        return static_cast<Enum>(0);
    }

    QDateTime time(const QJsonObject& parent, const QString& path, const QString& key) {
        const QJsonValue value = member(parent, path, key);
        // member() has already reported an absent key, so only null passes quietly. It is what
        // timeJson writes for an unset time and becomes an invalid QDateTime again.
        if (value.isUndefined() || value.isNull()) {
            return {};
        }
        // Qt's ISO parser also takes other forms, such as a time without milliseconds or with an
        // offset. The pattern narrows it to what timeText writes, and isValid() below catches
        // texts of the right shape that name no real time, such as month 13. Being static, it is
        // compiled once.
        static const QRegularExpression shape(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z$"));
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!value.isString() || !shape.match(value.toString()).hasMatch() || !time.isValid()) {
            fail(joined(path, key),
                 QStringLiteral("precisa ser uma data e hora UTC (AAAA-MM-DDTHH:MM:SS.mmmZ)"));
            return {};
        }
        return time.toUTC();
    }

    std::optional<QDate> optionalDate(const QJsonObject& parent, const QString& path,
                                      const QString& key) {
        // Absence is how referenceJson stores a reference without a due date. A present null or
        // empty text falls through to the checks below and is refused.
        if (!parent.contains(key)) {
            return std::nullopt;
        }
        const QJsonValue value = parent.value(key);
        // The pattern fixes the length and the separators, while isValid() rejects impossible
        // days: the 30th of February has the right shape but makes no date.
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
        if (!value.isString() || !shape.match(value.toString()).hasMatch() || !date.isValid()) {
            fail(joined(path, key), QStringLiteral("precisa ser uma data (AAAA-MM-DD)"));
            return std::nullopt;
        }
        return date;
    }

    // Builds the path shown in messages. Members of the top object have an empty path and appear
    // as the bare key, "uuid"; deeper ones are dotted, "plan" and "points" giving "plan.points".
    static QString joined(const QString& path, const QString& key) {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }

  private:
    QString& error_;
};

// Checks types only, not whether a value lies within its field's limits. Every field in
// kBoardFields is required, so a field added to that table also needs a rule here for checks
// stored without it.
FieldValues readConfiguration(JsonReader& reader, const QJsonObject& parent) {
    const QString path = QStringLiteral("configuration");
    const QJsonObject object = reader.object(parent, QString(), path);
    FieldValues values;
    for (const BoardFieldInfo& info : kBoardFields) {
        const QString key = fieldJsonKey(info.field);
        const QString memberPath = JsonReader::joined(path, key);
        // The field's codec, not the JSON, decides which type is expected: 0 reads a whole number,
        // 1 a real, anything else a text. The value therefore takes the alternative its codec
        // calls for even where JSON cannot tell, as with 25 for a real field.
        switch (valueAlternative(info.codec)) {
            case 0:
                // Beyond 2^53 neighbouring integers share one double, so a larger number could not
                // be known to be the one that was stored.
                values[info.field] =
                    reader.wholeNumber(reader.member(object, path, key), memberPath,
                                       -kLargestExactInteger, kLargestExactInteger);
                break;
            case 1:
                values[info.field] = reader.real(object, path, key);
                break;
            default:
                values[info.field] = reader.text(object, path, key);
                break;
        }
    }
    return values;
}

CheckPlan readPlan(JsonReader& reader, const QJsonObject& parent) {
    const QString path = QStringLiteral("plan");
    const QJsonObject object = reader.object(parent, QString(), path);
    CheckPlan plan;
    plan.pointUnit =
        reader.word<PointUnit>(object, path, QStringLiteral("pointUnit"), kPointUnitWords);
    // A new CheckPlan already holds the five default points. Without clearing them, a stored plan
    // of three points would read back as eight.
    plan.points.clear();
    const QJsonArray points = reader.array(object, path, QStringLiteral("points"));
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Each element is reported by its zero-based index, so a fault in the third point names
        // "plan.points[2]".
        plan.points.append(reader.real(points.at(i), QStringLiteral("plan.points[%1]").arg(i)));
    }
    const QString tolerancePath = QStringLiteral("plan.tolerance");
    const QJsonObject tolerance = reader.object(object, path, QStringLiteral("tolerance"));
    plan.tolerance.unit = reader.word<ToleranceUnit>(tolerance, tolerancePath,
                                                     QStringLiteral("unit"), kToleranceUnitWords);
    plan.tolerance.minus = reader.real(tolerance, tolerancePath, QStringLiteral("minus"));
    plan.tolerance.plus = reader.real(tolerance, tolerancePath, QStringLiteral("plus"));
    plan.samplesPerPoint = reader.count(object, path, QStringLiteral("samplesPerPoint"));
    // An absent band stays nullopt, so stabilityBand() goes on deriving it from the tolerance for
    // the restored plan as well.
    plan.stabilityBand = reader.optionalReal(object, path, QStringLiteral("stabilityBand"));
    plan.stabilityLimitSeconds =
        reader.count(object, path, QStringLiteral("stabilityLimitSeconds"));
    return plan;
}

// usedExpired is taken as stored and not worked out from calibrationDue, since it records a
// confirmation the user gave when the check ran.
ReferenceInstrument readReference(JsonReader& reader, const QJsonObject& parent) {
    const QString path = QStringLiteral("reference");
    const QJsonObject object = reader.object(parent, QString(), path);
    ReferenceInstrument reference;
    reference.description = reader.text(object, path, QStringLiteral("description"));
    reference.identifier = reader.text(object, path, QStringLiteral("identifier"));
    reference.calibrationDue = reader.optionalDate(object, path, QStringLiteral("calibrationDue"));
    reference.uncertainty = reader.text(object, path, QStringLiteral("uncertainty"));
    reference.usedExpired = reader.boolean(object, path, QStringLiteral("usedExpired"));
    return reference;
}

// Takes a bare value and a ready path because points are list elements with no key of their own.
// Mean, spread, error and verdict are taken as stored, without judging the point again.
CheckPointResult readPoint(JsonReader& reader, const QJsonValue& value, const QString& path) {
    CheckPointResult point;
    if (!value.isObject()) {
        reader.fail(path, QStringLiteral("precisa ser um objeto"));
        // The rest is skipped because there are no members to read. The default point returned is
        // not kept: the error is set, so checkFromJson returns nothing.
        return point;
    }
    const QJsonObject object = value.toObject();
    point.nominal = reader.real(object, path, QStringLiteral("nominal"));
    point.reference = reader.real(object, path, QStringLiteral("reference"));
    point.samplesUsed = reader.count(object, path, QStringLiteral("samplesUsed"));
    point.mean = reader.real(object, path, QStringLiteral("mean"));
    point.spread = reader.real(object, path, QStringLiteral("spread"));
    point.error = reader.real(object, path, QStringLiteral("error"));
    const QString tolerancePath = JsonReader::joined(path, QStringLiteral("tolerance"));
    const QJsonObject tolerance = reader.object(object, path, QStringLiteral("tolerance"));
    point.tolerance.below = reader.real(tolerance, tolerancePath, QStringLiteral("below"));
    point.tolerance.above = reader.real(tolerance, tolerancePath, QStringLiteral("above"));
    point.idealOutput = reader.real(object, path, QStringLiteral("idealOutput"));
    // The two output members are read independently; one may be present without the other, and no
    // rule here ties them together.
    point.measuredOutput = reader.optionalReal(object, path, QStringLiteral("measuredOutput"));
    point.outputErrorPercent =
        reader.optionalReal(object, path, QStringLiteral("outputErrorPercent"));
    point.verdict =
        reader.word<PointVerdict>(object, path, QStringLiteral("verdict"), kVerdictWords);
    return point;
}

}  // namespace

// Writes the names that checkFromJson looks up, so a member renamed, added or dropped needs the
// same change there. The reader ignores names it does not ask for, which is why the derived
// verdict at the end can be stored without getting in its way.
QJsonObject checkJson(const MeasurementCheck& check) {
    QJsonArray points;
    for (const CheckPointResult& point : check.points) {
        points.append(pointJson(point));
    }
    QJsonObject object{{QStringLiteral("uuid"), check.uuid},
                       {QStringLiteral("stage"), enumWord(kStageWords, check.stage)},
                       {QStringLiteral("serialNumber"), check.serialNumber},
                       {QStringLiteral("hardwareVersion"), check.hardwareVersion},
                       {QStringLiteral("firmwareVersion"), check.firmwareVersion},
                       {QStringLiteral("configuration"), configurationJson(check.configuration)},
                       {QStringLiteral("unit"), check.unit},
                       {QStringLiteral("outputUnit"), check.outputUnit},
                       {QStringLiteral("simulatedBoard"), check.simulatedBoard},
                       {QStringLiteral("plan"), planJson(check.plan)},
                       {QStringLiteral("reference"), referenceJson(check.reference)},
                       {QStringLiteral("operator"), check.operatorName},
                       {QStringLiteral("workOrder"), check.workOrder},
                       {QStringLiteral("user"), check.user},
                       {QStringLiteral("station"), check.station},
                       {QStringLiteral("toolVersion"), check.toolVersion},
                       {QStringLiteral("started"), timeJson(check.started)},
                       {QStringLiteral("ended"), timeJson(check.ended)},
                       {QStringLiteral("points"), points},
                       {QStringLiteral("asFoundCheckUuid"), check.asFoundCheckUuid},
                       {QStringLiteral("correctionWriteUuid"), check.correctionWriteUuid},
                       // Derived from the points, for whoever reads the JSON alone; not read back.
                       {QStringLiteral("verdict"),
                        checkPassed(check) ? QStringLiteral("passed") : QStringLiteral("failed")}};
    // The offsets are left out when unset, so that "no offset recorded" stays distinct from an
    // offset of 0.
    if (check.offsetBefore) {
        object.insert(QStringLiteral("offsetBefore"), *check.offsetBefore);
    }
    if (check.offsetAfter) {
        object.insert(QStringLiteral("offsetAfter"), *check.offsetAfter);
    }
    return object;
}

// All or nothing: on success error is empty, and on failure it holds the first problem in the
// order of the reads below while nullopt is returned. Changing that order changes which of several
// problems the user is told about.
std::optional<MeasurementCheck> checkFromJson(const QJsonObject& object, QString& error) {
    JsonReader reader(error);
    MeasurementCheck check;
    const QString top;
    check.uuid = reader.text(object, top, QStringLiteral("uuid"));
    check.stage = reader.word<CheckStage>(object, top, QStringLiteral("stage"), kStageWords);
    check.serialNumber = reader.text(object, top, QStringLiteral("serialNumber"));
    check.hardwareVersion = reader.text(object, top, QStringLiteral("hardwareVersion"));
    check.firmwareVersion = reader.text(object, top, QStringLiteral("firmwareVersion"));
    check.configuration = readConfiguration(reader, object);
    check.unit = reader.text(object, top, QStringLiteral("unit"));
    check.outputUnit = reader.text(object, top, QStringLiteral("outputUnit"));
    check.simulatedBoard = reader.boolean(object, top, QStringLiteral("simulatedBoard"));
    check.plan = readPlan(reader, object);
    check.reference = readReference(reader, object);
    check.operatorName = reader.text(object, top, QStringLiteral("operator"));
    // Checks kept before these were asked for have neither: their "operator" was the computer's
    // user.
    const QString workOrderKey = QStringLiteral("workOrder");
    // Asking contains() first keeps text() from reporting the absence as a fault. If the member is
    // there, it must still be a text.
    if (object.contains(workOrderKey)) {
        check.workOrder = reader.text(object, top, workOrderKey);
    }
    const QString userKey = QStringLiteral("user");
    // The fallback needs operatorName to have been read already, so this must stay after it. In
    // such an older check both fields end up with the same text.
    check.user = object.contains(userKey) ? reader.text(object, top, userKey) : check.operatorName;
    check.station = reader.text(object, top, QStringLiteral("station"));
    check.toolVersion = reader.text(object, top, QStringLiteral("toolVersion"));
    check.started = reader.time(object, top, QStringLiteral("started"));
    check.ended = reader.time(object, top, QStringLiteral("ended"));
    const QJsonArray points = reader.array(object, top, QStringLiteral("points"));
    // Stops at the first fault, and does not start if an earlier member failed, since the points
    // would be thrown away with the rest of the check.
    for (qsizetype i = 0; i < points.size() && !reader.failed(); ++i) {
        check.points.append(readPoint(reader, points.at(i), QStringLiteral("points[%1]").arg(i)));
    }
    check.asFoundCheckUuid = reader.text(object, top, QStringLiteral("asFoundCheckUuid"));
    check.correctionWriteUuid = reader.text(object, top, QStringLiteral("correctionWriteUuid"));
    check.offsetBefore = reader.optionalReal(object, top, QStringLiteral("offsetBefore"));
    check.offsetAfter = reader.optionalReal(object, top, QStringLiteral("offsetAfter"));
    // The single look at the outcome that the reader's design allows. Until here the check may
    // hold placeholder values, so it must not be returned or used before this test.
    if (reader.failed()) {
        return std::nullopt;
    }
    return check;
}

}  // namespace qlx
