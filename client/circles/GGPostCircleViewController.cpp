/*
 * Runs the screen on which a user writes a topic for a circle, with title, text, photos, an
 * anonymity box and two microblog toggles. One layout serves the resting screen and another the
 * open keyboard, and both work on the same views. Publishing checks the texts, blocks the screen,
 * gathers the full-screen photos and sends them with the texts as one form. A second road uploads
 * the photos one after another and then posts their addresses. Both roads end in the same reply
 * handler, which unblocks the screen and, on success, shares the topic, announces it and closes
 * the screen.
 */
#include "circles/GGPostCircleViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "circles/CircleComposers.h"
#include "circles/CircleLinks.h"
#include "core/GGUtil.h"
#include "core/ImageUploadForm.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "net/HttpErrors.h"
#include "services/AnalyticsReporter.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "sharing/ShareRoads.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/BackKey.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr double kPostCircleTitleHeight = 44;
constexpr double kMinRestingText = 60;
constexpr double kMinKeyboardText = 50;
constexpr double kPostCircleThumb = 74;
// The 74-point thumbnail plus a gap of 4.
constexpr double kPostCircleThumbPitch = 78;
constexpr double kStripOneRow = 82;
// The second row starts at 78 and is 74 high, so it ends at 152.
constexpr double kStripTwoRows = 152;
constexpr double kCounterHeight = 20;
constexpr double kKeyboardDelay = 0.05;
constexpr double kKeyboardDuration = 0.2;
constexpr std::size_t kNoticeTitleLimit = 100;
constexpr double kChooserDelay = 0.15;
constexpr const char* kPlaceholderPhoto = "btn_photo_normal";

void postCircleReport(const char* event) { services::AnalyticsReporter::shared().event(event); }

bool postCircleAtLeastSeven() { return ui::Device::current().systemVersionAtLeast("7.0"); }

std::string postCircleTextOf(const Value& v) { return outside_text::shown(v); }

std::shared_ptr<ui::Button> titleButton(const char* title) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 50, 34});
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(18));
    return button;
}

// A bar button with its picture at 28 points.
std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* image) {
    auto button = ui::make<ui::Button>(frame);
    ui::Image picture = ui::Image::named(image);
    // Only pictures wider than 28 points are scaled, and always to a 28 by 28 square. The picture
    // is tested first because a missing one has no size to ask for.
    if (picture && picture.size().width > 28) picture = picture.resized({28, 28});
    button->setImage(picture, ui::ControlState::Normal);
    return button;
}

void setToggle(ui::Button& toggle, bool on) {
    // The selected state is also the data: checkShareWithTopicId reads it after publishing, so the
    // look and the choice must change together.
    toggle.setSelected(on);
    // A toggle that is off shows faded.
    toggle.setAlpha(on ? 1.0 : 0.4);
}

}  // namespace

GGPostCircleViewController::~GGPostCircleViewController() = default;

// ---------------------------------------------------------------------------------------
// Set-up

void GGPostCircleViewController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    // The scroll view already starts below the header, so the automatic inset of iOS 7 would push
    // its content down a second time.
    if (postCircleAtLeastSeven()) setAutomaticallyAdjustsScrollViewInsets(false);
    // This must run before setupDivisionViews, which thins the lines collected here.
    setupSubView();
    setupDivisionViews();
    // The views just added would otherwise lie over the header.
    if (const auto& header = getQVHeaderView()) view()->bringSubviewToFront(header.get());
}

void GGPostCircleViewController::willAppear() {
    QVPhotoAlbumViewController::willAppear();
    // The keyboard opens with the cursor in the title whenever the screen appears, which brings in
    // the keyboard layout.
    if (titleTextField_) titleTextField_->becomeFirstResponder();
}

std::vector<std::shared_ptr<ui::View>> GGPostCircleViewController::getQVHeaderLeftViewsGroup() {
    auto cancel = titleButton("取消");
    cancel->addTarget<GGPostCircleViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGPostCircleViewController& me, ui::Control&) { me.backAction(); });
    ui::markAsBackControl(cancel);
    return {cancel};
}

std::vector<std::shared_ptr<ui::View>> GGPostCircleViewController::getQVHeaderMidViewsGroup() {
    auto title = circle_composers::makeTitle(getQVHeaderHeight());
    title.up->setText("发话题");
    circleLabel_ = title.down;
    circleLabel_->setText(circleTitle_);
    return {title.holder};
}

std::vector<std::shared_ptr<ui::View>> GGPostCircleViewController::getQVHeaderRightViewsGroup() {
    auto send = titleButton("发布");
    send->addTarget<GGPostCircleViewController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                                [](GGPostCircleViewController& me, ui::Control&) { me.postAction(); });
    return {send};
}

