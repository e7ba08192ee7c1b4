#!/usr/bin/env bash
# Fails when an include points up the layer stack. Between the libraries:
#   kivo_ui (app, views) -> kivo_services (services, platform) -> kivo_core
# and inside kivo_core, in this order from the bottom, each part may include
# only itself and the parts below it:
#   util, models/json, settings, crypto, config, models (the record areas),
#   storage, network
# Besides, the views never include the network part (they reach the server
# through a store), and the record areas (models/<area>, models/json aside)
# include each other without a circle.
set -u
src=${1:-$(dirname "$0")/../src}
cd "$src" || exit 2

layer_of() {
  case "$1" in
    util/*) echo 0 ;;
    models/json/*) echo 1 ;;
    settings/*) echo 2 ;;
    crypto/*) echo 3 ;;
    config/*) echo 4 ;;
    models/*) echo 5 ;;
    storage/*) echo 6 ;;
    network/*) echo 7 ;;
    services/* | platform/*) echo 8 ;;
    app/* | views/*) echo 9 ;;
    *) echo -1 ;;
  esac
}

status=0
while IFS= read -r file; do
  own=$(layer_of "$file")
  [ "$own" -ge 0 ] || continue
  while IFS= read -r inc; do
    target=$(layer_of "$inc")
    if [ "$target" -gt "$own" ]; then
      echo "$file includes \"$inc\", which lies above it"
      status=1
    fi
  done < <(sed -nE 's/^\s*#\s*include\s*"([^"]+)".*/\1/p' "$file")
  if [ "$own" -le 7 ] && grep -qE '#include\s*<Qt(Gui|Widgets|WebEngine[A-Za-z]*|Multimedia[A-Za-z]*)' "$file"; then
    echo "$file (core) includes a GUI module"
    status=1
  fi
  if [ "$own" -eq 8 ] && grep -qE '#include\s*<QtWidgets' "$file"; then
    echo "$file (services) includes Qt Widgets"
    status=1
  fi
  case "$file" in
    views/*)
      if grep -qE '^\s*#\s*include\s*"network/' "$file"; then
        echo "$file (a view) includes the network part; views reach the server through a store"
        status=1
      fi
      ;;
  esac
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sed 's|^\./||' | sort)

# The record areas: one edge "area other" per include of another area.
area_edges() {
  find models -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while IFS= read -r file; do
    own=${file#models/}
    own=${own%%/*}
    [ "$own" = json ] && continue
    sed -nE 's/^\s*#\s*include\s*"models\/([a-z_]+)\/.*/\1/p' "$file" | while IFS= read -r other; do
      [ "$other" = json ] || [ "$other" = "$own" ] || echo "$own $other"
    done
  done | sort -u
}
edges=$(area_edges)
if [ -n "$edges" ] && ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "${loop:-}" ]; then
  echo "the record areas include each other in a circle:"
  printf '%s\n' "$loop" | sed -nE 's/^tsort: //p'
  echo "area includes: $(printf '%s\n' "$edges" | tr '\n' ';')"
  status=1
fi
[ $status -eq 0 ] && echo "layers: ok"
exit $status
