#pragma once
// The SMS composer screen. Whether the device can send texts is a setting (off by
// default: this machine has no phone). The composer keeps what the app filled in; the
// user's side (a test) ends it with finish(result), which only tells the delegate.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/MessageComposeViewControllerDelegate.h"
#include "ui/ViewController.h"

namespace ui {
class Label;
}

namespace services {

class MessageComposeViewController : public ui::ViewController {
  public:
    MessageComposeViewController();
    ~MessageComposeViewController() override;

    static bool canSendText();
    static void setCanSendText(bool can);

    // nullopt: no recipients given.
    const std::optional<std::vector<std::string>>& recipients() const { return recipients_; }
    void setRecipients(std::optional<std::vector<std::string>> r) { recipients_ = std::move(r); }
    const std::string& body() const { return body_; }
    void setBody(std::string body);
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) { delegate_ = std::move(d); }

    void setUp() override;
    void viewDidLoad() override;

    // --- Test side ---
    // The user sends, fails or cancels: the delegate hears it (once; later calls do nothing).
    void finish(MessageComposeResult result);
    std::optional<MessageComposeResult> result() const { return result_; }
    // The composer made last with ui::make (while it lives).
    static std::shared_ptr<MessageComposeViewController> lastMade();

  private:
    std::optional<std::vector<std::string>> recipients_;
    std::string body_;
    std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
    std::optional<MessageComposeResult> result_;
    std::shared_ptr<ui::Label> bodyLabel_;
};

}  // namespace services