void GGPostCircleViewController::setCircleTitle(std::string title) {
    // The title may be set before the header exists, so it is kept as well as shown.
    // getQVHeaderMidViewsGroup picks up the kept text when it creates the label.
    circleTitle_ = std::move(title);
    if (circleLabel_) circleLabel_->setText(circleTitle_);
}

void GGPostCircleViewController::setupSubView() {
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    const double top = getQVHeaderHeight();
    auto me = selfScreen();

    // Fills the space between the header and the bottom bar. The children added to it use its own
    // coordinates, so the title sits at 0.
    contentScrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, top, width, height - top - kBottomHeight});
    contentScrollView_->setBackgroundColor(ui::Color::white());
    root->addSubview(contentScrollView_);

    titleTextField_ = ui::make<ui::TextField>(ui::Rect{10, 0, width - 20, kPostCircleTitleHeight});
    titleTextField_->setFont(ui::Font::systemFont(16));
    titleTextField_->setPlaceholder(std::string("标题"));
    titleTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    contentScrollView_->addSubview(titleTextField_);
    separatorView_ = ui::make<ui::View>(ui::Rect{0, kPostCircleTitleHeight, width, 1});
    separatorView_->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    contentScrollView_->addSubview(separatorView_);
    divisionViews_.push_back(separatorView_);

    // The zero height position is provisional: layoutResting moves the text and the photo strip to
    // their places at the end of this method.
    contentTextView_ = ui::make<widgets::GrowingTextViewInternal>(ui::Rect{5, 0, width - 10, kMinRestingText});
    contentTextView_->setFont(ui::Font::systemFont(16));
    contentTextView_->setPlaceholder("内容");
    // At rest the text view grows to its full height and the outer scroll view does the scrolling.
    contentTextView_->setScrollEnabled(false);
    contentTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    contentScrollView_->addSubview(contentTextView_);

    photoView_ = ui::make<ui::View>(ui::Rect{8, 0, width - 16, kStripOneRow});
    photoView_->setHidden(true);
    contentScrollView_->addSubview(photoView_);

    numLabel_ = ui::make<ui::Label>(ui::Rect{width - 90, 0, 80, kCounterHeight});
    numLabel_->setTextAlignment(ui::TextAlignment::Right);
    numLabel_->setFont(ui::Font::systemFont(13));
    numLabel_->setTextColor(ui::Color::rgb255(203, 203, 203));
    numLabel_->setBackgroundColor(ui::Color::clear());
    // The counter belongs to the root, not the scroll view, so it stays above the bar while the
    // content scrolls.
    root->addSubview(numLabel_);
    // The label must exist by now, as showCount writes to it unchecked.
    showCount();

    bottomView_ = ui::make<ui::View>(ui::Rect{0, height - kBottomHeight, width, kBottomHeight});
    bottomView_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    root->addSubview(bottomView_);
    photoButton_ = barButton(ui::Rect{6, 0, 44, kBottomHeight}, "btn_post_photo");
    photoButton_->addTarget<GGPostCircleViewController>(
        me, ui::ControlEvent::TouchUpInside,
        [](GGPostCircleViewController& self, ui::Control&) { self.photoButtonAction(); });
    bottomView_->addSubview(photoButton_);
    checkButton_ = ui::make<ui::Button>(ui::Rect{56, 0, 80, kBottomHeight});
    checkButton_->setImage(ui::Image::named("icon_photo_uncheck"), ui::ControlState::Normal);
    checkButton_->setImage(ui::Image::named("icon_photo_checked"), ui::ControlState::Selected);
    checkButton_->setTitle("匿名", ui::ControlState::Normal);
    checkButton_->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlState::Normal);
    if (auto label = checkButton_->titleLabel()) label->setFont(ui::Font::systemFont(14));
    checkButton_->addTarget<GGPostCircleViewController>(
        me, ui::ControlEvent::TouchUpInside,
        [](GGPostCircleViewController& self, ui::Control&) { self.checkBoxButtonAction(); });
    bottomView_->addSubview(checkButton_);
    weiboButton_ = barButton(ui::Rect{width - 96, 0, 44, kBottomHeight}, "icon_weibo");
    qqButton_ = barButton(ui::Rect{width - 50, 0, 44, kBottomHeight}, "icon_qq");
    for (const auto& toggle : {weiboButton_, qqButton_}) {
        setToggle(*toggle, false);
        // The button keeps this handler, so a strong pointer to the button inside it would keep
        // the button alive for good.
        std::weak_ptr<ui::Button> weakToggle = toggle;
        toggle->addTarget<GGPostCircleViewController>(me, ui::ControlEvent::TouchUpInside,
                                                      [weakToggle](GGPostCircleViewController& self, ui::Control&) {
                                                          if (auto b = weakToggle.lock()) self.buttonAction(b);
                                                      });
        bottomView_->addSubview(toggle);
    }
    auto line = ui::make<ui::View>(ui::Rect{0, 0, width, 1});
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    bottomView_->addSubview(line);
    divisionViews_.push_back(line);

    isAnonymous_ = false;
    checkButton_->setSelected(false);
    // This has to come last: the layout checks only the root and the text view, yet it also uses
    // the photo strip, the counter and the bar.
    layoutResting();
}

