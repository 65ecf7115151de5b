#pragma once
// What a web view asks and tells its delegate. shouldStartLoadWithRequest answers nullopt
// when not implemented (the load goes ahead).

#include <optional>

#include "foundation/Error.h"
#include "net/HttpRequest.h"

namespace ui {

class WebView;

// Raw values as the platform's.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual std::optional<bool> shouldStartLoadWithRequest(WebView&, const net::HttpRequest&, WebViewNavigationType) {
        return std::nullopt;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const foundation::Error&) {}
};

}  // namespace ui
