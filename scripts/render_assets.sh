#!/usr/bin/env bash
# Renders the drawn SVG sources in assets/src/ to the PNGs the program loads.
# The PNGs are committed, so a build never needs this script; rerun it after editing a source.
# Uses rsvg-convert (Debian: librsvg2-bin) and falls back to ImageMagick's convert.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/assets/src"

render() { # <svg> <png> <width> <height>
  local svg="$1" png="$2" width="$3" height="$4"
  mkdir -p "$(dirname "$png")"
  if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert --width "$width" --height "$height" --keep-aspect-ratio "$svg" --output "$png"
  elif command -v convert >/dev/null 2>&1; then
    convert -background none -density 300 "$svg" -resize "${width}x${height}" "PNG32:$png"
  else
    echo "render_assets.sh: needs rsvg-convert (librsvg2-bin) or ImageMagick's convert" >&2
    exit 1
  fi
  echo "rendered ${png#"$root"/}"
}

# The small logo is shown 35 px high; render at twice that for high-density screens.
render "$src/logo_korvan.svg" "$root/assets/logo_korvan/logo_korvan.png" 140 70
render "$src/logo_korvan_branco.svg" "$root/assets/logo_korvan/logo_korvan_branco.png" 140 70
render "$src/logo_korvan_completo.svg" "$root/assets/logo_korvan/logo_korvan_completo.png" 980 240
render "$src/logo_korvan_completo_branco.svg" "$root/assets/logo_korvan/logo_korvan_completo_branco.png" 980 240
render "$src/connection_malfunction_icon.svg" "$root/assets/connection_malfunction_icon.png" 900 465
# The application icon's source is itself installed as the scalable icon.
render "$root/packaging/icons/qlx4200-toolkit.svg" "$root/packaging/icons/qlx4200-toolkit.png" 48 48
