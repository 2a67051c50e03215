// Which page follows what a page reports.
#include "page_flow.h"

#include "connection_page.h"

#include "board_disconnected_page.h"
#include "connection_failure_page.h"
#include "global_variables.h"
#include "home_page.h"
#include "info_and_warranty_page.h"
#include "initialization_screen.h"
#include "navigator.h"
#include "recording_guard.h"
#include "timer_function.h"

namespace qlx::ui {

PageFlow::PageFlow(Navigator& navigator) : QObject(&navigator), navigator_(navigator) {}

InitializationScreen* PageFlow::startupScreen(const AppConfig& config) {
    auto* screen = new InitializationScreen(config);
    watchBoardPorts(screen->services());
    QObject::connect(screen, &InitializationScreen::attemptCompleted, this, [this, screen] {
        navigator_.replaceTop(pageFor(deviceState().estadoDaConexao, screen->services()));
    });
    return screen;
}

QWidget* PageFlow::pageFor(qint64 estadoDaConexao, const AppServicesPtr& services) {
    switch (estadoDaConexao) {
        case enumIndex(ListaEstadosDaConexao::conectada):
            return homePage(services);
        case enumIndex(ListaEstadosDaConexao::falhaNaConexao):
            return failurePage(services);
        default:
            return disconnectedPage(services);
    }
}

void PageFlow::openWarranty() {
    auto* page = new PaginaDeGarantia;
    QObject::connect(page, &PaginaDeGarantia::backRequested, this, [this] { navigator_.pop(); });
    navigator_.push(page);
}

void PageFlow::follow(MenuParteInformacoesGarantia* page) {
    QObject::connect(page, &MenuParteInformacoesGarantia::warrantyRequested, this,
                     &PageFlow::openWarranty);
}

void PageFlow::watchBoardPorts(const AppServicesPtr& services) {
    QObject::connect(services->link.get(), &SerialLink::boardPortAppeared, this,
                     [this](const QString& port) {
                         if (auto* page = qobject_cast<ConnectionPage*>(navigator_.top())) {
                             page->connectAutomatically(port);
                         }
                     });
}

HomePage* PageFlow::homePage(const AppServicesPtr& services) {
    auto* page = new HomePage(services);
    follow(page->informationPage());
    QObject::connect(page->timerFunction(), &TimerFunction::connectionLost, this,
                     [this, page, services] { navigateToPage(failurePage(services), page); });
    return page;
}

PaginaDePlacaDesconectada* PageFlow::disconnectedPage(const AppServicesPtr& services) {
    auto* page = new PaginaDePlacaDesconectada(services);
    QObject::connect(page, &ConnectionPage::attemptEnded, this,
                     [this, page, services](ConnectionOutcome outcome) {
                         attemptEnded(page, true, outcome, services);
                     });
    return page;
}

PaginaDeFalhaNaConexao* PageFlow::failurePage(const AppServicesPtr& services) {
    auto* page = new PaginaDeFalhaNaConexao(services);
    QObject::connect(page, &ConnectionPage::attemptEnded, this,
                     [this, page, services](ConnectionOutcome outcome) {
                         attemptEnded(page, false, outcome, services);
                     });
    return page;
}

void PageFlow::attemptEnded(ConnectionPage* page, bool fromDisconnectedPage,
                            ConnectionOutcome outcome, const AppServicesPtr& services) {
    switch (outcome) {
        case ConnectionOutcome::noBoard:
            if (!fromDisconnectedPage) {
                navigateToPage(disconnectedPage(services), page);
            }
            break;
        case ConnectionOutcome::connected:
            if (isShownPage(page)) {
                HomePage* home = homePage(services);
                navigateToPage(home, page);
                services->recordingGuard->boardConnected(home);
            }
            break;
        case ConnectionOutcome::configReadFailed:
            if (fromDisconnectedPage && isShownPage(page)) {
                navigateToPage(failurePage(services), page);
            }
            break;
    }
}

}  // namespace qlx::ui
