#!/usr/bin/env bash
# Our whole road against a peer stack on the same page: a 600 dpi colour page of 200 x 200 mm,
# five runs of each, alternating, written as TIFF to a tmpfs folder. Prints each side's MB/s, the
# ratio of the medians and the fixed cost of one scan of ours (a page of one strip, start to end).
# A benchmark: never run in CI. Usage: bench/road_vs_peer.sh [build dir] (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
prefix=$build/install
runs=5

# The peer is a stack of its own, installed only for this comparison.
if ! command -v scanimage >/dev/null; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends sane-utils >/dev/null
fi
cmake --install "$build" --prefix "$prefix" >/dev/null

out=$(mktemp -d /dev/shm/road-vs-peer.XXXXXX)
home=$(mktemp -d)
trap 'rm -rf "$out" "$home"' EXIT
export QL_SIM_LIBRARY=$prefix/lib/libql_sim.so
side=$(awk 'BEGIN { printf "%.4f", 200 / 25.4 }')

ours() {  # $1: file, then extra options
  local file=$1; shift
  HOME=$home TMPDIR=$home QL_RMPS_FOLDER=$home "$prefix/bin/twain-scan" --no-ui --sim-model sim-ccd2 \
    --sim-scene chart --mode color --resolution 600 --transfer memory "$@" -o "$file" >/dev/null
}
peer() {
  scanimage -d test --mode Color --resolution 600 -x 200 -y 200 --format=tiff >"$1"
}
now() { date +%s.%N; }
# MB/s of one run: $1 the command, $2 the file it writes.
rate() {
  local t0 t1 bytes
  t0=$(now); "$1" "$2"; t1=$(now)
  bytes=$(stat -c %s "$2")
  awk -v b="$bytes" -v a="$t0" -v z="$t1" 'BEGIN { printf "%.1f %.3f %d\n", b / (z - a) / 1e6, z - a, b }'
  rm -f "$2"
}
ourPage() { ours "$1" --frame "0,0,$side,$side"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$out/ours" ; : >"$out/peer"
for i in $(seq $runs); do
  read -r mb s b < <(rate ourPage "$out/ours.tiff"); echo "$mb" >>"$out/ours"
  printf 'ours  run %d: %8.1f MB/s  %6.3f s  %d bytes\n' "$i" "$mb" "$s" "$b"
  read -r mb s b < <(rate peer "$out/peer.tiff"); echo "$mb" >>"$out/peer"
  printf 'peer  run %d: %8.1f MB/s  %6.3f s  %d bytes\n' "$i" "$mb" "$s" "$b"
done
o=$(median <"$out/ours"); p=$(median <"$out/peer")

# The fixed cost: one scan whose page is a single strip, from process start to its end.
: >"$out/fixed"
for i in $(seq $runs); do
  t0=$(now); ours "$out/small.tiff" --frame 0,0,0.2,0.2; t1=$(now)
  awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.3f\n", z - a }' >>"$out/fixed"
done
f=$(median <"$out/fixed")

echo "median MB/s: ours $o, peer $p; ratio ours/peer $(awk -v o="$o" -v p="$p" 'BEGIN { printf "%.3f", o / p }')"
echo "fixed cost of one scan (one-strip page, median of $runs): $f s"
