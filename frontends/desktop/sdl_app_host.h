#pragma once
// The desktop app around the game: opening addresses, quitting, the build's version.
#include <string>

#include "platform/app_host.h"

namespace mt {

class SdlAppHost : public AppHost {
public:
    void OpenUrl(const std::string& url) override;
    void Quit() override { isQuitRequested_ = true; }
    std::string Version() const override;
    std::string BundleIdentifier() const override;
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps > 0 ? fps : 60; }

    bool IsQuitRequested() const { return isQuitRequested_; }
    int TargetFrameRate() const { return targetFrameRate_; }

private:
    bool isQuitRequested_ = false;
    int targetFrameRate_ = 60;
};

}  // namespace mt
