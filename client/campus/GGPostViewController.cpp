/*
 * Composes a post with text, photos and a choice of visible users, in one of two modes picked by
 * isPostMeeting_. A share runs through postTopic, sendTopic and handlePublishReply: touches are
 * locked, the photos awaited, the form uploaded and an accepted topic announced. A meeting topic
 * is instead packed into an item by nextAction and handed on. Keyboard, photo and role changes end
 * in layoutViews, which places the text, the photos and the tool bar from the state kept in the
 * fields.
 */
#include "campus/GGPostViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/FeatureRoutes.h"
#include "common/GGPrePostMeetingItem.h"
#include "common/LaunchServices.h"
#include "core/GGParentsItem.h"
#include "core/GGStudentItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ImageUploadForm.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/GGSeparatorView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "net/HttpErrors.h"
#include "services/AnalyticsReporter.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "sharing/ShareRoads.h"
#include "sharing/ShareType.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StatusBarBanner.h"

namespace {

using foundation::Value;

constexpr const char* kPostPage = "publish_topicview";
// The text view's first height and also the least that layoutViews gives it.
constexpr double kMinTextHeight = 60;
constexpr double kThumb = 74;
// A 74 point picture plus a gap of 4. Two rows therefore end at 78 + 74 = 152, the height
// didReselectedImages gives the photo area for more than four photos.
constexpr double kThumbPitch = 78;

void postReport(const char* event) { services::AnalyticsReporter::shared().event(event); }

bool atLeastSeven() { return ui::Device::current().systemVersionAtLeast("7.0"); }

// A tool bar button with its picture at 28 points.
std::shared_ptr<ui::Button> toggle(const ui::Rect& frame, const char* image) {
    auto b = ui::make<ui::Button>(frame);
    ui::Image picture = ui::Image::named(image);
    // Only a wider picture is scaled down; a smaller or missing one is passed on unchanged.
    if (picture && picture.size().width > 28) picture = picture.resized({28, 28});
    b->setImage(picture, ui::ControlState::Normal);
    return b;
}

}  // namespace

GGPostViewController::GGPostViewController() { setDress(ScreenDresses::kWithBar); }
GGPostViewController::~GGPostViewController() = default;

// Needs a shared_ptr that already owns the screen, so it cannot be used from the constructor;
// wiring starts in viewDidLoad.
std::shared_ptr<GGPostViewController> GGPostViewController::selfComposer() {
    return std::static_pointer_cast<GGPostViewController>(shared_from_this());
}

// ---------------------------------------------------------------------------------------
// Loading

void GGPostViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    if (atLeastSeven()) setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(ui::Color::white());
    // Comes first, as the rest of this method works on the views made here. Both modes build the
    // same views, and the branch below hides those that belong to the other mode.
    buildViews();
    contentTextView_->setDelegate(selfComposer());
    if (isPostMeeting_) {
        titleTextField_->setDelegate(selfComposer());
        weiboButton_->setHidden(true);
        qqButton_->setHidden(true);
    } else {
        titleTextField_->setHidden(true);
        separatorView_->setHidden(true);
    }
    layoutViews();
    observeKeyboard();
    setupNavigation();
    // The dividing lines are made 1 point high and thinned to half a point here.
    for (const auto& line : divisionViews_) {
        ui::Rect f = line->frame();
        f.size.height = 0.5;
        line->setFrame(f);
    }
}

void GGPostViewController::viewWillAppear(bool animated) {
    FirstBaseViewController::viewWillAppear(animated);
    postReport(kPostPage);
    // Focus goes to the first field to fill. This runs again when a pushed screen is popped, so
    // the keyboard comes back and its notification lays the page out anew.
    if (isPostMeeting_) {
        titleTextField_->becomeFirstResponder();
    } else {
        contentTextView_->becomeFirstResponder();
    }
}

void GGPostViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPostPage);
}

