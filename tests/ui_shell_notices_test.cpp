// The window's notices at the laid-out size: each wraps or is elided within the page, never widens
// it, never lies over a control, and goes once its cause has gone.
#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "board_config_page.h"
#include "history_sender.h"
#include "history_service.h"
#include "passing_notice.h"
#include "ui_shell_fixture.h"

namespace qlx::ui::shell_testing {
namespace {

constexpr QSize kWindow{1024, 768};

class NoticeTest : public ShellTest {
  protected:
    // The home page's configuration tab in a window of the laid-out size, whatever the test
    // screen holds (the offscreen screen is narrower).
    HomePage* startAtLaidOutSize() {
        start();
        QWidget* window = app->window();
        window->setMinimumSize(kWindow);
        window->resize(kWindow);
        settle();
        auto* home = shown<HomePage>();
        EXPECT_NE(home, nullptr);
        return home;
    }

    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            flushDeletions();
        }
    }

    [[nodiscard]] QRect inWindow(const QWidget* widget) const {
        return {widget->mapTo(app->window(), QPoint(0, 0)), widget->size()};
    }

    // Every visible control of `page` lies whole in the scroller's view (nothing was pushed off
    // the window) and none of them meets `notice`.
    void expectClearOf(const QWidget* notice, const QWidget* page) const {
        const auto* scroller = app->window()->findChild<QScrollArea*>();
        ASSERT_NE(scroller, nullptr);
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "the page was widened";
        const QRect view(scroller->viewport()->mapTo(app->window(), QPoint(0, 0)),
                         scroller->viewport()->size());
        const QRect shown = inWindow(notice);
        EXPECT_LE(shown.width(), app->window()->width());
        EXPECT_TRUE(app->window()->rect().contains(shown));
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(app->window())) {
                continue;
            }
            const QRect place = inWindow(button);
            EXPECT_TRUE(view.contains(place)) << button->objectName().toStdString();
            EXPECT_FALSE(place.intersects(shown)) << button->objectName().toStdString();
        }
    }
};

// A long reason: the server's own words can run to hundreds of characters.
const QString kLongProblem =
    QStringLiteral("não foi possível conectar ao servidor em 192.168.10.20, porta 5432: ") +
    QString(12, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("tempo esgotado "));

struct NoticeCase {
    const char* name;
    // Shows the notice on `home`'s window and returns it.
    QWidget* (*show)(HomePage* home);
};

const NoticeCase kNoticeCases[] = {
    {"the history's waiting notice",
     [](HomePage* home) -> QWidget* {
         emit home->historyService()->senderPassed({false, 3, kLongProblem});
         return home->configPage()->findChild<QLabel*>(QStringLiteral("configNotice"));
     }},
    {"where a recording went",
     [](HomePage* home) -> QWidget* {
         auto* notice = home->window()->findChild<PassingNotice*>();
         notice->showText(QStringLiteral("Registro salvo em: /home/tecnico/") +
                          QString(300, QLatin1Char('x')));
         return notice;
     }},
};

TEST_F(NoticeTest, NoticesStayWithinThePageAndOffItsControls) {
    for (const NoticeCase& c : kNoticeCases) {
        SCOPED_TRACE(c.name);
        HomePage* home = startAtLaidOutSize();
        ASSERT_NE(home, nullptr);
        QWidget* notice = c.show(home);
        ASSERT_NE(notice, nullptr);
        settle();
        EXPECT_TRUE(notice->isVisibleTo(app->window()));
        expectClearOf(notice, home->configPage());
        app.reset();
        flushDeletions();
    }
}

// The waiting notice goes when the sender reports that what waited was delivered; a notice
// shown after it stays.
TEST_F(NoticeTest, TheWaitingNoticeGoesWhenTheSenderDelivers) {
    HomePage* home = startAtLaidOutSize();
    ASSERT_NE(home, nullptr);
    auto* notice = home->configPage()->findChild<QLabel*>(QStringLiteral("configNotice"));
    ASSERT_NE(notice, nullptr);
    HistoryService* service = home->historyService();
    emit service->senderPassed({false, 3, QStringLiteral("recusada")});
    EXPECT_TRUE(notice->isVisibleTo(app->window()));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("esperando o servidor")));
    emit service->senderPassed({true, 0, QString()});
    EXPECT_FALSE(notice->isVisibleTo(app->window()));

    emit service->senderPassed({false, 2, QStringLiteral("recusada")});
    EXPECT_TRUE(notice->isVisibleTo(app->window()));
    home->configPage()->showNotice(QStringLiteral("Outra coisa a dizer"));
    emit service->senderPassed({true, 0, QString()});
    EXPECT_TRUE(notice->isVisibleTo(app->window()));
    EXPECT_EQ(notice->text(), QStringLiteral("Outra coisa a dizer"));
}

// A profile refused for many reasons shows every line of them, under the profile's buttons.
TEST_F(NoticeTest, AProfilesRefusalIsWholeAndUnderTheButtons) {
    HomePage* home = startAtLaidOutSize();
    ASSERT_NE(home, nullptr);
    MenuParteIndicacao* page = home->configPage();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("perfil_com_muitos_erros.json"));
    page->saveProfile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    json.insert(QStringLiteral("rangeMax"), 5000);
    json.insert(QStringLiteral("rangeMin"), -9000);
    json.insert(QStringLiteral("offset"), 99999);
    json.insert(QStringLiteral("updateRate"), 999);
    json.insert(QStringLiteral("name"), QString(80, QLatin1Char('N')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(json).toJson());
    file.close();
    page->openProfile(path);
    settle();

    auto* refusal = page->findChild<QLabel*>(QStringLiteral("profileRefusal"));
    ASSERT_NE(refusal, nullptr);
    ASSERT_TRUE(refusal->text().contains(QStringLiteral("recusado")));
    ASSERT_TRUE(refusal->isVisibleTo(app->window()));
    // More than two lines' worth, and all of them get their room.
    EXPECT_GT(refusal->heightForWidth(refusal->width()), 3 * refusal->fontMetrics().height());
    EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width()));
    expectClearOf(refusal, page);
}

}  // namespace
}  // namespace qlx::ui::shell_testing
