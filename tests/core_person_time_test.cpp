// Tests how a moment is shown to a person and the names the file dialogs propose.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "person_time.h"
#include "proposed_file_name.h"

namespace qlx {
namespace {

const QDateTime kLateUtc(QDate(2026, 3, 3), QTime(2, 48, 5), QTimeZone::utc());

// The local date and time with the offset; the date moves back with the zone.
TEST(PersonTimeTest, ShowsTheLocalDateAndTimeWithTheirOffset) {
    const struct {
        const char* zone;
        QDateTime time;
        const char* shown;
    } cases[] = {
        {"America/Sao_Paulo", kLateUtc, "2026-03-02 23:48:05 UTC-03:00"},
        {"UTC", kLateUtc, "2026-03-03 02:48:05 UTC+00:00"},
        {"Asia/Kolkata", kLateUtc, "2026-03-03 08:18:05 UTC+05:30"},
        {"America/St_Johns", kLateUtc, "2026-03-02 23:18:05 UTC-03:30"},
        // Summer time in Berlin: the offset is the one of that day.
        {"Europe/Berlin", QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc()),
         "2026-07-01 14:00:00 UTC+02:00"},
        // A time stored with an offset is the same moment.
        {"UTC", QDateTime(QDate(2026, 3, 2), QTime(23, 48, 5), QTimeZone(-3 * 3600)),
         "2026-03-03 02:48:05 UTC+00:00"},
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(personTime(c.time, zone), QString::fromLatin1(c.shown)) << c.zone;
    }
    EXPECT_EQ(personTime(QDateTime(), QTimeZone::utc()), QString());
}

TEST(PersonTimeTest, TheLocalFormFollowsThisComputersZone) {
    const QDateTime local = kLateUtc.toLocalTime();
    EXPECT_EQ(personTime(kLateUtc), personTime(kLateUtc, QTimeZone(local.offsetFromUtc())));
}

TEST(ProposedFileNameTest, NamesCarryTheSerialAndTheLocalDate) {
    const QTimeZone saoPaulo("America/Sao_Paulo");
    EXPECT_EQ(historyExportName(QStringLiteral("KV420012345678"), kLateUtc, saoPaulo),
              QStringLiteral("Historico_KV420012345678_20260302.csv"));
    EXPECT_EQ(reportFileName(QStringLiteral("KV420012345678"), kLateUtc, saoPaulo),
              QStringLiteral("Relatorio_KV420012345678_20260302-234805.pdf"));
    EXPECT_EQ(certificateFileName(QStringLiteral("KV420012345678"), kLateUtc, saoPaulo),
              QStringLiteral("Certificado_KV420012345678_20260302-234805.pdf"));
    EXPECT_EQ(certificateFileName(QStringLiteral("KV42/00"), kLateUtc),
              QStringLiteral("Certificado_KV42_00_%1.pdf")
                  .arg(kLateUtc.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

// A serial number read from a board is outside text: it never leaves the folder or hides a part.
TEST(ProposedFileNameTest, TheSerialNumberIsMadeSafeForAFileName) {
    const struct {
        QString serial;
        const char* part;
    } cases[] = {
        {QStringLiteral("KV42-0012"), "KV42-0012"},
        {QStringLiteral("../../etc/passwd"), "_.._etc_passwd"},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), "a_b_c_d_e_f_g_h_i"},
        {QStringLiteral("KV\n42\t\u007F\u0085"), "KV_42___"},
        {QStringLiteral("KV\u202Etxt.exe"), "KV_txt.exe"},
        {QStringLiteral(" . "), "sem_serie"},
        {QString(), "sem_serie"},
        {QStringLiteral("Série ç"), "Série ç"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNamePart(c.serial), QString::fromUtf8(c.part)) << c.serial.toStdString();
    }
}

}  // namespace
}  // namespace qlx
