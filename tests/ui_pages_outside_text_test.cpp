// Text from a board, a file or a user in the labels that show it and in the report: plain text,
// never markup, with no bidirectional control left to reorder it and no line break to split a
// one-line label or a cell.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "bench_band.h"
#include "default_app_bar.h"
#include "device_page.h"
#include "elided_label.h"
#include "global_variables.h"
#include "label_markup.h"
#include "list_question_box.h"
#include "passing_notice.h"
#include "question_box.h"
#include "report_pdf.h"
#include "test_helpers.h"

namespace qlx::ui {
namespace {

// Puts `text` where a board, a file or a user would, in a widget made under `window`; returns
// the label that shows it.
using ShowText = std::function<QLabel*(QWidget* window, const QString& text)>;

struct LabelCase {
    const char* what;
    ShowText show;
};

QLabel* deviceLabel(QWidget* window, const char* objectName) {
    auto* page = new MenuParteDispositivo(QStringLiteral("/dev/ttyUSB0"), window);
    // Laid out at the window's width: a value too wide for its column would end in "…".
    page->resize(window->size());
    window->show();
    return page->findChild<QLabel*>(QString::fromLatin1(objectName));
}

QLabel* messageLabel(QWidget* window) {
    auto* box = window->findChild<QMessageBox*>();
    return box != nullptr ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
}

const LabelCase kLabelCases[] = {
    {"app bar's board name",
     [](QWidget* window, const QString& text) {
         deviceState().nomeAmigavelPLACA.set(text);
         return (new DefaultAppBar(true, window))->findChild<QLabel*>(QStringLiteral("appBarName"));
     }},
    {"bench band's result",
     [](QWidget* window, const QString& text) {
         auto* band = new BenchBand(window);
         band->showResult(text + QStringLiteral(": falhou"), BenchBand::Shade::failed, {1, 1, 0});
         return band->findChild<QLabel*>(QStringLiteral("benchResult"));
     }},
    {"bench band's profile",
     [](QWidget* window, const QString& text) {
         auto* band = new BenchBand(window);
         band->showProfile(text, QStringLiteral("0123456789abcdef"));
         return band->findChild<QLabel*>(QStringLiteral("benchProfile"));
     }},
    {"device tab's name",
     [](QWidget* window, const QString& text) {
         deviceState().nomeAmigavelPLACA.set(text);
         return deviceLabel(window, "deviceName");
     }},
    {"device tab's serial number",
     [](QWidget* window, const QString& text) {
         deviceState().numeroSerialPLACA = text;
         return deviceLabel(window, "serialNumber");
     }},
    {"device tab's firmware version",
     [](QWidget* window, const QString& text) {
         deviceState().versaoDeFirmwarePLACA = text;
         return deviceLabel(window, "firmwareVersion");
     }},
    {"elided label (a port, a file)",
     [](QWidget* window, const QString& text) {
         auto* label = new ElidedLabel(window);
         label->resize(2000, 30);  // wide enough to show it all
         label->setFullText(text);
         return static_cast<QLabel*>(label);
     }},
    {"passing notice (where a file went)",
     [](QWidget* window, const QString& text) {
         auto* notice = new PassingNotice(window);
         notice->showText(text);
         return static_cast<QLabel*>(notice);
     }},
    {"question box (a file's name, the system's error)",
     [](QWidget* window, const QString& text) {
         messageBoxAsker(window, {QStringLiteral("Registro"), text, {QStringLiteral("OK")}},
                         [](int) {});
         return messageLabel(window);
     }},
    {"list question's text",
     [](QWidget* window, const QString& text) {
         listQuestionAsker(window,
                           {QStringLiteral("Registros"),
                            text,
                            {QStringLiteral("Arquivo")},
                            {{text}},
                            {QStringLiteral("OK")}},
                           [](int) {});
         auto* box = window->findChild<QDialog*>(kListQuestionBoxName);
         return box != nullptr ? box->findChild<QLabel*>() : nullptr;
     }},
};

struct OutsideText {
    const char* what;
    QString text;
    QString shown;  // what the label must hold of it
};

TEST(OutsideTextLabelTest, EveryLabelShowsOutsideTextAsPlainTextOnOneLine) {
    const OutsideText texts[] = {
        {"an image", QStringLiteral("<img src=p.png>"), QStringLiteral("<img src=p.png>")},
        {"a comment that hides the rest", QStringLiteral("<b></b>ABC<!--"),
         QStringLiteral("<b></b>ABC<!--")},
        {"a right-to-left override", QStringLiteral("KV\u202E4321"),
         QStringLiteral("KV\uFFFD4321")},
        {"an isolate and a mark", QStringLiteral("a\u2067b\u200Fc"),
         QStringLiteral("a\uFFFDb\uFFFDc")},
        {"a CR and a tab", QStringLiteral("Forno\rleste\t3"), QStringLiteral("Forno leste 3")},
    };
    for (const LabelCase& c : kLabelCases) {
        for (const OutsideText& t : texts) {
            SCOPED_TRACE(std::string(c.what) + ", " + t.what);
            resetDeviceState();
            QWidget window;
            window.resize(1024, 768);
            QLabel* label = c.show(&window, t.text);
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(showsMarkup(label)) << label->text().toStdString();
            EXPECT_TRUE(label->text().contains(t.shown)) << label->text().toStdString();
            // The tool tip, where there is one, shows the same text, as Qt would show it.
            if (!label->toolTip().isEmpty()) {
                QTextDocument tip;
                if (Qt::mightBeRichText(label->toolTip())) {
                    tip.setHtml(label->toolTip());
                } else {
                    tip.setPlainText(label->toolTip());
                }
                EXPECT_TRUE(tip.toPlainText().contains(t.shown)) << label->toolTip().toStdString();
            }
        }
    }
    resetDeviceState();
}

// Beyond the labels that carry outside text: every label the pages and widgets make is plain,
// so a text added later cannot be taken for markup either.
TEST(OutsideTextLabelTest, EveryLabelOfTheDeviceTabAndTheAppBarIsPlainText) {
    resetDeviceState();
    QWidget window;
    new MenuParteDispositivo(QStringLiteral("/dev/ttyUSB0"), &window);
    new DefaultAppBar(true, &window);
    new BenchBand(&window);
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

// The report draws the board's name on one line in the identification and in each cell of the
// configuration table: a CR LF there would push the rest of the page out of its rows.
TEST(OutsideTextReportTest, ANameWithALineBreakAndAnOverrideStaysOnItsLines) {
    const QString name = QStringLiteral("Forno\r\nleste\u202E9");
    report::BoardReport board;
    board.tool = QStringLiteral("qlx4200-toolkit");
    board.generated = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    board.board = {QStringLiteral("KV420012345678"), QStringLiteral("01.00"),
                   QStringLiteral("01.03")};
    board.boardName = name;
    board.current.emplace();
    board.current->at(fieldIndex(BoardField::name)) = {name, name};
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("placa.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(report::reportPdf(board));
    file.close();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForStarted()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            FAIL() << "CI=true and no pdftotext (poppler-utils)";
        }
        GTEST_SKIP() << "no pdftotext (poppler-utils)";
    }
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QString shown = QStringLiteral("Forno[ ]+leste\uFFFD9");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Nome: %1$").arg(shown),
                                   QRegularExpression::MultilineOption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Nome[ ]+%1[ ]+%1$").arg(shown),
                                   QRegularExpression::MultilineOption)
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x202E)));
}

}  // namespace
}  // namespace qlx::ui
