#!/usr/bin/env bash
# The leaderboard load test: starts redis-server and merge-trails-server on free loopback ports
# in a temporary directory, fills today's daily board with PLAYERS players (default 1,000,000)
# from THREADS client threads (default 4), prints the figures, and stops both by their pids.
#   server/load/run.sh [PLAYERS] [THREADS]      (after a build into build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
players=${1:-1000000}
threads=${2:-4}
bin=build/server
dir=$(mktemp -d)
redis_pid=""
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server --port "$port" --bind 127.0.0.1 --dir "$dir" --daemonize no --appendonly yes \
    --appendfsync everysec --save '' --lazyfree-lazy-expire yes >"$dir/redis.log" 2>&1 &
redis_pid=$!
until redis-cli -p "$port" ping >/dev/null 2>&1; do sleep 0.1; done
"$bin/merge-trails-server" --listen 127.0.0.1:0 --redis "127.0.0.1:$port" >"$dir/server.log" 2>&1 &
server_pid=$!
until [ -s "$dir/server.log" ]; do sleep 0.1; done
url=$(head -n 1 "$dir/server.log")
"$bin/merge-trails-leaderboard-load" --server "$url" --redis "127.0.0.1:$port" --players "$players" --threads "$threads"
echo "Redis memory: $(redis-cli -p "$port" info memory | grep '^used_memory_human' | cut -d: -f2 | tr -d '\r')"
