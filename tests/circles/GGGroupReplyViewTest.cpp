// The reply input: its length limit by keyboard, the photo button's state as the composer
// sees it, and the order of closing the keyboard and reporting the reply button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupReplyView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Device.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// Each delegate call becomes a word in one list, so a single comparison checks the calls, their
// arguments and their order.
class Spy : public GGGroupReplyViewDelegate {
  public:
    void gGGReplyViewDidClickSelectImageButton(bool selected) override {
        said.push_back(selected ? "photo:on" : "photo:off");
    }
    void gGGReplyViewDidClickAnonymousButton(bool anonymous) override {
        said.push_back(anonymous ? "anon:on" : "anon:off");
    }
    // The focus is read at the moment of the call: "reply:closed" means that no view had it any
    // more when the delegate was told.
    void gGGReplyViewDidClickReplyButton() override {
        said.push_back(ui::test::firstResponder() ? "reply:editing" : "reply:closed");
    }
    std::vector<std::string> said;
};

class GGGroupReplyViewTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroupReplyViewTest() {
        bar = QVBaseView::viewWithFrame<GGGroupReplyView>(ui::Rect{0, 0, 320, 568});
        bar->setDelegate(spy);
        bar->prepared();
        addHostView()->addSubview(bar);
    }
    std::shared_ptr<GGGroupReplyView> bar;
    // The initialiser runs before the constructor's body, so the spy exists by the time it is set
    // as the delegate.
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

TEST_F(GGGroupReplyViewTest, LongTextIsCutToAThousandOnceNothingIsBeingComposed) {
    const std::string long1200(1200, 'a');
    ui::Device::current().setTextInputLanguage("en-US");
    ASSERT_TRUE(ui::test::beginEditing(*bar->textView()));
    ASSERT_TRUE(ui::test::paste(*bar->textView(), long1200));
    // The size is in bytes, which equals characters here because the text is plain ASCII.
    EXPECT_EQ(bar->text().size(), 1000u);

    bar->setText("");
    ui::Device::current().setTextInputLanguage("zh-Hans");
    ASSERT_TRUE(ui::test::paste(*bar->textView(), std::string(999, 'b')));
    ASSERT_TRUE(ui::test::setMarkedText(*bar->textView(), "zhong"));
    // While "zhong" is still marked the text may pass the limit, at 999 + 5 = 1004. Cutting now
    // would damage the unfinished input.
    EXPECT_EQ(bar->text().size(), 999u + 5u);
    // Confirming gives 999 + 2 = 1001 characters, so the last one is cut and only the first of the
    // two Chinese characters stays.
    ASSERT_TRUE(ui::test::confirmMarkedText(*bar->textView(), std::string("中文")));
    EXPECT_EQ(bar->text(), std::string(999, 'b') + "中");
}

// The four taps report the state at the start, after an empty image, after a real image and after
// a reset. An empty image counts as no photo.
TEST_F(GGGroupReplyViewTest, ThePhotoButtonReportsWhetherAPhotoIsAttached) {
    auto photo = bar->toolView()->imageSelectBtn();
    ASSERT_TRUE(ui::test::tapReaches(photo));
    bar->setToolImage(ui::Image());
    ASSERT_TRUE(ui::test::tapReaches(photo));
    bar->setToolImage(ui::Image::filled({10, 10}, ui::Color::red(), 1.0));
    ASSERT_TRUE(ui::test::tapReaches(photo));
    bar->reset();
    ASSERT_TRUE(ui::test::tapReaches(photo));
    EXPECT_EQ(spy->said, (std::vector<std::string>{"photo:off", "photo:off", "photo:on", "photo:off"}));
    EXPECT_EQ(bar->placeholder(), "发表回复...");
    EXPECT_TRUE(bar->toolView()->anonymousBtn()->isHidden());
}

// The box needs the focus first; otherwise "reply:closed" would be recorded without a keyboard
// having been closed.
TEST_F(GGGroupReplyViewTest, TheReplyButtonClosesTheKeyboardFirst) {
    ASSERT_TRUE(bar->becomeFirstResponder());
    ASSERT_TRUE(ui::test::tapReaches(bar->toolView()->replyBtn()));
    EXPECT_EQ(spy->said, std::vector<std::string>{"reply:closed"});
}

}  // namespace
