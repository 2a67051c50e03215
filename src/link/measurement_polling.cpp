// Asks the board for its live value.
#include "measurement_polling.h"

#include "serial_management.h"

namespace qlx::wire {

QString pollLiveValue(SerialManagement& link) {
    QString reply = link.sendCommand(ComandosUART::requsitaValorDaSaida);
    if (reply == kCommandError) {
        link.closePort();
    }
    return reply;
}

}  // namespace qlx::wire
