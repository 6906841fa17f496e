#pragma once
// The page around the game: addresses open in a new tab; quitting leaves the page as it is (a
// web page is closed by its player, not by itself).
#include "platform/app_host.h"

namespace mt {

class WebAppHost : public AppHost {
public:
    void OpenUrl(const std::string& url) override;
    void Quit() override { isQuitRequested_ = true; }
    std::string Version() const override;
    std::string BundleIdentifier() const override;

    // Whether the game asked to quit since the last call.
    bool TakeQuitRequest() {
        const bool was = isQuitRequested_;
        isQuitRequested_ = false;
        return was;
    }

private:
    bool isQuitRequested_ = false;
};

}  // namespace mt
