#pragma once
// The end of a level that has no path left.
namespace mt {

class MainScript;

namespace turn {

// The move search found nothing: when nobody is drawing (`basesCompleted` 0) the level is lost
// ("Game Over!"), or, on tutorial level 2, built again ("One swipe"). While spawning is tested
// (`spawnSpaceSearching`) nothing happens.
void EndWithoutMoves(MainScript& main);

}  // namespace turn
}  // namespace mt
