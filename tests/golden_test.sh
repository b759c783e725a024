#!/usr/bin/env bash
# The sample layouts give the same lists and DXF drawings, byte for byte, as
# when these files were recorded: a change of the composition or of the DXF
# writer that moves a single digit shows here.
#   golden_test.sh PROGRAM_DIR GOLDEN_DIR
set -u
program="$1"
golden="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
for sample in Rossi Bianchi Esposito "Famiglia Ricci" Coniugi; do
  if ! "$program/vorna-cli" compose "$program/$sample.LAP" --list >"$out/$sample.list"; then
    echo "$sample: the list could not be made"; status=1
  elif ! cmp "$golden/$sample.list" "$out/$sample.list"; then
    diff "$golden/$sample.list" "$out/$sample.list" | head -20; status=1
  fi
  if ! "$program/vorna-cli" compose "$program/$sample.LAP" --dxf "$out/$sample.dxf"; then
    echo "$sample: the DXF drawing could not be made"; status=1
  elif ! cmp "$golden/$sample.dxf" "$out/$sample.dxf"; then
    diff "$golden/$sample.dxf" "$out/$sample.dxf" | head -20; status=1
  fi
done
exit $status
