#pragma once
// An app host for tests and the simulator: it opens no browser and never exits, but remembers
// what the game asked for. What it reports about the app is set by the test.
#include <string>
#include <utility>
#include <vector>

#include "platform/app_host.h"
#include "platform/project_version.h"

namespace mt {

class ScriptedAppHost : public AppHost {
public:
    void OpenUrl(const std::string& url) override { openedUrls_.push_back(url); }
    void Quit() override { ++quitRequests_; }
    std::string Version() const override { return version_; }
    std::string BundleIdentifier() const override { return bundleIdentifier_; }
    bool IsEditor() const override { return isEditor_; }
    bool IsAndroid() const override { return isAndroid_; }
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }

    void SetVersion(std::string version) { version_ = std::move(version); }
    void SetBundleIdentifier(std::string id) { bundleIdentifier_ = std::move(id); }
    void SetEditor(bool isEditor) { isEditor_ = isEditor; }
    void SetAndroid(bool isAndroid) { isAndroid_ = isAndroid; }

    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    bool IsQuitRequested() const { return quitRequests_ > 0; }
    int QuitRequests() const { return quitRequests_; }
    // The last rate the game asked for; 0 while it has asked for none.
    int TargetFrameRate() const { return targetFrameRate_; }

private:
    std::string version_{kProjectVersion};  // the build's own, as the window and the page show
    std::string bundleIdentifier_ = "com.mergetrails.game";
    bool isEditor_ = false;
    bool isAndroid_ = false;
    std::vector<std::string> openedUrls_;
    int quitRequests_ = 0;
    int targetFrameRate_ = 0;
};

}  // namespace mt
