#pragma once
// "校讯通用户登入": signs a user in through the outside school platform's web login page.
// The page loads in a web view; when the platform sends the browser to the configured
// return address with a `Token` in its query, that token is exchanged at the server
// ("xxtregister/checkOauth.do") for a session. A registered user leaves for the tabs,
// another goes on to the profile completion in platform mode.
//
// A token counts only on the configured return address (scheme, host and path alike):
// a page elsewhere cannot hand the app a token of its choosing.

#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "kit/GGViewController.h"
#include "ui/WebView.h"
#include "ui/WebViewDelegate.h"

class GGZezLoginWebViewController : public GGViewController, public ui::WebViewDelegate {
  public:
    static constexpr const char* kTitle = "校讯通用户登入";
    static constexpr const char* kCheckPath = "xxtregister/checkOauth.do";
    static constexpr const char* kLoginPagePath = "oauth/login.do";
    // Settings: the platform's open site, and the address its login returns to.
    static constexpr const char* kOpenBaseSetting = "zezOpenBase";
    static constexpr const char* kReturnSetting = "zezLoginReturn";
    static constexpr const char* kDefaultOpenBase = "https://open.zez.example/";
    static constexpr const char* kDefaultReturn = "https://www.tolvane.example/zez/login";

    ~GGZezLoginWebViewController() override;

    void initParams() override;
    void initLoadedView() override;
    void willAppear() override;
    void initNavigationBar() override;
    ui::Color navigationBarBackgroundColor() const override;
    void initWebView();
    void beginLoadLoginPage();

    std::optional<bool> shouldStartLoadWithRequest(ui::WebView& webView, const net::HttpRequest& request,
                                                   ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    // Whether `url` is the return address and its query holds a `Token` (kept in token).
    bool isFetchedAvaliableUrlParameters(const std::string& url);
    void didGetTokenValue();
    void loadedData(const foundation::Value& reply);

    // The login page's address: the open site's "oauth/login.do" with the partner id.
    static std::string loginPageUrl();
    static std::string returnUrl();

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::string& token() const { return token_; }
    bool isFirstLogin() const { return isFirstLogin_; }

  private:
    std::shared_ptr<GGZezLoginWebViewController> self();

    std::shared_ptr<ui::WebView> webView_;
    std::string token_;
    bool isFirstLogin_ = true;
};
