// Tests the profile file: its round trip, every refusal of a bad one, the plan it makes against
// what a board holds, and the verdict of a verified write.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "config_profile.h"
#include "config_write.h"
#include "field_codecs.h"
#include "global_variables.h"
#include "json_repeated_keys.h"
#include "profile_sources.h"
#include "read_back_data.h"

namespace qlx {
namespace {

// Exercises the path of a board configuration into a JSON profile and back, then what writing it
// to a board sends and proves. Two helpers supply the field values and the descriptive data, which
// are turned into a document that the tests read back as it is or spoil first. The bad documents
// are expected to give a list of problem lines and no profile. The last two tests start from
// values alone and go on to a send plan and to the verdict on a board's replies. The helpers build
// new values at each call, so these tests do not depend on their order.
FieldValues thermocoupleJ() {
    FieldValues values;
    values[BoardField::input] = enumIndex(ListaIndicesDeEntrada::tipoJ);
    values[BoardField::output] = enumIndex(ListaIndicesDeSaida::v0_10);
    values[BoardField::offset] = 1.25;  // more decimals than type J shows
    values[BoardField::rangeMinimum] = -10.0;
    values[BoardField::rangeMaximum] = 250.0;
    values[BoardField::errorSignal] = enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    values[BoardField::name] = QStringLiteral("Forno 3");
    values[BoardField::samplingTime] = integer{5};
    return values;
}

// The versions have the short form "1.00" and "2.10", not the padded "01.00" a board reports, and
// the version warnings tested below have to bridge that difference. The limits -210 and 1200 are
// the same numbers that the out-of-range message for type J is expected to quote.
ProfileInformation information() {
    ProfileInformation info;
    info.port = QStringLiteral("/dev/ttyACM0");
    info.unit = QStringLiteral("°C");
    info.permittedMin = -210;
    info.permittedMax = 1200;
    info.identity = {QStringLiteral("KV420012345678"), QStringLiteral("1.00"),
                     QStringLiteral("2.10")};
    info.readAt = QDateTime::fromString(QStringLiteral("2026-12-17T10:00:00Z"), Qt::ISODate);
    info.readBy = QStringLiteral("qlx4200-cli 1.0");
    return info;
}

QByteArray documentOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

TEST(ConfigProfileTest, WrittenProfileReadsBackAsTheSameValues) {
    const QJsonObject json = profileJson(thermocoupleJ(), information());
    EXPECT_EQ(json.value(QStringLiteral("format")).toString(), QStringLiteral("qlx4200-profile"));
    EXPECT_EQ(json.value(QStringLiteral("version")).toInt(), 1);
    // Input and output are each written twice, as a name and as a letter. The letters follow from
    // the enum values: tipoJ gives C and v0_10 gives G.
    EXPECT_EQ(json.value(QStringLiteral("inputLetter")).toString(), QStringLiteral("C"));
    EXPECT_EQ(json.value(QStringLiteral("outputLetter")).toString(), QStringLiteral("G"));
    EXPECT_EQ(json.value(QStringLiteral("errorSignal")).toString(), QStringLiteral("max"));
    // Comparing the counts catches a key that was added to the writer but not to the list of known
    // keys, or the other way round.
    EXPECT_EQ(json.keys().size(), profileKeys().size());

    const ProfileReading reading = readProfile(documentOf(json));
    // The assertion ends the test with the problem lines as its message, because the lines below
    // dereference the profile.
    ASSERT_TRUE(reading.profile) << reading.problems.join('\n').toStdString();
    for (const BoardField field : kAllBoardFields) {
        // Exact equality works for the reals because 1.25, -10 and 250 are all representable as
        // singles, so their shortest text loses nothing.
        EXPECT_EQ(reading.profile->values[field], thermocoupleJ()[field])
            << fieldLabel(field).toStdString();
    }
    EXPECT_EQ(reading.profile->identity.at(fieldIndex(IdentityField::firmwareVersion)),
              QStringLiteral("2.10"));
}

TEST(ConfigProfileTest, RealsAreWrittenAsTheShortestTextOfTheirSingle) {
    // 0.1 as a single is 0.100000001490116…; the profile says 0.1, which goes out the same.
    FieldValues values = thermocoupleJ();
    // Widening 0.1F gives a double that is not equal to 0.1. The writer has to go by the single to
    // arrive at the text 0.1 instead of the double's longer digits.
    values[BoardField::offset] = static_cast<double>(0.1F);
    const QByteArray text = documentOf(profileJson(values, information()));
    EXPECT_TRUE(text.contains("\"offset\": 0.1,")) << text.toStdString();
    const ProfileReading reading = readProfile(text);
    ASSERT_TRUE(reading.profile);
    // The value read back is the double nearest 0.1, not the widened single, so the two are
    // compared as encoded payloads, where both become the same single.
    EXPECT_EQ(encodeFieldPayload(BoardField::offset, reading.profile->values[BoardField::offset]),
              encodeFieldPayload(BoardField::offset, values[BoardField::offset]));
}

// A valid profile's text with one key replaced (or removed, for an undefined value).
QByteArray edited(const QString& key, const QJsonValue& value) {
    // Every call starts from a valid profile, so the edited key is the only cause of whatever the
    // reader then reports.
    QJsonObject json = profileJson(thermocoupleJ(), information());
    if (value.isUndefined()) {
        json.remove(key);
    } else {
        json.insert(key, value);
    }
    return documentOf(json);
}

// One wrong key is enough to lose the whole profile. The number of problems is checked exactly, so
// a follow-on complaint caused by the first one also fails the case.
TEST(ConfigProfileTest, BadProfilesAreRefusedWholeWithEveryProblemNamed) {
    struct BadCase {
        const char* what;
        QByteArray text;
        QStringList problems;  // each a part of one problem line, in order
    };
    // Two unrelated faults in one document: an unknown key, and a rate of 61 where 60 is the
    // highest. Both must be reported, which shows that the reader goes on after the first.
    QJsonObject twoProblems = profileJson(thermocoupleJ(), information());
    twoProblems.insert(QStringLiteral("colour"), QStringLiteral("azul"));
    twoProblems.insert(QStringLiteral("updateRate"), 61);
    // The name still says type J, whose letter is C, so the letter D contradicts it and the reader
    // must not pick one of the two.
    QJsonObject disagreeing = profileJson(thermocoupleJ(), information());
    disagreeing.insert(QStringLiteral("inputLetter"), QStringLiteral("D"));
    // With the name removed, the letter alone has to identify the input. Only the unknown letter Z
    // is expected as a problem; the absent "input" key is not reported as a second one.
    QJsonObject letterOnly = profileJson(thermocoupleJ(), information());
    letterOnly.remove(QStringLiteral("input"));
    letterOnly.insert(QStringLiteral("inputLetter"), QStringLiteral("Z"));
    // What a person reading the file sees first is 2.5; QJsonDocument keeps the last.
    QJsonObject offsetTwice = profileJson(thermocoupleJ(), information());
    // Both 2.5 and 999 lie within the offset limits of -1000 to 1000, so the repetition itself is
    // the only thing left to refuse.
    offsetTwice.insert(QStringLiteral("offset"), 2.5);
    const QByteArray offsetTwiceText =
        withOffsetTwice(documentOf(offsetTwice)).replace("7.5", "999");
    // Positions count from 1 and point at the opening quote of the repeated key: in the one-line
    // case the second "format" starts at column 31 and the third at column 65. That case also
    // lacks most keys, yet only the repetitions are expected, so they are reported before any
    // field is checked. In the "not JSON" case the second comma is at column 16 and the expected
    // place, 17, is just after it. Limits are tried just outside, such as 26 characters for a name
    // of at most 25.
    const BadCase cases[] = {
        {"a key named twice",
         offsetTwiceText,
         {"chave repetida \"offset\" (linha 24, coluna 5): cada chave vale uma vez só"}},
        {"a key named twice, once escaped",
         R"({"format": "qlx4200-profile", "format": "qlx4200-\u0070rofile", "\u0066ormat": 1})",
         {"chave repetida \"format\" (linha 1, coluna 31)",
          "chave repetida \"format\" (linha 1, coluna 65)"}},
        {"not JSON",
         "{\n  \"format\": \"qlx4200-profile\",\n  \"version\": 1,,\n}",
         {"não é JSON válido (linha 3, coluna 17)"}},
        {"an array (read --all --json)", "[{}, {}]", {"uma lista de 2 perfis"}},
        {"an array of one", "[{}]", {"uma lista de 1 perfil (read"}},
        // Qt's parse errors are English; each common one is said in Portuguese.
        {"an object left open", "{\"format\": 1\n", {"um objeto não foi fechado com }"}},
        {"a list left open", "{\"a\": [1, 2 ", {"uma lista não foi fechada com ]"}},
        {"a key without colon", "{\"a\" 1}", {"falta \":\" depois do nome de uma chave"}},
        {"a text left open", "{\"a\": \"b", {"um texto entre aspas não foi fechado"}},
        {"text after the end", "{} x", {"há texto depois do fim do JSON"}},
        {"a bad value", "{\"a\": nope}", {"valor inválido"}},
        {"read --json's error object",
         R"({"port": null, "error": "nenhuma placa", "exitCode": 1})",
         {"nenhuma placa respondeu"}},
        {"another format",
         edited(QStringLiteral("format"), QStringLiteral("other")),
         {"\"format\": \"other\" não é um perfil QLX-4200"}},
        {"no format",
         edited(QStringLiteral("format"), QJsonValue::Undefined),
         {"falta a chave \"format\""}},
        {"a newer version",
         edited(QStringLiteral("version"), 2),
         {"a versão 2 do perfil é mais nova"}},
        {"an unknown key and a rate out of limits",
         documentOf(twoProblems),
         {"chave desconhecida \"colour\"", "\"updateRate\": a taxa de atualização é de 1 a 60"}},
        {"a number as text",
         edited(QStringLiteral("offset"), QStringLiteral("1.5")),
         {"\"offset\": deve ser número, não texto"}},
        {"a fractional rate",
         edited(QStringLiteral("updateRate"), 2.5),
         {"\"updateRate\": deve ser um número inteiro"}},
        {"an unknown sensor",
         edited(QStringLiteral("input"), QStringLiteral("Termopar tipo Q")),
         {"\"input\": tipo de entrada desconhecido \"Termopar tipo Q\""}},
        {"an unknown output",
         edited(QStringLiteral("output"), QStringLiteral("9 V")),
         {"\"output\": tipo de saída desconhecido"}},
        {"an unknown letter",
         documentOf(letterOnly),
         {"\"inputLetter\": a letra \"Z\" não é de nenhum tipo de entrada"}},
        {"a name and a letter that disagree",
         documentOf(disagreeing),
         {"\"input\" (\"Termopar tipo J\", letra C) e \"inputLetter\" (\"D\") não concordam"}},
        {"a range below the sensor",
         edited(QStringLiteral("rangeMin"), -300),
         {"\"rangeMin\": -300.0 fora da faixa permitida de -210.0 a 1200.0 °C para Termopar "
          "tipo J"}},
        {"a range upside down",
         edited(QStringLiteral("rangeMax"), -20),
         {"\"rangeMin\" (-10.0) deve ficar abaixo de \"rangeMax\" (-20.0)"}},
        {"an offset out of limits",
         edited(QStringLiteral("offset"), 1000.5),
         {"\"offset\": 1000.5 fora de -1000.0 a 1000.0"}},
        {"an error signal word",
         edited(QStringLiteral("errorSignal"), QStringLiteral("high")),
         {"\"errorSignal\": deve ser \"min\" ou \"max\""}},
        {"a long name",
         edited(QStringLiteral("name"), QStringLiteral("A").repeated(26)),
         {"\"name\": no máximo 25 caracteres (tem 26)"}},
        {"a bracket in the name",
         edited(QStringLiteral("name"), QStringLiteral("Forno (3)")),
         {"\"name\": o caractere \"(\" não é aceito"}},
        {"a missing field",
         edited(QStringLiteral("rangeMax"), QJsonValue::Undefined),
         {"falta a chave \"rangeMax\""}},
        {"an information key of the wrong type",
         edited(QStringLiteral("serialNumber"), 12),
         {"\"serialNumber\": deve ser texto, não número"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileReading reading = readProfile(c.text);
        EXPECT_FALSE(reading.profile);
        // The sizes must agree before the loop indexes both lists. A mismatch ends the whole test,
        // so the cases after it are not run.
        ASSERT_EQ(reading.problems.size(), c.problems.size())
            << reading.problems.join('\n').toStdString();
        for (qsizetype i = 0; i < c.problems.size(); ++i) {
            // Each expected text is only a part of its line, but it must be found at the same
            // index, so the order of the problems is checked as well.
            EXPECT_TRUE(reading.problems.at(i).contains(c.problems.at(i)))
                << reading.problems.at(i).toStdString();
        }
    }
}

// A key counts as repeated only within its own object, and it is compared after its escapes are
// decoded.
TEST(ConfigProfileTest, RepeatedKeysAreFoundInEveryObjectAndOnlyThere) {
    struct KeysCase {
        const char* json;
        QStringList repeated;
    };
    // Each occurrence after the first gives one entry, so three "a" keys give two. Strings used as
    // values or list items do not count, and neither does the same key in a sibling or nested
    // object. In the fifth case the outer "a" must still be remembered after the nested objects
    // close. The last case puts a comma in a key and a brace in a value, which must not be taken
    // for structure.
    const KeysCase cases[] = {
        {R"({"a": 1, "b": 2, "a": 3, "a": 4})", {"a", "a"}},
        {R"({"a": "b", "b": "a", "c": ["a", "a"]})", {}},
        {R"([{"a": 1}, {"a": 2}])", {}},
        {R"({"a": {"x": 1, "x": 2}, "x": 3})", {"x"}},
        {R"({"a": [1, {"a": 2}, {"b": {}}], "b": 0, "a": 3})", {"a"}},
        {R"({"\"a\\": 1, "\u0022a\u005c": 2, "é": 3, "\u00e9": 4})", {"\"a\\", "é"}},
        {R"({"a,b": {"c": "}"}, "c": 1, "a,b": 2})", {"a,b"}},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.json);
        // Qt must accept the text first, so that a mistyped case is not mistaken for a wrong
        // result from the key search.
        ASSERT_FALSE(QJsonDocument::fromJson(c.json).isNull());
        QStringList found;
        for (const RepeatedJsonKey& key : repeatedJsonKeys(c.json)) {
            found.append(key.key);
        }
        EXPECT_EQ(found, c.repeated);
    }
}

