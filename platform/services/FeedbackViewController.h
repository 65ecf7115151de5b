#pragma once
// The feedback screen of the analytics service, opened from the settings with the
// analytics app key: a bar titled "意见反馈" with a close button and a send button, a text
// box for the feedback and a field for a way to reach the sender. Send is on only while
// the text box holds more than blanks. Sending keeps the feedback in the service's local
// outbox (Library/Feedback/outbox.log in the app home, one JSON object a line, private to
// the user), confirms "感谢您的反馈", then closes the screen. The close button and the
// Escape key always leave it.
//
// The app key is a secret: it is never shown or logged, and the outbox keeps only its
// SHA-256 digest, which tells which app the feedback is for.

#include <filesystem>
#include <memory>
#include <string>

#include "ui/EscapeKey.h"
#include "ui/TextViewDelegate.h"
#include "ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Label;
class NavigationBar;
class TextField;
class TextView;
}  // namespace ui

namespace services {

class FeedbackViewController : public ui::ViewController, public ui::TextViewDelegate, public ui::EscapeKeyTaker {
  public:
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kThanks = "感谢您的反馈";
    // How long the thanks show before the screen closes.
    static constexpr double kThanksSeconds = 1.0;

    explicit FeedbackViewController(std::string appKey);
    ~FeedbackViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool escapeKeyPressed() override;
    void textViewDidChange(ui::TextView&) override;

    // What the buttons do.
    void close();
    // Keeps the feedback in the outbox and thanks the sender; false (nothing kept) while the
    // text box holds only blanks or a sending is under way.
    bool send();

    static std::filesystem::path outboxFile();

    // --- Test side ---
    bool hasAppKey(const std::string& key) const { return !appKey_.empty() && key == appKey_; }
    // How many feedback screens appeared, and whether the last one had this key.
    static int presentationCount();
    static bool lastPresentedWithKey(const std::string& key);
    std::shared_ptr<ui::TextView> textView() const { return textView_; }
    std::shared_ptr<ui::TextField> contactField() const { return contactField_; }
    std::shared_ptr<ui::BarButtonItem> sendItem() const { return sendItem_; }
    std::shared_ptr<ui::BarButtonItem> closeItem() const { return closeItem_; }
    std::shared_ptr<ui::NavigationBar> bar() const { return bar_; }

  private:
    void updateSendItem();
    std::string appKey_;
    std::shared_ptr<ui::NavigationBar> bar_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> placeholder_;
    std::shared_ptr<ui::TextField> contactField_;
    std::shared_ptr<ui::BarButtonItem> sendItem_;
    std::shared_ptr<ui::BarButtonItem> closeItem_;
    bool sending_ = false;
    bool closing_ = false;
};

}  // namespace services
