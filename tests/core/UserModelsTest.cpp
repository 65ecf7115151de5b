// The user, class, school, student and parent records built from reply dictionaries.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/GGParentsItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/UserRole.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/test/ConfigAccess.h"

using foundation::Value;

namespace {

// Bad JSON fails the running test but does not stop it: EXPECT only records the failure, and the
// nil value still goes to the caller, which then builds its record from nil.
Value userModelsJson(std::string_view text) {
    Value v = foundation::parseJson(text);
    EXPECT_FALSE(v.isNil()) << "bad test JSON: " << text;
    return v;
}

// Parses the text and hands the value to the record's own builder, so a test goes through the same
// conversion as any other caller of createByParamters.
std::shared_ptr<GGUserItem> userModelsUser(std::string_view text) {
    return GGUserItem::createByParamters(userModelsJson(text));
}

TEST(ModelMappingTest, CopiesValuesAsTheyComeAndNullClears) {
    // A number stays a number where the screens read text, and a text where they read a
    // number; unlisted keys are ignored.
    auto u = userModelsUser(R"({"uId": 1024, "phone": 13800000000, "fans": "12", "isV": true,
                      "unknownKey": "x", "remark": null})");
    // The kind is checked apart from the value because the mapping must not convert: 1024 has to
    // arrive as an integer, and "12" for fans as text.
    EXPECT_TRUE(u->userId.isInteger());
    EXPECT_EQ(u->userId, Value(1024));
    EXPECT_TRUE(u->phone.isInteger());
    EXPECT_TRUE(u->fans.isString());
    EXPECT_EQ(u->fans.str(), "12");
    EXPECT_TRUE(u->isVip.isBool());
    EXPECT_TRUE(u->remark.isNil());  // null -> nil, not null

    // On an existing record: null clears, a missing key keeps the value.
    auto c = GGClassItem::createByParamters(userModelsJson(R"({"id": "c1", "name": "一班"})"));
    // The second dictionary names no id, so classId keeps "c1". Its null name clears className
    // back to nil, and year is filled for the first time.
    GGClassItem::mappingDict().apply(*c, userModelsJson(R"({"name": null, "year": 2014})"));
    EXPECT_EQ(c->classId.str(), "c1");
    EXPECT_TRUE(c->className.isNil());
    EXPECT_EQ(c->year.integerValue(), 2014);
}

TEST(ModelMappingTest, KeyTablesMapTheWireNames) {
    struct Case {
        Value table;
        // Number of keys the whole table must hold, not only the one looked up. Adding or removing
        // a mapped key in a record means changing its count here too.
        std::size_t entries;
        const char* jsonKey;
        const char* field;
    };
    // The user table stands here twice because each row looks up one renamed key: isFollowed goes
    // to isFollowed1 and isV to isVip.
    const Case cases[] = {
        {GGUserItem::mappingDict().dictionary(), 25, "isFollowed", "isFollowed1"},
        {GGUserItem::mappingDict().dictionary(), 25, "isV", "isVip"},
        {GGClassItem::mappingDict().dictionary(), 11, "teacherPhone", "headerTeacherPhoneNumber"},
        {GGSchoolItem::mappingDict().dictionary(), 10, "type", "schoolType"},
        {GGStudentItem::mappingDict().dictionary(), 6, "canCalled", "isCanCall"},
        {GGParentsItem::mappingDict().dictionary(), 12, "sex", "gender"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.count(), c.entries) << c.jsonKey;
        EXPECT_EQ(c.table[c.jsonKey].str(), c.field);
    }
    // The stored name depends on the role as well, which a table copying one key to one field
    // cannot express. If the name were listed too, the plain copy could compete with the joined
    // one.
    EXPECT_TRUE(GGUserItem::mappingDict().dictionary()["name"].isNil());  // handled by hand
}

