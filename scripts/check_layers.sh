#!/usr/bin/env bash
# Fails when an include points up the layer stack:
#   kivo_ui (app, views) -> kivo_services (services, platform) -> kivo_core (the rest)
set -u
src=${1:-$(dirname "$0")/../src}
cd "$src" || exit 2
status=0
core_dirs="models config network crypto storage"
for d in $core_dirs; do
  [ -d "$d" ] || continue
  hits=$(grep -rnE '#include\s*[<"](services|platform|app|views)/|#include\s*<Qt(Gui|Widgets|WebEngine[A-Za-z]*|Multimedia[A-Za-z]*)' "$d" || true)
  if [ -n "$hits" ]; then echo "core includes a higher layer or a GUI module:"; echo "$hits"; status=1; fi
done
for d in services platform; do
  [ -d "$d" ] || continue
  hits=$(grep -rnE '#include\s*[<"](app|views)/|#include\s*<QtWidgets' "$d" || true)
  if [ -n "$hits" ]; then echo "services include the UI layer:"; echo "$hits"; status=1; fi
done
[ $status -eq 0 ] && echo "layers: ok"
exit $status
