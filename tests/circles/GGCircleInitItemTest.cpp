// A recommended circle of the first-use grid: its preselection and the ids sent to join.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/GGCircleInitItem.h"
#include "core/ServerAddress.h"
#include "foundation/Json.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::parseJson;

// Recommended circles are parsed from JSON with their preselection in defaultType, and the ids to
// join are gathered from whatever that field holds at the time of the call. The picture address is
// checked with and without an image.
class GGCircleInitItemTest : public tolvane::test::TolvaneTest {};

TEST_F(GGCircleInitItemTest, OnlyChosenCirclesWithAnIdAreJoinedInTheirOrder) {
    auto list = GGCircleInitItem::arrayWithArray(parseJson(R"([
        {"circleId":"a","defaultChecked":1},
        {"circleId":"b"},
        {"circleId":"c","defaultChecked":true},
        {"defaultChecked":1},
        {"circleId":"d","defaultChecked":0},
        {"circleId":"e","defaultChecked":null}])"));
    // The entry without an id is kept as a row; it is left out only when the ids are gathered.
    ASSERT_EQ(list->size(), 6u);
    EXPECT_FALSE((*list)[1]->defaultType.boolValue());
    EXPECT_FALSE((*list)[5]->defaultType.boolValue());
    EXPECT_EQ(GGCircleInitItem::getCircleIdsOfJoinGourps(models::elementsOf(list)),
              (std::vector<std::string>{"a", "c"}));
    (*list)[0]->defaultType = false;
    (*list)[2]->defaultType = false;
    // The row without an id is still chosen here, so the empty result also shows that it adds no
    // blank id.
    EXPECT_TRUE(GGCircleInitItem::getCircleIdsOfJoinGourps(models::elementsOf(list)).empty());
}

TEST_F(GGCircleInitItemTest, ThePictureFallsBackToTheLogo) {
    auto with = GGCircleInitItem::createByParameter(parseJson(R"({"image":{"url":"files/a.png"}})"));
    EXPECT_EQ(with->imageUrl(), ServerAddress::base() + "files/a.png");
    EXPECT_EQ(GGCircleInitItem::createByParameter(parseJson("{}"))->imageUrl(),
              ServerAddress::base() + "image/icon/icon_logo.png");
}

}  // namespace
