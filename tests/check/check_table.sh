#!/usr/bin/env bash
# vitrana-check over small folders made for each outcome: its exit status
# and the lines that matter. Runs inside the test sandbox, in a private view
# of its own, since it places and removes /etc/orvela_version.
#   check_table.sh VITRANA_CHECK SOURCE_DIR
set -euo pipefail

check=$1
source_dir=$2
[ "${VITRANA_SANDBOX-}" = 1 ] || { echo "check_table: run inside scripts/sandbox" >&2; exit 1; }
if [ "${3-}" != --private ]; then
  exec unshare --mount --propagation private -- "$0" "$check" "$source_dir" --private
fi
"$source_dir/scripts/sandbox" --fresh-view

work=$(mktemp -d /tmp/vitrana-check-table.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Pictures: a small colour picture, coded the ways the cases need.
python3 -c '
import sys
w, h = 64, 48
pixels = b"".join(bytes((x * 4, y * 5, 90)) for y in range(h) for x in range(w))
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w, h) + pixels)
' >"$work/picture.ppm"
cjpeg -quality 90 "$work/picture.ppm" >"$work/baseline.jpg"
cjpeg -progressive "$work/picture.ppm" >"$work/progressive.jpg"
cjpeg -grayscale "$work/picture.ppm" >"$work/gray.jpg"
cjpeg -arithmetic "$work/picture.ppm" >"$work/arithmetic.jpg"
png=$source_dir/resources/logo.png

failures=0
dir=
runner=()
options=()

# A folder that the show runs without a box: marker, interval 300, two
# baseline slides.
fresh() {
  dir=$(mktemp -d "$work/case.XXXXXX")
  chmod 755 "$dir"
  printf '12.4\n' >/etc/orvela_version
  printf '300\n' >"$dir/time.cfg"
  cp "$work/baseline.jpg" "$dir/1.jpg"
  cp "$work/baseline.jpg" "$dir/2.jpg"
  runner=()
  options=()
}

# expect NAME STATUS LINE...: each LINE must begin one line of the output.
expect() {
  local name=$1 want=$2 status=0 out line
  shift 2
  out=$("${runner[@]}" "$check" "${options[@]}" "$dir" 2>&1) || status=$?
  local ok=1
  [ "$status" = "$want" ] || { ok=0; echo "[$name] exit status $status, expected $want"; }
  for line in "$@"; do
    awk -v l="$line" 'index($0, l) == 1 { found = 1 } END { exit !found }' <<<"$out" ||
      { ok=0; echo "[$name] missing line: $line"; }
  done
  if [ "$ok" = 1 ]; then
    echo "ok: $name"
  else
    failures=$((failures + 1))
    printf '%s\n' "--- output of $name:" "$out" "---"
  fi
}

fresh
cp "$work/progressive.jpg" "$dir/3.jpg"
cp "$work/gray.jpg" "$dir/4.jpg"
expect "good folder" 0 \
  'marker: /etc/orvela_version present: the badge shows the version "12.4"' \
  'interval: 300 ms' \
  'slides: 1..4 in this order, then from 1 again' \
  'slide 1: shown: 64x48 baseline colour, loads in ' \
  'slide 3: shown: 64x48 progressive colour, loads in ' \
  'slide 4: shown: 64x48 baseline grayscale, loads in ' \
  'verdict: the show will run without an error box'

fresh
cp "$png" "$dir/2.jpg"
cp "$work/baseline.jpg" "$dir/4.jpg"
cp "$work/baseline.jpg" "$dir/12.jpg"
cp "$work/baseline.jpg" "$dir/04.jpg"  # not a slide name: never read
expect "gap and a PNG under .jpg" 1 \
  'slides: 1 only: every tick opens an error box for slide 2' \
  'slide 2: error box: Wrong image format.' \
  "never shown: slide 4 ($dir/4.jpg), after the gap at 3" \
  "never shown: slide 12 ($dir/12.jpg), after the gap at 3" \
  'verdict: the show will open an error box: slide 2'

fresh
cp "$work/arithmetic.jpg" "$dir/2.jpg"
expect "arithmetic coding" 1 'slide 2: error box: JPEG error.'

fresh
: >"$dir/2.jpg"
expect "empty slide" 0 'slide 2: shown empty: 0 bytes' 'verdict: the show will run without an error box'

fresh
chmod 000 "$dir/2.jpg"
runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
expect "unreadable slide" 1 "slide 2: error box: Unable to open file \"$dir/2.jpg\"." \
  'slide 1: shown: 64x48 baseline colour'

fresh
rm "$dir/2.jpg"
mkdir "$dir/2.jpg"
expect "directory at a slide path" 1 "slide 2: error box: Unable to open file \"$dir/2.jpg\"."

fresh
rm "$dir/1.jpg"
cp "$work/baseline.jpg" "$dir/3.jpg"
expect "no slide 1: the first tick shows 2, each wrap fails" 1 \
  'slides: error box at 1, 2..3 in this order, then from 1 again' \
  "slide 1: error box: Unable to open file \"$dir/1.jpg\"." 'slide 2: shown: 64x48' 'slide 3: shown: 64x48'

# The order as failures change it.
fresh
rm "$dir/2.jpg"
expect "only slide 1: each tick fails at slide 2" 1 \
  'slides: 1 only: every tick opens an error box for slide 2' \
  "slide 2: error box: Unable to open file \"$dir/2.jpg\"." 'verdict: the show will open an error box: slide 2'

fresh
cp "$png" "$dir/2.jpg"
cp "$work/baseline.jpg" "$dir/3.jpg"
cp "$work/baseline.jpg" "$dir/5.jpg"
expect "a failing slide 2 holds the show at slide 1" 1 \
  'slides: 1 only: every tick opens an error box for slide 2' \
  "never shown: slide 3 ($dir/3.jpg), the show never gets past slide 2, which fails on every tick" \
  "never shown: slide 5 ($dir/5.jpg), after the gap at 4"

