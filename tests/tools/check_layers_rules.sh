#!/usr/bin/env bash
# Runs the layer check over small trees, each with one include that the
# rules allow or forbid, and fails when the check judges one wrongly.
set -u
check=${1:?the layer check script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case <expect ok|fail> <file> <included path>
case_tree() {
  local expect=$1 file=$2 inc=$3 tree
  tree=$(mktemp -d "$work/tree.XXXX")
  mkdir -p "$tree/$(dirname "$file")" "$tree/$(dirname "$inc")"
  printf '#pragma once\n' >"$tree/$inc"
  printf '#include "%s"\n' "$inc" >"$tree/$file"
  if "$check" "$tree" >/dev/null 2>&1; then got=ok; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "$file including $inc: expected $expect, got $got"
    failures=$((failures + 1))
  fi
}

case_tree ok   settings/prefs.cpp        json/json_readers.h
case_tree ok   json/json_readers.cpp     util/log.h
case_tree fail json/json_readers.cpp     settings/user_defaults.h
# Settings sit below the records, which read them: no record folder,
# whatever its name, may be read by settings.
case_tree fail settings/prefs.cpp        models/json/json_readers.h
case_tree fail settings/prefs.cpp        models/chat/chat_session.h
case_tree ok   models/chat/chat_session.cpp settings/user_defaults.h
case_tree fail views/chat/pane.cpp       network/api/api_chat.h
case_tree fail services/store/store.cpp  views/chat/pane.h
case_tree fail services/store/store.cpp  platform/linux/back_end.h
case_tree ok   app/desktop_services.cpp  platform/linux/back_end.h

[ "$failures" -eq 0 ] && echo "layer rules: ok"
exit $(( failures > 0 ))
