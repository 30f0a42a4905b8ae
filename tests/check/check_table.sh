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
}

# expect NAME STATUS LINE...: each LINE must begin one line of the output.
expect() {
  local name=$1 want=$2 status=0 out line
  shift 2
  out=$("${runner[@]}" "$check" "$dir" 2>&1) || status=$?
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
  'slides: 1..2 in this order, then from 1 again' \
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
expect "no slide 1" 1 'slides: none: 1.jpg is missing' "slide 1: error box: Unable to open file \"$dir/1.jpg\"." \
  "never shown: slide 2 ($dir/2.jpg), after the gap at 1"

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
expect "negative interval" 1 'interval: error box: No timers available.'

fresh
rm "$dir/time.cfg"
expect "no interval file" 1 'interval: error box: File not found.'

fresh
printf '  0x3A98\r\n' >"$dir/time.cfg"
expect "interval with a base prefix" 0 'interval: 15000 ms'

fresh
printf '0\n' >"$dir/time.cfg"
cp "$png" "$dir/2.jpg"  # never loaded: slide 1 stays
expect "interval 0" 0 'interval: 0: stays on slide 1' 'slide 2: not shown: the interval 0 keeps slide 1' \
  'verdict: the show will run without an error box'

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
' "$json"; then
  echo "ok: json of the default folder"
else
  failures=$((failures + 1))
  echo "[json] status $status: $json"
fi

for usage in "--size 1920" "--size 0x600" "--bogus" "a b"; do
  status=0
  # shellcheck disable=SC2086
  "$check" $usage >/dev/null 2>&1 || status=$?
  if [ "$status" = 2 ]; then echo "ok: bad usage $usage"; else failures=$((failures + 1)); echo "[usage] $usage: $status"; fi
done

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
