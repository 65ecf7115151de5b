/*
 * Builds a platform action sheet with a row of tappable icons above its text buttons and passes
 * taps on to a weakly held delegate. Construction fixes the text buttons and a tag recording which
 * they are; setUp adds the scroll view and title, and showInView refills the row from the
 * delegate. An icon tap travels through currentIndex_: actionForItem stores the index and
 * dismisses the sheet, and didDismissWithButtonIndex then reports it. clickedButtonAtIndex decodes
 * a text-button tap from the tag.
 */
#include "sharing/AWActionSheet.h"

#include "sharing/AWActionSheetCell.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/TapGestureRecognizer.h"

namespace {

constexpr const char* kReservedTitle = "\n\n\n\n\n\n";
constexpr int kItemsPerPage = 9;

// The order here sets the button numbers that clickedButtonAtIndex decodes: with both flags the
// delete button is 0 and the list button 1, while with showUnSiginList alone the list button is 0.
// Reordering means changing both places.
std::vector<std::string> textButtons(bool showDelete, bool showUnSiginList) {
    std::vector<std::string> titles;
    if (showDelete) titles.emplace_back("删除");
    if (showUnSiginList) titles.emplace_back("查看未签到");
    return titles;
}

int tagFor(bool showDelete, bool showUnSiginList) {
    if (showDelete && showUnSiginList) return AWActionSheet::kTagDeleteAndUnSigin;
    if (showDelete) return AWActionSheet::kTagDelete;
    if (showUnSiginList) return AWActionSheet::kTagUnSigin;
    return AWActionSheet::kTagNone;
}

}  // namespace

std::shared_ptr<AWActionSheet> AWActionSheet::initWithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                        int itemCount, bool showDelete,
                                                                        bool showUnSiginList) {
    return ui::make<AWActionSheet>(ui::Rect(), std::move(delegate), itemCount, showDelete, showUnSiginList);
}

AWActionSheet::AWActionSheet(std::weak_ptr<AWActionSheetDelegate> delegate, int itemCount, bool showDelete,
                             bool showUnSiginList)
    : ui::ActionSheet(kReservedTitle, {}, std::string("取消"), std::nullopt, textButtons(showDelete, showUnSiginList)),
      iconDelegate_(std::move(delegate)),
      itemCount_(itemCount) {
    setTag(tagFor(showDelete, showUnSiginList));
}

AWActionSheet::~AWActionSheet() = default;

void AWActionSheet::setUp() {
    ui::ActionSheet::setUp();
    currentIndex_ = -1;
    startX_ = 0;
    scrollWidth_ = 320;
    paddingValue_ = ui::Device::current().systemVersionAtLeast("7.0") ? 70 : 105;
    auto self = std::static_pointer_cast<AWActionSheet>(this->self());
    setDelegate(std::static_pointer_cast<ui::ActionSheetDelegate>(self));
    setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);

    scrollView_ = ui::make<ui::ScrollView>(ui::Rect(startX_, 0, scrollWidth_, paddingValue_));
    scrollView_->setPagingEnabled(true);
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    scrollView_->setScrollEnabled(true);
    scrollView_->setBounces(false);
    addSubview(scrollView_);

    iconTitleLabel_ = ui::make<ui::Label>(ui::Rect(0, 14, 320, 20));
    iconTitleLabel_->setText("分享到");
    iconTitleLabel_->setBackgroundColor(ui::Color::clear());
    iconTitleLabel_->setFont(ui::Font::systemFont(12));
    iconTitleLabel_->setTextColor(ui::Color::rgb255(116, 116, 116));
    iconTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(iconTitleLabel_);

    // itemCount_ serves just to reserve room; a negative count becomes 0, because the cast to an
    // unsigned size would make it huge. The row's real length comes from the delegate in
    // reloadData.
    items_.reserve(static_cast<std::size_t>(std::max(itemCount_, 0)));
}

void AWActionSheet::showInView(const std::shared_ptr<ui::View>& view) {
    ui::ActionSheet::showInView(view);
    reloadData();
}

void AWActionSheet::reloadData() {
    // Old items leave the scroll view before the list forgets them; otherwise a second showing
    // would keep them on screen with no record to remove them by.
    for (const auto& item : items_) item->removeFromSuperview();
    items_.clear();

    auto delegate = iconDelegate_.lock();
    const int count = delegate ? delegate->numberOfItemsInActionSheet() : 0;
    if (count < 1) return;

    // The row's top of 45 clears the title label, which ends at 14 + 20 = 34.
    scrollView_->setFrame(ui::Rect(startX_, kRowTop, scrollWidth_, paddingValue_));
    const int pages = count / kItemsPerPage + 1;
    scrollView_->setContentSize(ui::Size(scrollWidth_ * pages, scrollView_->bounds().height()));
    if (pageControl_) {
        pageControl_->setNumberOfPages(pages);
        pageControl_->setCurrentPage(0);
    }

    auto self = std::static_pointer_cast<AWActionSheet>(this->self());
    for (int i = 0; i < count; ++i) {
        auto item = delegate->cellForActionAtIndex(i);
        if (!item) continue;
        ui::Rect frame = item->frame();
        // The x comes from the position, not from the number of items placed, so a null item
        // leaves a gap: with item 1 missing, item 2 still stands at 25 + 57 * 2 = 139.
        frame.origin.x = kItemStartX + kItemSpacing * i;
        item->setFrame(frame);
        scrollView_->addSubview(item);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget<AWActionSheet>(self,
                                      [](AWActionSheet& sheet, ui::GestureRecognizer& g) { sheet.actionForItem(g); });
        item->addGestureRecognizer(tap);
        items_.push_back(item);
    }
}

void AWActionSheet::actionForItem(ui::GestureRecognizer& recognizer) {
    auto cell = std::dynamic_pointer_cast<AWActionSheetCell>(recognizer.view());
    if (!cell) return;
    // The index is the one the cell carries, not its place in items_, so whoever fills the cell
    // has to set it. It is stored before the dismissal, whose callback reads it.
    currentIndex_ = cell->index();
    dismissWithClickedButtonIndex(0, true);
}

void AWActionSheet::changePage(ui::View*) {
    if (!pageControl_) return;
    scrollView_->setContentOffset(ui::Point(pageControl_->currentPage() * scrollWidth_, 0), true);
}

void AWActionSheet::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!pageControl_ || scrollWidth_ <= 0) return;
    // The cast drops the fraction: at width 320, offset 319 is still page 0 and 320 is page 1.
    pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / scrollWidth_));
}

void AWActionSheet::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    if (buttonIndex == cancelButtonIndex()) return;
    auto delegate = iconDelegate_.lock();
    if (!delegate) return;
    switch (tag()) {
        case kTagDeleteAndUnSigin:
            if (buttonIndex == 0) delegate->didClickDeleteButton();
            if (buttonIndex == 1) delegate->didClickUnSiginListButton();
            break;
        case kTagDelete:
            if (buttonIndex == 0) delegate->didClickDeleteButton();
            break;
        case kTagUnSigin:
            if (buttonIndex == 0) delegate->didClickUnSiginListButton();
            break;
        default: break;
    }
}

void AWActionSheet::didDismissWithButtonIndex(ui::ActionSheet&, long) {
    // -1, the value from setUp, means no item was tapped. The button index cannot tell this, since
    // an item tap dismisses with 0, which is also the first text button's number.
    if (currentIndex_ == -1) return;
    if (auto delegate = iconDelegate_.lock()) delegate->didTapOnItemAtIndex(currentIndex_);
}
