#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when they are missing. Runs as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev fonts-quattrocento fonts-urw-base35 fonts-dejavu-core
  qt6-base-dev qt6-svg-dev
  locales
  # checking the outputs in the tests: PDF pages and DXF readers
  poppler-utils python3-ezdxf librecad xvfb xauth
  # Qt's own texts (buttons, print, file and calendar dialogs) in the operator's language
  qt6-translations-l10n
  # checking the desktop entry and the layout files' MIME type
  desktop-file-utils shared-mime-info libxml2-utils
  # printing through a real print queue: a private CUPS server with a PDF queue
  cups cups-client printer-driver-cups-pdf
  # the shared stock: the PostgreSQL client library, and a private server for its tests
  libpq-dev postgresql
)

# The fuzz targets also need clang and its libFuzzer runtime.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma locale and a point locale for the number tests.
need_locales=()
for l in it_IT.UTF-8 en_US.UTF-8; do
  norm=$(echo "$l" | tr 'A-Z' 'a-z' | tr -d '-')
  if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-' | grep -qx "$norm"; then
    need_locales+=("$l")
  fi
done
if [ ${#need_locales[@]} -gt 0 ]; then
  echo "Generating locales: ${need_locales[*]}"
  for l in "${need_locales[@]}"; do
    if ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
  done
  as_root locale-gen >/dev/null
fi
