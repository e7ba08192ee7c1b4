#!/usr/bin/env bash
# Sets up the machine, builds Kivo and starts it. Arguments go to the program.
#
# When the user has configured no server ("kivo.apiTarget" in
# ~/.config/KivoIM/defaults.json), it starts the local test server's demo
# world and Kivo pointed at it, in a private profile under build/demo-profile
# (its own settings, data, cache and secrets file: the user's real settings
# and keyring are left alone). `--second` opens a second Kivo as the other
# demo account in a profile of its own, beside a running first one.
# `--fresh` starts from an empty profile without the demo session, so the
# login screen shows (password login: demo / demo123).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

second=0
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --second) second=1 ;;
    --fresh) fresh=1 ;;
    *) break ;;
  esac
  shift
done

bash scripts/setup.sh

user_defaults="${XDG_CONFIG_HOME:-$HOME/.config}/KivoIM/defaults.json"
configured=0
if [ -f "$user_defaults" ] && grep -q '"kivo.apiTarget"' "$user_defaults"; then
  configured=1
fi

if [ "$configured" = 1 ] && [ "$second" = 0 ] && [ "$fresh" = 0 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target kivo
  exec ./build/release/src/kivo "$@"
fi

# The demo: the release build with the local test server beside it.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target kivo kivo-fakezorq
kivo="$root/build/release/src/kivo"
fakezorq="$root/build/release/tests/kivo-fakezorq"

demo="$root/build/demo-profile"
mkdir -p "$demo"
chmod 700 "$demo"
server_file="$demo/server"

# One demo server serves both windows; start it unless it runs already.
server_url=""
if [ -f "$server_file" ]; then
  read -r server_pid server_url <"$server_file" || true
  if ! kill -0 "${server_pid:-0}" 2>/dev/null; then server_url=""; fi
fi
started_pid=""
if [ -z "$server_url" ]; then
  log="$demo/fakezorq.log"
  "$fakezorq" >"$log" 2>&1 &
  started_pid=$!
  for _ in $(seq 1 100); do
    server_url="$(sed -n 's/^kivo-fakezorq listening on \(http[^ ]*\).*/\1/p' "$log" | head -n1)"
    [ -n "$server_url" ] && break
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$server_url" ]; then
    echo "run.sh: the demo server did not start; see $log" >&2
    kill "$started_pid" 2>/dev/null || true
    exit 1
  fi
  echo "$started_pid $server_url" >"$server_file"
  trap 'kill "$started_pid" 2>/dev/null || true; rm -f "$server_file"' EXIT
fi

if [ "$second" = 1 ]; then
  profile="$demo/second"
  account="lilei"
  password="lilei123"
  token="lilei-session-token"
else
  profile="$demo/first"
  account="demo"
  password="demo123"
  token="demo-session-token"
fi
if [ "$fresh" = 1 ]; then
  profile="$profile-fresh"
  rm -rf "$profile"
fi
mkdir -p "$profile/config/KivoIM" "$profile/data" "$profile/cache" "$profile/runtime"
chmod 700 "$profile" "$profile/runtime"
# The profile's settings: the demo server's address, for the API and for
# pictures and files alike, and a recorded walk as the position source.
printf '{ "kivo.apiTarget": "%s", "kivo.resTarget": "%s", "kivo.location.nmeaFile": "%s" }\n' \
  "$server_url" "$server_url" "$root/resources/location/demo.nmea" \
  >"$profile/config/KivoIM/defaults.json"
chmod 600 "$profile/config/KivoIM/defaults.json"
# A fresh profile starts signed in with the demo server's session for the
# account, as after a login; logging out and in again works as usual.
secrets="$profile/config/KivoIM/secrets.json"
if [ "$fresh" = 0 ] && [ ! -f "$secrets" ]; then
  (umask 077 && printf '{ "zorq_cookie": "%s" }\n' "$token" >"$secrets")
fi

echo "No Zorq server configured: Kivo runs against the demo server at $server_url as \"$account\" (password $password), profile $profile."
# The web engine will not run its sandbox as root, and a call's page would
# not load: for this demo run alone the sandbox is turned off. Kivo itself
# never turns it off.
demo_env=()
if [ "$(id -u)" = 0 ]; then
  demo_env+=(QTWEBENGINE_DISABLE_SANDBOX=1)
  echo "Running as root: the web engine's sandbox is off for this demo run, so that calls work."
fi
# The secrets stay in the profile's file, never in the user's keyring. The
# session bus stays the user's: a screen reader finds Kivo through it, and
# notifications reach the desktop. (Its default address lies in the real
# runtime folder, which the profile replaces.)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
  demo_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus")
fi
env "${demo_env[@]}" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
  XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime" \
  KIVO_SECRETS_FILE="$secrets" \
  "$kivo" "$@"
