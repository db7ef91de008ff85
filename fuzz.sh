#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz: clang, -fsanitize=fuzzer,address,undefined) and
# runs them with the seed set as starting corpus.
#   ./fuzz.sh [TARGET|all] [SECONDS]   run one target (or all, the default) for SECONDS each
#                                      (default 60); all targets run side by side
#   ./fuzz.sh TARGET FILE...           run TARGET once on each FILE (reproduce a crash)
# With FUZZ_RUNS=N set, each target instead runs N inputs from a fixed seed, so that the run
# is the same on every machine (CI uses this).
# TARGET is a fuzz/*_fuzzer.cpp name with or without "_fuzzer" (read_feed, url, ...).
# New corpus entries go to fuzz-out/TARGET/corpus, crash and leak inputs to fuzz-out/TARGET/,
# the log to fuzz-out/TARGET/log. Exits non-zero when any target found a fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
target=${1:-all}
shift || true

scripts/install-deps.sh --fuzz

# clang 16: the first clang of this system whose C++23 mode handles the library's
# std::expected. It announces an older concepts level than it implements, so the library
# would hide std::expected; the define below states the level it has.
export CC=clang-16 CXX=clang++-16
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-D__cpp_concepts=202002L -Wno-macro-redefined" \
  -DREPOWATCH_FUZZ=ON -DREPOWATCH_TESTS=OFF -DREPOWATCH_BENCH=OFF >/dev/null

all_targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  all_targets+=("${name%_fuzzer}")
done
if [[ "$target" == all ]]; then
  targets=("${all_targets[@]}")
else
  targets=("${target%_fuzzer}")
  [[ -f "fuzz/${targets[0]}_fuzzer.cpp" ]] || {
    echo "fuzz.sh: no target ${targets[0]} (have: ${all_targets[*]})" >&2; exit 2; }
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("${t}_fuzzer"); done
cmake --build build-fuzz --target "${build_targets[@]}" -j"$(nproc)" >build-fuzz/build.log 2>&1 || {
  tail -n 60 build-fuzz/build.log >&2; echo "fuzz.sh: the build failed" >&2; exit 1; }

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}

# Reproduce: run the target once on the given files.
if [[ $# -gt 0 && -e "$1" ]]; then
  exec "build-fuzz/fuzz/${targets[0]}_fuzzer" "$@"
fi
seconds=${1:-60}
if [[ -n "${FUZZ_RUNS:-}" ]]; then
  limit=(-runs="$FUZZ_RUNS" -seed=1)
  budget="$FUZZ_RUNS runs from seed 1"
else
  limit=(-max_total_time="$seconds")
  budget="${seconds}s"
fi

# Starting inputs: the real-world documents for the readers and decoders, and small hand-made
# sets under fuzz/seeds/ for texts that are not documents.
seeds_for() {
  case "$1" in
    read_feed|read_feed_paths|xml_reader|text_construct|encoding) echo tests/corpus ;;
  esac
  [[ -d "fuzz/seeds/$1" ]] && echo "fuzz/seeds/$1"
  return 0
}

pids=()
for t in "${targets[@]}"; do
  out="fuzz-out/$t"
  mkdir -p "$out/corpus"
  mapfile -t seeds < <(seeds_for "$t")
  "build-fuzz/fuzz/${t}_fuzzer" "$out/corpus" "${seeds[@]}" \
    "${limit[@]}" -max_len=65536 -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$out/" -print_final_stats=1 >"$out/log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "fuzz-out/$t/log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $t: no fault in $budget ($runs runs)"
  else
    failed+=("$t")
    echo "fuzz: $t: FAULT (log fuzz-out/$t/log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)|runtime error' \
      "fuzz-out/$t/log" | head -n 8 || true
  fi
done
echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
