#!/bin/sh
# compress.sh SOURCE TARGET: TARGET becomes SOURCE compressed with gzip -9n
# (the best compression, no name or time stored, so the same input always
# gives the same bytes), written under a temporary name and renamed at the end.
set -eu
gzip -9n -c "$1" > "$2.tmp"
mv -f "$2.tmp" "$2"
