#!/usr/bin/env bash
# Our whole road against a peer stack on the same page: a 600 dpi colour page of 200 x 200 mm,
# five runs of each, alternating, written as TIFF to a tmpfs folder. Prints, each beside the peer's:
# - the whole road's MB/s (the chart scene rendered by the simulator) and the ratio of the medians;
# - the road alone: BM_Road/600 of bench/road_bench (the simulator serving a page it prepared
#   before the timing) by wall and by CPU, beside the peer's page by wall and by CPU;
# - the fixed cost: a tiny window-less scan (0.5 x 0.5 in at 75 dpi), start to end;
# - the peak memory (maximum resident set) of a 600 dpi colour letter page by memory transfer,
#   and of the same page by native transfer.
# The peer's figures come only where a peer stack is on this machine (scanimage on the PATH); without
# one, ours are printed alone.
# A benchmark: never run in CI. Usage: bench/road_vs_peer.sh [build dir] [bench build dir]
# (default build/ and build-bench/; without road_bench in the second the road alone is skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
benchBuild=${2:-$root/build-bench}
prefix=$build/install
runs=5

havePeer=; command -v scanimage >/dev/null && havePeer=1
cmake --install "$build" --prefix "$prefix" >/dev/null

out=$(mktemp -d /dev/shm/road-vs-peer.XXXXXX)
home=$(mktemp -d)
trap 'rm -rf "$out" "$home"' EXIT
export QL_SIM_LIBRARY=$prefix/lib/libql_sim.so
side=$(awk 'BEGIN { printf "%.4f", 200 / 25.4 }')

