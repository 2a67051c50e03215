#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "serial_link.h"
#include "serial_management.h"

class QWidget;

namespace qlx::ui {

// Every wait of the shell, so tests can shorten them.
struct Timings {
    int firstConnectionWaitMs = 500;  // before the start-up attempt opens the port
    int buttonWaitMs = 250;           // after a connection page's button was pressed
    int tickPeriodMs = 1000;          // the polling timer's period
};

// Asks where to save a record and calls `onChosen` with the path; never calls it when cancelled.
// It must not block: the window stays usable while the question is open.
using SavePathChooser =
    std::function<void(QWidget* parent, std::function<void(const QString&)> onChosen)>;

// Builds a page on demand (a fresh home page after a reconnection).
using PageFactory = std::function<QWidget*()>;

// How the application was started.
struct AppConfig {
    std::shared_ptr<SerialPortBackend> backend;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    Timings timings;
    SavePathChooser choosePath;        // empty: the save-file dialog
    std::function<void()> beforeTick;  // runs at the start of every polling tick (demo clock)
};

// What every page shares: the one link and the start-up settings. Closures handed to the link
// hold no AppServicesPtr, or a page that is gone could keep the link alive.
struct AppServices {
    std::unique_ptr<SerialLink> link;  // owns the SerialManagement and its thread
    Timings timings;
    SavePathChooser choosePath;
    std::function<void()> beforeTick;
    // The port the latest connection attempt tried (closing a port forgets its name).
    QString lastAttemptedPort;
};

using AppServicesPtr = std::shared_ptr<AppServices>;

// Makes the one link (and with it the one SerialManagement) for `config`.
AppServicesPtr makeAppServices(const AppConfig& config);

// Stops `link` as soon as `window` is closed, so nothing more is written to the board while the
// program ends.
void stopLinkWhenClosed(SerialLink& link, QWidget* window);

}  // namespace qlx::ui
