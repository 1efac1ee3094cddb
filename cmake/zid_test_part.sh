#!/bin/sh
# zid_test_part.sh <part> <parts> <test command...>
# Runs every <parts>-th test function of a Qt Test, starting with the <part>-th (1-based), so that
# the parts of a long test run as processes of their own, side by side. The test lists its own
# functions: one added later falls into a part without anyone naming it.
set -eu
part="$1"
parts="$2"
shift 2
listing="$("$@" -functions)" || {
  status=$?
  printf '%s\n' "$listing"
  echo "zid_test_part.sh: listing the test functions failed ($status)" >&2
  exit "$status"
}
all="$(printf '%s\n' "$listing" | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p')"
if [ -z "$all" ]; then
  printf '%s\n' "$listing"
  echo "zid_test_part.sh: the test lists no functions" >&2
  exit 1
fi
mine="$(printf '%s\n' "$all" | awk -v part="$part" -v parts="$parts" '(NR - 1) % parts == part - 1')"
if [ -z "$mine" ]; then
  echo "zid_test_part.sh: part $part of $parts has no function (the test has $(printf '%s\n' "$all" | wc -l))"
  exit 0
fi
# shellcheck disable=SC2086 # function names are identifiers: one word each
exec "$@" $mine
