// The class address book's records: a class with its teachers then its pupils, and the
// discussion-group counts read from the whole count reply.

#include <gtest/gtest.h>

#include "contacts/GGContactGroupItem.h"
#include "contacts/GGGroupBadgeItem.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "foundation/Json.h"

using foundation::Value;

namespace {

// Goes through the JSON parser and the record's own factory, so each test states only the shape of
// the reply it is about.
std::shared_ptr<GGContactGroupItem> group(std::string_view text) {
    return GGContactGroupItem::createByParameters(foundation::parseJson(text));
}

// The reply puts "student" before "teacher", so the expected order t1, t2, s1, s2 cannot come from
// the order of the keys. Within each list the order of the array is kept.
TEST(GGContactGroupItemTest, TeachersComeBeforeStudentsInArrayOrder) {
    auto g = group(R"({"id": "c1", "name": "一年级(2)班",
                       "student": [{"sId": "s1"}, {"sId": "s2"}],
                       "teacher": [{"uId": "t1"}, {"uId": "t2"}]})");
    EXPECT_EQ(g->contactGroupId.str(), "c1");
    EXPECT_EQ(g->contactGroupName.str(), "一年级(2)班");
    const auto& members = *g->contactMembers();
    ASSERT_EQ(members.size(), 4u);
    auto t0 = std::dynamic_pointer_cast<GGUserItem>(members[0]);
    auto t1 = std::dynamic_pointer_cast<GGUserItem>(members[1]);
    auto s0 = std::dynamic_pointer_cast<GGStudentItem>(members[2]);
    auto s1 = std::dynamic_pointer_cast<GGStudentItem>(members[3]);
    // Each cast gives null for a record of the other kind, so this stops the test before the lines
    // below dereference one.
    ASSERT_TRUE(t0 && t1 && s0 && s1);
    EXPECT_EQ(t0->userId.str(), "t1");
    EXPECT_EQ(t1->userId.str(), "t2");
    EXPECT_EQ(s0->studnetId.str(), "s1");
    EXPECT_EQ(s1->studnetId.str(), "s2");
}

TEST(GGContactGroupItemTest, MissingNullOrWrongMemberListsAddNothing) {
    struct Case {
        const char* json;
        std::size_t teachers;
        std::size_t students;
    };
    // One bad list does not spoil the other: with "teacher" null the two pupils are still read,
    // giving 0 and 2. An object or a string where an array belongs adds nobody, and a record that
    // is itself an array gives an empty class.
    const Case cases[] = {
        {R"({"id": "c1"})", 0, 0},
        {R"({"id": "c1", "teacher": null, "student": [{"sId": "a"}, {"sId": "b"}]})", 0, 2},
        {R"({"id": "c1", "teacher": {"uId": "t"}, "student": "none"})", 0, 0},
        {R"({"id": "c1", "teacher": [{"uId": "t"}], "student": null})", 1, 0},
        {R"([1, 2])", 0, 0},
    };
    for (const Case& c : cases) {
        auto g = group(c.json);
        ASSERT_TRUE(g->contactMembers()) << c.json;  // never absent
        std::size_t teachers = 0, students = 0;
        for (const auto& m : *g->contactMembers()) {
            teachers += std::dynamic_pointer_cast<GGUserItem>(m) != nullptr;
            students += std::dynamic_pointer_cast<GGStudentItem>(m) != nullptr;
        }
        EXPECT_EQ(teachers, c.teachers) << c.json;
        EXPECT_EQ(students, c.students) << c.json;
    }
}

// Compares the shared pointers, not the ids: both classes hold teacher "t", each in an object of
// its own. Code that wants a person once has to compare ids, because the same person in two
// classes is not the same object.
TEST(GGContactGroupItemTest, ATeacherOfTwoClassesIsTwoRecords) {
    auto reply = foundation::parseJson(R"([{"id": "a", "teacher": [{"uId": "t"}]},
                                           {"id": "b", "teacher": [{"uId": "t"}]}])");
    auto a = GGContactGroupItem::createByParameters(reply[0]);
    auto b = GGContactGroupItem::createByParameters(reply[1]);
    ASSERT_EQ(a->contactMembers()->size(), 1u);
    ASSERT_EQ(b->contactMembers()->size(), 1u);
    EXPECT_NE(a->contactMembers()->front(), b->contactMembers()->front());
}

// The counts lie at the top level of the reply, next to "code", so the factory is given the whole
// reply and not a nested object. A messageCount of 0 is read as the number 0.
TEST(GGGroupBadgeItemTest, ReadsTheCountsBesideTheCode) {
    auto badge = GGGroupBadgeItem::creatByParameters(
        foundation::parseJson(R"({"code": "00000", "count": 3, "messageCount": 0})"));
    EXPECT_EQ(badge->groupCount, Value(3));
    EXPECT_EQ(badge->messageCount, Value(0));
}

}  // namespace
