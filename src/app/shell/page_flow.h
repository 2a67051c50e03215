// Which page follows what a page reports.
#pragma once

#include <QObject>
#include <QPointer>

#include "app_services.h"
#include "bench_band.h"
#include "config_profile.h"
#include "connection_attempt.h"

namespace qlx::ui {

class BenchMode;
struct BenchBoard;
struct BenchResult;
class ConnectionPage;
class HomePage;
class InitializationScreen;
class MenuParteInformacoesGarantia;
class Navigator;
class PaginaDeFalhaNaConexao;
class PaginaDePlacaDesconectada;

// Builds every page of the window and chooses the one that follows what a page reports: the
// start-up attempt's outcome, the attempt of a connection page's button, a board that stopped
// answering, and the warranty page asked for and left. Pages only report; none builds another.
class PageFlow : public QObject {
    Q_OBJECT
  public:
    explicit PageFlow(Navigator& navigator);

    // The start-up screen for `config`; its outcome replaces it by the first page.
    InitializationScreen* startupScreen(const AppConfig& config);
    // The page for an outcome of the first attempt (anything but 1 or 2 counts as no board).
    QWidget* pageFor(qint64 estadoDaConexao, const AppServicesPtr& services);
    // Pushes the warranty page over the shown page; its back control pops it.
    void openWarranty();
    // Opens the warranty page when `page` asks for it.
    void follow(MenuParteInformacoesGarantia* page);

    // Where bench mode's results are shown.
    void setBenchBand(BenchBand* band) { benchBand_ = band; }
    // Bench mode from now on: `profile` applied and verified on each board as soon as a
    // connection to it succeeds or reads an implausible configuration, one board at a time.
    void startBench(const ConfigProfile& profile, bool withName);
    [[nodiscard]] BenchMode* benchMode() const { return bench_; }

  private:
    // A board's port that appears while a connection page shows is connected as its button
    // does.
    void watchBoardPorts(const AppServicesPtr& services);
    HomePage* homePage(const AppServicesPtr& services);
    PaginaDePlacaDesconectada* disconnectedPage(const AppServicesPtr& services);
    PaginaDeFalhaNaConexao* failurePage(const AppServicesPtr& services);
    // Where an attempt from `page`'s button leads (`fromDisconnectedPage`: it is the
    // board-disconnected page).
    void attemptEnded(ConnectionPage* page, bool fromDisconnectedPage, ConnectionOutcome outcome,
                      const AppServicesPtr& services);

    // A connection attempt ended with `services`' last read: bench mode's turn for that board.
    void boardConnected(const AppServicesPtr& services);
    void configureOnBench(const AppServicesPtr& services, const BenchBoard& board);
    void benchFinished(const BenchResult& result, const AppServicesPtr& services);
    // `text` in the band with bench mode's counts; only in bench mode.
    void showOnBench(const QString& text, BenchBand::Shade shade);

    Navigator& navigator_;
    BenchMode* bench_ = nullptr;  // while bench mode is on
    BenchBand* benchBand_ = nullptr;
    std::weak_ptr<AppServices> benchServices_;  // of the board on the bench
    QPointer<HomePage> home_;                   // the latest home page
};

}  // namespace qlx::ui