void GGPostViewController::buildViews() {
    auto root = view();
    const double width = root->bounds().width();
    const double height = root->bounds().height();

    // The frames given in this method are starting values; layoutViews sets the heights and
    // vertical places of the scroll view, text, photos and bottom bar afterwards.
    contentScrollView_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, width, height - kToolbarHeight - kCheckRowHeight));
    contentScrollView_->setBackgroundColor(ui::Color::white());
    root->addSubview(contentScrollView_);

    titleTextField_ = ui::make<ui::TextField>(ui::Rect(10, 0, width - 20, 44));
    titleTextField_->setFont(ui::Font::systemFont(16));
    titleTextField_->setPlaceholder(std::string("主题名称"));
    contentScrollView_->addSubview(titleTextField_);
    separatorView_ = ui::make<GGSeparatorView>(ui::Rect(0, 44, width, 0.5));
    separatorView_->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    contentScrollView_->addSubview(separatorView_);

    contentTextView_ = ui::make<widgets::GrowingTextViewInternal>(ui::Rect(5, 5, width - 10, kMinTextHeight));
    contentTextView_->setFont(ui::Font::systemFont(16));
    // Without a keyboard the page scrolls instead of the text; layoutViews turns the text's own
    // scrolling on during editing.
    contentTextView_->setScrollEnabled(false);
    contentScrollView_->addSubview(contentTextView_);

    photoView_ = ui::make<ui::View>(ui::Rect(8, 5 + kMinTextHeight + 4, width - 16, 82));
    photoView_->setHidden(true);
    contentScrollView_->addSubview(photoView_);

    // The text view ends under its last line; a tap on the free space below it edits the
    // text too. Taps on the text itself, the title and the photos go on to them.
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    auto editBelow = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
        auto self = weak.lock();
        if (!self) return;
        // Measured in the scroll view, because the text and photo frames compared with it are in
        // that view's coordinates.
        const ui::Point at = tap.locationInView(self->contentScrollView_.get());
        const bool onPhotos = !self->photoView_->isHidden() && self->photoView_->frame().contains(at);
        if (at.y >= self->contentTextView_->frame().maxY() && !onPhotos) self->contentTextView_->becomeFirstResponder();
    });
    // The recognizer only listens in: touches must still reach the views under the finger, or the
    // title, the text and the thumbnails would stop reacting.
    editBelow->setCancelsTouchesInView(false);
    editBelow->setDelaysTouchesEnded(false);
    contentScrollView_->addGestureRecognizer(editBelow);

    // The tool bar rides on the keyboard: the visible-users row over the buttons.
    bottomView_ = ui::make<ui::View>(
        ui::Rect(0, height - kToolbarHeight - kCheckRowHeight, width, kToolbarHeight + kCheckRowHeight));
    bottomView_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    root->addSubview(bottomView_);

    checkView_ = ui::make<ui::View>(ui::Rect(0, 0, width, kCheckRowHeight));
    checkView_->setBackgroundColor(ui::Color::white());
    bottomView_->addSubview(checkView_);
    memberLabel_ = ui::make<ui::Label>(ui::Rect(12, 0, width - 60, kCheckRowHeight));
    memberLabel_->setFont(ui::Font::systemFont(14));
    memberLabel_->setTextColor(ui::Color::rgb255(102, 102, 102));
    memberLabel_->setText(kMembersPlaceholder);
    checkView_->addSubview(memberLabel_);
    // Covers the whole row and is added after the label, so a tap on the text counts as well. The
    // left inset moves the picture to the right end: in a row 320 wide it starts at 276.
    checkButton_ = ui::make<ui::Button>(ui::Rect(0, 0, width, kCheckRowHeight));
    checkButton_->setImage(ui::Image::named("icon_photo_uncheck"), ui::ControlState::Normal);
    checkButton_->setImage(ui::Image::named("icon_photo_checked"), ui::ControlState::Selected);
    checkButton_->setImageEdgeInsets(ui::EdgeInsets{0, width - 44, 0, 0});
    checkButton_->addTarget<GGPostViewController>(
        selfComposer(), ui::ControlEvent::TouchUpInside,
        [](GGPostViewController& self, ui::Control&) { self.checkButtonAction(); });
    checkView_->addSubview(checkButton_);

    auto bar = ui::make<ui::View>(ui::Rect(0, kCheckRowHeight, width, kToolbarHeight));
    bottomView_->addSubview(bar);
    photoButton_ = toggle(ui::Rect(6, 0, 44, kToolbarHeight), "btn_post_photo");
    photoButton_->addTarget<GGPostViewController>(
        selfComposer(), ui::ControlEvent::TouchUpInside,
        [](GGPostViewController& self, ui::Control&) { self.photoButtonAction(); });
    bar->addSubview(photoButton_);
    davivazezarButton_ = toggle(ui::Rect(54, 0, 44, kToolbarHeight), "icon_post_share");
    bar->addSubview(davivazezarButton_);
    weiboButton_ = toggle(ui::Rect(width - 96, 0, 44, kToolbarHeight), "icon_weibo");
    qqButton_ = toggle(ui::Rect(width - 50, 0, 44, kToolbarHeight), "icon_qq");
    for (const auto& b : {weiboButton_, qqButton_}) {
        // A toggle that is off shows faded.
        b->setAlpha(0.4);
        // The handler is stored in the button itself, so it refers to the button weakly to avoid a
        // cycle.
        std::weak_ptr<ui::Button> weakButton = b;
        b->addTarget<GGPostViewController>(selfComposer(), ui::ControlEvent::TouchUpInside,
                                           [weakButton](GGPostViewController& self, ui::Control&) {
                                               if (auto button = weakButton.lock()) self.buttonAction(button);
                                           });
        bar->addSubview(b);
    }

    for (double y : {0.0, kCheckRowHeight}) {
        auto line = ui::make<ui::View>(ui::Rect(0, y, width, 1));
        line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
        bottomView_->addSubview(line);
        // Remembered so that viewDidLoad can thin the lines after layout.
        divisionViews_.push_back(line);
    }
}