void GGPostCircleViewController::setupDivisionViews() {
    for (const auto& line : divisionViews_) {
        ui::Rect f = line->frame();
        // Half a point is one pixel on a double-density screen, which gives a hairline.
        f.size.height = 0.5;
        line->setFrame(f);
    }
}

// With the separator at 44 and half a point high, the text starts at 49.5. It is derived from the
// line's frame, so it moves with the line.
double GGPostCircleViewController::textTop() const { return separatorView_->frame().maxY() + 5; }

// The place of everything while no keyboard is up: the text as high as it needs (at least
// 60 points), the photos under it, the counter and the bar at the bottom.
void GGPostCircleViewController::layoutResting() {
    auto root = view();
    if (!root || !contentTextView_) return;
    contentTextView_->setScrollEnabled(false);
    ui::Rect text = contentTextView_->frame();
    text.origin.y = textTop();
    // Empty text takes the minimum without being measured. Other text is measured at the current
    // width with no height limit and rounded up, so that the last line is not clipped: 83.2
    // becomes 84, while 38.1 becomes 39 and is then raised to 60.
    const double needed =
        contentTextView_->text().empty()
            ? kMinRestingText
            : std::ceil(contentTextView_->sizeThatFits({text.width(), std::numeric_limits<double>::max()}).height);
    text.size.height = std::max(kMinRestingText, needed);
    contentTextView_->setFrame(text);
    ui::Rect photo = photoView_->frame();
    // The strip is moved even while hidden, so it is in the right place once photos arrive.
    photo.origin.y = text.maxY() + 4;
    photoView_->setFrame(photo);
    ui::Rect bottom = bottomView_->frame();
    bottom.origin.y = root->bounds().height() - bottom.height();
    bottomView_->setFrame(bottom);
    ui::Rect counter = numLabel_->frame();
    counter.origin.y = bottom.origin.y - counter.height();
    numLabel_->setFrame(counter);
    ui::Rect scroll = contentScrollView_->frame();
    // The keyboard layout shortens the scroll view, so its height is worked out again from the
    // bar's resting place.
    scroll.size.height = bottom.origin.y - scroll.origin.y;
    contentScrollView_->setFrame(scroll);
    // With text from 49.5 to 109.5 and one row of photos, the strip runs from 113.5 to 195.5 and
    // the content is 203.5 high. Without photos it is 117.5.
    const double content = (photoView_->isHidden() ? text.maxY() : photo.maxY()) + 8;
    contentScrollView_->setContentSize({scroll.width(), content});
}

// ---------------------------------------------------------------------------------------
// Keyboard

void GGPostCircleViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillShowWithSize(size, duration);
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    const double keyboard = size.height;
    // The animation uses its own delay and duration, not the duration passed in. The screen is
    // held weakly because it may be gone when the block runs.
    ui::animate(kKeyboardDuration, kKeyboardDelay, 0, [weak, keyboard] {
        auto self = weak.lock();
        if (!self || !self->isViewLoaded()) return;
        const double height = self->view()->bounds().height();
        ui::Rect bottom = self->bottomView_->frame();
        bottom.origin.y = height - keyboard - bottom.height();
        self->bottomView_->setFrame(bottom);
        ui::Rect counter = self->numLabel_->frame();
        counter.origin.y = bottom.origin.y - counter.height();
        self->numLabel_->setFrame(counter);
        // The text is now confined to the space above the keyboard, so it has to scroll by itself.
        // layoutResting turns this off again.
        self->contentTextView_->setScrollEnabled(true);
        ui::Rect scroll = self->contentScrollView_->frame();
        // A tall keyboard could leave less than nothing between the header and the bar, and the
        // height must not go negative.
        scroll.size.height = std::max(0.0, bottom.origin.y - scroll.origin.y);
        const double strip = self->photoView_->isHidden() ? 0 : self->photoView_->frame().height() + 4;
        ui::Rect text = self->contentTextView_->frame();
        text.origin.y = self->textTop();
        // The text takes what the title and the photos leave. With a scroll height of 250 and one
        // row of photos this is 250 - 49.5 - 86 = 114.5. With 150 only 14.5 would remain, so the
        // minimum of 50 applies.
        text.size.height = std::max(kMinKeyboardText, scroll.height() - text.origin.y - strip);
        self->contentTextView_->setFrame(text);
        ui::Rect photo = self->photoView_->frame();
        photo.origin.y = text.maxY() + 4;
        self->photoView_->setFrame(photo);
        self->contentScrollView_->setFrame(scroll);
        // The content normally matches the visible height exactly, so the outer view has nothing
        // to scroll. It becomes taller only when the text was held at its minimum.
        self->contentScrollView_->setContentSize(
            {scroll.width(), self->photoView_->isHidden() ? text.maxY() : photo.maxY()});
    });
}