TEST(GGUserItemTest, NameTakesTheRoleSuffix) {
    struct Case {
        // Pasted into the JSON without added quotes, so a row can give a number, a quoted number
        // or null. The row "\"1\"" becomes the JSON text "1", and the row "null" becomes a real
        // null.
        const char* role;  // JSON text
        const char* name;
        const char* expected;
    } const cases[] = {
        {"0", "李四", "李四"},
        {"1", "张三", "张三老师"},
        {"1", "王老师好", "王老师好"},  // already holds the suffix somewhere
        {"2", "陈", "陈级长"},
        {"3", "刘", "刘校长"},
        {"4", "周", "周辅导员"},
        {"5", "吴", "吴班主任"},
        {"5", "班主任吴", "班主任吴"},
        {"6", "郑", "郑"},
        {"-1", "孙", "孙"},
        {"\"1\"", "钱", "钱老师"},  // the role's integer value counts
        {"null", "冯", "冯"},
        {"1.9", "何", "何老师"},
    };
    for (const auto& c : cases) {
        // Doubled braces are format's escape for a literal brace. The second row gives {"role": 1,
        // "name": "张三"}, which must read back as 张三老师.
        auto u = userModelsUser(fmt::format(R"({{"role": {}, "name": "{}"}})", c.role, c.name));
        EXPECT_EQ(u->userName().str(), c.expected) << "role " << c.role;
    }
    // Long names keep every byte, around the size joined in place and well past it.
    for (const std::size_t size : {250u, 251u, 400u}) {
        // The suffix 老师 takes six bytes in UTF-8, so 250 letters join to 256 bytes, 251 to 257 and
        // 400 to 406. The first two lie on either side of 256, where a short buffer would cut the
        // name.
        const std::string name(size, 'n');
        auto u = userModelsUser(fmt::format(R"({{"role": 1, "name": "{}"}})", name));
        EXPECT_EQ(u->userName().str(), name + "老师") << size;
    }
    // The helper is asked directly as well, since a parent's empty suffix cannot be told from a
    // skipped join by looking at the finished name.
    EXPECT_EQ(userRoleSuffix(UserRoleClassTeacher), "班主任");
    EXPECT_EQ(userRoleSuffix(UserRoleParent), "");
}

TEST(GGUserItemTest, NameThatIsNoTextIsLeftUnset) {
    // Role 5 with a null, missing or numeric name sets nothing: reads as "".
    for (const char* text : {R"({"role": 5, "name": null})", R"({"role": 5})", R"({"role": 1, "name": 42})"}) {
        // Roles 5 and 1 both have a suffix, so a name that is no text must not come out as the
        // bare suffix, such as 班主任 or 老师.
        auto u = userModelsUser(text);
        EXPECT_TRUE(u->userName().isString()) << text;
        EXPECT_EQ(u->userName().str(), "") << text;
    }
    // A parent's null name is kept as null, which reads as empty text too.
    auto parent = userModelsUser(R"({"role": 0, "name": null})");
    // Role 0 has no suffix to join, so the null goes through unchanged. Its kind differs from the
    // empty text of the cases above, while its description is the same.
    EXPECT_TRUE(parent->userName().isNull());
    EXPECT_EQ(parent->userName().description(), "");
    // A parent's numeric name is kept as it came.
    EXPECT_EQ(userModelsUser(R"({"name": 7})")->userName(), Value(7));
    // A name of the wrong kind is no name, whatever the role.
    for (const char* text :
         {R"({"role": 0, "name": []})", R"({"role": 0, "name": {"a": 1}})", R"({"role": 0, "name": true})",
          R"({"role": 1, "name": ["王"]})", R"({"role": 1, "name": {}})"}) {
        EXPECT_EQ(userModelsUser(text)->userName(), Value("")) << text;
    }
}

TEST(GGUserItemTest, ClassesBySourceKey) {
    // An object under classObj fills classItem and leaves the list pointer unset. No isJoined mark
    // is given here, unlike the classes that come in lists.
    auto single = userModelsUser(R"({"classObj": {"id": "c1", "name": "一班"}})");
    ASSERT_TRUE(single->classItem);
    EXPECT_EQ(single->classItem->classId.str(), "c1");
    EXPECT_TRUE(single->classItem->isJoined.isNil());
    EXPECT_FALSE(single->classItems);

    // The same classObj key holds an array this time, which fills classItems in reply order and
    // leaves classItem unset. A caller has to look at both fields to find a user's classes.
    auto lists = userModelsUser(R"({"classObj": [{"id": "a"}, {"id": "b"}],
                          "classNew": [{"id": "n"}], "classFail": [{"id": "f"}]})");
    EXPECT_FALSE(lists->classItem);
    ASSERT_TRUE(lists->classItems);
    ASSERT_EQ(lists->classItems->size(), 2u);
    EXPECT_EQ((*lists->classItems)[0]->classId.str(), "a");
    EXPECT_EQ((*lists->classItems)[1]->classId.str(), "b");
    // Each list stamps its own mark on its classes: 1 from classObj, 2 from classNew and 0 from
    // classFail. A class can therefore be told apart after it has left its list.
    for (const auto& c : *lists->classItems) EXPECT_EQ(c->isJoined, Value(1));
    ASSERT_TRUE(lists->classNewItems && lists->classNewItems->size() == 1);
    EXPECT_EQ((*lists->classNewItems)[0]->isJoined, Value(2));
    ASSERT_TRUE(lists->classFailureItems && lists->classFailureItems->size() == 1);
    // Checked for its kind too, because 0 here is a set mark and must not be mistaken for the nil
    // of a class that carries none.
    EXPECT_TRUE((*lists->classFailureItems)[0]->isJoined.isInteger());
    EXPECT_EQ((*lists->classFailureItems)[0]->isJoined, Value(0));

    // An empty array leaves the pointer null and makes no empty list, so code reading these fields
    // must test the pointer before it asks for a size.
    auto empty = userModelsUser(R"({"classObj": [], "classNew": [], "classFail": [], "student": []})");
    EXPECT_FALSE(empty->classItems);
    EXPECT_FALSE(empty->classNewItems);
    EXPECT_FALSE(empty->classFailureItems);
    EXPECT_FALSE(empty->studentItems);
}

