#!/bin/sh
# Runs a cross-built Windows test program under wine in the private prefix named by WINEPREFIX.
# The first run creates the prefix and selects wine's display-less graphics driver, so windows
# can be created on a machine without a display; wineserver is then let go so the next start
# reads that choice.
set -eu
wine="$1"
shift
wineserver="$(dirname "$wine")/wineserver"
if [ ! -f "$WINEPREFIX/.headless" ]; then
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
  "$wineserver" -w
  touch "$WINEPREFIX/.headless"
fi
exec "$wine" "$@"
