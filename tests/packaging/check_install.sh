#!/usr/bin/env bash
# check_install.sh <build dir>: installs the build into a scratch prefix and checks that every file a Linux
# desktop needs lands where it looks for it, and that the installed program runs from there.
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/usr"

cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
expect_file() {
  if [ ! -s "$prefix/$1" ]; then
    echo "missing or empty: $1"
    failures=$((failures + 1))
  fi
}
expect_file bin/qlx4200-toolkit
expect_file bin/qlx4200-cli
# qlx4200-cli report's drawing, the one part of that program that loads Qt Gui.
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
expect_file "$libdir/qlx4200-toolkit/libqlx4200-report-pdf.so"
expect_file share/applications/qlx4200-toolkit.desktop
expect_file share/metainfo/br.com.korvan.QLX4200Toolkit.metainfo.xml
expect_file share/icons/hicolor/48x48/apps/qlx4200-toolkit.png
expect_file share/icons/hicolor/scalable/apps/qlx4200-toolkit.svg
expect_file lib/udev/rules.d/70-qlx4200.rules
for asset in logo_korvan/logo_korvan.png logo_korvan/logo_korvan_completo.png \
  logo_korvan/logo_korvan_completo_branco.png connection_malfunction_icon.png \
  icons/speed.svg icons/usb.svg icons/usb_off.svg icons/info.svg icons/phone.svg icons/email.svg \
  icons/language.svg icons/arrow_back.svg icons/LICENSE; do
  expect_file "share/qlx4200-toolkit/assets/$asset"
done
if [ -e "$prefix/share/qlx4200-toolkit/assets/src" ]; then
  echo "the drawing sources were installed with the assets"
  failures=$((failures + 1))
fi

# The icon named in the desktop entry must be the one installed, or menus show a blank.
icon="$(sed -n 's/^Icon=//p' "$prefix/share/applications/qlx4200-toolkit.desktop")"
[ "$icon" = qlx4200-toolkit ] || { echo "desktop entry names icon '$icon'"; failures=$((failures + 1)); }

rule="$prefix/lib/udev/rules.d/70-qlx4200.rules"
if ! grep -Eq '^SUBSYSTEM=="tty", ATTRS\{manufacturer\}=="KORVAN - KVQLX4200", TAG\+="uaccess", ENV\{ID_MM_DEVICE_IGNORE\}="1"$' "$rule"; then
  echo "udev rule does not tag the board's tty for the seat user and keep ModemManager off it"
  failures=$((failures + 1))
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if ! "$prefix/bin/qlx4200-toolkit" --version | grep -qF "$version"; then
  echo "installed program does not report version $version"
  failures=$((failures + 1))
fi

if ! "$prefix/bin/qlx4200-cli" --version | grep -qxF "qlx4200-cli $version"; then
  echo "installed qlx4200-cli does not report version $version"
  failures=$((failures + 1))
fi

# report finds its drawing from the installed program's folder and writes the PDF.
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
if ! "$prefix/bin/qlx4200-cli" --sim -q report --pdf "$scratch/placa.pdf" ||
  [ "$(head -c 5 "$scratch/placa.pdf" 2>/dev/null)" != "%PDF-" ]; then
  echo "installed qlx4200-cli report wrote no PDF"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "install tree complete"
exit "$((failures > 0))"