// Whatever a path names, the reader neither blocks nor reads past the limit; what it accepts
// carries the hash of every byte of the file.
TEST(ConfigProfileTest, OnlyARegularFileWithinTheLimitIsReadAndAllOfItIsHashed) {
    const QTemporaryDir folder;
    const QByteArray document = documentOf(profileJson(thermocoupleJ(), information()));
    for (const RefusedProfileSource& source :
         refusedProfileSources(QDir(folder.path()), document)) {
        SCOPED_TRACE(source.what);
        const ProfileReading reading = readProfileFile(source.path);
        EXPECT_FALSE(reading.profile);
        // Exactly one problem is expected, so a source that is refused gets no further complaints
        // about its content.
        ASSERT_EQ(reading.problems.size(), 1) << reading.problems.join('\n').toStdString();
        EXPECT_TRUE(reading.problems.first().contains(source.problem))
            << reading.problems.first().toStdString();
    }

    const QString atLimit = folder.filePath(QStringLiteral("no-limite.json"));
    // The limit is inclusive: a file of exactly 1048576 bytes is accepted, and the one below, a
    // single byte longer, is refused.
    ASSERT_TRUE(writeProfileFile(atLimit, document, kLargestProfileBytes));
    const ProfileReading reading = readProfileFile(atLimit);
    ASSERT_TRUE(reading.profile) << reading.problems.join('\n').toStdString();
    EXPECT_EQ(reading.profile->values[BoardField::offset], FieldValue{1.25});
    // The origin keeps the file's name without its folder.
    EXPECT_EQ(reading.profile->origin.fileName, QStringLiteral("no-limite.json"));
    QFile file(atLimit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The hash is worked out again from the complete file, so a reader that hashed only part of
    // the bytes would fail here.
    EXPECT_EQ(reading.profile->origin.sha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));

    const QString pastLimit = folder.filePath(QStringLiteral("um-byte-a-mais.json"));
    ASSERT_TRUE(writeProfileFile(pastLimit, document, kLargestProfileBytes + 1));
    EXPECT_EQ(
        readProfileFile(pastLimit).problems,
        QStringList{QStringLiteral("arquivo grande demais (1048577 bytes; no máximo 1048576)")});
}

