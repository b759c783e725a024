#!/usr/bin/env bash
# The command-line demo on a program directory: a few rows measured as the
# editor's gauges measure them, and the sample layouts composed into DXF
# drawings and 1:1 placing templates.
set -euo pipefail
program=${1:-build/program}
cli="$program/vorna-cli"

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

out=$(dirname "$program")/samples
mkdir -p "$out"
echo
echo "Sample layouts composed into DXF drawings and 1:1 placing templates (A4):"
for layout in "$program"/*.LAP; do
  name=$(basename "$layout" .LAP)
  "$cli" compose "$layout" --dxf "$out/$name.dxf" --pdf "$out/$name.pdf"
  pages=$(pdfinfo "$out/$name.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  echo "  $name: $out/$name.dxf, $out/$name.pdf (${pages:-?} pages)"
done