// Where the text starts. In meeting mode that is below the title's separator, 44 + 0.5 + 5 = 49.5;
// otherwise 5 points from the top, as the title and separator are hidden.
double GGPostViewController::textTop() const {
    return isPostMeeting_ ? separatorView_->frame().origin.y + separatorView_->frame().height() + 5 : 5;
}

void GGPostViewController::setupNavigation() {
    auto me = SessionStore::currentUser();
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    // Without a user only the warning is shown, yet the navigation buttons are still set up below,
    // so the screen can be left.
    if (!me) {
        widgets::ProgressPrompt::showWarning(kNoUserText);
    } else if (me->role.boolValue()) {
        // A non-zero role gets the publishing wording and keeps the visible-users row; role 0 gets
        // the question wording and loses that row.
        configTitleViewWithText(isPostMeeting_ ? "自定义主题" : "发布分享", ui::Color::rgb255(12, 12, 12));
        contentTextView_->setPlaceholder(isPostMeeting_ ? "编辑主题内容..." : "分享教育心得、班级新鲜事...");
    } else {
        configTitleViewWithText("提问");
        contentTextView_->setPlaceholder("向班内学生家长和老师发起提问");
        checkView_->setHidden(true);
        davivazezarButton_->setHidden(true);
        // Without the visible-users row the tool bar alone rides on the keyboard.
        ui::Rect f = bottomView_->frame();
        // Takes the hidden row out of the bar. If the row were 40 and the tool bar 44 high, the
        // bar would shrink from 84 to 44 and the tool bar move from y 40 to 0. The subviews have
        // to move by the same amount, or the buttons would lie below the bar's new lower edge.
        f.origin.y += kCheckRowHeight;
        f.size.height -= kCheckRowHeight;
        bottomView_->setFrame(f);
        for (const auto& sub : bottomView_->subviews()) {
            ui::Rect g = sub->frame();
            g.origin.y -= kCheckRowHeight;
            sub->setFrame(g);
        }
        // The scroll view's height depends on the bar's, so the page is laid out again after the
        // change.
        layoutViews();
    }
    configLeftItemWithImgNornalName("btn_nav_cancle_normal", "", [weak] {
        if (auto self = weak.lock()) self->cancelAction();
    });
    configRightItemWithImgNornalName(isPostMeeting_ ? "btn_nav_next_normal" : "btn_nav_post_normal", "", [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The mode is looked at when the button is tapped: a meeting goes on to the next step, a
        // share is published.
        if (self->isPostMeeting_) {
            self->nextAction();
        } else {
            self->postTopic();
        }
    });
    view()->setUserInteractionEnabled(true);
}

// ---------------------------------------------------------------------------------------
// Text limits: an edit past the limit is cut to end exactly at it.

std::optional<bool> GGPostViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                        const std::string& text) {
    return GGUtil::textField(field, range, text, kTitleLimit);
}

std::optional<bool> GGPostViewController::shouldChangeTextInRange(ui::TextView& view, ui::Range range,
                                                                  const std::string& text) {
    return GGUtil::textView(view, range, text, kTextLimit);
}

