#!/bin/sh
# Runs a command as on a desktop where a screen reader is on: a session bus
# of its own with the accessibility bus started on it, and Qt's bridge to
# that bus turned on. Usage: with_accessibility.sh program [arguments...]
set -eu
exec dbus-run-session -- sh -c '
  # Asking the accessibility bus for its address starts it.
  if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null; then
    echo "with_accessibility.sh: the accessibility bus did not start" >&2
    exit 1
  fi
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$@"
' sh "$@"
