#include "shell/ChooserList.h"

#include <memory>

#include "core/APIEngine.h"
#include "widgets/ProgressPrompt.h"

void loadChooserList(ui::ViewController& screen, std::string_view path, const foundation::Value& parameters,
                     std::function<void(const foundation::Value& reply)> onReply) {
    if (auto v = screen.view()) widgets::ProgressPrompt::showAddedTo(v, true);
    std::weak_ptr<ui::ViewController> weak = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    auto hidePrompt = [weak] {
        auto self = weak.lock();
        if (!self) return false;
        if (auto v = self->view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
        return true;
    };
    APIEngine::GET(
        path, parameters,
        [hidePrompt](bool reachable) {
            if (!reachable) hidePrompt();
        },
        [hidePrompt, onReply = std::move(onReply)](const foundation::Value& reply) {
            if (hidePrompt() && reply.isDictionary()) onReply(reply);
        },
        [hidePrompt](const foundation::Error&) { hidePrompt(); });
}
