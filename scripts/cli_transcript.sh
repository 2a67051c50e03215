#!/usr/bin/env bash
# Prints a terminal transcript of qlx4200-cli (commands and their real output) for docs/cli.md.
#   scripts/cli_transcript.sh [build-dir]
# Runs in a scratch folder with the built program first on PATH; --sim needs no board, the other
# runs show this machine's own serial ports. The NUL characters that pad the name in the board's
# reply are printed as "␀" so the transcript stays text.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
cmake --build "$build" --target qlx4200-cli >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
ln -s "$build/src/cli/qlx4200-cli" "$scratch/bin/qlx4200-cli"
cd "$scratch"
export PATH="$scratch/bin:$PATH"

# shellcheck disable=SC2016 # each command is expanded by the shell that runs it
commands=(
    'qlx4200-cli --version'
    'qlx4200-cli --sim list'
    'qlx4200-cli --sim read'
    'qlx4200-cli --sim read --json 2>/dev/null'
    'qlx4200-cli --sim write --input "termopar tipo j" --min -50 --max 600,5 --name "Forno 3" --rate 2 2>/dev/null; echo "exit code $?"'
    'qlx4200-cli --sim write --output G --error max --dry-run 2>/dev/null'
    'qlx4200-cli --sim -q read --json > forno.json && sed -i "s/\"offset\": 0,/\"offset\": 1.25,/" forno.json && qlx4200-cli --sim -q write --profile forno.json; echo "exit code $?"'
    'sed -i "s/\"rangeMax\": 100,/\"rangeMax\": 2000,/; s/\"updateRate\": 1,/\"updateRate\": 1, \"cor\": \"azul\",/" forno.json && qlx4200-cli --sim write --profile forno.json; echo "exit code $?"'
    'qlx4200-cli --sim write --max 2000 2>&1 | grep -av "^command: "; echo "exit code ${PIPESTATUS[0]}"'
    'qlx4200-cli --sim write --input "termopar tipo z" --rate 90; echo "exit code $?"'
    'qlx4200-cli --sim write --port /dev/ttyUSB7 --rate 5; echo "exit code $?"'
    'qlx4200-cli --sim watch --count 3 2>/dev/null'
    'qlx4200-cli --sim watch --count 3 --csv registro.csv 2>/dev/null && cat registro.csv && echo'
    'qlx4200-cli read --port /dev/ttyUSB7; echo "exit code $?"'
    'qlx4200-cli list'
    'qlx4200-cli read --all; echo "exit code $?"'
    'qlx4200-cli read --all --sampling 2; echo "exit code $?"'
)
for command in "${commands[@]}"; do
    echo "\$ $command"
    bash -c "$command" 2>&1 | sed 's/\x00/␀/g' || true
    echo
done
