#!/bin/sh
# Renders an installed manual page as man(1) does and fails on any warning
# of groff's (-ww turns on every one) or of man's, then looks for the parts
# a reader needs.
#   check_manual_page.sh PAGE.gz PROGRAM
set -eu
page=$1 program=$2
[ -f "$page" ] || { echo "not installed: $page"; exit 1; }
gzip -t "$page"

warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "groff warns about $page:"; echo "$warnings"; exit 1; }

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$errors" | tr -s ' ')
[ ! -s "$errors" ] || { echo "man warns about $page:"; cat "$errors"; exit 1; }

for wanted in "$program - show which modules" SYNOPSIS PRESENTATIONS KEYS "EXIT STATUS" ENVIRONMENT FILES \
    WAYLAND_DISPLAY /proc/pid/maps Ctrl+Q; do
    printf '%s\n' "$rendered" | grep -qF -- "$wanted" || { echo "$page renders without \"$wanted\""; exit 1; }
done
echo "$page renders without warnings"
