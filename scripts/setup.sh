#!/usr/bin/env bash
# One-step set-up for Debian 12:
#   scripts/setup.sh run [program options]   install what building and running needs, build,
#                                            start qlx4200-toolkit
#   scripts/setup.sh test                    install that and the test toolchain, then build and run
#                                            every test: the sources' formatting and shellcheck,
#                                            normal build (warnings as errors, benchmarks
#                                            built too), clang-tidy, the include-direction check,
#                                            sanitizer build, ThreadSanitizer build of the link,
#                                            UI and history-server tests, bounded fuzzing
# Packages are installed only when dpkg-query says they are missing (apt-get as root, sudo otherwise).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# What building and starting the program needs.
run_packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev # Qt6Charts' CMake package needs OpenGL's
  qt6-translations-l10n    # Qt's own dialog texts in Portuguese (qtbase_pt_BR.qm)
  libserialport-dev
  libqt6sql6-sqlite libqt6sql6-psql # the history's databases (Qt SQL drivers are plugins)
  libsqlite3-dev           # the local history read in bulk through SQLite itself
)
# What the tests need besides.
test_packages=(
  git                      # the sources checked below are the tracked ones
  clang-format shellcheck  # the sources' formatting and the shell scripts
  postgresql               # the history tests start a throwaway server of their own
  openssl ca-certificates  # the TLS tests' own certificates; the system's authorities for verify-full
  poppler-utils            # pdfinfo and pdftotext check the board report
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev # libFuzzer
  clang-tidy               # scripts/run_clang_tidy.sh
  xvfb xauth imagemagick   # headless runs and screenshots
  xdotool                  # the GUI acceptance test's clicks and keys
  openbox                  # a window manager for the GUI acceptance test (title bar, focus)
  xclip                    # the GUI acceptance test's X clipboard
  x11-utils                # xwininfo, xprop: the GUI acceptance test reads windows and the window manager
  appstream desktop-file-utils dpkg-dev file util-linux lintian # packaging checks
  help2man                 # the manual pages, made from the programs' help
)

log() { echo "setup: $*"; }

# install_missing_packages <package>...
install_missing_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    log "all packages present"
    return
  fi
  log "installing ${missing[*]}"
  local run_as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || {
      log "missing packages and no sudo: as root run apt-get install ${missing[*]}"
      exit 1
    }
    run_as_root=(sudo)
  fi
  "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build_preset <preset> [cmake -D options]
build_preset() {
  log "configuring and building preset '$1'"
  cmake --preset "$@" >/dev/null
  cmake --build --preset "$1"
}

run_tool() {
  # The tests and benchmarks stay out of this build: their libraries are test packages.
  build_preset default -DQLX_BUILD_TESTS=OFF -DQLX_BUILD_BENCHMARKS=OFF
  local program="$root/build/default/src/app/qlx4200-toolkit"
  log "starting qlx4200-toolkit (try --demo for the simulated board)"
  exec "$program" "$@"
}

run_tests() {
  # No display is needed: the UI tests draw offscreen, and the GUI acceptance test starts its own
  # virtual X display.
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

  # Cheap checks first: the sources' formatting and the shell scripts.
  bash scripts/check_sources.sh

  # The benchmarks are built with the rest, so a change that breaks them fails here; they are
  # not run (scripts/measure_performance.sh does). The tests are switched on again in case `run`
  # configured this build without them.
  build_preset default -DQLX_BUILD_TESTS=ON -DQLX_BUILD_BENCHMARKS=ON
  ctest --preset default
  bash scripts/run_clang_tidy.sh "$root/build/default"
  bash scripts/check_layers.sh

  build_preset sanitize
  ctest --preset sanitize

  # The serial work and the history's sender run on threads of their own: the link, UI and
  # history-server tests again, under ThreadSanitizer.
  build_preset tsan
  ctest --preset tsan

  log "bounded fuzzing"
  bash fuzz/run_all.sh "${QLX_FUZZ_SECONDS:-60}"
  log "all tests passed"
}

command="${1:-}"
[ "$#" -gt 0 ] && shift
case "$command" in
  run)
    install_missing_packages "${run_packages[@]}"
    run_tool "$@"
    ;;
  test)
    install_missing_packages "${run_packages[@]}" "${test_packages[@]}"
    run_tests
    ;;
  *)
    echo "usage: $0 run [program options, e.g. --demo] | test" >&2
    exit 2
    ;;
esac
