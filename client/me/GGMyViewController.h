#pragma once
// The me tab's root screen (tab 2), and the page of any other user. For now it shows its
// title in the kit's header bar. As the me tab's root (no uid or parent id set) it asks
// the shell for the unread counts when it loads, and it follows the notifications that
// change what it will show: the user reloaded, the unread message count, the avatar.

#include <memory>
#include <optional>
#include <vector>

#include "foundation/Value.h"
#include "kit/QVAFViewController.h"

class GGMyViewController : public QVAFViewController {
  public:
    static constexpr const char* kTitle = "我的";

    // The page of a staff user / of a parent (ids as they come).
    void setUid(foundation::Value uid) { uid_ = std::move(uid); }
    const foundation::Value& uid() const { return uid_; }
    void setParentId(foundation::Value parentId) { parentId_ = std::move(parentId); }
    const foundation::Value& parentId() const { return parentId_; }
    // Whether the tab bar stays hidden while this page shows.
    void setShouldHideBottomBar(bool on) { shouldHideBottomBar_ = on; }
    bool shouldHideBottomBar() const { return shouldHideBottomBar_; }
    // The me tab's own page: neither another user's nor a parent's id was given.
    bool isOwnPage() const { return uid_.isNil() && parentId_.isNil(); }

    void initLoadedView() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;

    // The unread message count last posted with NOTI_RECIVE_NEW_MESSAGE (nullopt before).
    const std::optional<long long>& newMessageCount() const { return newMessageCount_; }

  private:
    foundation::Value uid_;
    foundation::Value parentId_;
    bool shouldHideBottomBar_ = false;
    std::optional<long long> newMessageCount_;
};
