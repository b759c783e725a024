#!/usr/bin/env bash
# Puts Vorna Brisko on the operator's desktop, without root: copies the
# program directory to a folder of the operator's and adds the program, with
# its icon, to the desktop's menu (freedesktop.org desktop entry and hicolor
# icon theme), and makes the layout files (.LAP) open in it from the file
# manager (a MIME type of their own). Run it again after a new build: the program files are
# replaced, the operator's own files are kept.
#
#   scripts/install-desktop.sh [--from DIR] [--to DIR]
#
#   --from  the assembled program directory (default: build/program)
#   --to    the operator's program folder (default: ~/VornaBrisko)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
from="$here/build/program"
to="${HOME:?}/VornaBrisko"
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$2"; shift 2 ;;
    --to) to="$2"; shift 2 ;;
    *) echo "usage: $0 [--from DIR] [--to DIR]" >&2; exit 2 ;;
  esac
done
data="${XDG_DATA_HOME:-$HOME/.local/share}"

if [ ! -x "$from/vorna" ]; then
  echo "No program in $from: build it first (scripts/build.sh, or ./run.sh)." >&2
  exit 1
fi
from="$(cd "$from" && pwd)"
mkdir -p "$to"
to="$(cd "$to" && pwd)"

# The files the operator changes while working: an existing one is never
# overwritten (settings, defaults, stock and its journal and copies, kerning
# pairs, layouts).
operator_file() {
  case "$1" in
    Vorna.ini | DEFAULT.SET | Scorta.maz | Scorta*.maz | MovimentiScorta*.csv) return 0 ;;
    */STRETTE.VRN | STRETTE.VRN) return 0 ;;
    *.[Ll][Aa][Pp]) return 0 ;;
  esac
  return 1
}

kept=0
copied=0
while IFS= read -r -d '' file; do
  rel="${file#"$from"/}"
  target="$to/$rel"
  if [ -e "$target" ] && operator_file "$rel"; then
    kept=$((kept + 1))
    continue
  fi
  mkdir -p "$(dirname "$target")"
  # Through a temporary name, so that a copy cut short never replaces a file.
  cp -p "$file" "$target.installing"
  mv -f "$target.installing" "$target"
  copied=$((copied + 1))
done < <(find "$from" -type f -print0)

# The icon, in the hicolor theme every desktop looks in.
icons="$data/icons/hicolor/scalable/apps"
mkdir -p "$icons"
cp "$here/windows/icons/vorna.svg" "$icons/vorna-brisko.svg"

# The layout files' own MIME type, so that the file manager opens them here.
mime="$data/mime"
mkdir -p "$mime/packages"
cat > "$mime/packages/vorna-brisko.xml.installing" <<'MIME'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-vorna-layout">
    <comment>Vorna Brisko slab layout</comment>
    <comment xml:lang="it">Lastra di Vorna Brisko</comment>
    <comment xml:lang="de">Vorna-Brisko-Plattenlayout</comment>
    <sub-class-of type="text/plain"/>
    <generic-icon name="vorna-brisko"/>
    <glob pattern="*.lap"/>
  </mime-type>
</mime-info>
MIME
mv -f "$mime/packages/vorna-brisko.xml.installing" "$mime/packages/vorna-brisko.xml"

# The desktop entry: started in its folder, as ./run.sh starts it, with the
# layout file it was given.
apps="$data/applications"
mkdir -p "$apps"
entry="$apps/vorna-brisko.desktop"
quoted_exec="\"$(printf '%s' "$to/vorna" | sed -e 's/[\\"`$]/\\\\&/g')\""
cat > "$entry.installing" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=Vorna Brisko
GenericName=Memorial slab inscriptions
GenericName[it]=Scritte per lapidi
GenericName[de]=Grabplatten-Inschriften
Comment=Compose, print at 1:1 and export slab inscriptions; keep the stock of character pieces
Comment[it]=Comporre, stampare 1:1 ed esportare le scritte delle lapidi; tenere il magazzino dei caratteri
Comment[de]=Grabplatten-Inschriften setzen, 1:1 drucken und exportieren; Lager der Buchstaben führen
Icon=vorna-brisko
Exec=$quoted_exec %f
MimeType=application/x-vorna-layout;
Path=$to
Terminal=false
Categories=Graphics;2DGraphics;
Keywords=slab;inscription;lapide;lastra;Grabplatte;
StartupNotify=true
DESKTOP
mv -f "$entry.installing" "$entry"

# Menus pick the entry up by themselves; these only hurry them where present.
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$apps" 2>/dev/null || true
command -v update-mime-database >/dev/null 2>&1 && update-mime-database "$mime" >/dev/null 2>&1 || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true

echo "Vorna Brisko is in $to ($copied files copied, $kept of the operator's files kept)."
echo "The desktop's menu starts it: $entry"
