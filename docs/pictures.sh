#!/usr/bin/env bash
# Takes the README's pictures anew with the game's own commands: the simulator's `shot` (a
# 540 x 960 picture of what the screen shows) and the desktop window's --screenshot under Xvfb.
# Run from the top of the tree after a build (build/).
set -euo pipefail
sim=build/frontends/headless/merge-trails-sim
out=docs

# A returning player on level 12 with 37 coins; the day's daily challenge is open.
start='now 2026-12-22T08:00:00Z
seed 7
pref update 8
pref rated 1
pref lvl 12
pref coins 37'

# Home.
"$sim" <<<"$start
start
run 2
shot $out/home.png"

# Play, mid-resolution: a trail lifted (2 -> empty -> empty -> 2); the lift that leaves no
# further trail sends the block on its way.
"$sim" <<<"$start
start
run 2
tap 8
run 3
down 1
move 2
move 3
move 4
up
run 0.3
shot $out/level.png"

# Night: a trail under the finger (tap 2 at home turns the night theme on).
"$sim" <<<"$start
start
run 2
tap 2
run 0.5
tap 8
run 3
down 1
move 2
move 3
move 4
run 0.1
shot $out/night.png"

# The daily challenge at full size.
"$sim" <<<"$start
start
run 2
tap 0.27
run 3
shot $out/daily.png"

# Game over: a saved board of level 12 on which no trail is left (no two neighbours alike).
board=""
i=0
for r in 0 1 2 3 4 5; do
    for c in 0 1 2 3 4; do
        if [ "$c" = 2 ] && { [ "$r" = 2 ] || [ "$r" = 3 ]; }; then continue; fi
        board+="pref L$i $((1 << (1 + (r % 2) * 2 + c % 2 + 3 * (r / 2))))"$'\n'
        i=$((i + 1))
    done
done
"$sim" <<<"$start
pref scoreMem 150
${board}start
run 2
tap 8
run 4
shot $out/over.png"

# The coin store, opened from the cart during play.
"$sim" <<<"$start
start
run 2
tap 8
run 3
tap 0.35
run 1
shot $out/store.png"

# The desktop window, read back from the window itself.
if command -v xvfb-run >/dev/null 2>&1 && [ -x build/frontends/desktop/merge-trails ]; then
    prefs=$(mktemp -d)
    xvfb-run -a build/frontends/desktop/merge-trails --prefs "$prefs/prefs.sqlite3" \
        --screenshot "$out/desktop-home.png" --frames 150
    rm -rf "$prefs"
fi
