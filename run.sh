#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program directory and
# starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
program=build/program
cli="$program/vorna-cli"

echo
echo "Program directory: $program"
echo "Row widths in mm, as the editor's gauges show them:"
demo() {
  local label=$1; shift
  printf '  %-44s %6s mm\n' "$label" "$("$cli" measure "$@")"
}
demo "ROSSI MARIO (Romano Classico, 5, spacing 6)" --font 0 --style 0 --height 5 "ROSSI MARIO"
demo "ANNA MARIA VAITA (Romano Lapidario, 4)" --font 0 --style 1 --height 4 --spacing 4 "ANNA MARIA VAITA"
demo "IN MEMORIA DI (Mirage Bastone, 3)" --font 1 --style 0 --height 1 --spacing 5 "IN MEMORIA DI"
demo "5-3-1932 (Romano Classico, 3.5)" --font 0 --style 0 --height 3 "5-3-1932"
demo "ANNI 87 after prefix DI (Romano Classico, 3)" --font 0 --style 0 --height 2 \
     --prefix "DI" --prefix-height 1 --prefix-gap 20 "ANNI 87"
echo
echo "Texts of the language file: $("$cli" lookup Anteprima), $("$cli" lookup Stampa), $("$cli" lookup Magazzino)"

# The sample layouts, composed into what the workshop cuts and places by.
out=build/samples
mkdir -p "$out"
echo
echo "Sample layouts composed into DXF drawings and 1:1 placing templates (A4):"
for layout in "$program"/*.LAP; do
  name=$(basename "$layout" .LAP)
  "$cli" compose "$layout" --dxf "$out/$name.dxf" --pdf "$out/$name.pdf"
  pages=$(pdfinfo "$out/$name.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  echo "  $name: $out/$name.dxf, $out/$name.pdf (${pages:-?} pages)"
done
