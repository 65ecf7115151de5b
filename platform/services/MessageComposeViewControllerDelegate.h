#pragma once
// How the SMS composer tells its delegate that the user is done.

namespace services {

class MessageComposeViewController;

// The platform's raw values.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
  public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The delegate dismisses the composer; the composer never closes itself.
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                       MessageComposeResult result) = 0;
};

}  // namespace services