fresh
cp "$png" "$dir/3.jpg"
cp "$work/baseline.jpg" "$dir/4.jpg"
mkdir "$dir/5.jpg"
: >"$dir/6.jpg"
expect "failing slides further on are passed over" 1 \
  'slides: 1..2, error box at 3, 4, error box at 5, 6 in this order, then from 1 again' \
  'slide 3: error box: Wrong image format.' "slide 5: error box: Unable to open file \"$dir/5.jpg\"." \
  'slide 6: shown empty' 'verdict: the show will open an error box: slide 3, slide 5'

fresh
rm /etc/orvela_version
expect "missing marker" 1 'marker: /etc/orvela_version missing: the show will refuse to run' \
  'verdict: the show will refuse to run: Необходима ОС Orvela Linux!'

fresh
rm /etc/orvela_version
mkdir /etc/orvela_version
expect "marker is a directory" 1 'marker: /etc/orvela_version present, unreadable: error box: Access denied.'
rmdir /etc/orvela_version

fresh
printf '15 000\n' >"$dir/time.cfg"
expect "bad interval" 1 'interval: error box: "15 000" is an invalid integer.' \
  'verdict: the show will open an error box: the interval'

fresh
printf -- '-5\n' >"$dir/time.cfg"
expect "negative interval" 1 'interval: error box: No timers available.' \
  'slides: none: the slide timer is stopped' "never shown: slide 1 ($dir/1.jpg), the slide timer is stopped"

fresh
rm "$dir/time.cfg"
rm "$dir/1.jpg"
# Start-up ends before slide 1, so only the wrap's load of it fails.
expect "no interval file" 1 'interval: error box: File not found.' \
  'slides: error box at 1, 2 in this order, then from 1 again' \
  'verdict: the show will open an error box: the interval, slide 1'

fresh
printf '  0x3A98\r\n' >"$dir/time.cfg"
expect "interval with a base prefix" 0 'interval: 15000 ms'

fresh
printf '0\n' >"$dir/time.cfg"
cp "$png" "$dir/2.jpg"  # never loaded: slide 1 stays
expect "interval 0" 0 'interval: 0: stays on slide 1' 'slides: 1 only: the interval 0 keeps it' \
  "never shown: slide 2 ($dir/2.jpg), the interval 0 keeps slide 1" 'verdict: the show will run without an error box'

# The default folder, and the form for scripts.
fresh
mkdir -p /opt/marvio
cp "$dir"/* /opt/marvio/
cp "$png" /opt/marvio/2.jpg
status=0
json=$("$check" --json --size 800x600) || status=$?
if [ "$status" = 1 ] && python3 -c '
import json, sys
d = json.loads(sys.argv[1])
assert d["directory"] == "/opt/marvio/", d["directory"]
assert d["screen"] == {"width": 800, "height": 600}
assert d["marker"]["version"] == "12.4"
assert d["interval"] == {"outcome": "interval", "milliseconds": 300, "error_box": None}
assert [s["outcome"] for s in d["slides"]] == ["shown", "error_box"]
assert d["slides"][1]["error_box"] == "Wrong image format."
assert d["slides"][0]["memory_bytes"] >= 800 * 600 * 4
assert d["verdict"]["outcome"] == "error_box"
assert d["decode_budget_bytes"] > 0
assert d["order"]["text"] == "1 only: every tick opens an error box for slide 2", d["order"]
assert d["order"]["start"] == {"number": 1, "outcome": "shown"}
turn = d["order"]["ticks"][d["order"]["repeat_from"]:]
assert turn and all(t == {"number": 2, "outcome": "error_box"} for t in turn), d["order"]
assert d["slides"][0]["over_half_budget"] is False
' "$json"; then
  echo "ok: json of the default folder"
else
  failures=$((failures + 1))
  echo "[json] status $status: $json"
fi

# The decode budget is half the machine's memory, whatever is free: a made-up
# /proc/meminfo of 40 MB, nearly none of it available, gives 20.5 MB. At
# 2560x1600 a slide needs its 16.4 MB screen image, more than half of that:
# shown, with a warning; at 3000x2000, 24 MB: refused.
printf 'MemTotal:          40000 kB\nMemFree:             100 kB\nMemAvailable:        100 kB\n' >"$work/meminfo"
mount --bind "$work/meminfo" /proc/meminfo
fresh
options=(--size 1920x1080)
expect "within half the budget" 0 "decode budget: 20.5 MB a slide (half this machine's memory, at most 1 GiB)" \
  'slide 1: shown: 64x48 baseline colour' 'slide 2: shown: 64x48 baseline colour'
if grep -q warning <<<"$("$check" "${options[@]}" "$dir")"; then
  failures=$((failures + 1))
  echo "[within half the budget] a warning"
fi
fresh
options=(--size 2560x1600)
expect "over half the budget" 0 'slide 1: shown: 64x48 baseline colour, loads in ' \
  'slide 1: warning: needs more than half the decode budget: a screen with less memory may refuse it' \
  'slide 2: warning: needs more than half the decode budget'
fresh
options=(--size 3000x2000)
expect "over the budget" 1 'slide 1: error box: JPEG error.'
umount /proc/meminfo

for usage in "--size 1920" "--size 0x600" "--bogus" "a b"; do
  status=0
  # shellcheck disable=SC2086
  "$check" $usage >/dev/null 2>&1 || status=$?
  if [ "$status" = 2 ]; then echo "ok: bad usage $usage"; else failures=$((failures + 1)); echo "[usage] $usage: $status"; fi
done

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