void GGPostCircleViewController::keyboardWillHideWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillHideWithSize(size, duration);
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    // The closing move follows the keyboard's own duration, and the resting layout undoes each
    // change made when it opened.
    ui::animate(duration, [weak] {
        if (auto self = weak.lock()) self->layoutResting();
    });
}

// ---------------------------------------------------------------------------------------
// Text limits

std::optional<bool> GGPostCircleViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                              const std::string& text) {
    return GGUtil::textField(field, range, text, kTitleLimit);
}

std::optional<bool> GGPostCircleViewController::shouldChangeTextInRange(ui::TextView& view, ui::Range range,
                                                                        const std::string& text) {
    // When the edit is accepted the view still holds the old text here, so the counting is left to
    // textViewDidChange.
    const bool taken = GGUtil::textView(view, range, text, kContentLimit);
    // A paste cut to fit was set by the filter itself: count what it left.
    if (!taken) showCount();
    return taken;
}

void GGPostCircleViewController::textViewDidChange(ui::TextView&) { showCount(); }

void GGPostCircleViewController::showCount() {
    // Lengths are in UTF-16 units, so many emoji count as two. The label shows what is left, not
    // what is used, and stops at 0.
    const long length = contentTextView_ ? static_cast<long>(foundation::utf16Length(contentTextView_->text())) : 0;
    numLabel_->setText(fmt::format("{}字", std::max(0L, kContentLimit - length)));
}

// ---------------------------------------------------------------------------------------
// Anonymity and the microblog toggles

void GGPostCircleViewController::checkBoxButtonAction() {
    // The flag decides the "type" sent by postButtonAction. The button only mirrors it.
    isAnonymous_ = !isAnonymous_;
    checkButton_->setSelected(isAnonymous_);
}

void GGPostCircleViewController::buttonAction(const std::shared_ptr<ui::Button>& toggle) {
    // The toggles are told apart by identity: whatever is not the QQ button counts as Sina Weibo.
    const bool qq = toggle == qqButton_;
    postCircleReport(qq ? "publish_sync_tqq" : "publish_sync_weibo");
    const ShareType network = qq ? ShareTypeTencentWeibo : ShareTypeSinaWeibo;
    // An authorized network simply flips its toggle. Otherwise the toggle keeps its state until
    // the authorization answers.
    if (services::SharingKit::shared().hasAuthorized(network)) {
        setToggle(*toggle, !toggle->isSelected());
        return;
    }
    std::weak_ptr<ui::Button> weakToggle = toggle;
    services::SharingKit::shared().authorize(
        network, ShareRoads::standardAuthOptions(),
        [weakToggle](bool, const Value&, const std::optional<foundation::Error>& error) {
            // The error alone decides: none switches the toggle on, one switches it off.
            if (auto b = weakToggle.lock()) setToggle(*b, !error);
        });
}

// ---------------------------------------------------------------------------------------
// Photos

void GGPostCircleViewController::didClickPhotoAlbumButton() {
    postCircleReport("publish_school_upload_choose");
    postCircleReport("publish_upload_choose");
    QVPhotoAlbumViewController::didClickPhotoAlbumButton();
}

void GGPostCircleViewController::didClickTakePhotoButton() {
    postCircleReport("publish_school_upload_shoot");
    postCircleReport("publish_upload_shoot");
    QVPhotoAlbumViewController::didClickTakePhotoButton();
}