# $res and $xfer (default 600 and memory) pick the resolution and transfer of one run; $wrap, a
# command that runs the scan (the peak memory's /usr/bin/time).
# The settings go to the scan's environment by the shell itself: an `env` in between would add a
# program's start to every measured run.
wrap=()
ours() {  # $1: file, then extra options
  local file=$1; shift
  HOME="$home" TMPDIR="$home" QL_RMPS_FOLDER="$home" "${wrap[@]}" "$prefix/bin/twain-scan" --no-ui \
    --sim-model sim-ccd2 --sim-scene chart --mode color --resolution "${res:-600}" --transfer "${xfer:-memory}" \
    "$@" -o "$file" >/dev/null
}
peer() {  # $1: file, then the area (-x, -y in mm; default 200 x 200)
  local file=$1; shift
  [ $# -gt 0 ] || set -- -x 200 -y 200
  "${wrap[@]}" scanimage -d test --mode Color --resolution "${res:-600}" "$@" --format=tiff >"$file"
}
# The shell's own clock: a `date` started for each reading would be counted in the run it ends.
export LC_ALL=C
# MB/s of one run: $1 the command, $2 the file it writes.
rate() {
  local t0 t1 bytes
  t0=$EPOCHREALTIME; "$1" "$2"; t1=$EPOCHREALTIME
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
  [ -n "$havePeer" ] || continue
  read -r mb s b < <(rate peer "$out/peer.tiff"); echo "$mb" >>"$out/peer"
  printf 'peer  run %d: %8.1f MB/s  %6.3f s  %d bytes\n' "$i" "$mb" "$s" "$b"
done
o=$(median <"$out/ours"); p=$([ -n "$havePeer" ] && median <"$out/peer" || true)

# The fixed cost: a tiny window-less scan, from process start to its end, each side.
ourTiny() { res=75 ours "$1" --frame 0,0,0.5,0.5; }
peerTiny() { res=75 peer "$1" -x 13 -y 13; }  # whole millimetres, as the peer rounds
: >"$out/fixed.ours"; : >"$out/fixed.peer"
for i in $(seq $runs); do
  t0=$EPOCHREALTIME; ourTiny "$out/small.tiff"; t1=$EPOCHREALTIME
  awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.4f\n", z - a }' >>"$out/fixed.ours"
  [ -n "$havePeer" ] || continue
  t0=$EPOCHREALTIME; peerTiny "$out/small.tiff"; t1=$EPOCHREALTIME
  awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.4f\n", z - a }' >>"$out/fixed.peer"
done
fo=$(median <"$out/fixed.ours"); fp=$([ -n "$havePeer" ] && median <"$out/fixed.peer" || true)

# Peak memory: the maximum resident set (kB) of one letter page at 600 dpi, colour.
peakOf() { local wrap=(/usr/bin/time -f %M -o "$out/rss"); "$@" 2>/dev/null; cat "$out/rss"; }
letter=(--frame 0,0,8.5,11)
mo=$(peakOf ours "$out/letter.tiff" "${letter[@]}")
mn=$(xfer=native peakOf ours "$out/letter.tiff" "${letter[@]}")
mp=; [ -z "$havePeer" ] || mp=$(peakOf peer "$out/letter.tiff" -x 215.9 -y 279.4)
rm -f "$out/letter.tiff"

# The road alone: ours in one process with the simulator serving a prepared page; the peer's page
# by wall clock and by the CPU time of its process.
alone=
if [ -x "$benchBuild/bench/road_bench" ]; then
  alone=$("$benchBuild/bench/road_bench" --benchmark_filter='^BM_Road/600/' --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "name" { for (i = 1; i <= NF; ++i) col[$i] = i; next }
             $1 ~ /BM_Road\/600/ { printf "%.1f %.1f", $col["bytes_per_second"] / 1e6, $col["\"cpu_MB_per_s\""] }')
fi
: >"$out/peer.cpu"; : >"$out/peer.wall"
for i in $(seq $runs); do
  [ -n "$havePeer" ] || break
  /usr/bin/time -f '%e %U %S' -o "$out/t" scanimage -d test --mode Color --resolution 600 -x 200 -y 200 \
    --format=tiff >"$out/peer.tiff" 2>/dev/null
  bytes=$(stat -c %s "$out/peer.tiff")
  read -r e u sy <"$out/t"
  awk -v b="$bytes" -v e="$e" 'BEGIN { printf "%.1f\n", b / e / 1e6 }' >>"$out/peer.wall"
  awk -v b="$bytes" -v u="$u" -v s="$sy" 'BEGIN { c = u + s; if (c < 0.001) c = 0.001; printf "%.1f\n", b / c / 1e6 }' >>"$out/peer.cpu"
done
pw=; pc=; [ -z "$havePeer" ] || { pw=$(median <"$out/peer.wall"); pc=$(median <"$out/peer.cpu"); }

ratio() { awk -v o="$1" -v p="$2" 'BEGIN { printf "%.3f", o / p }'; }
if [ -z "$havePeer" ]; then
  echo "no peer stack on this machine (scanimage): our figures alone"
  echo "whole road, median MB/s: ours $o"
  if [ -n "$alone" ]; then
    read -r aw ac <<<"$alone"
    echo "road alone (BM_Road/600), MB/s: ours $aw by wall, $ac by CPU"
  else
    echo "road alone: no $benchBuild/bench/road_bench (configure with -DQL_BUILD_BENCH=ON)"
  fi
  echo "fixed cost of a tiny scan (0.5 x 0.5 in, 75 dpi, median of $runs): ours $fo s"
  echo "peak memory of a 600 dpi colour letter page: ours $((mo / 1024)) MB by memory transfer, $((mn / 1024)) MB by native transfer"
  exit 0
fi
echo "whole road, median MB/s: ours $o, peer $p; ratio ours/peer $(ratio "$o" "$p")"
if [ -n "$alone" ]; then
  read -r aw ac <<<"$alone"
  echo "road alone (BM_Road/600), MB/s by wall: ours $aw, peer $pw ($(ratio "$aw" "$pw")); by CPU: ours $ac, peer $pc ($(ratio "$ac" "$pc"))"
else
  echo "road alone: no $benchBuild/bench/road_bench (configure with -DQL_BUILD_BENCH=ON); peer $pw MB/s by wall, $pc by CPU"
fi
echo "fixed cost of a tiny scan (0.5 x 0.5 in, 75 dpi, median of $runs): ours $fo s, peer $fp s ($(ratio "$fp" "$fo") of ours)"
echo "peak memory of a 600 dpi colour letter page: ours $((mo / 1024)) MB by memory transfer, $((mn / 1024)) MB by native transfer; peer $((mp / 1024)) MB"
