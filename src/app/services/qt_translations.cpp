// Brazilian Portuguese for Qt's own dialogs and buttons.
#include "qt_translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace qlx::ui {

QTranslator* installQtTranslations(const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace qlx::ui
