/*
 * Sends a GET or POST while a progress prompt covers the screen. Every ending goes through
 * hidePrompt, which frees the submit item, takes the prompt down and tells whether the screen
 * still exists. The callbacks hold the screen weakly, so a pending request does not keep it alive.
 */
#include "common/SpinnerRequest.h"

#include <memory>

#include "core/APIEngine.h"
#include "kit/SubmitGuard.h"
#include "widgets/ProgressPrompt.h"

void sendUnderSpinner(ui::ViewController& screen, SpinnerMethod method, std::string_view path,
                      const foundation::Value& parameters, std::function<void(const foundation::Value& reply)> onReply,
                      SpinnerReply heard, SpinnerSubmit submit) {
    if (auto v = screen.view()) widgets::ProgressPrompt::showAddedTo(v, true);
    std::weak_ptr<ui::ViewController> weak = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    SubmitGuard::Release release = [] {};
    if (submit == SpinnerSubmit::FromBarItem) release = SubmitGuard::holdSubmitItem(screen);
    auto hidePrompt = [weak, release] {
        // Released before the screen check, so the hold ends even when the screen is gone.
        release();
        auto self = weak.lock();
        if (!self) return false;
        if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
        return true;
    };
    auto reachable = [hidePrompt](bool isReachable) {
        if (!isReachable) hidePrompt();
    };
    auto completion = [hidePrompt, heard, onReply = std::move(onReply)](const foundation::Value& reply) {
        // Runs before the reply is judged, so the prompt also goes for a reply that is not a
        // dictionary. With SpinnerReply::Always, onReply runs even without a screen and must not
        // rely on it.
        const bool screenLives = hidePrompt();
        if ((screenLives || heard == SpinnerReply::Always) && reply.isDictionary() && onReply) onReply(reply);
    };
    auto failure = [hidePrompt](const foundation::Error&) { hidePrompt(); };
    if (method == SpinnerMethod::Get) APIEngine::GET(path, parameters, reachable, completion, failure);
    else APIEngine::POST(path, parameters, reachable, completion, failure);
}
