// Which page follows what a page reports.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app_services.h"
#include "bench_band.h"
#include "bench_mode.h"
#include "config_profile.h"
#include "connection_attempt.h"

namespace qlx::ui {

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

    // Where bench mode's results are shown; its "Sair do modo bancada" leaves bench mode.
    void setBenchBand(BenchBand* band);
    // Bench mode from now on: `profile` applied and verified on each board as soon as a
    // connection to it succeeds or reads an implausible configuration, one board at a time.
    // Nothing is written before the user answers "Iniciar modo bancada" to the question that
    // names the profile's fields, asked once the first page shows; a board connected before is
    // held until then. A board silent at its first command is let go there.
    // False (and nothing changes) while a board's turn runs.
    bool startBench(const ConfigProfile& profile, bool withName);
    [[nodiscard]] BenchMode* benchMode() const { return bench_; }
    // Back to the tool's normal use ("Sair do modo bancada"), at once; not while a board's turn
    // runs. A session that configured boards then has its shift summary saved.
    void leaveBench();
    // Closing `window` in bench mode leaves it and saves the shift summary, as leaving does.
    void watchClose(QWidget* window);
    // "Resumo do turno…": the summary saved into the report folder when one was chosen, else
    // where one save dialog says.
    void saveShiftSummary();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    // `text` in the band with bench mode's counts, and in the console; only in bench mode.
    void showOnBench(const QString& text, BenchBand::Shade shade);
    // The question before bench mode's first board.
    void askToStartBench();
    // Then who is on duty and for which work order; then the boards' turns.
    void askWhoIsOnBench();
    void startBenchTurns();
    void setGiveUpOnSilentBoards(bool giveUp) const;
    // "Salvar relatório de cada placa em…": the folder asked once, then used with no dialog.
    void chooseReportFolder();
    // Leaves bench mode without a summary.
    void endBench();
    // `summary` saved into `folder` (none: through the summary's save dialog), said in the band
    // while bench mode is on and in the console; then `done`, whatever came of it.
    void saveSummary(const ShiftSummary& summary, const QString& folder,
                     std::function<void()> done);

    // Where bench mode is before its first board.
    enum class BenchStart { toAsk, asked, accepted };

    Navigator& navigator_;
    std::weak_ptr<AppServices> services_;  // the window's, from its start-up screen
    BenchMode* bench_ = nullptr;           // while bench mode is on
    BenchStart benchStart_ = BenchStart::toAsk;
    std::optional<BenchBoard> heldBoard_;  // connected before "Iniciar modo bancada"
    BenchBand* benchBand_ = nullptr;
    std::weak_ptr<AppServices> benchServices_;  // of the board on the bench
    QPointer<HomePage> home_;                   // the latest home page
    QPointer<QWidget> window_;                  // whose closing ends bench mode
    bool summarySaving_ = false;                // a summary's dialog is open
};

}  // namespace qlx::ui
