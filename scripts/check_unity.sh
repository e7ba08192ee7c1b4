#!/usr/bin/env bash
# Checks that the files compiled together in one unity translation unit do
# not share a file-local name: a name in an anonymous namespace, a static
# function or variable, or a constant at namespace scope. Two such names
# break the build at best; at worst a call in one file silently picks the
# other file's overload. Reads the unity files CMake wrote into the build
# folder, so it checks exactly what is compiled together.
#
# usage: check_unity.sh <build folder>
# Mend a clash by giving one of the names a more specific name, or by adding
# the file to the SKIP list of its kivo_unity() call, which compiles it on
# its own.
set -euo pipefail
build=${1:?usage: check_unity.sh <build folder>}

# The unity files the build compiles now (a folder may hold stale ones from
# an earlier grouping).
mapfile -t units < <(grep -ohE '[^ :$]*/Unity/unity_[^ :$]*\.cxx' "$build"/build.ninja "$build"/CMakeFiles/*.ninja 2>/dev/null |
  sort -u | while IFS= read -r f; do
    case "$f" in /*) ;; *) f=$build/$f ;; esac
    if [ -f "$f" ]; then echo "$f"; fi
  done)
if [ ${#units[@]} -eq 0 ]; then
  echo "check_unity: no unity files in $build (unity build off)"
  exit 0
fi

exec perl -e '
use strict;
use warnings;

# The file-local names a source file declares at namespace scope.
sub local_names {
    my ($path) = @_;
    open(my $fh, "<", $path) or die "check_unity: cannot read $path\n";
    local $/;
    my $text = <$fh>;
    close($fh);
    # Comments, string and character literals (raw strings included) and
    # preprocessor lines carry no declarations.
    $text =~ s{R"([^(\s]*)\((.*?)\)\1"}{""}gs;
    $text =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])*\x27}{
        my $m = $&; ($m =~ tr/\n//) ? "\n" x ($m =~ tr/\n//) : " " }gse;
    $text =~ s{^[ \t]*#(?:[^\n]*\\\n)*[^\n]*}{}gm;

    my %names;
    my @scopes;    # "ns", "anon" or "block" per open brace
    my $stmt = "";
    for my $tok ($text =~ /(\{|\}|;|[^{};]+)/g) {
        my $at_ns = !grep { $_ eq "block" } @scopes;
        if ($tok eq "{") {
            if ($at_ns && $stmt =~ /\bnamespace\s*$/) {
                push @scopes, "anon";
            } elsif ($at_ns && $stmt =~ /\bnamespace\s+[\w:]+\s*$/) {
                push @scopes, "ns";
            } else {
                note(\%names, $stmt, scalar grep { $_ eq "anon" } @scopes) if $at_ns;
                push @scopes, "block";
            }
            $stmt = "";
        } elsif ($tok eq "}") {
            pop @scopes;
            $stmt = "";
        } elsif ($tok eq ";") {
            note(\%names, $stmt, scalar grep { $_ eq "anon" } @scopes) if $at_ns;
            $stmt = "";
        } else {
            $stmt .= $tok;
        }
    }
    return %names;
}

# Records the name a namespace-scope declaration introduces when it is
# local to its file.
sub note {
    my ($names, $stmt, $in_anon) = @_;
    $stmt =~ s/\s+/ /g;
    $stmt =~ s/^ //;
    $stmt =~ s/^template ?<.*?> ?//;
    return if $stmt eq "" || $stmt =~ /^(?:using namespace|extern|friend|static_assert)\b/;
    if ($stmt =~ /^namespace (\w+) ?= ?([\w:]+)/) {
        # An alias is visible to every later file of the unit; the same
        # alias for the same namespace may be repeated.
        $names->{$1} = "namespace $2";
        return;
    }
    my $local = $in_anon || $stmt =~ /^static\b/
        || ($stmt =~ /^(?:inline )?(?:constexpr|const)\b/ && $stmt !~ /\(/);
    $local ||= $stmt =~ /^(?:constexpr|const)\b[^(]*=/;
    return unless $local;
    my $name;
    if ($stmt =~ /^(?:struct|class|union|enum(?: class| struct)?) (\w+)/) {
        $name = $1;
    } elsif ($stmt =~ /^using (\w+) ?=/) {
        $name = $1;
    } elsif ($stmt =~ /^typedef\b.*?(\w+)$/) {
        $name = $1;
    } elsif ($stmt =~ /^([^=(]*?)(\w+) ?\(/ && $1 !~ /^\s*$/) {
        $name = $2;    # a function: its name stands before the parameters
    } elsif ($stmt =~ /^([^=({\[]*?)(\w+) ?(?:=|\[|$)/) {
        $name = $2;    # a variable
    }
    $names->{$name} = "" if defined $name && $name !~ /^(?:operator|const|constexpr|auto|void|bool|int|char|double|float|long|unsigned|signed|short)$/;
}

my $failed = 0;
for my $unit (@ARGV) {
    open(my $fh, "<", $unit) or die "check_unity: cannot read $unit\n";
    my @files = map { /^#include "(.*)"/ ? ($1) : () } <$fh>;
    close($fh);
    my (%where, %kinds);
    for my $file (@files) {
        my %names = local_names($file);
        for my $name (keys %names) {
            push @{ $where{$name} }, $file;
            $kinds{$name}{ $names{$name} eq "" ? $file : $names{$name} } = 1;
        }
    }
    for my $name (sort keys %where) {
        my @in = @{ $where{$name} };
        next if keys %{ $kinds{$name} } < 2;
        $failed = 1;
        print "check_unity: \"$name\" is file-local in several files of one unit:\n";
        print "  $_\n" for @in;
    }
}
exit $failed;
' "${units[@]}"
