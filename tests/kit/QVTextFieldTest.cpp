/*
 * Puts a QVTextField into the fixture's window and checks its layout, its limit on input, its
 * validity check and the calls it passes to its owner. makeField builds the fields in the order
 * they need: configure, prepared, into the host view, first layout. Tests then type, paste or move
 * the focus through the ui::test drivers and read back frames, layer values and records from
 * AnimationLog. That log is shared, so tests that count animations clear it after the field is
 * built. The glow tests move time on with advance, which lets the delayed clearing run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVTextField.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "ui/ScrollView.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// A screen that owns the field: it can veto the start of editing and notes what reaches it.
class FieldOwner : public QVTextFieldDelegate {
  public:
    // Notes the tag of the field passed in, which is how a test can tell that a tag set on the
    // outer field has reached the inner one.
    std::optional<bool> textFieldShouldBeginEditing(ui::TextField& field) override {
        calls.push_back("shouldBegin tag " + std::to_string(field.tag()));
        return allowBegin;
    }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("didEnd"); }
    std::optional<bool> textFieldShouldReturn(ui::TextField&) override {
        calls.push_back("shouldReturn");
        return false;
    }
    void qvTextFieldBehaviors(QVTextField&, ui::TextField& inner) override {
        ++behaviours;
        inner.setPlaceholder("手机号");
    }

    // Unset means the owner gives no answer. EndingTheEditRunsTheCheck leaves it unset and can
    // still edit, so no answer counts as consent, while false blocks.
    std::optional<bool> allowBegin;
    std::vector<std::string> calls;
    int behaviours = 0;
};

class QVTextFieldTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // Configure has to run before prepared, because the behaviours hook fires there and needs its
    // delegate by then, and before the first layout, because that is when the side views are
    // placed and the four frames cached. Finishing the animations leaves settled frames to read.
    std::shared_ptr<QVTextField> makeField(const std::function<void(QVTextField&)>& configure = {}) {
        auto field = QVBaseView::viewWithFrame<QVTextField>(ui::Rect(20, 100, 280, 44));
        field->setBackgroundColor(ui::Color::white());  // as the account screens give them
        host->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        if (configure) configure(*field);
        field->prepared();
        host->addSubview(field);
        window->layoutIfNeeded();
        ui::test::finishAnimations();
        return field;
    }
    static std::shared_ptr<ui::View> sideView(double w, double h) {
        auto v = ui::make<ui::View>(ui::Rect(0, 0, w, h));
        v->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
        return v;
    }
    // Radius, opacity and border colour are the same for both glows; the shadow colour alone tells
    // a failure from a pass.
    static bool glows(const QVTextField& field, const ui::Color& color) {
        const ui::Layer& l = field.layer();
        return l.shadowColor() == color && l.shadowRadius() == 4 && l.shadowOpacity() == 1 &&
               l.borderColor() == QVTextField::kGlowBorderColor;
    }
    static bool glowCleared(const QVTextField& field) {
        const ui::Layer& l = field.layer();
        return l.shadowRadius() == 0 && l.shadowColor() == ui::Color::clear() && l.borderColor() == ui::Color::clear();
    }
    // Counts log records because the layer is asked for one animation per key and could not tell
    // two shakes from one. The test for empty changes must come before changes[0], which would
    // otherwise read past the end of an empty list.
    static std::size_t shakes(const QVTextField& field) {
        std::size_t n = 0;
        for (const auto& r : ui::AnimationLog::shared().ofKind(ui::AnimationKind::Layer)) {
            if (r.keyPath == "transform" && !r.changes.empty() && r.changes[0].view == &field) ++n;
        }
        return n;
    }

    std::shared_ptr<FieldOwner> owner = std::make_shared<FieldOwner>();
};

TEST_F(QVTextFieldTest, FirstLayoutPlacesTheSideViewsAndCachesTheFourFrames) {
    auto field = makeField([](QVTextField& f) {
        f.setLeftView(sideView(30, 20));
        f.setRightView(sideView(60, 50));  // taller than the inner height: shrunk to it
    });
    // There are 5 points around and between the parts. The left view ends at 35, so the text
    // starts at 40; the right view starts at 280 - 5 - 60 = 215, so the text ends at 210. That
    // gives 210 - 40 = 170 with both, 275 - 40 = 235 with the left alone and 210 - 5 = 205 with
    // the right alone.
    EXPECT_EQ(field->textFieldWithNor(), ui::Rect(5, 5, 270, 34));
    EXPECT_EQ(field->textFieldWithLeftNorRight(), ui::Rect(40, 5, 235, 34));
    EXPECT_EQ(field->textFieldWithRightNorLeft(), ui::Rect(5, 5, 205, 34));
    EXPECT_EQ(field->textFieldWithBoth(), ui::Rect(40, 5, 170, 34));
    // Centred in height: (44 - 20) / 2 = 12. The right view asks for 50 and gets 44 - 2 * 5 = 34,
    // which puts it at y 5.
    EXPECT_EQ(field->leftView()->frame(), ui::Rect(5, 12, 30, 20));
    EXPECT_EQ(field->rightView()->frame(), ui::Rect(215, 5, 60, 34));
    EXPECT_EQ(field->textField()->frame(), ui::Rect(40, 5, 170, 34));
    EXPECT_EQ(field->textField()->superview(), field);
    EXPECT_FALSE(field->isFirstLayoutSubviews());
    EXPECT_EQ(field->textField()->textColor(), ui::Color::withWhite(100.0 / 255.0));

    // Later size changes reach the parts through their autoresizing only.
    field->setFrame(ui::Rect(20, 100, 300, 44));
    window->layoutIfNeeded();
    ui::test::finishAnimations();
    // The cached frame keeps its width of 170 although the field is now 20 wider, while the right
    // view has moved by those 20, from 215 to 235. The cache tells the sizes of the first layout,
    // not the current ones.
    EXPECT_EQ(field->textFieldWithBoth(), ui::Rect(40, 5, 170, 34));
    EXPECT_EQ(field->rightView()->frame().x(), 235);
}

// Together the cases fix the mode values: 0 hides a view in both states, 1 shows it while editing,
// 2 shows it while idle, 3 shows it in both. Each side follows its own mode.
TEST_F(QVTextFieldTest, SideViewsFollowTheirModesAsEditingStartsAndEnds) {
    struct Case {
        int leftMode;
        int rightMode;
        bool leftShownIdle, rightShownIdle, leftShownEditing, rightShownEditing;
    };
    const Case cases[] = {
        {3, 1, true, false, true, true},  // the send-code button comes in while editing
        {2, 3, true, true, false, true},  // the icon leaves while editing
        {0, 0, false, false, false, false}, {1, 2, false, true, true, false},
        {7, 3, true, true, true, true},  // an unknown mode shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modes " << c.leftMode << "/" << c.rightMode);
        auto field = makeField([&](QVTextField& f) {
            f.setLeftView(sideView(30, 20));
            f.setRightView(sideView(60, 30));
            f.setLeftViewMode(c.leftMode);
            f.setRightViewMode(c.rightMode);
        });
        auto expectLayout = [&](bool left, bool right) {
            EXPECT_EQ(field->leftView()->isHidden(), !left);
            EXPECT_EQ(field->rightView()->isHidden(), !right);
            EXPECT_EQ(field->leftView()->frame().x(), left ? 5 : -30) << "out past the left edge";
            // A hidden right view is expected at 280, just past the field's right edge, if the
            // left view is shown, but at its usual 215 if both are hidden. In that case the hidden
            // flag alone takes it off the screen.
            EXPECT_EQ(field->rightView()->frame().x(), right ? 215 : (left ? 280 : 215));
            const ui::Rect expected = left && right ? field->textFieldWithBoth()
                                      : left        ? field->textFieldWithLeftNorRight()
                                      : right       ? field->textFieldWithRightNorLeft()
                                                    : field->textFieldWithNor();
            EXPECT_EQ(field->textField()->frame(), expected);
        };
        // Status 2 is idle and 1 is editing. It changes together with the focus, so it is read
        // before the slide is finished, and the frames after.
        EXPECT_EQ(field->currentStatus(), 2);
        expectLayout(c.leftShownIdle, c.rightShownIdle);

        ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
        EXPECT_EQ(field->currentStatus(), 1);
        ui::test::finishAnimations();
        expectLayout(c.leftShownEditing, c.rightShownEditing);

        ASSERT_TRUE(field->resignFirstResponder());
        EXPECT_EQ(field->currentStatus(), 2);
        ui::test::finishAnimations();
        expectLayout(c.leftShownIdle, c.rightShownIdle);
        // The host lives for the whole test, so without this the fields of earlier cases would lie
        // stacked in the same place.
        field->removeFromSuperview();
    }
}

TEST_F(QVTextFieldTest, ASlideIsAFifteenHundredthsAnimation) {
    auto field = makeField([](QVTextField& f) {
        f.setRightView(sideView(60, 30));
        f.setRightViewMode(1);
    });
    // Dropping what the first layout logged makes sure that the slide found below comes from the
    // start of editing.
    ui::AnimationLog::shared().clear();
    ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
    std::vector<ui::AnimationRecord> slides;
    for (const auto& r : ui::AnimationLog::shared().ofKind(ui::AnimationKind::Plain)) {
        if (r.touched(field->rightView().get(), "frame")) slides.push_back(r);
    }
    ASSERT_EQ(slides.size(), 1u);
    EXPECT_DOUBLE_EQ(slides[0].duration, 0.15);
    // One animation carries both frames, so the text gives way in step with the view that slides
    // in.
    EXPECT_TRUE(slides[0].touched(field->textField().get(), "frame"));
    EXPECT_FALSE(field->rightView()->isHidden()) << "unhidden before it slides in";
}

TEST_F(QVTextFieldTest, AVetoOnBeginningKeepsTheIdleLook) {
    auto field = makeField([&](QVTextField& f) {
        f.setRightView(sideView(60, 30));
        f.setRightViewMode(1);
        f.setDelegate(owner);
    });
    // The owner has to be asked before the status changes, or a field that never got the focus
    // would show its editing layout. The second half shows that a refusal leaves nothing behind:
    // the same field begins once the owner agrees.
    owner->allowBegin = false;
    EXPECT_FALSE(ui::test::beginEditing(*field->textField()));
    EXPECT_EQ(field->currentStatus(), 2);
    ui::test::finishAnimations();
    EXPECT_TRUE(field->rightView()->isHidden());

    owner->allowBegin = true;
    EXPECT_TRUE(ui::test::beginEditing(*field->textField()));
    EXPECT_EQ(field->currentStatus(), 1);
}

TEST_F(QVTextFieldTest, TheLimitCutsWhatIsTypedOrPastedButNotWhatIsSet) {
    // The device starts out with zh-Hans, as the next test asserts, and text being composed there
    // is spared from the cut. English keeps that exception out of this test.
    ui::Device::current().setTextInputLanguage("en-US");
    struct Case {
        int max;
        std::string pasted;
        std::string kept;
    };
    // The limit counts UTF-16 units, and 😀 takes two. "ab😀" is 4 long, so a limit of 3 would fall
    // inside the pair and "ab" is kept; with a limit of 4, "ab😀c" loses just the c. Zero and
    // negative values mean no limit.
    const Case cases[] = {
        {11, "138001380001234", "13800138000"},
        {0, "138001380001234", "138001380001234"},
        {-1, "138001380001234", "138001380001234"},
        {3, "ab😀", "ab"},  // a pair that would be split is left out whole
        {4, "ab😀c", "ab😀"},
        {2, "中文字", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted + " capped at " + std::to_string(c.max));
        auto field = makeField([&](QVTextField& f) { f.setMaxInputTextLength(c.max); });
        ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
        ui::test::paste(*field->textField(), c.pasted);
        EXPECT_EQ(field->text(), c.kept);
        // Sixteen characters stay uncut even with a limit of 2, so code that sets the text has to
        // keep to the limit itself.
        field->setText("0123456789012345");
        EXPECT_EQ(field->text(), "0123456789012345");
        ui::test::endEditing();
        field->removeFromSuperview();
    }
}

TEST_F(QVTextFieldTest, AChineseCompositionIsCutOnlyOnceConfirmed) {
    auto field = makeField([](QVTextField& f) { f.setMaxInputTextLength(4); });
    auto inner = field->textField();
    ASSERT_EQ(ui::Device::current().textInputLanguage(), "zh-Hans");
    ASSERT_TRUE(ui::test::beginEditing(*inner));
    ui::test::typeText(*inner, "我");
    ui::test::setMarkedText(*inner, "zhongguoren");
    EXPECT_EQ(field->text(), "我zhongguoren") << "the composition is left alone";
    // The text was 12 units long a moment ago with a limit of 4. Once confirmed, 我中国人民 is 5 units
    // and loses its last one. Cutting earlier would have damaged the letters still being turned
    // into characters.
    ui::test::confirmMarkedText(*inner, "中国人民");
    EXPECT_EQ(field->text(), "我中国人");

    // Another keyboard's composition counts at once.
    ui::Device::current().setTextInputLanguage("ja-JP");
    field->setText("");
    ui::test::setMarkedText(*inner, "nihongo");
    EXPECT_EQ(field->text(), "niho");
}

TEST_F(QVTextFieldTest, ChecksByMinimumLengthAndExpression) {
    struct Case {
        int min;
        std::optional<std::string> exp;
        std::string text;
        bool ok;
    };
    // Length and expression must both hold. The expression is searched for in the text, so a
    // pattern meant to cover all of it needs ^ and $, as the six-digit rows show. One that does
    // not compile counts as a failed check and must not throw. In the last row the pattern alone
    // would pass, which leaves the length as the cause of the failure.
    const Case cases[] = {
        {6, std::nullopt, "12345", false},
        {6, std::nullopt, "123456", true},
        {0, std::nullopt, "", true},
        {-2, std::nullopt, "", true},
        {2, std::nullopt, "😀", true},  // two UTF-16 units
        {0, std::string(R"(^\d{6}$)"), "123456", true},
        {0, std::string(R"(^\d{6}$)"), "a123456", false},
        {0, std::string(R"(^\d{6}$)"), "1234567", false},
        {0, std::string(R"(\d)"), "abc1def", true},  // found anywhere
        {0, std::string(R"(\d)"), "abcdef", false},
        {0, std::string(R"(^[\u4e00-\u9fa5]{2,8}$)"), "王小明", true},
        {0, std::string("(unclosed"), "anything", false},
        {8, std::string(R"(\d)"), "1", false},  // the length fails first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << " exp " << c.exp.value_or("(none)") << " text "
                                        << c.text);
        auto field = makeField([&](QVTextField& f) {
            f.setMinInputTextLength(c.min);
            // Matching is switched on just for the rows with an expression, because switching it
            // on without one makes the match fail, as the end of this test shows.
            f.setIsOpenMatch(c.exp.has_value());
            f.setMatchExp(c.exp);
        });
        field->setText(c.text);
        EXPECT_EQ(field->avaliableChecker(), c.ok);
        // The check returns its result and also stores it, so both are compared.
        EXPECT_EQ(field->isAvaliabel(), c.ok);
        field->removeFromSuperview();
    }

    auto noExpression = makeField([](QVTextField& f) { f.setIsOpenMatch(true); });
    EXPECT_FALSE(noExpression->regularMatcher("123")) << "matching asked for but nothing to match";
    noExpression->setIsOpenMatch(false);
    EXPECT_TRUE(noExpression->regularMatcher("123"));
}

TEST_F(QVTextFieldTest, FailuresGlowRedAndShakeAPassAfterThemGlowsBlueForASecondAndAHalf) {
    auto field = makeField([](QVTextField& f) { f.setMinInputTextLength(6); });
    field->setText("123");
    ui::AnimationLog::shared().clear();

    // The second call finds a field that is already invalid and has to shake all the same. The
    // blue glow differs: it needs a change from failing to passing, so a repeated pass shows
    // nothing.
    EXPECT_FALSE(field->avaliableChecker());
    EXPECT_FALSE(field->avaliableChecker());
    EXPECT_TRUE(glows(*field, QVTextField::kInvalidGlowColor));
    EXPECT_EQ(shakes(*field), 2u) << "every failing check shakes";
    const ui::LayerAnimation* shake = field->layer().animationForKey("transform");
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->kind, ui::LayerAnimation::Kind::Keyframe);
    EXPECT_EQ(shake->keyPath, "transform");
    EXPECT_EQ(shake->values, (std::vector<foundation::Value>{-5.0, 5.0}));
    EXPECT_DOUBLE_EQ(shake->duration, 0.07);
    EXPECT_TRUE(shake->autoreverses);
    EXPECT_DOUBLE_EQ(shake->repeatCount, 2);
    advance(10);
    EXPECT_TRUE(glows(*field, QVTextField::kInvalidGlowColor)) << "red stays until a pass";

    field->setText("123456");
    EXPECT_TRUE(field->avaliableChecker());
    EXPECT_TRUE(field->isAvaliabel());
    EXPECT_TRUE(glows(*field, QVTextField::kValidGlowColor));
    snapshot("kit-text-field-valid");
    // The two steps bracket the delay: blue must still be there at 1.49 seconds and be gone at
    // 1.5.
    advance(1.49);
    EXPECT_TRUE(glows(*field, QVTextField::kValidGlowColor));
    advance(0.01);
    EXPECT_TRUE(glowCleared(*field));

    EXPECT_TRUE(field->avaliableChecker());
    EXPECT_TRUE(glowCleared(*field)) << "a second pass shows nothing";
    EXPECT_EQ(shakes(*field), 2u);
}

TEST_F(QVTextFieldTest, AFailureSoonAfterAPassIsClearedByThePendingClearing) {
    auto field = makeField([](QVTextField& f) { f.setMinInputTextLength(6); });
    field->setText("123");
    field->avaliableChecker();
    field->setText("123456");
    field->avaliableChecker();
    // The pass at time 0 has set a clearing for 1.5. The failure at 0.5 does not cancel it, so the
    // red glow, which would otherwise stay, goes after 1.0 second more. The look is wiped but not
    // the result: isAvaliabel still says false.
    advance(0.5);
    field->setText("1");
    EXPECT_FALSE(field->avaliableChecker());
    EXPECT_TRUE(glows(*field, QVTextField::kInvalidGlowColor));
    snapshot("kit-text-field-invalid");
    advance(1.0);
    EXPECT_TRUE(glowCleared(*field));
    EXPECT_FALSE(field->isAvaliabel());
}

TEST_F(QVTextFieldTest, WithTheAnimationOffAFailureChangesNothingOnScreen) {
    auto field = makeField([](QVTextField& f) {
        f.setMinInputTextLength(6);
        f.setIsOpenAvaliableAnimation(false);
    });
    ui::AnimationLog::shared().clear();
    EXPECT_FALSE(field->avaliableChecker());
    // The stored flag still reads true although the check has failed, so with the animation off
    // the return value is the one that tells the result.
    EXPECT_TRUE(field->isAvaliabel());
    EXPECT_EQ(field->layer().shadowOpacity(), 0);
    EXPECT_EQ(shakes(*field), 0u);
}

TEST_F(QVTextFieldTest, EndingTheEditRunsTheCheck) {
    auto field = makeField([&](QVTextField& f) {
        f.setMinInputTextLength(6);
        f.setDelegate(owner);
    });
    ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
    ui::test::typeText(*field->textField(), "123");
    ASSERT_TRUE(ui::test::endEditing());
    // The owner's callback still arrives although the field runs its own check at the same moment.
    EXPECT_EQ(owner->calls.back(), "didEnd");
    EXPECT_FALSE(field->isAvaliabel());
    EXPECT_TRUE(glows(*field, QVTextField::kInvalidGlowColor));
}

TEST_F(QVTextFieldTest, CallsReachTheOwnerWithTheFieldsTag) {
    auto field = makeField([&](QVTextField& f) { f.setDelegate(owner); });
    field->setTag(1);
    EXPECT_EQ(field->tag(), 1);
    EXPECT_EQ(field->textField()->tag(), 1);
    EXPECT_EQ(static_cast<ui::View&>(*field).tag(), 1);

    ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
    EXPECT_FALSE(ui::test::pressReturn(*field->textField())) << "the owner's answer is passed back";
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"shouldBegin tag 1", "shouldReturn"}));
}

TEST_F(QVTextFieldTest, TheBehavioursHookRunsOnceFromPreparedOnly) {
    auto early = makeField([&](QVTextField& f) { f.setDelegate(owner); });
    EXPECT_EQ(owner->behaviours, 1);
    EXPECT_EQ(early->placeholder(), std::optional<std::string>("手机号"));

    auto late = makeField();
    // makeField has already called prepared, so the count stays at the 1 left by the first field,
    // which has the same owner.
    late->setDelegate(owner);
    EXPECT_EQ(owner->behaviours, 1) << "a delegate set after prepared never gets it";
}

TEST_F(QVTextFieldTest, EditingScrollsTheFieldIntoViewInsideAScrollView) {
    auto scroll = ui::make<ui::ScrollView>(ui::Rect(0, 0, 320, 200));
    scroll->setContentSize(ui::Size(320, 1000));
    host->addSubview(scroll);
    // Built by hand, since makeField would put the field straight into the host and not into the
    // scroll view.
    auto field = QVBaseView::viewWithFrame<QVTextField>(ui::Rect(20, 700, 280, 44));
    field->prepared();
    scroll->addSubview(field);
    window->layoutIfNeeded();

    ASSERT_TRUE(ui::test::beginEditing(*field->textField()));
    ui::test::finishAnimations();
    // The scroll view shows 200 points and the field spans 700 to 744, so any offset from 544 to
    // 700 shows all of it. The test leaves open where in that range it stops.
    EXPECT_GE(scroll->contentOffset().y + 200, 744);
    EXPECT_LE(scroll->contentOffset().y, 700);
}

TEST_F(QVTextFieldTest, Snapshot) {
    auto field = makeField([](QVTextField& f) {
        auto icon = ui::make<ui::Label>(ui::Rect(0, 0, 40, 30));
        icon->setText("账号");
        f.setLeftView(icon);
        auto send = ui::make<ui::Label>(ui::Rect(0, 0, 80, 30));
        send->setText("发送验证码");
        send->setFont(ui::Font::systemFont(14));
        send->setTextAlignment(ui::TextAlignment::Center);
        send->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
        send->setTextColor(ui::Color::white());
        f.setRightView(send);
    });
    field->layer().setBorderWidth(1);
    field->setPlaceholder("请输入手机号");
    field->setMinInputTextLength(11);
    // The text is empty and 11 characters are needed, so the picture shows the field with its
    // failing glow.
    field->avaliableChecker();
    snapshot("kit-text-field");
}

}  // namespace