void GGPostCircleViewController::photoButtonAction() {
    // Ending the edit sends the keyboard away, and the chooser waits 0.15 seconds for it.
    view()->endEditing(true);
    // The chooser comes once the keyboard has gone.
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    foundation::dispatchAfter(kChooserDelay, [weak] {
        if (auto self = weak.lock()) self->showPhotoPoupView();
    });
}

void GGPostCircleViewController::showPhotoPoupView() {
    GGPhotoPoupView::showWithDelegate(std::static_pointer_cast<GGPhotoPoupViewDelegate>(selfScreen()));
}

void GGPostCircleViewController::didReselectedImages() {
    if (!photoView_) return;
    // The list is copied first, because removing a view changes the parent's own list during the
    // loop.
    const auto previous = photoView_->subviews();
    for (const auto& sub : previous) sub->removeFromSuperview();
    const std::size_t count = photos() ? photos()->size() : 0;
    if (count == 0) {
        // The remembered picture belongs to a photo that is no longer chosen, so it must not reach
        // a later microblog notice.
        weiboImage_ = ui::Image();
        photoView_->setHidden(true);
        layoutResting();
        return;
    }
    photoView_->setHidden(false);
    // The loaded thumbnails by their photo's position; a photo the library did not answer
    // for keeps the placeholder and its spinner.
    std::vector<ui::Image> thumbnails(count);
    const auto& loaded = photoImageViews();
    // The two loaded lists run side by side, but their order need not be that of the selection.
    // The view's tag gives the photo's position: a first entry tagged 3 fills slot 3. Tags outside
    // the current selection are ignored.
    for (std::size_t i = 0; i < loaded.size() && i < photoImags().size(); ++i) {
        const long position = loaded[i]->tag();
        if (position >= 0 && static_cast<std::size_t>(position) < count) thumbnails[position] = photoImags()[i];
    }
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    for (std::size_t i = 0; i < count; ++i) {
        // Four to a row: photo 5 falls in column 1 of row 1, at 78, 78.
        auto thumb = ui::make<ui::ImageView>(ui::Rect{kPostCircleThumbPitch * static_cast<double>(i % 4),
                                                      kPostCircleThumbPitch * static_cast<double>(i / 4),
                                                      kPostCircleThumb, kPostCircleThumb});
        thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumb->setClipsToBounds(true);
        // tapPhoto subtracts the same base to find the photo again, so both places must agree.
        thumb->setTag(kPhotoTagBase + static_cast<int>(i));
        thumb->setUserInteractionEnabled(true);
        // The screen owns the strip, and through it this recognizer, so a strong pointer back
        // would form a cycle.
        thumb->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock()) self->tapPhoto(tap);
        }));
        if (thumbnails[i]) {
            thumb->setImage(thumbnails[i]);
        } else {
            thumb->setImage(ui::Image::named(kPlaceholderPhoto));
            auto spinner = ui::make<ui::ActivityIndicatorView>(
                ui::Rect{kPostCircleThumb / 2 - 10, kPostCircleThumb / 2 - 10, 20, 20});
            spinner->startAnimating();
            thumb->addSubview(spinner);
        }
        photoView_->addSubview(thumb);
    }
    ui::Rect strip = photoView_->frame();
    // Four photos still fit one row of 82 points; the fifth makes it 152.
    strip.size.height = count > 4 ? kStripTwoRows : kStripOneRow;
    photoView_->setFrame(strip);
    // The layout reads the strip's height and visibility, so it comes after both are set.
    layoutResting();
}

void GGPostCircleViewController::tapPhoto(ui::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped || !photos()) return;
    const long position = static_cast<long>(tapped->tag()) - kPhotoTagBase;
    // The selection may have changed since the thumbnail was made, so the position is checked
    // before it is used as an index.
    if (position < 0 || static_cast<std::size_t>(position) >= photos()->size()) return;
    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(std::static_pointer_cast<GGEditImageViewControllerDelegate>(selfScreen()));
    editor->setAlasset((*photos())[static_cast<std::size_t>(position)]);
    // The editor gets the position along with the photo, counted from 0 as in the selection.
    editor->setSelectItemIndex(static_cast<std::int32_t>(position));
    presentViewController(editor, true);
}

// ---------------------------------------------------------------------------------------
// Leaving

bool GGPostCircleViewController::hasEntries() const {
    // Photos or text of any length count, even a single space. The anonymity box and the microblog
    // toggles do not, so changing only those lets the user leave without a question.
    const bool withPhotos = photos() && !photos()->empty();
    return withPhotos || (contentTextView_ && !contentTextView_->text().empty()) ||
           (titleTextField_ && !titleTextField_->text().empty());
}

