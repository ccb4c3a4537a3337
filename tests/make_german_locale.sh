#!/usr/bin/env bash
# Makes the German locale de_DE.UTF-8 in the folder given (for LOCPATH), so that the
# tests can run under it on a machine that has none installed. Debian's `locales` package
# holds the sources. A locale already made is kept.
set -u
dir=$1
[ -f "$dir/de_DE.UTF-8/LC_NUMERIC" ] && exit 0
mkdir -p "$dir"
if ! localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" 2>"$dir/localedef.log"; then
    # localedef also fails on warnings; what counts is whether the locale is there.
    [ -f "$dir/de_DE.UTF-8/LC_NUMERIC" ] ||
        echo "warning: no German locale could be made (is Debian's locales installed?): $(cat "$dir/localedef.log")" >&2
fi
exit 0
