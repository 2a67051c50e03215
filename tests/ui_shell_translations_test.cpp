// Qt's own texts (standard dialogs, their buttons) in Brazilian Portuguese when Qt's translation
// file is installed, and unchanged English without it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <string>

#include "qt_translations.h"

namespace qlx::ui {
namespace {

QString qtText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

TEST(QtTranslationsTest, StandardDialogTextsArePortuguese) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_pt_BR.qm"))) {
        const std::string missing = "qtbase_pt_BR.qm not in " + folder.toStdString() +
                                    " (Debian package qt6-translations-l10n)";
        // CI installs it: there a missing file is a broken setup, not a reason to skip.
        if (qEnvironmentVariable("CI") == QStringLiteral("true")) {
            FAIL() << missing;
        }
        GTEST_SKIP() << missing;
    }
    const QString localeBefore = QLocale().name();
    QTranslator* translator = installQtTranslations();
    ASSERT_NE(translator, nullptr);

    struct Case {
        const char* context;
        const char* english;
    };
    // What the save dialog and its overwrite question show.
    const Case shown[] = {{"QFileDialog", "Look in:"},
                          {"QFileDialog", "File &name:"},
                          {"QFileDialog", "Files of type:"},
                          {"QFileDialog", "%1 already exists.\nDo you want to replace it?"},
                          {"QPlatformTheme", "&Yes"},
                          {"QPlatformTheme", "&No"}};
    for (const Case& c : shown) {
        EXPECT_NE(qtText(c.context, c.english), QString::fromUtf8(c.english)) << c.english;
    }
    EXPECT_EQ(qtText("QPlatformTheme", "Save"), QStringLiteral("Salvar"));
    EXPECT_EQ(qtText("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Only texts change: the locale, and with it the form of numbers, stays as it was.
    EXPECT_EQ(QLocale().name(), localeBefore);

    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(QtTranslationsTest, MissingFileKeepsEnglishWithoutComplaint) {
    const QTemporaryDir empty;
    EXPECT_EQ(installQtTranslations(empty.path()), nullptr);
    EXPECT_EQ(qtText("QPlatformTheme", "Save"), QStringLiteral("Save"));
}

}  // namespace
}  // namespace qlx::ui