// ---------------------------------------------------------------------------------------
// Visible users

void GGPostViewController::checkButtonAction() {
    // Acts as a toggle: with a restriction in place the tap removes it, otherwise it opens the
    // chooser. The selected state is tested too, because a selection that came back empty leaves
    // the button checked with no members, and the next tap must clear that.
    if (!addMembers_.empty() || checkButton_->isSelected()) {
        checkButton_->setSelected(false);
        addMembers_.clear();
        uIds_.clear();
        memberLabel_->setText(kMembersPlaceholder);
        return;
    }
    openMemberChooser();
}

void GGPostViewController::openMemberChooser() {
    // Pushed, so it leaves by popping back here.
    auto chooser =
        FeatureRoutes::receiverChooser(std::static_pointer_cast<GGContactsViewControllerDelegate>(selfComposer()));
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

// Replaces the previous selection with the one given. uIds_ is what gets sent, the label is what
// the user sees, and the selected button is what makes sendTopic apply the restriction, so the
// three are updated together.
void GGPostViewController::didSelectedMembers(const std::vector<std::shared_ptr<GGStudentItem>>& members,
                                              const std::vector<std::shared_ptr<GGUserItem>>& teachers) {
    addMembers_.clear();
    uIds_.clear();
    auto add = [this](const std::shared_ptr<foundation::Object>& item) {
        // Skips null entries and the same object listed twice. Pointers are compared, so two
        // separate objects for one person are both kept.
        if (item && std::find(addMembers_.begin(), addMembers_.end(), item) == addMembers_.end())
            addMembers_.push_back(item);
    };
    for (const auto& child : members) add(child);
    for (const auto& teacher : teachers) add(teacher);
    std::string names;
    int parents = 0;
    int teacherCount = 0;
    for (const auto& item : addMembers_) {
        if (auto child = std::dynamic_pointer_cast<GGStudentItem>(item)) {
            // A child stands for its parents: the ids collected are those of the father and the
            // mother, where present. A child with neither adds no id, so uIds_ can be empty
            // although members were chosen; postTopic checks for that.
            for (const auto& parent : {child->fatherItem, child->motherItem}) {
                if (!parent) continue;
                uIds_.push_back(outside_text::text(parent->parentId));
                names += shownText(parent->parentName) + ",";
                ++parents;
            }
        } else if (auto teacher = std::dynamic_pointer_cast<GGUserItem>(item)) {
            uIds_.push_back(outside_text::text(teacher->userId));
            ++teacherCount;
        }
    }
    // Each parent name brings its own trailing comma. One child with parents A and B plus one
    // teacher reads "已选择A,B,2位学生家长,1位老师"; teachers are counted but not named.
    std::string text = "已选择" + names + fmt::format("{}位学生家长", parents);
    if (teacherCount > 0) text += fmt::format(",{}位老师", teacherCount);
    memberLabel_->setText(text);
    // Set for an empty selection as well, which postTopic then refuses to publish.
    checkButton_->setSelected(true);
}

// ---------------------------------------------------------------------------------------
// Microblog toggles

void GGPostViewController::buttonAction(const std::shared_ptr<ui::Button>& button) {
    // The two buttons share this handler, so the network is told by comparing pointers; anything
    // that is not qqButton_ counts as the other one.
    const bool qq = button == qqButton_;
    postReport(qq ? "publish_sync_tqq" : "publish_sync_weibo");
    const int network = qq ? ShareTypeTencentWeibo : ShareTypeSinaWeibo;
    // Selection and opacity change together, since the fading is what shows a toggle as off.
    // Captures nothing, so it can be copied into the authorization callback.
    auto setOn = [](ui::Button& b, bool on) {
        b.setSelected(on);
        b.setAlpha(on ? 1.0 : 0.4);
    };
    // An authorized network is simply flipped. Otherwise authorization is started first, and the
    // button goes on only if that ends without an error.
    if (services::SharingKit::shared().hasAuthorized(network)) {
        setOn(*button, !button->isSelected());
        return;
    }
    std::weak_ptr<ui::Button> weakButton = button;
    services::SharingKit::shared().authorize(
        network, ShareRoads::standardAuthOptions(),
        [weakButton, setOn](bool, const Value&, const std::optional<foundation::Error>& error) {
            // Authorization can outlast the screen, so the button may be gone when the answer
            // comes.
            auto b = weakButton.lock();
            if (!b) return;
            setOn(*b, !error);
        });
}

// ---------------------------------------------------------------------------------------
// Photos

void GGPostViewController::didReselectedImages() {
    // Walks a copy, because removing a subview changes the list being walked.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(photoView_->subviews())) sub->removeFromSuperview();
    const std::size_t count = photos() ? photos()->size() : 0;
    // The first loaded picture accompanies a microblog share. It is emptied when there is none, so
    // a removed photo is not shared later.
    weiboImage_ = photoImags().empty() ? ui::Image() : photoImags().front();
    if (count == 0) {
        photoView_->setHidden(true);
        layoutViews();
        return;
    }
    photoView_->setHidden(false);
    // The loaded thumbnails by their photo's position; a photo the library has not answered
    // for shows the placeholder under a spinner.
    std::vector<ui::Image> thumbnails(count);
    const auto& loaded = photoImageViews();
    // The loaded views and pictures run in step, and the view's tag gives the photo's place in the
    // selection. If only the second of two photos has loaded, its tag 1 puts the picture into slot
    // 1, and slot 0 stays empty and gets the spinner. A tag outside the selection is ignored.
    for (std::size_t i = 0; i < loaded.size() && i < photoImags().size(); ++i) {
        const long position = loaded[i]->tag();
        if (position >= 0 && static_cast<std::size_t>(position) < count) thumbnails[position] = photoImags()[i];
    }
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    for (std::size_t i = 0; i < count; ++i) {
        // Four to a row: photo 5, counted from 0, is in column 1 of row 1, so it lies at x = 78, y
        // = 78.
        auto thumb = ui::make<ui::ImageView>(ui::Rect(static_cast<double>(i % 4) * kThumbPitch,
                                                      static_cast<double>(i / 4) * kThumbPitch, kThumb, kThumb));
        thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumb->setClipsToBounds(true);
        // tapThumbnail subtracts the same base to get the photo's position back, so the two must
        // stay in step.
        thumb->setTag(kPhotoTagBase + static_cast<int>(i));
        thumb->setUserInteractionEnabled(true);
        thumb->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock()) self->tapThumbnail(tap);
        }));
        if (thumbnails[i]) {
            thumb->setImage(thumbnails[i]);
        } else {
            thumb->setImage(ui::Image::named("btn_photo_normal"));
            auto spinner = ui::make<ui::ActivityIndicatorView>(ui::Rect(kThumb / 2 - 10, kThumb / 2 - 10, 20, 20));
            spinner->startAnimating();
            thumb->addSubview(spinner);
        }
        photoView_->addSubview(thumb);
    }
    ui::Rect f = photoView_->frame();
    // One row of thumbnails takes 82 points, two rows 152. layoutViews reads this height, so it is
    // set before the call below.
    f.size.height = count > 4 ? 152 : 82;
    photoView_->setFrame(f);
    layoutViews();
}