TEST(GGUserItemTest, ChildrenWithSchoolClassAndParents) {
    // The two children differ on purpose: the first has each nested record in its proper kind, the
    // second has text for its father and an array for its class. A user accepts such an array, a
    // student does not.
    auto u = userModelsUser(R"({
        "uId": "p1", "role": 0,
        "school": {"id": "s1", "name": "一小", "image": [{"url": "a.jpg", "width": 10},
                                                          {"url": "b.jpg"}]},
        "student": [
            {"sId": 77, "name": "小明", "canCalled": 1,
             "school": {"id": "s1"}, "classObj": {"id": "c9", "grade": "11"},
             "father": {"uId": 5, "name": "明爸", "sex": 1, "isVIP": null, "extra": 1},
             "mother": {"uId": "6", "phone": "139"}},
            {"sId": "78", "father": "not a record", "classObj": [{"id": "x"}]}
        ]})");
    ASSERT_TRUE(u->schoolItem);
    ASSERT_TRUE(u->schoolItem->schoolImages);
    ASSERT_EQ(u->schoolItem->schoolImages->size(), 2u);
    EXPECT_EQ((*u->schoolItem->schoolImages)[1]->imageUrl.str(), "b.jpg");

    ASSERT_TRUE(u->studentItems);
    ASSERT_EQ(u->studentItems->size(), 2u);
    const auto& first = (*u->studentItems)[0];
    EXPECT_EQ(first->studnetId, Value(77));
    EXPECT_EQ(first->isCanCall, Value(1));
    ASSERT_TRUE(first->classItem && first->schoolItem);
    EXPECT_EQ(first->classItem->gradeNumber.str(), "11");
    ASSERT_TRUE(first->fatherItem && first->motherItem);
    EXPECT_EQ(first->fatherItem->parentId, Value(5));
    EXPECT_EQ(first->fatherItem->parentName.str(), "明爸");
    EXPECT_EQ(first->fatherItem->gender, Value(1));
    // A null inside a nested parent clears to nil just as at the top level, so the rule holds for
    // records built within records.
    EXPECT_TRUE(first->fatherItem->isVIP.isNil());
    EXPECT_EQ(first->motherItem->parentPhone.str(), "139");

    // Nested keys of the wrong kind are skipped.
    const auto& second = (*u->studentItems)[1];
    // The bad father and class cost the child nothing else: its own id is read and it keeps its
    // place in the list.
    EXPECT_EQ(second->studnetId.str(), "78");
    EXPECT_FALSE(second->fatherItem);
    EXPECT_FALSE(second->classItem);
}

