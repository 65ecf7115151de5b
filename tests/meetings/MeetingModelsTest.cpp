// The meeting records as the lists and the meeting screens read them from replies.

#include <gtest/gtest.h>

#include "common/GGMeetingItem.h"
#include "core/GGQuestionItem.h"
#include "core/GGThemesItem.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "foundation/Json.h"
#include "meetings/GGQuestionDetial.h"

using foundation::Value;

namespace {

// Fails with the text when the JSON does not parse. Otherwise a typo in a test would look like a
// record with empty fields, which some tests here expect.
Value json(std::string_view text) {
    Value v = foundation::parseJson(text);
    EXPECT_FALSE(v.isNil()) << "bad test JSON: " << text;
    return v;
}

// startTime is one more than time, so a mix-up of the two keys would show. Both are past 32 bits,
// hence integerValue().
TEST(GGMeetingItemTest, FieldsUserAndPictures) {
    auto m = GGMeetingItem::createByParameter(json(R"({
        "id": 41, "time": 1400000000000, "title": "期中家长会", "articleId": "a9", "content": "请准时",
        "type": 2, "amountReplyMsg": 5, "curStatus": 2, "liveDays": 3, "startTime": 1400000000001,
        "amountHisPM": 7, "user": {"uId": "u1", "name": "王老师", "role": 5},
        "image": [{"url": "a.jpg", "width": 10, "height": 5}], "smallImage": [{"url": "s.jpg"}, {"url": "t.jpg"}]})"));
    EXPECT_EQ(m->meetingId.integerValue(), 41);  // kept as the number it was sent as
    EXPECT_EQ(m->meetingTitle.description(), "期中家长会");
    EXPECT_EQ(m->articleId.description(), "a9");
    EXPECT_EQ(m->meetingContent.description(), "请准时");
    EXPECT_EQ(m->curStatus.intValue(), 2);
    EXPECT_EQ(m->amountHisPM.intValue(), 7);
    EXPECT_EQ(m->startTime.integerValue(), 1400000000001);
    ASSERT_TRUE(m->user);
    EXPECT_EQ(m->user->role.intValue(), 5);
    ASSERT_EQ(m->images()->size(), 1u);
    EXPECT_EQ(m->smallImages()->size(), 2u);
    EXPECT_EQ(m->meetingType, GGMeetingItem::kCurrentMeeting);
    // The reply above has 14 keys; without user, image and smallImage, which become objects and
    // lists, 11 are left.
    EXPECT_EQ(GGMeetingItem::mappingDict().size(), 11u);
}

// A user that is a string gives no user, while an image that is a string gives an empty list and
// not null, so callers can loop over it. Even a nil value yields an item, with a nil id.
TEST(GGMeetingItemTest, MissingOrWrongKindsLeaveFieldsEmptyAndListsStillAnswer) {
    auto m = GGMeetingItem::createByParameter(json(R"({"id": "7", "user": "王老师", "image": "x"})"));
    EXPECT_FALSE(m->user);
    ASSERT_TRUE(m->images());
    EXPECT_TRUE(m->images()->empty());
    EXPECT_TRUE(m->smallImages()->empty());
    auto empty = GGMeetingItem::createByParameter(Value());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->meetingId.isNil());
}

// "7" and 7 are the same meeting although kind and title differ; a and c share a title and are
// not.
TEST(GGMeetingItemTest, EqualByIdOnly) {
    auto a = GGMeetingItem::createByParameter(json(R"({"id": "7", "title": "一"})"));
    auto b = GGMeetingItem::createByParameter(json(R"({"id": 7, "title": "二"})"));
    auto c = GGMeetingItem::createByParameter(json(R"({"id": "8", "title": "一"})"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*c));
}

TEST(GGMeetingItemTest, ScopeByPublisherRole) {
    // Roles outside 1 to 5, and a missing one, give an empty text.
    const std::pair<Value, const char*> cases[] = {
        {Value(1), "班级家长会"}, {Value(5), "班级家长会"}, {Value(2), "年级家长会"}, {Value(4), "年级家长会"},
        {Value(3), "全校家长会"}, {Value(0), ""},           {Value(6), ""},           {Value(), ""},
    };
    for (const auto& [role, scope] : cases)
        EXPECT_EQ(GGMeetingItem::typeStringForRole(role), scope) << role.description();
}

// An empty questions array leaves a null list, unlike the pictures of a meeting. Asker ids stay
// number or string as sent.
TEST(GGMeetingThemeAndQuestionTest, ThemeWithoutQuestionsHasNoListAndAskersKeepTheirKinds) {
    auto theme = GGThemesItem::createByParameter(json(R"({"id": "t1", "questions": []})"));
    EXPECT_FALSE(theme->questions);
    auto q = GGQuestionItem::createByParameters(json(R"({"id": "q1", "arkerUIds": [12, "13"], "amountAsker": 2})"));
    ASSERT_EQ(q->arkerUIds()->size(), 2u);
    EXPECT_TRUE((*q->arkerUIds())[0].isNumber());
    EXPECT_TRUE((*q->arkerUIds())[1].isString());
}

TEST(GGQuestionDetialTest, KeyTableRepliesAndLazyAskers) {
    auto d = GGQuestionDetial::createByParameter(
        json(R"({"id": 3, "content": "怎么办", "name": "李老师", "time": 99, "replies": [{"id": "r1"}]})"));
    EXPECT_EQ(d->articleId.intValue(), 3);
    EXPECT_EQ(d->teacherName.description(), "李老师");
    EXPECT_EQ(d->answerTime.intValue(), 99);
    ASSERT_TRUE(d->replys);
    EXPECT_EQ(d->replys->size(), 1u);
    // id, content, name and time; replies is not among the four.
    EXPECT_EQ(GGQuestionDetial::mappingDict().size(), 4u);
    ASSERT_TRUE(d->signInUsers());
    // Both getters return one and the same list, and it exists though the reply named no askers.
    EXPECT_EQ(d->signInUsers(), d->sameQuestionUsers());
}

}  // namespace
