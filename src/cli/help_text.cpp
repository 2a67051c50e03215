#include "help_text.h"

namespace qlx::cli {

namespace {

const char* const kExitCodes = R"text(
Exit codes:
  0  success
  1  no QLX-4200 board found, or the link failed: the port could not be opened, the board did
     not answer, or its configuration was not plausible (the message says which)
  2  invalid arguments or values; nothing was sent to the board
  3  the board refused or did not acknowledge some field; the others were written and the
     output says which
With --all the exit code is the highest of the boards' codes.
)text";

const char* const kProgram = R"text(Usage: qlx4200-cli [--sim] <command> [options]

Configures, reads and logs QLX-4200 boards from a terminal or a script, with the same
protocol and the same checks as the QLX-4200 Toolkit.

Commands:
  list    every serial port, marking the QLX-4200 boards
  read    the configuration and identity of a board
  write   changes the configuration of a board
  watch   polls the live value once a second, to the terminal or a CSV file

Global options:
  --sim        a simulated board on an in-process port instead of the serial ports
               (a fresh board each run)
  -h, --help   this help; after a command, that command's help
  --version    the program's version

Without --port or --all a command takes the first QLX-4200 board found. Results go to
standard output; the serial link's diagnostic lines go to standard error.
)text";

const char* const kList = R"text(Usage: qlx4200-cli list [--json]

Lists every serial port with its USB manufacturer, product, vendor and product identifiers,
and marks the QLX-4200 boards (USB manufacturer exactly "KORVAN - KVQLX4200").

  --json   a JSON array instead of the table
)text";

const char* const kRead = R"text(Usage: qlx4200-cli read [--port P | --all] [--json]

Reads the whole configuration and identity of a board: input and output type, offset, range
with its unit and permitted limits, error signal, name, update rate, serial number, hardware
and firmware versions, as the desktop tool shows them.

  --port P   the board on port P (default: the first QLX-4200 board found)
  --all      every QLX-4200 board in turn
  --json     a JSON object (an array with --all; a board that failed gives port and error)
)text";

const char* const kWrite =
    R"text(Usage: qlx4200-cli write [--port P | --all] [field options] [--dry-run]

Checks every value with the configuration page's rules, then sends the fields that differ
from the board, one command each in the desktop tool's order, and prints each as acknowledged
or refused. If any value is invalid it says why and sends nothing.

  --input NAME    input type: display name (any case, accents optional), letter or value name,
                  e.g. "Termopar tipo K", "termorresistencia pt-100", D, pt100
  --output NAME   output type, e.g. "Corrente (4...20 mA)", A, ma4_20
  --offset X      offset, -1000 to 1000
  --min X         range minimum, from the input type's lowest limit, below the maximum
  --max X         range maximum, above the minimum, up to the input type's highest limit
  --error min|max the end of the range the output goes to on a sensor error
  --name TEXT     friendly name, at most 25 printable Latin-1 characters, no "(" or ")"
  --rate N        update rate, 1 to 60 seconds
  --dry-run       check and show what would be sent, send nothing
  --port P        the board on port P (default: the first QLX-4200 board found)
  --all           every QLX-4200 board in turn

Numbers take at most 7 characters of digits, ".", ",", "+" and "-" ("," is a decimal point).
The limits of --min and --max are those of the new input type when --input is given too;
choosing another input type moves the range into its limits, as on the configuration page.
)text";

const char* const kWatch = R"text(Usage: qlx4200-cli watch [--port P] [--count N] [--csv FILE]

Asks the board for its live value once a second and processes every reply the board's update
rate calls for (the first at once). Prints one line per sample: time, indication and
retransmission. Ctrl+C or --count ends it.

  --port P     the board on port P (default: the first QLX-4200 board found)
  --count N    stop after N samples
  --csv FILE   write the samples to FILE in the desktop tool's CSV format (UTF-8, header
               Placa,Tempo,Indicacao,Retransmissao, CR LF between rows); each row is written
               out as it comes, so the file is complete whenever the run ends
)text";

}  // namespace

QString helpText(Command command) {
    const char* body = kProgram;
    switch (command) {
        case Command::list:
            body = kList;
            break;
        case Command::read:
            body = kRead;
            break;
        case Command::write:
            body = kWrite;
            break;
        case Command::watch:
            body = kWatch;
            break;
        case Command::none:
            break;
    }
    return QString::fromUtf8(body) + QString::fromUtf8(kExitCodes);
}

QString versionText() { return QStringLiteral("qlx4200-cli " QLX_VERSION); }

}  // namespace qlx::cli
