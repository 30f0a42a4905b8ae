#!/usr/bin/env bash
# The resampler's pixels with its vector clones (as the program has them) and
# without (the portable loops that other processors run) must be the same.
#   same_pixels.sh RESAMPLED_PIXELS RESAMPLED_PIXELS_PORTABLE
# Skipped (status 77) on a processor without AVX2: the program would pick its
# portable clone there too, and the two would not differ by anything.
set -euo pipefail

grep -qw avx2 /proc/cpuinfo || { echo "no AVX2 on this processor: its vector clone cannot run here"; exit 77; }
with_clones=$("$1")
portable=$("$2")
[ -n "$with_clones" ] || { echo "no cases printed"; exit 1; }
if ! diff <(printf '%s\n' "$with_clones") <(printf '%s\n' "$portable"); then
  echo "the vector clones and the portable loops give different pixels (< clones, > portable)"
  exit 1
fi
echo "$(wc -l <<<"$with_clones") cases, the same pixels"
