/*
 * Keeps one helper for the process that acts as the delegate of each share sheet it opens. An
 * opening stores the topic and the screen's delegate, then shows a new sheet, which asks the
 * helper for its item count and cells. A tap comes back to the helper, which adds the stored topic
 * and passes it to the screen, or drops it when the screen is gone. The entry list is filled once
 * at creation, before the helper is handed out.
 */
#include "sharing/MoreMenuHelper.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/AWActionSheet.h"
#include "sharing/AWActionSheetCell.h"
#include "ui/Image.h"

namespace {

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<MoreMenuHelper>& moreMenuHelperInstance() {
    static std::shared_ptr<MoreMenuHelper> shared;
    return shared;
}

}  // namespace

std::shared_ptr<MoreMenuHelper> MoreMenuHelper::shareInstance() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        foundation::registerTestReset([] {
            std::lock_guard lock(instanceMutex());
            // Only the helper is dropped. The once flag stays spent, so the reset is registered a
            // single time and the next shareInstance call makes a new helper.
            moreMenuHelperInstance().reset();
        });
    });
    // Creation and configShare both happen under the lock, so no thread can receive a helper whose
    // list is still empty.
    std::lock_guard lock(instanceMutex());
    auto& shared = moreMenuHelperInstance();
    if (!shared) {
        shared = std::make_shared<MoreMenuHelper>();
        shared->configShare();
    }
    return shared;
}

void MoreMenuHelper::configShare() {
    foundation::Array list;
    for (const auto& entry : kShareSheetEntries) {
        list.emplace_back(foundation::Dictionary{{SHARETITLEKEY, foundation::Value(entry.title)},
                                                 {SHAREICONKEY, foundation::Value(entry.iconName)}});
    }
    // The whole list is replaced, so a repeated call does not duplicate entries.
    shareList_ = foundation::Value(std::move(list));
}

void MoreMenuHelper::showMoreMenuViewWith(std::shared_ptr<GGTopicItem> topic, bool showDelete, bool showUnSiginList,
                                          std::weak_ptr<MoreMenuHelperDelegate> delegate) {
    // Both are stored before the sheet exists, because its callbacks read them.
    topic_ = std::move(topic);
    delegate_ = std::move(delegate);
    auto self = std::dynamic_pointer_cast<MoreMenuHelper>(shared_from_this());
    auto sheet = AWAction2Sheet::initWithIconSheetDelegate(std::static_pointer_cast<AWActionSheetDelegate>(self),
                                                           showDelete, showUnSiginList);
    sheet->show();
}

int MoreMenuHelper::numberOfItemsInActionSheet() { return static_cast<int>(shareList_.count()); }

std::shared_ptr<ui::View> MoreMenuHelper::cellForActionAtIndex(int index) {
    auto cell = AWActionSheetCell::init();
    // A negative index or an empty list gives a cell without icon and title, which still carries
    // its index.
    if (shareList_.count() > 0 && index >= 0) {
        const foundation::Value& entry = shareList_[static_cast<std::size_t>(index)];
        cell->iconView()->setImage(ui::Image::named(entry[SHAREICONKEY].str()));
        cell->titleLabel()->setText(entry[SHARETITLEKEY].str());
    }
    cell->setIndex(index);
    return cell;
}

void MoreMenuHelper::didTapOnItemAtIndex(int index) {
    if (auto d = delegate_.lock()) {
        // A copy: the callback may open the sheet again and replace the stored topic.
        const auto topic = topic_;
        // The tapped position is mapped to a share type, so the order of the list entries must
        // agree with that mapping.
        d->didClickShareType(ShareTypeForSheetPosition(index), topic);
    }
}

void MoreMenuHelper::didClickDeleteButton() {
    if (auto d = delegate_.lock()) {
        // Copied for the same reason as in didTapOnItemAtIndex; the other button callbacks below
        // do so too.
        const auto topic = topic_;
        d->didClickDeletebuttonWithTopic(topic);
    }
}

void MoreMenuHelper::didClickReportButton() {
    if (auto d = delegate_.lock()) {
        const auto topic = topic_;
        d->didClickReportbuttonWithTopic(topic);
    }
}

void MoreMenuHelper::didClickRepostButton() {
    if (auto d = delegate_.lock()) {
        const auto topic = topic_;
        d->didClickRepostbuttonWithTopic(topic);
    }
}

void MoreMenuHelper::didClickUnSiginListButton() {
    if (auto d = delegate_.lock()) {
        const auto topic = topic_;
        d->didclickUnSiginListButtonWithTopic(topic);
    }
}