void GGPostCircleViewController::backAction() {
    if (!hasEntries()) {
        popViewControllerByDirection(kDirectionFromRight);
        return;
    }
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", kLeaveQuestion, std::string("取消"), {"确定"},
        [weak](long) {
            // The screen may have gone while the question was up, in which case there is nothing
            // to pop.
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->popViewController(true);
        },
        nullptr);
}

// ---------------------------------------------------------------------------------------
// Sending

void GGPostCircleViewController::configLeftButtonWithoutEnable(bool enable) {
    // Despite its name this switches the whole navigation bar and the whole view, not one button.
    // Each call with false needs a later one with true on every way out, or the screen stays dead.
    if (auto nav = navigationController()) nav->navigationBar()->setUserInteractionEnabled(enable);
    view()->setUserInteractionEnabled(enable);
}

void GGPostCircleViewController::unblock() {
    configLeftButtonWithoutEnable(true);
    widgets::ProgressPrompt::hideAllPromptsForView(*view(), true);
}

void GGPostCircleViewController::postAction() {
    // Only the lengths count: a title of spaces is a title.
    const bool noTitle = titleTextField_->text().empty();
    const bool noContent = contentTextView_->text().empty();
    if (noTitle || noContent) {
        // One warning covers both fields when both are empty; otherwise the missing one is named.
        // The return comes before the screen is blocked.
        widgets::ProgressPrompt::showWarning(noTitle && noContent ? kNothing : noContent ? kNoContent : kNoTitle);
        return;
    }
    view()->endEditing(true);
    // From here a second tap on the send button cannot start another post while the photos are
    // still being gathered.
    configLeftButtonWithoutEnable(false);
    postButtonAction();
}

void GGPostCircleViewController::postButtonAction() {
    // The texts and the anonymity choice are taken now, before any photo loads, so later steps
    // send what stood there at the tap. An anonymous topic has type "4", a signed one "8".
    const Value parameters{{"title", Value(titleTextField_->text())},
                           {"content", Value(contentTextView_->text())},
                           {"type", Value(isAnonymous_ ? "4" : "8")},
                           {"circleId", Value(cirCleID_)}};
    const auto urls = photos().value_or(PhotoAlbumModel::Urls{});
    if (urls.empty()) {
        postTopicWithPhotos({}, {}, parameters);
        return;
    }
    // The images in the order they arrive, each with its own address.
    struct Arrivals {
        std::vector<ui::Image> images;
        std::vector<std::string> urls;
    };
    // Both callbacks share this one collection, which lives as long as either of them does.
    auto arrivals = std::make_shared<Arrivals>();
    // The photos are loaded through a member, separate from the selection on screen, so the loader
    // outlives this call.
    sendingPhotos_.setPhotos(urls);
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    sendingPhotos_.rebuild(
        PhotoAlbumModel::ImageKind::FullScreen,
        [weak, arrivals, urls](const ui::Image& image, int index) {
            auto self = weak.lock();
            if (!self || index < 0 || static_cast<std::size_t>(index) >= urls.size()) return;
            // The first chosen photo, not the first to arrive, becomes the picture of the
            // microblog notice.
            if (index == 0) self->weiboImage_ = image;
            arrivals->images.push_back(image);
            // The address is stored together with its image, so the pairs hold in any order of
            // arrival: photo 1 before photo 0 gives the addresses 1, 0.
            arrivals->urls.push_back(urls[static_cast<std::size_t>(index)]);
        },
        [weak, arrivals, parameters, count = urls.size()] {
            auto self = weak.lock();
            if (!self) return;
            // If three photos were chosen and only two could be read, the counts differ and the
            // topic is not sent incomplete.
            if (arrivals->images.size() != count) {
                // A photo that could not be read: nothing goes out, the screen is usable again.
                self->configLeftButtonWithoutEnable(true);
                return;
            }
            self->postTopicWithPhotos(arrivals->images, arrivals->urls, parameters);
        });
}

void GGPostCircleViewController::postTopicWithPhotos(const std::vector<ui::Image>& images,
                                                     const std::vector<std::string>& photoUrls,
                                                     const Value& parameters) {
    const auto* writer = ImageUploadForm::writer("GGPostCircleViewController");
    ImageUploadForm form;
    if (images.size() == photoUrls.size()) form = ImageUploadForm(photoUrls, images);
    auto request = form.makeRequest(*writer, kPath, Value(foundation::Dictionary{}), kField, parameters);
    if (!request) {
        // No request exists, so no reply will ever unblock the screen. It is released here, before
        // the warning, because unblock hides the view's prompts.
        unblock();
        widgets::ProgressPrompt::showWarning(request.error().message);
        return;
    }
    widgets::ProgressPrompt::showAddedTo(view(), true);
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    // Accepted and refused replies share this handler, as handlePublishReply tells them apart
    // itself.
    auto handle = [weak](const ReplyEnvelope& reply) {
        if (auto self = weak.lock()) self->handlePublishReply(reply.reply());
    };
    ScreenRequest::prepared(std::move(*request))
        .quietRefusal()
        .onRefusal(handle)
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // A failure brings no reply to handle, so the screen is released here and the texts
            // stay for another try.
            self->unblock();
            failure.tellUntold();
        })
        .send(*this, handle);
}

