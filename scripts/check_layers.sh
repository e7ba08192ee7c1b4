#!/usr/bin/env bash
# Fails when an include points up the layer stack. Between the libraries:
#   kivo_ui (app, then views) -> kivo_services (services, platform) -> kivo_core
# Inside kivo_ui the app is on top: it builds and wires the views, and no
# view includes it.
# Inside kivo_core, in this order from the bottom, each part may include
# only itself and the parts below it:
#   util, json, settings, crypto, config, models (the record areas),
#   storage, network
# so settings, which records, config and crypto read, reads no record
# folder: the shared JSON readers it needs live in json/, beside util.
# Besides, the views never include the network part (they reach the server
# through a store), and the record areas (models/<area>)
# include each other without a circle. The Linux back-ends (platform/linux)
# are chosen by the app: only the app, the program's entry (main.cpp) and
# the back-ends themselves include them; services take them through the
# interfaces in platform/.
# One pass in perl: a process per include made the check take minutes.
set -u
src=${1:-$(dirname "$0")/../src}
cd "$src" || exit 2

status=0
find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sed 's|^\./||' | sort |
  perl -e '
use strict;
use warnings;

sub layer_of {
    local $_ = shift;
    return 0 if m{^util/};
    return 1 if m{^json/};
    return 2 if m{^settings/};
    return 3 if m{^crypto/};
    return 4 if m{^config/};
    return 5 if m{^models/};
    return 6 if m{^storage/};
    return 7 if m{^network/};
    return 8 if m{^(?:services|platform)/};
    return 9 if m{^views/};
    return 10 if m{^app/};
    return -1;
}

my $status = 0;
while (my $file = <STDIN>) {
    chomp $file;
    my $own = layer_of($file);
    open(my $fh, "<", $file) or die "cannot read $file\n";
    my @lines = <$fh>;
    close($fh);
    if ($file !~ m{^(?:app|platform/linux)/} && $file ne "main.cpp") {
        for (@lines) {
            next unless /^\s*#\s*include\s*"(platform\/linux\/[^"]+)"/;
            print "$file includes \"$1\"; only the app chooses the Linux back-ends\n";
            $status = 1;
        }
    }
    next if $own < 0;
    for (@lines) {
        next unless /^\s*#\s*include\s*"([^"]+)"/;
        my $inc = $1;
        if (layer_of($inc) > $own) {
            print "$file includes \"$inc\", which lies above it\n";
            $status = 1;
        }
    }
    if ($own <= 7 && grep { /#include\s*<Qt(Gui|Widgets|WebEngine[A-Za-z]*|Multimedia[A-Za-z]*)/ } @lines) {
        print "$file (core) includes a GUI module\n";
        $status = 1;
    }
    if ($own == 8 && grep { /#include\s*<QtWidgets/ } @lines) {
        print "$file (services) includes Qt Widgets\n";
        $status = 1;
    }
    if ($file =~ m{^views/} && grep { /^\s*#\s*include\s*"network\// } @lines) {
        print "$file (a view) includes the network part; views reach the server through a store\n";
        $status = 1;
    }
}
exit $status;
' || status=1

# The record areas: one edge "area other" per include of another area.
area_edges() {
  find models -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort |
    xargs -r grep -HE '^\s*#\s*include\s*"models/[a-z_]+/' |
    sed -nE 's|^models/([a-z_]+)/[^:]*:\s*#\s*include\s*"models/([a-z_]+)/.*|\1 \2|p' |
    awk '$1 != $2' | sort -u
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
