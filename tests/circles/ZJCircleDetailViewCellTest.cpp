// A reply row: its height for each kind of reply, the quote bubble and its cut, the expert
// mark, the floor, and the row each tap reports.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/ZJCircleDetailViewCell.h"
#include "foundation/Json.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;

// Fills one reply row through setName and compares its labels, frames and taps with the arguments.
// The constructor puts the row into a host view and gives it three actions that append to one list
// of strings, so a test reads both which taps were reported and their order. Heights computed by
// the class without a row are also held against the filled row, because the two have to agree.
class ZJCircleDetailViewCellTest : public tolvane::test::AppScreenTest {
  protected:
    // The actions exist already when this body runs, since default member initializers come before
    // it.
    ZJCircleDetailViewCellTest() {
        row = ZJCircleDetailViewCell::cell();
        row->setClickBlock(replyAction);
        row->setUserClickBlock(avatarAction);
        row->setClickContentImageBlock(imageAction);
        addHostView()->addSubview(row);
    }
    // Takes the fixed 97 off the height of a reply with no images and no quote, which leaves the
    // height of the text alone.
    double textHeight(const std::string& text) {
        return ZJCircleDetailViewCell::cellHeightForContent(Value(text), {}, false, std::nullopt) - 97;
    }

    std::shared_ptr<ZJCircleDetailViewCell> row;
    std::vector<std::string> taps;
    std::shared_ptr<ZJCircleDetailViewCell::RowAction> replyAction =
        std::make_shared<ZJCircleDetailViewCell::RowAction>(
            [this](int r) { taps.push_back("reply " + std::to_string(r)); });
    std::shared_ptr<ZJCircleDetailViewCell::RowAction> avatarAction =
        std::make_shared<ZJCircleDetailViewCell::RowAction>(
            [this](int r) { taps.push_back("avatar " + std::to_string(r)); });
    // Writes the row first and then the image's place in the reply, so the first image of row 7
    // gives "image 7/0".
    std::shared_ptr<ZJCircleDetailViewCell::RowImageAction> imageAction =
        std::make_shared<ZJCircleDetailViewCell::RowImageAction>(
            [this](int r, int i) { taps.push_back("image " + std::to_string(r) + "/" + std::to_string(i)); });
};

TEST_F(ZJCircleDetailViewCellTest, AReplyWithoutAQuoteStacksItsTextAndTheButtonBar) {
    row->setName("王老师", true, 12, "实验中学", "5分钟前", 3, Value("同意楼上的看法"), {}, std::nullopt, 0,
                 std::nullopt);
    EXPECT_EQ(row->topIndexLabel()->text(), "12楼");
    EXPECT_EQ(row->topTipsLabel()->text(), "实验中学");
    EXPECT_FALSE(row->symbolImageView()->isHidden());
    EXPECT_DOUBLE_EQ(row->symbolImageView()->frame().x(), row->topNameLabel()->frame().maxX() + 1);
    // Without a quoted author the bubble is not in the view tree at all, so the button bar starts
    // right where the text ends.
    EXPECT_FALSE(row->responsedView()->superview());
    EXPECT_DOUBLE_EQ(row->bottomView()->frame().y(), row->midView()->frame().maxY());
    const double height =
        ZJCircleDetailViewCell::cellHeightForContent(Value("同意楼上的看法"), {}, false, std::nullopt);
    // The static height is text plus 97 and must match what the filled text view measures; a
    // change to the row's fixed parts has to reach both.
    EXPECT_DOUBLE_EQ(height, row->textView()->contentHeight() + 97);
    EXPECT_DOUBLE_EQ(row->frame().height(), height);
    snapshot("ZJCircleDetailViewCell_plain");
}

TEST_F(ZJCircleDetailViewCellTest, AQuoteAddsItsBubbleAndCutsALongQuotedText) {
    const std::string quoted = "一二三四五六七八九十一二三四五六七八九十一二三四五";  // 25 characters
    row->setName("李妈妈", false, 4, "", "刚刚", 0, Value("谢谢"), {}, std::string("张爸爸"), 2, quoted);
    EXPECT_TRUE(row->symbolImageView()->isHidden());
    ASSERT_TRUE(row->responsedView()->superview());
    // The cut counts characters, not bytes: of the 25, the first 20 stay and the last five give
    // way to three dots.
    EXPECT_EQ(row->responsedView()->contentLabel()->text(), "一二三四五六七八九十一二三四五六七八九十...");
    EXPECT_EQ(row->responsedView()->indexLabel()->text(), "2楼");
    EXPECT_DOUBLE_EQ(row->responsedView()->frame().y(), row->midView()->frame().maxY());
    EXPECT_DOUBLE_EQ(row->bottomView()->frame().y(), row->responsedView()->frame().maxY());
    // The quote adds 76 whatever its text, also when its author's name is empty.
    for (const std::optional<std::string>& text : {std::optional<std::string>(quoted), std::optional<std::string>()}) {
        // The flag alone adds the bubble's 76, so a missing quoted text costs as much as a long
        // one: text + 97 + 76 = text + 173.
        EXPECT_DOUBLE_EQ(ZJCircleDetailViewCell::cellHeightForContent(Value("谢谢"), {}, true, text),
                         textHeight("谢谢") + 97 + 76);
    }
    snapshot("ZJCircleDetailViewCell_quote");

    // Reused for a reply whose quoted author has no name: no bubble.
    row->setName("李妈妈", false, 5, "", "刚刚", 1, Value("谢谢"), {}, std::string(""), 2, std::string("x"));
    // The earlier setName had added the bubble, so this one has to take it out again; the quoted
    // text "x" does not keep it there.
    EXPECT_FALSE(row->responsedView()->superview());
    EXPECT_TRUE(row->responsedView()->isHidden());
}

TEST_F(ZJCircleDetailViewCellTest, EveryTapReportsTheRowItWasFilledFor) {
    auto item = GGImageItem::createByParameter(foundation::parseJson(R"({"url":"r.png","width":100,"height":50})"));
    row->setName("王老师", false, 1, "", "", 7, Value("看图"), {item}, std::nullopt, 0, std::nullopt);
    settle();
    // The reporter is shared, so it is emptied just before the taps and the list below holds
    // nothing older.
    services::AnalyticsReporter::shared().reset();
    ui::test::tap(row->bottomBtn());
    ui::test::tap(row->topImageView());
    ui::test::tap(row->textView()->imageViews()[0]);
    // The 7 is the row number given to setName, not the floor, which is 1 here.
    EXPECT_EQ(taps, (std::vector<std::string>{"reply 7", "avatar 7", "image 7/0"}));
    // Three taps leave two events: the tap on the image reports to its action but sends no
    // analytics.
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds(),
              (std::vector<std::string>{"content_replylist_reply", "content_replyuserhead"}));
}

TEST_F(ZJCircleDetailViewCellTest, ABubbleWithOneLineOfTextCentresIt) {
    auto bubble = ZJCircleDetailViewResponsedView::view();
    // The bubble is filled on its own here, without a row around it.
    bubble->setName("张爸爸", std::string("短"), 9);
    EXPECT_DOUBLE_EQ(bubble->contentLabel()->frame().y(), 38);
    EXPECT_DOUBLE_EQ(bubble->imageView()->frame().y(), 20);
    const auto path = bubble->pathForLayer();
    EXPECT_EQ(path.elements().size(), 8u);
}

}  // namespace
