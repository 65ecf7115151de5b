// A post's attachment set: the download addresses of its files, their kinds, and the
// share page of the set.

#include <gtest/gtest.h>

#include <string>

#include "circles/GGAttachementObject.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;
using foundation::Value;

// Sets are built from literal values through objectWithId, and the cases then check each file's
// address, whether it counts as available, its panel kind and the set's share link. The fixture
// adds nothing of its own; the share case stores a user first, because the link carries that
// user's id.
class GGAttachementObjectTest : public tolvane::test::TolvaneTest {};

TEST_F(GGAttachementObjectTest, FilesGetTheirAddressUnderTheBaseAsOneSegment) {
    auto set =
        GGAttachementObject::objectWithId(Value("a1"), Value(3), Value("http://files.example/dl/"), parseJson(R"([
        {"fileName":"复习提纲","fileType":1,"downLoadName":"提纲 1.pdf"},
        {"fileName":"escape","fileType":0,"downLoadName":"../../etc/passwd"},
        {"fileName":"no name","fileType":2}])"));
    EXPECT_EQ(set->attachementId, "a1");
    EXPECT_EQ(set->attachementShareDownLoadCount, Value(3));
    ASSERT_EQ(set->attachementArray->size(), 3u);
    const auto& files = *set->attachementArray;
    EXPECT_EQ(files[0]->url, Value("http://files.example/dl/%E6%8F%90%E7%BA%B2%201.pdf"));
    // The slashes are escaped to %2F while the dots stay, so a name that looks like a path remains
    // a single segment under dl/.
    EXPECT_EQ(files[1]->url, Value("http://files.example/dl/..%2F..%2Fetc%2Fpasswd"));
    EXPECT_TRUE(files[0]->avaliable());
    // With no downLoadName the address is a null value, not the bare base, and the file is
    // unavailable although it has a type.
    EXPECT_EQ(files[2]->url, Value());
    EXPECT_FALSE(files[2]->avaliable());
}

TEST_F(GGAttachementObjectTest, MissingValuesTakeTheirDefaults) {
    auto set =
        GGAttachementObject::objectWithId(Value(7), Value("3"), Value(), parseJson(R"([{"downLoadName":"a.doc"}])"));
    // Kinds are not converted: the number 7 as an id gives "", and the string "3" as a count gives
    // 0.
    EXPECT_EQ(set->attachementId, "");
    EXPECT_EQ(set->attachementShareDownLoadCount, Value(0));
    EXPECT_EQ(set->downloadBaseUrl, "");
    ASSERT_EQ(set->attachementArray->size(), 1u);
    EXPECT_EQ((*set->attachementArray)[0]->url, Value("a.doc"));
    EXPECT_FALSE((*set->attachementArray)[0]->avaliable()) << "no file type";
    // A list that is not an array leaves a null pointer, not an empty vector, so callers must
    // check before dereferencing.
    EXPECT_EQ(GGAttachementObject::objectWithId(Value(), Value(), Value(), Value("x"))->attachementArray, nullptr);
}

TEST_F(GGAttachementObjectTest, TheFileTypeGivesThePanelsKind) {
    // Pairs of fileType and expected type(): 0 and 1 swap, 5 joins 4, and the out-of-range 9 and
    // -1 fall to 1.
    const int kinds[][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {9, 1}, {-1, 1}};
    for (const auto& k : kinds) {
        GGAttachementItem item;
        item.fileType = Value(k[0]);
        EXPECT_EQ(item.type(), k[1]) << k[0];
    }
}

TEST_F(GGAttachementObjectTest, TheSharePageNamesThePostAndTheSharer) {
    foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, Value{{"uId", Value("u 9")}});
    auto set = GGAttachementObject::objectWithId(Value("a1"), Value(0), Value(""), Value());
    // Both ids are escaped, so the & inside "p&1" cannot begin another query parameter.
    EXPECT_EQ(set->getShareContentWithResourceUrlStringWithDetailId(Value("p&1")),
              foundation::Config::sharePageBase() + "circle/post-details.html?postId=p%261&userId=u%209");
}

}  // namespace
