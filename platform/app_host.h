#pragma once
// What the game asks of the app around it.
#include <string>

namespace mt {

class AppHost {
public:
    virtual ~AppHost() = default;
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual std::string Version() const = 0;
    virtual std::string BundleIdentifier() const = 0;
    // True when the game runs as a development tool rather than a shipped app.
    virtual bool IsEditor() const { return false; }
    virtual bool IsAndroid() const { return false; }
    virtual void SetTargetFrameRate(int /*fps*/) {}
};

}  // namespace mt