// Opens the editor on the tapped photo. The position recovered from the tag is checked against the
// present selection before it is used as an index.
void GGPostViewController::tapThumbnail(ui::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped || !photos()) return;
    const long position = static_cast<long>(tapped->tag()) - kPhotoTagBase;
    if (position < 0 || static_cast<std::size_t>(position) >= photos()->size()) return;
    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(std::static_pointer_cast<GGEditImageViewControllerDelegate>(selfComposer()));
    editor->setAlasset((*photos())[static_cast<std::size_t>(position)]);
    editor->setSelectItemIndex(static_cast<std::int32_t>(position));
    presentViewController(editor, true);
}

// ---------------------------------------------------------------------------------------
// Keyboard

void GGPostViewController::observeKeyboard() {
    // Registered while the view loads, before viewWillAppear focuses a field, so the first rise of
    // the keyboard is already noticed.
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
    }));
}

void GGPostViewController::keyboardWillShow(const foundation::Notification& note) {
    auto root = view();
    if (!root) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // Converted into the root view's coordinates, because layoutViews compares the keyboard's top
    // with the root's height.
    const ui::Rect local = root->convertRectFromView(keyboard, nullptr);
    keyBoardHeight_ = local.height();
    // A value here means the keyboard is up. It is set before the animation starts, so layoutViews
    // already computes the final places inside it.
    keyboardTop_ = local.origin.y;
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    ui::animate(duration, [weak] {
        if (auto self = weak.lock()) self->layoutViews();
    });
}

