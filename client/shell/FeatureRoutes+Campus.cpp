// The campus screens other folders open: the topic detail and composer, a class's feed, an expert's question.
#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGExpertsViewController.h"
#include "campus/GGPostViewController.h"
#include "common/FeatureRoutes.h"
#include "core/GGTopicItem.h"

namespace FeatureRoutes {

// Opens a topic when nothing but its id is known. The detail screen is given a temporary topic
// holding that id and a loading text, so it has an item to work with from the start.
std::shared_ptr<ui::ViewController> topicDetail(const std::string& topicId) {
    auto placeholder = std::make_shared<GGTopicItem>();
    placeholder->topicId = foundation::Value(topicId);
    placeholder->topicContent = foundation::Value("加载中...");
    auto detail = ui::make<GGCircleDetailViewController>();
    detail->setTopicId(foundation::Value(topicId));
    detail->setTopicItem(placeholder);
    detail->setShoulDismiss(true);
    return detail;
}

// `zezUid` counts just for a meeting topic and is dropped otherwise, while the ZEZ flag is set in
// both cases.
std::shared_ptr<ui::ViewController> topicComposer(bool meetingTopic, const std::string& zezUid) {
    auto composer = ui::make<GGPostViewController>();
    composer->setIsPostMeeting(meetingTopic);
    composer->setIsFromZEZ(true);
    if (meetingTopic) composer->setZEZ_UID(zezUid);
    return composer;
}

std::shared_ptr<ui::ViewController> classFeed(const std::shared_ptr<GGClassItem>& item) {
    auto feed = ui::make<GGCircleViewController>();
    feed->setSeletedClassItem(item);
    return feed;
}

// Opens a topic the caller already holds. A null `topic` is passed on as null and leaves the id
// unset, so the id is read behind a check.
std::shared_ptr<ui::ViewController> topicDetailOf(const std::shared_ptr<GGTopicItem>& topic, std::optional<int> index,
                                                  bool withReplyInput) {
    auto detail = ui::make<GGCircleDetailViewController>();
    if (topic) detail->setTopicId(topic->topicId);
    detail->setTopicItem(topic);
    if (withReplyInput) detail->setShowCommetInput(true);
    // Tests whether an index was given, not its value, so index 0 is set like any other.
    if (index) detail->setTopicIndex(*index);
    return detail;
}

std::shared_ptr<ui::ViewController> expertQuestion(const std::string& questionId, const std::string& content) {
    auto detail = ui::make<GGExpertsViewController>();
    detail->setQuestionID(questionId);
    detail->setQuestionContent(content);
    return detail;
}

// Uses the same composer as topicComposer with the meeting flag on, but leaves the ZEZ flag alone.
// The delegate is handed over just when `shouldDismiss` is true; with false it is dropped, so a
// caller that wants to be told must pass true.
std::shared_ptr<ui::ViewController> subjectComposer(bool shouldDismiss,
                                                    std::weak_ptr<GGPostViewControllerDelegate> delegate) {
    auto editor = ui::make<GGPostViewController>();
    editor->setIsPostMeeting(true);
    editor->setShouldDismiss(shouldDismiss);
    if (shouldDismiss) editor->setDelegate(std::move(delegate));
    return editor;
}

}  // namespace FeatureRoutes
