#!/usr/bin/env bash
# check_deb.sh <build dir>: makes the Debian package with CPack and checks its metadata, its contents, lintian's
# verdict and that the program it installs starts (demo mode, offscreen). Skipped (77) without the Debian
# packaging tools; under CI, which installs them, that is a failure.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not installed; skipped"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
cpack="$(sed -n 's/^CMAKE_CPACK_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1) || {
  cat "$scratch/cpack.log"
  exit 1
}
deb="$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)"
[ -n "$deb" ] || { echo "cpack made no .deb"; exit 1; }

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# dpkg-shlibdeps must have found the runtime libraries, and no build-only package may be required.
required_packages="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")"
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6charts6 libserialport0; do
  grep -qxF "$library" <<<"$required_packages" || fail "Depends lacks $library"
done
# Qt's Portuguese dialog texts are loaded from a data file, which no library scan finds.
grep -qxF qt6-translations-l10n <<<"$required_packages" || fail "Depends lacks qt6-translations-l10n"
# The history's database drivers are plugins, which the shared-library scan does not see.
grep -qxF libqt6sql6-sqlite <<<"$required_packages" || fail "Depends lacks libqt6sql6-sqlite"
dpkg-deb -f "$deb" Recommends | grep -q libqt6sql6-psql || fail "Recommends lacks libqt6sql6-psql"
grep -q -- '-dev' <<<"$depends" && fail "Depends names a development package"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ "$(dpkg-deb -f "$deb" Package)" = qlx4200-toolkit ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong architecture"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/bin/qlx4200-toolkit ./usr/bin/qlx4200-cli ./usr/lib/udev/rules.d/70-qlx4200.rules \
  ./usr/share/applications/qlx4200-toolkit.desktop \
  ./usr/share/metainfo/br.com.korvan.QLX4200Toolkit.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/qlx4200-toolkit.png \
  ./usr/share/icons/hicolor/scalable/apps/qlx4200-toolkit.svg \
  ./usr/share/qlx4200-toolkit/assets/logo_korvan/logo_korvan.png \
  ./usr/share/qlx4200-toolkit/assets/logo_korvan/logo_korvan_branco.png \
  ./usr/share/qlx4200-toolkit/assets/connection_malfunction_icon.png \
  ./usr/share/doc/qlx4200-toolkit/copyright ./usr/share/doc/qlx4200-toolkit/changelog.gz \
  ./usr/share/man/man1/qlx4200-toolkit.1.gz ./usr/share/man/man1/qlx4200-cli.1.gz; do
  grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done
dpkg-deb -I "$deb" postinst >/dev/null 2>&1 || fail "package has no postinst to apply the udev rule"
dpkg-deb -I "$deb" postrm >/dev/null 2>&1 || fail "package has no postrm to undo the udev rule"
# The changelog's newest entry is this version.
changelog_version="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/qlx4200-toolkit/changelog.gz |
  gzip -dc | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')"
[ "$changelog_version" = "$version" ] || fail "changelog's newest entry is $changelog_version, not $version"

# Debian's own checks: errors fail, warnings are shown.
lintian_status=0
lintian --fail-on error --display-level '>=warning' "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

# The unpacked program finds its assets relative to itself (../share/qlx4200-toolkit/assets) and keeps running.
dpkg-deb -x "$deb" "$scratch/root"
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$scratch/root/usr/bin/qlx4200-toolkit" --demo >"$scratch/run.log" 2>&1 ||
  status=$?
if [ "$status" -ne 124 ]; then
  cat "$scratch/run.log"
  fail "packaged program stopped with status $status instead of running in demo mode"
fi

# The command-line program runs from the package too: a read of the simulated board.
cli_status=0
timeout 10 "$scratch/root/usr/bin/qlx4200-cli" --sim read >"$scratch/cli.out" 2>"$scratch/cli.err" || cli_status=$?
if [ "$cli_status" -ne 0 ] || ! grep -qx 'Nome: *QLX Demo' "$scratch/cli.out"; then
  cat "$scratch/cli.out" "$scratch/cli.err"
  fail "packaged qlx4200-cli --sim read stopped with status $cli_status"
fi

# report loads its drawing from the package's library folder and writes the PDF; the program
# itself links no Qt Gui.
module="$(grep -E '^\./usr/lib/([^/]+/)?qlx4200-toolkit/libqlx4200-report-pdf\.so$' <<<"$contents" || true)"
[ -n "$module" ] || fail "package lacks the report's drawing module under /usr/lib"
[ -n "$module" ] && [ -x "$scratch/root/$module" ] && fail "the report's drawing module is executable"
report_status=0
XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" timeout 10 \
  "$scratch/root/usr/bin/qlx4200-cli" --sim -q report --pdf "$scratch/placa.pdf" \
  >"$scratch/report.out" 2>&1 || report_status=$?
if [ "$report_status" -ne 0 ] || [ "$(head -c 5 "$scratch/placa.pdf" 2>/dev/null)" != "%PDF-" ]; then
  cat "$scratch/report.out"
  fail "packaged qlx4200-cli --sim report stopped with status $report_status or wrote no PDF"
fi
readelf -d "$scratch/root/usr/bin/qlx4200-cli" | grep -q 'libQt6Gui' && fail "packaged qlx4200-cli links Qt Gui"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") is sound"
exit "$((failures > 0))"
