/*
 * Hands addresses to the page through a C function and answers version questions from MT_VERSION
 * and MT_BUNDLE_ID.
 */
#include "frontends/web/web_app_host.h"

extern "C" {
void mt_web_open_url(const char* url);
}

namespace mt {

void WebAppHost::OpenUrl(const std::string& url) { mt_web_open_url(url.c_str()); }

std::string WebAppHost::Version() const { return MT_VERSION; }
std::string WebAppHost::BundleIdentifier() const { return MT_BUNDLE_ID; }

}  // namespace mt
