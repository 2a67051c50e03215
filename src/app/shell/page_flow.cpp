// Which page follows what a page reports.
#include "page_flow.h"

#include "board_disconnected_page.h"
#include "connection_failure_page.h"
#include "global_variables.h"
#include "home_page.h"
#include "info_and_warranty_page.h"
#include "initialization_screen.h"
#include "navigator.h"
#include "timer_function.h"

namespace qlx::ui {

PageFlow::PageFlow(Navigator& navigator) : QObject(&navigator), navigator_(navigator) {}

InitializationScreen* PageFlow::startupScreen(const AppConfig& config) {
    auto* screen = new InitializationScreen(config);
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
                navigateToPage(homePage(services), page);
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
