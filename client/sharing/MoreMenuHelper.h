#pragma once
// The one object that opens the share sheet for a topic on behalf of a feature screen and
// passes the user's choice back to that screen with the topic of that opening.
//
// Each opening replaces the topic (kept until the next opening) and the delegate (held
// weakly). The sheet covers the whole window while it is up, so the opening screen is
// still there when a callback arrives.

#include <memory>

#include "core/GGTopicItem.h"
#include "foundation/ValueDecl.h"
#include "sharing/AWActionSheetDelegate.h"
#include "sharing/MoreMenuHelperDelegate.h"
#include "sharing/ShareType.h"

class AWActionSheet;

// Keys of the entries of shareList.
inline constexpr const char* SHARETITLEKEY = "SHARETITLEKEY";
inline constexpr const char* SHAREICONKEY = "SHAREICONKEY";

class MoreMenuHelper : public foundation::Object, public AWActionSheetDelegate {
  public:
    // Made on first use (once, safely against concurrent first use), with configShare run.
    static std::shared_ptr<MoreMenuHelper> shareInstance();

    // Fills shareList with the five sheet entries in sheet order.
    void configShare();
    // Stores the topic and the delegate, then makes and shows a new share sheet.
    void showMoreMenuViewWith(std::shared_ptr<GGTopicItem> topic, bool showDelete, bool showUnSiginList,
                              std::weak_ptr<MoreMenuHelperDelegate> delegate);

    // --- The sheet's delegate ---
    int numberOfItemsInActionSheet() override;
    std::shared_ptr<ui::View> cellForActionAtIndex(int index) override;
    void didTapOnItemAtIndex(int index) override;
    void didClickDeleteButton() override;
    void didClickReportButton() override;
    void didClickRepostButton() override;
    void didClickUnSiginListButton() override;

    // --- Accessors ---
    std::shared_ptr<MoreMenuHelperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MoreMenuHelperDelegate> d) { delegate_ = std::move(d); }
    // An array of dictionaries {SHARETITLEKEY: title, SHAREICONKEY: icon image name}.
    const foundation::Value& shareList() const { return shareList_; }
    void setShareList(foundation::Value list) { shareList_ = std::move(list); }
    const std::shared_ptr<GGTopicItem>& topic() const { return topic_; }
    void setTopic(std::shared_ptr<GGTopicItem> topic) { topic_ = std::move(topic); }
    // Kept for holders of the object; the helper itself neither sets nor reads these two.
    const std::shared_ptr<AWActionSheet>& shareSheet() const { return shareSheet_; }
    void setShareSheet(std::shared_ptr<AWActionSheet> sheet) { shareSheet_ = std::move(sheet); }
    int currentShareType() const { return currentShareType_; }
    void setCurrentShareType(int type) { currentShareType_ = type; }

  private:
    std::weak_ptr<MoreMenuHelperDelegate> delegate_;
    foundation::Value shareList_;
    std::shared_ptr<GGTopicItem> topic_;
    std::shared_ptr<AWActionSheet> shareSheet_;
    int currentShareType_ = 0;
};
