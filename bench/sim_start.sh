#!/usr/bin/env bash
# Whole-process cost of the headless game: process start to `start; run 0.3; state` printed.
# Needs hyperfine (Debian package `hyperfine`) and a built tree (./test or ./play).
set -euo pipefail
cd "$(dirname "$0")/.."
sim=build/frontends/headless/merge-trails-sim
[ -x "$sim" ] || { echo "build first: ./test" >&2; exit 1; }
hyperfine -N --warmup 5 "sh -c 'printf \"start\\nrun 0.3\\nstate\\n\" | $sim > /dev/null'"
