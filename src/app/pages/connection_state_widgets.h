// The connection flow: the start-up attempt and the attempts of the connection pages' buttons.
#pragma once

#include <QObject>
#include <functional>

#include "app_services.h"
#include "connection_attempt.h"

namespace qlx::ui {

// The start-up attempt on the link's thread: finds the board's port, waits
// `firstConnectionWaitMs`, opens it and reads the configuration, then sets estadoDaConexao (0 no
// port, 1 port found but the read failed, 2 connected) and calls `completed(true)`. `progress`
// gets where the read is (commands done, the command and attempt on the wire). Nothing happens
// after `context` is destroyed.
void connect(const AppServicesPtr& services, QObject* context, std::function<void(bool)> completed,
             std::function<void(const ConnectionProgress&)> progress = {});

// One attempt from a connection page's button, on the link's thread, without the wait before
// opening. A board that answered gets empty chart series; then `done` gets what the attempt found
// (the shell chooses the page that follows). Nothing happens after `caller` is destroyed.
// `progress` gets where the read is, as connect's does.
void onPressedFCN(QObject* caller, const AppServicesPtr& services,
                  std::function<void(ConnectionOutcome)> done,
                  std::function<void(const ConnectionProgress&)> progress = {});

}  // namespace qlx::ui
