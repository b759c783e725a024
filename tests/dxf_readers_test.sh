#!/usr/bin/env bash
# Composes every sample layout of the demo program directory into a DXF
# drawing and has two independent DXF readers load it: ezdxf (with its
# audit) and LibreCAD, which prints it at 1:1 to a PDF.
set -euo pipefail
program=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0
for layout in "$program"/*.LAP; do
  name=$(basename "$layout" .LAP)
  dxf="$out/$name.dxf"
  "$program/vorna-cli" compose "$layout" --dxf "$dxf"

  if ! /usr/bin/python3 - "$dxf" <<'PY'
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
entities = list(doc.modelspace())
kinds = {e.dxftype() for e in entities}
if auditor.has_errors:
    sys.exit(f"ezdxf found errors: {[str(e.message) for e in auditor.errors]}")
if not {"LINE", "POLYLINE", "CIRCLE", "POINT"} <= kinds:
    sys.exit(f"unexpected entities: {kinds}")
panel = [e for e in entities if e.dxf.layer == "PANEL"]
if len(panel) != 4:
    sys.exit(f"{len(panel)} PANEL lines")
print(f"ezdxf: {len(entities)} entities")
PY
  then
    echo "FAIL: ezdxf cannot load $name.dxf"; status=1
  fi

  # LibreCAD prints the drawing at scale 1 on a grid of A4 sheets.
  (cd "$out" && QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -s 1 -z 5x4 -f 0,0,0,0 "$name.dxf" \
     > "$out/librecad.log" 2>&1) || true
  pages=$(pdfinfo "$out/$name.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  if [ -z "$pages" ] || [ "$pages" -lt 1 ]; then
    echo "FAIL: LibreCAD did not print $name.dxf"; cat "$out/librecad.log"; status=1
  else
    echo "librecad: $name.dxf printed on $pages pages"
  fi
done
exit $status
