// Brazilian Portuguese for Qt's own dialogs and buttons.
#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace qlx::ui {

// Gives Qt's own texts (the standard dialogs and their buttons) in Brazilian Portuguese, from
// "qtbase_pt_BR.qm" in `folder`. Returns the installed translator (owned by the application),
// or nullptr when the file is missing or unreadable: those texts then stay English and nothing
// else changes. Numbers keep their locale-independent form: only texts are translated.
QTranslator* installQtTranslations(
    const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace qlx::ui
