// The description page: its picture is fetched once per address, and a refill with the
// same address keeps the picture it shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/GGDetailSwipeCell.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"

namespace {

using tolvane::test::StubReply;

// A stub server offers two pictures of one flat colour each, and a single page goes through three
// fills: a new address, the same address again, then another one. Request counts on the server and
// sizes collected by the callback show whether a fetch took place, while one pixel of the header
// picture tells which picture is on screen. Loading runs in the background, so the test pumps
// until the callback has answered before it looks at a loaded picture.
class GGDetailSwipeCellTest : public tolvane::test::AppScreenTest {
  protected:
    GGDetailSwipeCellTest() {
        for (const auto& [path, colour] : {std::pair{"/a.png", ui::Color::rgb255(40, 150, 90)},
                                           std::pair{"/b.png", ui::Color::rgb255(54, 118, 204)}}) {
            // One colour over the whole 60 by 60 picture means the pixel at (30, 30) is enough to
            // tell a.png from b.png.
            const auto bytes = ui::Image::filled({60, 60}, colour).pngData();
            server.on("GET", path, StubReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png"));
        }
    }

    tolvane::test::StubServer server;
};

TEST_F(GGDetailSwipeCellTest, ThePictureIsFetchedOncePerAddress) {
    auto page = GGDetailSwipeCell::cell();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cellIdentifier(), "GGDETAILSWIPECELLIDENTIFIER");
    EXPECT_EQ(page->identifier(), "GGDETAILSWIPECELLIDENTIFIER");
    EXPECT_EQ(page->backgroundImageView()->backgroundColor(), ui::Color::clear());

    // The callbacks append here by reference, so the test waits for each load it starts before
    // this goes out of scope.
    std::vector<ui::Size> loaded;
    auto fill = [&](const std::string& path, const std::string& name) {
        page->setImageWithUrlString(server.url(path), name, "特级教师", "二十年的班主任，擅长青春期沟通。",
                                    [&](const ui::Image& image) { loaded.push_back(image.size()); });
    };
    fill("a.png", "王老师");
    // Read before anything is pumped: the placeholder and the texts are set by the call itself,
    // not by the reply.
    EXPECT_EQ(page->headerImageView()->image().size(), ui::Image::named("placeholder_topic_photo").size());
    EXPECT_EQ(page->nameLabel()->text(), "王老师");
    EXPECT_EQ(page->tipsLabel()->text(), "特级教师");
    EXPECT_EQ(page->descriptionLabel()->text(), "二十年的班主任，擅长青春期沟通。");
    ASSERT_TRUE(pumpWithBackground([&] { return !loaded.empty(); }));
    EXPECT_EQ(page->cacheImageUrl(), server.url("a.png"));
    EXPECT_EQ(page->headerImageView()->image().pixelAt(30, 30), ui::Color::rgb255(40, 150, 90));

    // Swiped back: the same address refills the texts and leaves the picture alone.
    fill("a.png", "李老师");
    // Gives a second fetch, had one been started, time to reach the server; without it the count
    // of 1 below could pass too early.
    drain();
    EXPECT_EQ(page->nameLabel()->text(), "李老师");
    EXPECT_EQ(server.requestCount("/a.png"), 1u);
    // The callback is not repeated for an unchanged address, so a caller cannot count on one
    // answer per fill.
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(page->headerImageView()->image().pixelAt(30, 30), ui::Color::rgb255(40, 150, 90));

    auto host = addHostView();
    host->addSubview(page);
    settle();
    snapshot("GGDetailSwipeCell");

    // Another owner: the placeholder until the new picture arrives.
    fill("b.png", "赵老师");
    EXPECT_EQ(page->headerImageView()->image().size(), ui::Image::named("placeholder_topic_photo").size());
    // Waits for the second entry, since the first load already left one in the list.
    ASSERT_TRUE(pumpWithBackground([&] { return loaded.size() == 2; }));
    EXPECT_EQ(page->cacheImageUrl(), server.url("b.png"));
    EXPECT_EQ(server.requestCount("/b.png"), 1u);
}

}  // namespace