// A person's id names her whatever surrounds it in the reply: white space and invisible
// characters at either end go, so the signed-in person is known in every list and a chosen
// child is the one ticked, and what is inside or a number stays as it came.
TEST(GGUserItemTest, AnIdIsKeptWithoutWhatSurroundsIt) {
    struct Case {
        // Raw JSON text, quotes included, so that the same column can hold strings, the bare
        // number 1009 and an empty array.
        const char* uId;
        Value kept;
    };
    const Case cases[] = {
        {R"(" 1009")", Value("1009")},
        {R"("1009\r\n")", Value("1009")},
        {R"("\t\u200b1009\u3000\u2066")", Value("1009")},
        {R"(" 1009 ")", Value("1009")},
        {R"("1009\u200b")", Value("1009")},
        {R"("\u00a01009")", Value("1009")},
        {R"("10 09")", Value("10 09")},
        {R"("  ")", Value("")},
        {"1009", Value(1009)},
        {"[]", Value(foundation::Array{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uId);
        // The same id is written under uId and sId, so one text feeds all four builders below and
        // they are held to the same trimming.
        const std::string record =
            std::string(R"({"uId":)") + c.uId + R"(,"sId":)" + c.uId + R"(,"name":"某人","role":1})";
        EXPECT_EQ(userModelsUser(record)->userId, c.kept);
        EXPECT_EQ(GGStudentItem::createByParamters(userModelsJson(record))->studnetId, c.kept);
        EXPECT_EQ(GGParentsItem::createByParamters(userModelsJson(record))->parentId, c.kept);
        EXPECT_EQ(GGReplyMsgItem::createByparameter(userModelsJson(record))->userId, c.kept);
    }
}

TEST(GGUserItemTest, ApprovedFollowsIsActive) {
    struct Case {
        const char* text;
        bool approved;
    } const cases[] = {
        {R"({"isActive": 1})", true},    {R"({"isActive": "1"})", true},   {R"({"isActive": 0})", false},
        {R"({"isActive": "0"})", false}, {R"({"isActive": null})", false}, {R"({})", false},
    };
    // The text "0" counts as not approved although it is not empty, so the number in the text
    // decides. A missing or null isActive gives false as well.
    for (const auto& c : cases) EXPECT_EQ(userModelsUser(c.text)->isApproved, c.approved) << c.text;
}

TEST(GGUserItemTest, NothingFromNilOrWrongKinds) {
    // A nil value still yields a usable record, not a null pointer. Its fields are nil, its name
    // reads as empty text and it has no image address.
    auto u = GGUserItem::createByParamters(Value());
    EXPECT_TRUE(u->userId.isNil());
    EXPECT_FALSE(u->isApproved);
    EXPECT_EQ(u->userName().str(), "");
    EXPECT_FALSE(u->getImageUrl());

    // Only classObj may be either an object or an array. An object under classNew or student is
    // not taken as a list of one but dropped.
    auto wrong = userModelsUser(R"({"school": "s", "classObj": 3, "classNew": {"id": 1},
                          "classFail": "x", "student": {"sId": 1}, "name": ["a"], "role": [1]})");
    EXPECT_FALSE(wrong->schoolItem);
    EXPECT_FALSE(wrong->classItem);
    EXPECT_FALSE(wrong->classItems);
    EXPECT_FALSE(wrong->classNewItems);
    EXPECT_FALSE(wrong->classFailureItems);
    EXPECT_FALSE(wrong->studentItems);
    // The role goes through the plain table copy, so even an array is stored. Code that needs a
    // number must check the kind itself.
    EXPECT_TRUE(wrong->role.isArray());  // as it came
}

class GGUserItemImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the reset, so that the configuration is read again with the stub address in
        // place. The base ends in a slash and the relative addresses begin without one, so joining
        // them gives exactly one.
        setenv("TOLVANE_SERVER_BASE", "http://stub.test:8080/", 1);
        foundation::test::ConfigAccess::reset();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a variable left behind would reach
        // later tests. The reset after it drops the stub address from the configuration as well.
        unsetenv("TOLVANE_SERVER_BASE");
        foundation::test::ConfigAccess::reset();
    }
};

TEST_F(GGUserItemImageTest, RelativeAddressesGetTheServerBase) {
    struct Case {
        const char* text;
        // No value stands for a user without a picture: an empty, null or missing imageUrl must
        // not turn into the bare server base.
        std::optional<std::string> expected;
    } const cases[] = {
        {R"({"imageUrl": "image/head/1.jpg"})", "http://stub.test:8080/image/head/1.jpg"},
        {R"({"imageUrl": "http://cdn.test/a.jpg"})", "http://cdn.test/a.jpg"},
        {R"({"imageUrl": "https://cdn.test/a.jpg"})", "https://cdn.test/a.jpg"},
        {R"({"imageUrl": "HTTPS://cdn.test/a.jpg"})", "HTTPS://cdn.test/a.jpg"},
        {R"({"imageUrl": "head/http://x"})", "http://stub.test:8080/head/http://x"},
        {R"({"imageUrl": ""})", std::nullopt},
        {R"({"imageUrl": null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(userModelsUser(c.text)->getImageUrl(), c.expected) << c.text;
}

}  // namespace
