#!/usr/bin/env bash
# Installs what is missing, builds build/repowatch when its sources changed, then runs it with
# the options given. Build output goes to build/build.log so that the tool's own standard
# output, standard error and exit status are all the caller sees.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
mkdir -p "$here/build"
log="$here/build/build.log"
if ! { [[ -f "$here/build/CMakeCache.txt" ]] || cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release; } >"$log" 2>&1 \
   || ! cmake --build "$here/build" --target repowatch -j"$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log: $log)" >&2
  exit 1
fi
exec "$here/build/repowatch" "$@"
