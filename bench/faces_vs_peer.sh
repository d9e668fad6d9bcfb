#!/usr/bin/env bash
# The engine's face detector beside a peer cascade detector on the same photo set and sizes
# (0.3 to 12 megapixels), each on one core: faces found, false faces, and the time for the set.
# The peer is the frontal-face cascade and detector of the Debian photo package (python3-skimage,
# which scripts/setup installs); without it ours is printed alone.
# A benchmark: never run in CI. Usage: bench/faces_vs_peer.sh [bench build dir] (default
# build-bench/, configured with -DQL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
benchBuild=${1:-$root/build-bench}
bench=$(find "$benchBuild" -name engine_face_bench -type f -perm -u+x | head -1)
[ -n "$bench" ] || { echo "no engine_face_bench in $benchBuild: build the benchmarks first" >&2; exit 2; }
core=$(taskset -cp $$ | awk -F': ' '{ split($2, a, /[,-]/); print a[1] }')

echo "ours (BM_FacePhotos, one core):"
taskset -c "$core" "$bench" --benchmark_filter='BM_FacePhotos' --benchmark_counters_tabular=true |
  awk '/^BM_FacePhotos\//'
if /usr/bin/python3 -c 'import skimage.feature' 2>/dev/null; then
  echo "peer (one core):"
  OMP_NUM_THREADS=1 taskset -c "$core" /usr/bin/python3 "$root/bench/faces_vs_peer.py" 0.3 1 3 6 10 12
else
  echo "no peer: python3-skimage is not installed"
fi
