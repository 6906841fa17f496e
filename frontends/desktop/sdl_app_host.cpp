/*
 * Passes web and store addresses to the system through SDL and reports the build's version and
 * bundle identifier.
 */
#include "frontends/desktop/sdl_app_host.h"

#include <SDL.h>

#include <cstdio>

#include "platform/project_version.h"

namespace mt {

void SdlAppHost::OpenUrl(const std::string& url) {
    // Only web and store addresses leave the game.
    const bool isAllowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 ||
                           url.rfind("market://", 0) == 0;
    // A refused address never reaches SDL; it prints the same message as a failed open.
    if (!isAllowed || SDL_OpenURL(url.c_str()) != 0) {
        std::fprintf(stderr, "merge-trails: cannot open %s\n", url.c_str());
    }
}

std::string SdlAppHost::Version() const { return std::string(kProjectVersion); }
std::string SdlAppHost::BundleIdentifier() const { return MT_BUNDLE_ID; }

}  // namespace mt
