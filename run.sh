#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program directory and
# starts the program. Without a display it shows the headless demo instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
program=build/program

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Started in its own folder, as a desktop shortcut starts it: the stock
  # report template (Vorna.ini, "StampaMag") is found from there.
  cd "$program"
  exec ./vorna
fi

echo "No display to open the program on: showing the command-line demo instead."
scripts/demo.sh "$program"