void GGPostCircleViewController::handlePublishReply(const Value& reply) {
    // Both outcomes release the screen first. After a refusal the entries remain and the user can
    // send again.
    unblock();
    if (!ReplyEnvelope(reply).isSuccess()) {
        widgets::ProgressPrompt::showWarning(ReplyEnvelope(reply).refusalText());
        return;
    }
    // Sharing reads the toggles, the title and the photos of this screen, so it comes before the
    // screen is closed.
    checkShareWithTopicId(reply["circlePost"]["id"]);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOTI_CIRCLE_LISTVIEW_REFRESH);
    center.post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(true));
    widgets::ProgressPrompt::showSuccess("发布成功");
    if (auto nav = navigationController()) {
        // This closes the whole navigation controller, not just its top screen as backAction does.
        nav->dismissViewController(true);
    }
}

// ---------------------------------------------------------------------------------------
// Photos first, then the post

void GGPostCircleViewController::postToServer(const Value& parameters, std::vector<ui::Image> images) {
    // The lists may hold the remains of a failed run. They feed both the progress and the final
    // post, so each run starts empty.
    uploadImageArray_.clear();
    uploadSmallImageArray_.clear();
    roadParameters_ = parameters;
    // The count is taken before the images are moved away, and increaseProgress divides by it.
    roadPhotoCount_ = images.size();
    configLeftButtonWithoutEnable(false);
    if (auto prompt = widgets::ProgressPrompt::showAddedTo(view(), true)) {
        // Without photos there are no steps to measure, so the prompt keeps its ordinary form and
        // uploadImage goes straight to publishing.
        if (roadPhotoCount_ > 0) prompt->setMode(widgets::ProgressPrompt::Mode::Determinate);
    }
    uploadImage(0, std::move(images));
}

void GGPostCircleViewController::uploadImage(std::size_t index, std::vector<ui::Image> imageArray) {
    // The uploads form a chain in which each success starts the next index. With two photos,
    // indexes 0 and 1 upload and index 2 publishes. One at a time keeps the addresses in the order
    // of the photos.
    if (index >= imageArray.size()) {
        publishUploaded();
        return;
    }
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    ScreenRequest::postImage(kUploadPath, Value(), imageArray[index].jpegData(0.5))
        .quietRefusal()
        .onRefusal([weak](const ReplyEnvelope& reply) {
            // The server's own words are preferred, with a general text when it gives none.
            const std::string desc = reply.desc();
            if (auto self = weak.lock()) self->uploadFailed(desc.empty() ? kUploadFailed : desc);
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // Offline the engine has said so; a cancelled upload is nothing to retry.
            const bool quiet = failure.kind == ScreenRequest::Failure::Kind::Offline ||
                               failure.kind == ScreenRequest::Failure::Kind::Cancelled;
            self->uploadFailed(quiet ? std::string() : kUploadFailed);
        })
        .send(*this, [weak, index, images = std::move(imageArray)](ReplyEnvelope& reply) mutable {
            auto self = weak.lock();
            if (!self) return;
            const Value& image = reply.payload("image")["url"];
            if (!image.isString() || image.str().empty()) {
                // Posting without this photo would lose it silently.
                self->uploadFailed(kUploadFailed);
                return;
            }
            const Value& small = reply.payload("image")["smallImage"]["url"];
            self->uploadImageArray_.push_back(image);
            // Without a thumbnail the picture stands for itself, so the lists stay in step.
            self->uploadSmallImageArray_.push_back(small.isString() && !small.str().empty() ? small : image);
            // The address must already be in the list, since the progress is computed from the
            // list's length.
            self->increaseProgress();
            self->uploadImage(index + 1, std::move(images));
        });
}

void GGPostCircleViewController::increaseProgress() {
    auto prompt = widgets::ProgressPrompt::promptForView(*view());
    if (!prompt || roadPhotoCount_ == 0) return;
    // One of four uploaded photos gives 0.25. The check above keeps the divisor from being zero.
    prompt->setProgress(static_cast<double>(uploadImageArray_.size()) / static_cast<double>(roadPhotoCount_));
}

