# shellcheck shell=bash disable=SC2034
# Shared by ./play and ./test: installs the Debian packages a build needs when they are missing.
# Usage: ensure_packages pkg...; ensure_web_tools (the browser tests' npm packages)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "Debian packages: all present"
        return 0
    fi
    say "Installing Debian packages: ${missing[*]}"
    local run=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            run=(sudo)
        else
            echo "error: need root or sudo to install: ${missing[*]}" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    if ! "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
        "${run[@]}" apt-get update
        "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# What building the game and its tests needs.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
                libbenchmark-dev libsqlite3-dev nlohmann-json3-dev libcairo2-dev
                libfontconfig-dev fonts-dejavu-core libsdl2-dev libsdl2-mixer-dev zlib1g-dev)
# What the leaderboard server (server/), its tests and ./play --server need.
SERVER_PACKAGES=(libcpp-httplib-dev libhiredis-dev libsodium-dev nlohmann-json3-dev zlib1g-dev redis-server
                 redis-sentinel)
# What the desktop check under a virtual screen needs.
XVFB_PACKAGES=(xvfb xauth)
# What the WebAssembly build of the core needs.
WEB_PACKAGES=(emscripten node-acorn binaryen nodejs terser)
# What the fuzz targets need: clang 14 and its runtime libraries (libFuzzer, the sanitizers).
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# What the browser tests need: Debian's Chromium, driven by playwright-core from npm.
BROWSER_PACKAGES=(chromium)

# Installs tools/web's npm packages (playwright-core, pinned in its lockfile) when node_modules is
# missing or the lockfile changed since the last install. Never downloads a browser.
ensure_web_tools() {
    local dir=tools/web
    local stamp="$dir/node_modules/.installed-lock.sha256"
    if ! command -v npm >/dev/null 2>&1; then
        ensure_packages npm
    fi
    local want
    want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        say "npm packages (tools/web): up to date"
        return 0
    fi
    say "npm packages (tools/web): npm ci"
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
    printf '%s\n' "$want" >"$stamp"
}

jobs_count() { nproc 2>/dev/null || echo 2; }
