// Where a banner of the circles tab leads, by its type and address.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "circles/GGFocusItem.h"
#include "core/ServerAddress.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;

// Banners are parsed from JSON and asked where they lead and which picture they show. The jump
// test puts all three questions to every banner, so one that answered yes to two of them would
// fail, and the rows with three false answers are banners that lead nowhere. The picture test
// covers the address getter and the array factory.
class GGFocusItemTest : public tolvane::test::TolvaneTest {};

TEST_F(GGFocusItemTest, TheTypeAndAddressDecideTheJump) {
    struct Case {
        const char* json;
        bool circle, article, web;
    } cases[] = {
        {R"({"type":0,"idOrUrl":"c1"})", true, false, false},
        {R"({"type":1,"idOrUrl":"p1"})", false, true, false},
        {R"({"type":2,"idOrUrl":"https://example.org/a"})", false, false, true},
        {R"({"type":2,"idOrUrl":""})", false, false, false},
        {R"({"type":2})", false, false, false},
        {R"({"idOrUrl":"c1"})", false, false, false},
        {R"({"type":null,"idOrUrl":"c1"})", false, false, false},
        {R"({"type":7,"idOrUrl":"c1"})", false, false, false},
    };
    // A missing or null type is not read as 0, or those rows would open circle c1. Type 2 also
    // needs an address that is not empty, and an unknown type such as 7 leads nowhere even with an
    // id.
    for (const auto& c : cases) {
        auto item = GGFocusItem::createByParameter(parseJson(c.json));
        EXPECT_EQ(item->isJumpToCircle(), c.circle) << c.json;
        EXPECT_EQ(item->isJumpToArticle(), c.article) << c.json;
        EXPECT_EQ(item->isJumpToWebSize(), c.web) << c.json;
    }
}

TEST_F(GGFocusItemTest, ThePictureIsAbsoluteOnlyWhenTheBannerHasOne) {
    auto item = GGFocusItem::createByParameter(parseJson(R"({"id":"f1","pic":{"url":"files/f1.png"}})"));
    EXPECT_EQ(item->focusId, foundation::Value("f1"));
    EXPECT_EQ(item->pictureImage(), std::optional<std::string>(ServerAddress::base() + "files/f1.png"));
    // An empty pic object, and on the next line a plain string in its place, both give nullopt
    // instead of the server base with nothing after it.
    EXPECT_EQ(GGFocusItem::createByParameter(parseJson(R"({"pic":{}})"))->pictureImage(), std::nullopt);
    EXPECT_EQ(GGFocusItem::createByParameter(parseJson(R"({"pic":"files/f1.png"})"))->pictureImage(), std::nullopt);
    // Empty objects are kept: two entries in give two items out.
    EXPECT_EQ(GGFocusItem::createByArray(parseJson(R"([{},{}])"))->size(), 2u);
}

}  // namespace
