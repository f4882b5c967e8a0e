#!/bin/sh
# Checks that every tracked .cpp, .h and .c file is formatted as the
# checked-in .clang-format says; prints clang-format's own warning for each
# line that is not, and how to fix them all.
#
# Usage: tools/check-format.sh [source root]. Exit 1 when a file is not
# formatted, 2 when clang-format or the file list cannot be had.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed (tools/debian-packages.txt lists it)" >&2
    exit 2
fi
# The checkout may belong to another user than the one running the tests.
if ! files=$(git -c safe.directory='*' ls-files -- '*.cpp' '*.h' '*.c'); then
    echo "check-format: $root is not a git checkout; the tracked files are unknown" >&2
    exit 2
fi
if [ -z "$files" ]; then
    echo "check-format: no tracked .cpp, .h or .c files under $root" >&2
    exit 2
fi
count=$(printf '%s\n' "$files" | wc -l)
# Files are passed as they are listed, one a line; the tree has no names
# with spaces.
if printf '%s\n' "$files" | xargs clang-format --style=file --dry-run --Werror; then
    echo "check-format: $count files formatted as .clang-format says ($(clang-format --version))"
else
    echo "check-format: reformat with: make format (clang-format -i on the files named above)" >&2
    exit 1
fi
