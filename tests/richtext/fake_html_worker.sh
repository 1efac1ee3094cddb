#!/bin/sh
# Stands in for the HTML parser's worker in the tests and answers what no worker would: a frame
# whose payload is no answer at all, then nothing more.
head -c 4 >/dev/null
printf '\023\000\000\000garbage, not a tree' >&0
exec sleep 30
