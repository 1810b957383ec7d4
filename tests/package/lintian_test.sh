#!/usr/bin/env bash
# Debian's own checks of the package: no error and no warning. Information
# tags are printed for the record.
set -euo pipefail
deb=$(realpath "$1"/*.deb)
# A package named by an absolute path: a bare file name can be taken for
# the name of a package to look up.
lintian --info --fail-on error,warning "$deb"
echo "lintian: no errors, no warnings"