TEST(ConfigProfileTest, OtherVersionsAreOnlyWarnedAbout) {
    const ProfileReading reading =
        readProfile(documentOf(profileJson(thermocoupleJ(), information())));
    ASSERT_TRUE(reading.profile);
    // The board pads its versions: "01.00" is shown as "1.00".
    EXPECT_TRUE(
        profileWarnings(*reading.profile, {QStringLiteral("KV420000000001"),
                                           QStringLiteral("01.00"), QStringLiteral("02.10")})
            .isEmpty());
    // The serial number "X" differs too, yet one warning is expected: only the firmware, 2.11
    // against 2.10, is worth a warning.
    const QStringList warnings = profileWarnings(
        *reading.profile, {QStringLiteral("X"), QStringLiteral("01.00"), QStringLiteral("02.11")});
    ASSERT_EQ(warnings.size(), 1);
    // The message shows the board's "02.11" without its padding, in the same form as the profile's
    // version.
    EXPECT_TRUE(
        warnings.first().contains(QStringLiteral("versão de firmware 2.10; esta placa tem 2.11")))
        << warnings.first().toStdString();
}

TEST(ConfigProfileTest, PlanSendsWhatDiffersByTheSingleAndKeepsTheBoardsName) {
    ConfigProfile profile;
    profile.values = thermocoupleJ();
    FieldValues held = thermocoupleJ();
    held[BoardField::name] = QStringLiteral("Estufa");
    // Near 250 neighbouring singles are about 0.000015 apart, so a difference of 0.000001
    // disappears in the rounding.
    held[BoardField::rangeMaximum] = 250.000001;  // goes out as the same single as 250
    held[BoardField::samplingTime] = integer{9};

    // With false as the last argument the target takes the name the board holds, "Estufa", so the
    // profile's "Forno 3" is not sent.
    const FieldValues target = profileTarget(profile, held, false);
    const ConfigSendPlan plan = profilePlan(target, held, false);
    for (const BoardField field : kAllBoardFields) {
        // An entry of the plan without a value means that the field is not sent. Only the sampling
        // time, 5 against the held 9, may have one.
        EXPECT_EQ(plan.of(field).has_value(), field == BoardField::samplingTime)
            << fieldLabel(field).toStdString();
    }
    // With true the target carries the profile's own name, which differs from "Estufa" and so
    // enters the plan.
    EXPECT_TRUE(profilePlan(profileTarget(profile, held, true), held, false)
                    .of(BoardField::name)
                    .has_value());
    // The last argument true puts every field in the plan, even those equal to what the board
    // holds, the name among them.
    const ConfigSendPlan everything = profilePlan(target, held, true);
    for (const BoardField field : kAllBoardFields) {
        EXPECT_TRUE(everything.of(field).has_value());
    }
}