void GGPostViewController::keyboardWillHide(const foundation::Notification& note) {
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // Clearing the value is what sends the bar back to the bottom and returns the text to its
    // natural height.
    keyboardTop_.reset();
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    ui::animate(duration, [weak] {
        if (auto self = weak.lock()) self->layoutViews();
    });
}

// The place of everything, with the keyboard up or not: the tool bar at the bottom, or
// riding on the keyboard while it is up, and above it the page with the text and the photos
// under it. Without a keyboard the text is as high as it needs (at least 60 points) and the
// page scrolls; with one, the text fills what the photos leave above the bar and scrolls
// itself, so the photos stay in sight. Anything that changes the page (photos chosen on
// the way back from the picker, while the keyboard is up again) lays it out here.
void GGPostViewController::layoutViews() {
    auto root = view();
    // The layout can be asked for before the views were built; there is nothing to place then.
    if (!root || !contentTextView_) return;
    const double height = root->bounds().height();
    // Clamped to the root, so a keyboard reported below the screen leaves the bar at the bottom.
    // With a root 600 high and the keyboard's top at 350, a bar of 84 goes to y = 266.
    const double limit = keyboardTop_ ? std::clamp(*keyboardTop_, 0.0, height) : height;
    ui::Rect bottom = bottomView_->frame();
    bottom.origin.y = limit - bottom.height();
    bottomView_->setFrame(bottom);
    ui::Rect scroll = contentScrollView_->frame();
    scroll.size.height = std::max(0.0, bottom.origin.y - scroll.origin.y);
    contentScrollView_->setFrame(scroll);

    const bool editing = keyboardTop_.has_value();
    contentTextView_->setScrollEnabled(editing);
    contentTextView_->setBounces(editing);
    const double top = textTop();
    // The photo area's height plus the gap of 4 above it, or nothing while it is hidden: one row
    // counts 86.
    const double photos = photoView_->isHidden() ? 0 : photoView_->frame().height() + 4;
    ui::Rect text = contentTextView_->frame();
    text.origin.y = top;
    if (editing) {
        // Fills what is left. In a scroll view 300 high, with the text at 5 and one row of photos,
        // it gets 300 - 5 - 86 - 8 = 201. The content height below then comes to 206 + 86 + 8 =
        // 300, so the page itself has nothing to scroll. When the minimum of 60 applies, the
        // content becomes higher than the view and the page scrolls.
        text.size.height = std::max(kMinTextHeight, scroll.height() - top - photos - 8);
    } else {
        // Measured at the present width with unlimited height and rounded up, so that the last
        // line is not cut by a fraction of a point.
        const double needed =
            contentTextView_->text().empty()
                ? kMinTextHeight
                : std::ceil(contentTextView_->sizeThatFits({text.width(), std::numeric_limits<double>::max()}).height);
        text.size.height = std::max(kMinTextHeight, needed);
    }
    contentTextView_->setFrame(text);
    ui::Rect photo = photoView_->frame();
    // Follows the text's new frame, so the text has to be placed first.
    photo.origin.y = text.origin.y + text.height() + 4;
    photoView_->setFrame(photo);
    double content = 0;
    if (editing) {
        content = text.maxY() + photos + 8;
    } else {
        content = text.height() + (photoView_->isHidden() ? 0 : photo.height()) + 8;
        if (isPostMeeting_) content += separatorView_->frame().origin.y + separatorView_->frame().height();
    }
    contentScrollView_->setContentSize({scroll.width(), content});
}

// ---------------------------------------------------------------------------------------
// Publishing

void GGPostViewController::configLeftButtonWithoutEnable(bool enable) {
    if (auto nav = navigationController()) nav->navigationBar()->setUserInteractionEnabled(enable);
    view()->setUserInteractionEnabled(enable);
}

bool GGPostViewController::hasDraft() const {
    const bool withPhotos = photos() && !photos()->empty();
    return withPhotos || (contentTextView_ && !contentTextView_->text().empty());
}

