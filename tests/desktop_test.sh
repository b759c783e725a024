#!/usr/bin/env bash
# The desktop install: the entry passes desktop-file-validate and starts the
# program in its folder with the file it is given, the layout files have a
# MIME type of their own that the entry opens, the icon is in the hicolor theme, and installing
# again replaces the program files while keeping the operator's own.
# Usage: desktop_test.sh SOURCE_DIR PROGRAM_DIR
set -euo pipefail
source_dir="$1"
program="$2"

if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "SKIPPED: desktop-file-validate is not installed (package desktop-file-utils)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
fail() { echo "FAILED: $*"; exit 1; }

# A program directory of its own, so that the test can change it.
cp -r "$program" "$work/program"
[ -x "$work/program/vorna" ] || fail "no program in $program"
folder="$HOME/Vorna Brisko"  # a name with a blank, as an operator may choose

"$source_dir/scripts/install-desktop.sh" --from "$work/program" --to "$folder" >/dev/null
entry="$XDG_DATA_HOME/applications/vorna-brisko.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
[ -f "$XDG_DATA_HOME/icons/hicolor/scalable/apps/vorna-brisko.svg" ] || fail "no icon in the hicolor theme"
grep -qx "Icon=vorna-brisko" "$entry" || fail "the entry does not name the icon"
grep -qx "Path=$folder" "$entry" || fail "the entry does not start the program in its folder"
grep -qx "Exec=\"$folder/vorna\" %f" "$entry" || fail "the entry does not run the copied program with a file: $(grep ^Exec "$entry")"
grep -qx "MimeType=application/x-vorna-layout;" "$entry" || fail "the entry does not open layout files"
types="$XDG_DATA_HOME/mime/packages/vorna-brisko.xml"
[ -f "$types" ] || fail "no MIME type for layout files"
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout "$types" || fail "the MIME type is not well-formed XML"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  grep -q "application/x-vorna-layout:\*\.lap" "$XDG_DATA_HOME/mime/globs2" || fail "the MIME database does not know *.lap"
fi
for f in vorna Vorna.ini DEFAULT.SET Scorta.maz VORNA.ITA Romano/Classico/STRETTE.VRN Rossi.LAP; do
  [ -e "$folder/$f" ] || fail "$f was not copied"
done

# The operator works: settings, stock, kerning pairs and a layout of theirs.
echo "; changed by the operator" >> "$folder/Vorna.ini"
echo "99" > "$folder/DEFAULT.SET"
echo "stock" > "$folder/Scorta.maz"
echo "pairs" > "$folder/Romano/Classico/STRETTE.VRN"
echo "mine" > "$folder/Rossi.LAP"
echo "new" > "$folder/Bianchi Nuovo.LAP"
# A new build changes the program files.
echo "new language" > "$work/program/VORNA.ITA"
"$source_dir/scripts/install-desktop.sh" --from "$work/program" --to "$folder" >/dev/null

tail -n1 "$folder/Vorna.ini" | grep -q "changed by the operator" || fail "Vorna.ini was overwritten"
[ "$(cat "$folder/DEFAULT.SET")" = 99 ] || fail "DEFAULT.SET was overwritten"
[ "$(cat "$folder/Scorta.maz")" = stock ] || fail "Scorta.maz was overwritten"
[ "$(cat "$folder/Romano/Classico/STRETTE.VRN")" = pairs ] || fail "a kerning file was overwritten"
[ "$(cat "$folder/Rossi.LAP")" = mine ] || fail "a layout was overwritten"
[ -f "$folder/Bianchi Nuovo.LAP" ] || fail "a layout of the operator's was removed"
[ "$(cat "$folder/VORNA.ITA")" = "new language" ] || fail "a program file was not replaced"
ls "$folder" | grep -q installing && fail "a temporary file was left"
desktop-file-validate "$entry" || fail "the entry does not validate after a second install"
echo "1 passed, 0 failed"
