/*
 * Sends the request to ask a question too, and separately updates a question object in memory.
 * send() leaves the question as it is, so a caller that wants it marked calls markAsked() itself,
 * for instance from `done`.
 */
#include "meetings/MeetingAlsoAsk.h"

#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace meeting_also_ask {

void send(ui::ViewController& screen, const Value& questionId, std::function<void()> done) {
    foundation::Dictionary parameters;
    parameters["themeQuestionId"] = Value(outside_text::text(questionId));
    ScreenRequest::get(kPath, Value(std::move(parameters)))
        .spinner()
        .send(screen, [done = std::move(done)](ReplyEnvelope&) {
            widgets::ProgressPrompt::showSuccess("同问成功");
            if (done) done();
        });
}

void markAsked(GGQuestionItem& question) {
    // Without a signed-in user the two lists stay as they are and only the count grows.
    auto me = SessionStore::currentUser();
    if (me) question.arkerUIds()->push_back(me->userId);
    question.amountAsker = Value(question.amountAsker.integerValue() + 1);
    if (me) question.alsoAskers()->insert(question.alsoAskers()->begin(), me);
}

}  // namespace meeting_also_ask
