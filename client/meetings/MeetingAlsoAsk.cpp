#include "meetings/MeetingAlsoAsk.h"

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "foundation/Value.h"
#include "kit/ShownText.h"
#include "meetings/MeetingReply.h"
#include "shell/GGAppDelegate.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace meeting_also_ask {

void send(const std::shared_ptr<ui::View>& host, const Value& questionId, std::function<void()> done) {
    if (host) widgets::ProgressPrompt::showAddedTo(host, true);
    foundation::Dictionary parameters;
    parameters["themeQuestionId"] = Value(shownText(questionId));
    std::weak_ptr<ui::View> weak = host;
    auto hide = [weak] {
        if (auto h = weak.lock()) widgets::ProgressPrompt::hidePromptForView(*h, true);
    };
    APIEngine::GET(
        kPath, Value(std::move(parameters)),
        [hide](bool reachable) {
            if (!reachable) hide();
        },
        [weak, hide, done = std::move(done)](const Value& reply) {
            if (!weak.lock()) return;
            hide();
            if (!meetingReplyAccepted(reply)) return;
            widgets::ProgressPrompt::showSuccess("同问成功");
            if (done) done();
        },
        [hide](const foundation::Error&) { hide(); });
}

void markAsked(GGQuestionItem& question) {
    auto me = GGAppDelegate::sharedDelegate()->currentUser();
    if (me) question.arkerUIds()->push_back(me->userId);
    question.amountAsker = Value(question.amountAsker.integerValue() + 1);
    if (me) question.alsoAskers()->insert(question.alsoAskers()->begin(), me);
}

}  // namespace meeting_also_ask