void GGPostViewController::postTopic() {
    // The checks come before the lock, so a refused attempt leaves the screen usable without any
    // undoing.
    const std::string text = contentTextView_->text();
    if (text.empty()) {
        widgets::ProgressPrompt::showWarning(kEmptyText);
        return;
    }
    // A restriction that names nobody would publish to everyone: refuse it.
    if (checkButton_->isSelected() && uIds_.empty()) {
        widgets::ProgressPrompt::showWarning(kNoVisibleUsersText);
        return;
    }
    view()->endEditing(true);
    configLeftButtonWithoutEnable(false);
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    // The images are read from the library first; the post waits for the last of them.
    photoModel().whenLoaded([weak] {
        if (auto self = weak.lock()) self->sendTopic();
    });
}

void GGPostViewController::sendTopic() {
    const std::size_t photoCount = photos() ? photos()->size() : 0;
    // The wait is over even if a photo failed, so the loaded pictures are counted against the
    // chosen ones; the form below takes both lists and they have to match.
    if (photoImags().size() != photoCount) {
        // A photo that could not be read: nothing is sent and the screen is usable again.
        configLeftButtonWithoutEnable(true);
        return;
    }
    // The ids go out as an array only while the check button is selected; otherwise the field
    // carries a plain string.
    Value uids = Value("");
    if (checkButton_->isSelected()) {
        foundation::Array ids;
        for (const auto& id : uIds_) ids.push_back(Value(id));
        uids = Value(std::move(ids));
    }
    const Value topic{{"title", ""}, {"content", contentTextView_->text()}, {"UIDs", uids}};
    const ImageUploadForm form(photos().value_or(Urls{}), photoImags());
    const auto* writer = ImageUploadForm::writer("GGPostViewController");
    auto request = form.makeRequest(*writer, kPublishPath, Value(foundation::Dictionary{}), "topic", topic);
    // The form can fail before anything is sent. The touches are given back and its message is
    // shown; the progress prompt has not been put up yet, so there is none to hide.
    if (!request) {
        configLeftButtonWithoutEnable(true);
        widgets::ProgressPrompt::showWarning(request.error().message);
        return;
    }
    widgets::ProgressPrompt::showAddedTo(view(), true);
    const bool withPhotos = photoCount > 0;
    // The reply is handled even when the screen went meanwhile: a published topic still
    // reaches the feed.
    auto self = selfComposer();
    // Accepted and refused replies take the same way, so unlocking and hiding the prompt are
    // written once, in handlePublishReply, which then tells the two apart.
    auto handle = [self, withPhotos](const ReplyEnvelope& reply) {
        self->handlePublishReply(reply.reply(), withPhotos);
    };
    ScreenRequest::prepared(std::move(*request))
        .heardAfterClose()
        .quietRefusal()
        .onRefusal(handle)
        .onFailure([self](const ScreenRequest::Failure& failure) {
            // No reply will follow a failed request, so the lock and the prompt are undone here
            // too.
            self->configLeftButtonWithoutEnable(true);
            widgets::ProgressPrompt::hidePromptForView(*self->view(), true);
            failure.tellUntold();
        })
        .send(*this, handle);
}

void GGPostViewController::handlePublishReply(const Value& reply, bool withPhotos) {
    // Done before the reply is looked at, so a refusal leaves the screen ready for another try
    // with the text and photos still in place.
    configLeftButtonWithoutEnable(true);
    widgets::ProgressPrompt::hidePromptForView(*view(), true);
    const ReplyEnvelope envelope(reply);
    if (!envelope.isSuccess()) {
        widgets::ProgressPrompt::showWarning(envelope.refusalText());
        return;
    }
    widgets::ProgressPrompt::showSuccess("发布成功");
    // Without a topic in the reply nothing is shared or announced, but the screen still closes as
    // published.
    if (reply["topic"].isDictionary()) {
        auto topic = GGTopicItem::createByParameter(reply["topic"]);
        shareToMicroblogs(topic->topicId, contentTextView_->text(), withPhotos);
        // The author, the interaction flag and the image flag are filled in locally before the
        // topic is posted, so that observers receive an item they can show at once.
        topic->topicUser = SessionStore::currentUser();
        topic->canInteracts = Value("1");
        topic->existsImage = Value(withPhotos ? 1 : 0);
        Value info = foundation::Dictionary{};
        // Observers find the new topic under this key of the notification's info, and the composer
        // as its sender.
        info.set("TOPIC", Value(topic));
        foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(selfComposer()), info);
    }
    if (auto nav = navigationController()) {
        nav->dismissViewController(true);
    }
}

