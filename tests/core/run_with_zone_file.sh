#!/bin/sh
# Runs a test with the machine's zone set by its zone file (/etc/localtime, as an installer or the
# Windows zone setting sets it) instead of TZ: a private mount namespace lays the named zone's
# file over /etc/localtime for this run alone. Where the machine lets no user make one, the run
# is skipped (77).
set -u
zone="$1"
shift
if ! unshare -rm true 2>/dev/null; then
  echo "no private mount namespace here: skipped" >&2
  exit 77
fi
exec unshare -rm sh -c 'mount --bind "/usr/share/zoneinfo/$0" /etc/localtime && unset TZ && exec "$@"' "$zone" "$@"
