/*
 * Keeps the message text and the user's result for a composer screen, and remembers weakly which
 * composer was set up last. The text may be set before or after the view loads, because body_
 * holds it and the label only mirrors it.
 */
#include "services/MessageComposeViewController.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace services {

namespace {

struct ComposerState {
    bool canSend = false;
    std::weak_ptr<MessageComposeViewController> last;
};

ComposerState& messageComposeState() {
    static ComposerState s;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { s = ComposerState{}; }); });
    return s;
}

}  // namespace

MessageComposeViewController::MessageComposeViewController() { setTitle("新信息"); }

MessageComposeViewController::~MessageComposeViewController() = default;

bool MessageComposeViewController::canSendText() { return messageComposeState().canSend; }

void MessageComposeViewController::setCanSendText(bool can) { messageComposeState().canSend = can; }

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::lastMade() {
    return messageComposeState().last.lock();
}

void MessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    // Before viewDidLoad() there is no label; the stored text is put into it there.
    if (bodyLabel_) bodyLabel_->setText(body_);
}

void MessageComposeViewController::setUp() {
    ui::ViewController::setUp();
    // Done here because a constructor has no shared owner to look up yet. Without an owner, lock()
    // gives null instead of throwing.
    messageComposeState().last = std::static_pointer_cast<MessageComposeViewController>(weak_from_this().lock());
}

void MessageComposeViewController::viewDidLoad() {
    auto root = view();
    // Leaves 10 on either side: a root 320 wide gives a label 300 wide.
    bodyLabel_ = ui::make<ui::Label>(ui::Rect{10, 80, root->bounds().width() - 20, 200});
    bodyLabel_->setNumberOfLines(0);
    bodyLabel_->setText(body_);
    root->addSubview(bodyLabel_);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
    if (result_) return;
    // Stored before the delegate is told, so a finish() made from the callback is ignored.
    result_ = result;
    if (auto d = delegate_.lock()) d->messageComposeViewControllerDidFinish(*this, result);
}

}  // namespace services
