/*
 * Holds what the composer needs between being opened and sending: the theme and asker given from
 * outside, a delegate to report to, and the keyboard observers. The theme and asker are read when
 * the user sends or the reply arrives, not at load time, so they can be set at any point before
 * that. The views belong to the view tree and are reached through getters that can return null.
 */
#pragma once
// "提问": a user asks a question under a meeting theme. Presented as the root of a kit
// navigation controller; "发布" sends it and, once the server took it, hands the question
// to the delegate and closes; "取消" closes.

#include <memory>
#include <vector>

#include "core/GGThemesItem.h"
#include "foundation/NotificationCenter.h"
#include "kit/FirstBaseViewController.h"
#include "kit/QVTextView.h"
#include "meetings/GGRepostViewControllerDelegate.h"
#include "ui/ScrollView.h"
#include "ui/TextViewDelegate.h"

class GGUserItem;

class GGRepostViewController : public FirstBaseViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kNibName = "GGRepostViewController";
    static constexpr const char* kAskPath = "theme/ask.do";
    static constexpr const char* kPlaceholder = "我的提问是...";

    GGRepostViewController() : FirstBaseViewController(kNibName) {}
    ~GGRepostViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void addNotification();
    void setupSubViews();
    void askQuestionWithContent(const std::string& content, const foundation::Value& themeId);
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);
    void textViewDidChange(ui::TextView&) override {}

    const std::shared_ptr<GGThemesItem>& theme() const { return theme_; }
    void setTheme(std::shared_ptr<GGThemesItem> theme) { theme_ = std::move(theme); }
    const std::shared_ptr<GGUserItem>& askerUser() const { return askerUser_; }
    void setAskerUser(std::shared_ptr<GGUserItem> user) { askerUser_ = std::move(user); }
    // Null when no delegate was set or when it has been destroyed, so callers check the result.
    std::shared_ptr<GGRepostViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGRepostViewControllerDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<ui::ScrollView> contentScrollView() const { return contentScrollView_.lock(); }
    std::shared_ptr<QVTextView> contentTextView() const { return contentTextView_.lock(); }
    void connect(std::weak_ptr<ui::ScrollView> scroll, std::weak_ptr<QVTextView> text);

  private:
    // Needs the controller to be owned by a shared_ptr already; calling it from the constructor
    // would fail, which is why the setup waits for loadView and viewDidLoad.
    std::shared_ptr<GGRepostViewController> selfScreen();
    void close();

    std::shared_ptr<GGThemesItem> theme_;
    std::shared_ptr<GGUserItem> askerUser_;
    // Weak, so the composer does not keep the screen that opened it alive.
    std::weak_ptr<GGRepostViewControllerDelegate> delegate_;
    std::weak_ptr<ui::ScrollView> contentScrollView_;
    std::weak_ptr<QVTextView> contentTextView_;
    std::vector<foundation::ObserverToken> keyboardTokens_;
    // Limits the raising of the keyboard in viewDidAppear to one appearance.
    bool raisedKeyboard_ = false;
};
