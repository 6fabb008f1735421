#!/usr/bin/env bash
# The packaged man pages render at 80 columns without a single warning, and the renderer's page
# documents every option its --help names, its exit status and its file formats.
set -euo pipefail
source "$(dirname "$0")/package-env.sh"

require_tools man

pages="$root/usr/share/man/man1"
for page in norvane-render.1.gz norvane.1.gz; do
    [ -f "$pages/$page" ] || fail "no $page in the package"
    MANWIDTH=80 man --warnings -l "$pages/$page" >"$work/$page.txt" 2>"$work/$page.warnings" \
        || fail "man cannot render $page: $(cat "$work/$page.warnings")"
    [ ! -s "$work/$page.warnings" ] || fail "man warns on $page: $(cat "$work/$page.warnings")"
    [ -s "$work/$page.txt" ] || fail "$page renders empty"
    echo "ok: $page renders without warnings"
done

text="$work/norvane-render.1.gz.txt"
options="$(HOME="$work" "$root/usr/bin/norvane-render" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
[ "$(wc -l <<<"$options")" -ge 15 ] || fail "--help names too few options: $options"
missing=()
for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$text" || missing+=("$option")
done
((${#missing[@]} == 0)) || fail "the man page does not document ${missing[*]}"
for section in SYNOPSIS OPTIONS 'EXIT STATUS' 'FILE FORMATS' EXAMPLES; do
    grep -q "^[A-Z ]*$section" "$text" || fail "the man page has no $section section"
done
echo "ok: norvane-render.1 documents all $(wc -l <<<"$options") options of --help"