// An acknowledgement alone does not prove a write. A complete read decides each field, and the
// acknowledgements are used for updates only when that read is incomplete.
TEST(ConfigWriteTest, VerifyingReadJudgesEveryFieldAndAFailedOneReplacesNothing) {
    FieldValues asFound = thermocoupleJ();
    asFound[BoardField::offset] = 1.3;  // 1.25 shown with type J's one decimal
    asFound[BoardField::samplingTime] = integer{9};
    ConfigSendPlan plan;
    // Only two fields are planned. The others stay empty, and are still judged by the read.
    plan.of(BoardField::rangeMaximum) = 300.0;
    plan.of(BoardField::samplingTime) = integer{5};
    ConfigSaveReplies replies;
    for (const BoardField field : {BoardField::rangeMaximum, BoardField::samplingTime}) {
        replies.acks.writes.at(fieldIndex(field)) = WriteAck::acknowledged;
        // The acknowledged payload is the encoding of the planned value, so the replies agree with
        // the plan and only the read can reveal the difference.
        replies.acks.payloads.at(fieldIndex(field)) = encodeFieldPayload(field, *plan.of(field));
    }
    // The board acknowledged both but kept its old range maximum.
    FieldValues onBoard = thermocoupleJ();
    onBoard[BoardField::samplingTime] = integer{5};
    replies.readBack = readBackOf(onBoard);

    const ConfigWriteOutcome outcome = judgeConfigWrite(plan, replies, asFound, 1);
    EXPECT_FALSE(outcome.verified());
    EXPECT_TRUE(outcome.anyDiffers());
    for (const BoardField field : kAllBoardFields) {
        // The offset counts as matching although 1.3 was found and 1.25 is read, because 1.3 is
        // 1.25 at one decimal. The fields that were not sent are expected to match too.
        EXPECT_EQ(outcome.of(field), field == BoardField::rangeMaximum ? FieldVerification::differs
                                                                       : FieldVerification::matches)
            << fieldLabel(field).toStdString();
    }
    const BoardValueUpdates updates = boardUpdatesAfterWrite(outcome);
    // The update holds what the board really kept, 250, and not the 300 that was sent and
    // acknowledged.
    EXPECT_EQ(updates.at(fieldIndex(BoardField::rangeMaximum)), FieldValue(250.0));
    EXPECT_EQ(updates.at(fieldIndex(BoardField::samplingTime)), FieldValue(integer{5}));
    // An unsent field that matches gives no update, so 1.3 is not replaced by 1.25.
    EXPECT_FALSE(updates.at(fieldIndex(BoardField::offset)));

    // A verifying read that stopped half way: only the acknowledgements count.
    replies.readBack->data.at(fieldIndex(BoardField::name)).reset();
    // The range maximum is still present in this read as 250, which makes the checks below tell a
    // partial read from a complete one.
    replies.readBack->data.at(fieldIndex(BoardField::samplingTime)).reset();
    const ConfigWriteOutcome failed = judgeConfigWrite(plan, replies, asFound, 1);
    // Without every field read there is no complete picture of the board, so asLeft stays empty.
    EXPECT_FALSE(failed.asLeft);
    EXPECT_TRUE(failed.anyNotRead());
    EXPECT_EQ(failed.of(BoardField::samplingTime), FieldVerification::notRead);
    const BoardValueUpdates acknowledged = boardUpdatesAfterWrite(failed);
    // Now the acknowledged 300 is used, although the partial read holds 250: an incomplete read
    // replaces nothing.
    EXPECT_EQ(acknowledged.at(fieldIndex(BoardField::rangeMaximum)), FieldValue(300.0));
    EXPECT_FALSE(acknowledged.at(fieldIndex(BoardField::name)));
}

}  // namespace
}  // namespace qlx