void GGPostCircleViewController::dismissProgress() { widgets::ProgressPrompt::hideAllPromptsForView(*view(), true); }

// Ends the chain: no further photo is sent and no topic is posted. An empty warning releases the
// screen without a word, for failures that need none.
void GGPostCircleViewController::uploadFailed(const std::string& warning) {
    dismissProgress();
    configLeftButtonWithoutEnable(true);
    if (!warning.empty()) widgets::ProgressPrompt::showWarning(warning);
}

void GGPostCircleViewController::publishUploaded() {
    // Parameters that are not a dictionary are replaced by an empty one, so the two image lists
    // have somewhere to go.
    Value parameters = roadParameters_.isDictionary() ? roadParameters_ : Value(foundation::Dictionary{});
    // Both lists have one entry per photo in the same order, so a thumbnail is matched to its
    // picture by position.
    parameters.set("image", Value(uploadImageArray_));
    parameters.set("smallImage", Value(uploadSmallImageArray_));
    std::weak_ptr<GGPostCircleViewController> weak = selfScreen();
    // The last step of the upload chain: its prompts stay the chain's own.
    ScreenRequest::post(kPath, parameters)
        .engineRoad()
        .quietRefusal()
        .onRefusal([weak](const ReplyEnvelope& reply) {
            if (auto self = weak.lock()) {
                // The prompt goes before the reply is judged, and handlePublishReply then releases
                // the screen for either outcome.
                self->dismissProgress();
                self->handlePublishReply(reply.reply());
            }
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // If the user has already been told, the empty text keeps the same failure from being
            // shown twice.
            self->uploadFailed(failure.told ? std::string() : failure.words);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) {
                self->dismissProgress();
                self->handlePublishReply(reply.reply());
            }
        });
}

// ---------------------------------------------------------------------------------------
// Microblog notices

void GGPostCircleViewController::checkShareWithTopicId(const Value& topicId) {
    // The two networks are independent: with both toggles on, two notices go out for the same
    // topic.
    if (weiboButton_->isSelected()) {
        postCircleReport("publish_school_sync_weibo");
        shareMe(ShareTypeSinaWeibo, topicId);
    }
    if (qqButton_->isSelected()) {
        postCircleReport("publish_school_sync_tqq");
        shareMe(ShareTypeTencentWeibo, topicId);
    }
}

void GGPostCircleViewController::shareMe(ShareType type, const Value& circleID) {
    // The permission is checked again, as it may have ended since the toggle was switched on.
    // Without it the authorization view opens and no notice is sent from here.
    if (services::SharingKit::shared().hasAuthorized(type)) {
        startToShare(type, circleID);
    } else {
        showAuthView(type);
    }
}

void GGPostCircleViewController::showAuthView(ShareType type) { ShareRoads::showAuthView(type, nullptr); }

void GGPostCircleViewController::startToShare(ShareType type, const Value& circleID) {
    // The topic is already published at this point, so a missing network costs only the notice.
    if (!ShareRoads::isNetworkNormal()) return;
    services::ShareContent share;
    const bool withPhotos = photos() && !photos()->empty();
    // The first photo goes out as a half-quality JPEG. Without photos, or without a kept picture,
    // the default picture is used at full quality, and if that is missing too the notice has no
    // image.
    if (withPhotos && weiboImage_) {
        share.image = services::ShareAttachment::jpegImage(weiboImage_, 0.5);
    } else if (auto fallback = ui::Image::named(ShareRoads::kDefaultPostImage)) {
        share.image = services::ShareAttachment::jpegImage(fallback, 1.0);
    }
    // The id from the publish reply leads the link to the new topic's page.
    const std::string link =
        fmt::format("{}circle/post-details.html?postId={}", circle_links::sharePageBase(), postCircleTextOf(circleID));
    std::string title = titleTextField_->text();
    // The limit counts UTF-16 units and applies only to the notice. A title of 100 stays whole,
    // while one of 101 is cut to at most 100 and gets three dots.
    if (foundation::utf16Length(title) > kNoticeTitleLimit)
        title = foundation::utf16Prefix(title, kNoticeTitleLimit) + "...";
    share.content = fmt::format("我在Tolvane发表了一个话题:{},快来看看吧!{}", title, link);
    share.defaultContent.clear();
    share.url = link;
    share.mediaType = services::ShareMediaType::News;
    services::SharingKit::shared().share(share, type, ShareRoads::standardAuthOptions(), false,
                                         ShareRoads::shareResultHandler());
}