void GGPostViewController::shareToMicroblogs(const Value& topicId, const std::string& text, bool withPhotos) {
    const std::string link = foundation::Config::sharePageBase() + "ts/" + outside_text::text(topicId);
    std::string shortText = text;
    // Counted in UTF-16 units: a text of 130 is cut to its first 100 followed by three dots, one
    // of exactly 100 stays whole. The link is added after the cut, so it is never shortened.
    if (foundation::utf16Length(text) > 100) shortText = foundation::utf16Prefix(text, 100) + "...";
    const std::string message = shortText + "分享自【Tolvane】" + link;
    // Each toggle is looked at by itself, so a topic can go to both networks, to one or to
    // neither.
    if (weiboButton_->isSelected()) {
        postReport("publish_school_sync_weibo");
        shareToMicroblog(ShareTypeSinaWeibo, message, withPhotos);
    }
    if (qqButton_->isSelected()) {
        postReport("publish_school_sync_tqq");
        shareToMicroblog(ShareTypeTencentWeibo, message, withPhotos);
    }
}

void GGPostViewController::shareToMicroblog(int network, const std::string& message, bool withPhotos) {
    auto& kit = services::SharingKit::shared();
    // The authorization may have ended since the toggle was set. In that case it is only asked for
    // again, and this message is not shared.
    if (!kit.hasAuthorized(network)) {
        kit.authorize(network, ShareRoads::standardAuthOptions(), nullptr);
        return;
    }
    if (!ShareRoads::isNetworkNormal()) return;
    services::ShareContent share;
    share.content = message;
    share.defaultContent.clear();
    // The picture is attached only if the topic was published with photos and a loaded one is at
    // hand; otherwise the share is text alone.
    if (withPhotos && weiboImage_) share.image = services::ShareAttachment::jpegImage(weiboImage_, 0.5);
    share.mediaType = services::ShareMediaType::News;
    kit.share(share, network, ShareRoads::standardAuthOptions(), false, ShareRoads::shareResultHandler());
}

// ---------------------------------------------------------------------------------------
// Next (meeting mode) and cancel

void GGPostViewController::nextAction() {
    postReport("publish_school_submit");
    const std::string title = titleTextField_->text();
    const std::string text = contentTextView_->text();
    if (title.empty()) {
        widgets::ProgressPrompt::showWarning(kEmptyTitle);
        return;
    }
    if (text.empty()) {
        widgets::ProgressPrompt::showWarning(kEmptyText);
        return;
    }
    auto item = std::make_shared<GGPrePostMeetingItem>();
    item->content = Value(text);
    item->title = Value(title);
    if (photos() && !photos()->empty()) item->photos = *photos();
    // Two ways on. If the opener waits for the result, the delegate gets the item and the screen
    // is dismissed; otherwise the meeting composer is pushed on top and this screen stays beneath
    // it.
    if (shouldDismiss_) {
        if (auto d = delegate()) d->didClikNextWithMeetingItem(item);
        if (auto nav = navigationController()) nav->dismissViewController(true);
        return;
    }
    openMeetingComposer(item);
}

void GGPostViewController::openMeetingComposer(const std::shared_ptr<GGPrePostMeetingItem>& item) {
    auto composer =
        FeatureRoutes::meetingComposerFor(item, isFromZEZ_ ? std::optional<std::string>(zezUid_) : std::nullopt);
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}

void GGPostViewController::cancelAction() {
    // With no text and no photos there is nothing to lose, so the question is skipped. Otherwise
    // only the confirming button leads to leave().
    if (!hasDraft()) {
        leave();
        return;
    }
    std::weak_ptr<GGPostViewController> weak = selfComposer();
    widgets::BlockAlertView::show(
        "提示", kLeaveQuestion, std::string("取消"), {"确定"},
        [weak](long) {
            if (auto self = weak.lock()) self->leave();
        },
        nullptr);
}

// Undoes the way the screen was opened. With isFromZEZ_ it is dismissed and popToZEZ runs from the
// completion, after the dismissal, not beside it; otherwise it is popped from its navigation
// stack.
void GGPostViewController::leave() {
    if (isFromZEZ_) {
        std::weak_ptr<GGPostViewController> weak = selfComposer();
        dismissViewController(true, [weak] {
            if (auto self = weak.lock()) self->popToZEZ();
        });
        return;
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGPostViewController::popToZEZ() { LaunchServices::popToZEZ(); }
