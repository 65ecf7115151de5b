#pragma once
// The share sheet: a dimmed layer over the key window with a white panel titled "分享到"
// that holds a row of target items and, when asked for, the buttons "删除" and
// "查看未签到", and a separate "取消" button below the panel. Its delegate supplies the
// items and hears every tap.
//
// A sheet lives for one showing: make it with initWithIconSheetDelegate (its content is
// fixed from then on), show() it and keep no reference; the key window holds it until
// hide() removes it. Every way out (an item, a button, a tap on the dimmed layer or on
// any empty part of the panel) reports to the delegate first and then hides. The keyboard
// goes down as it shows, and the Escape key does what "取消" does.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVBaseView.h"
#include "sharing/AWActionSheetDelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class AWAction2Sheet : public QVBaseView, public ui::EscapeKeyTaker {
  public:
    bool isModal() const override { return true; }
    static constexpr double kFadeInDuration = 0.1;
    static constexpr double kSlideInDuration = 0.4;
    static constexpr double kSlideOutDuration = 0.25;

    // A sheet with the key window's frame (a zero frame without a key window), the
    // delegate (held weakly) and the two flags, already prepared.
    static std::shared_ptr<AWAction2Sheet> initWithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                     bool showDelete, bool showUnSiginList);
    ~AWAction2Sheet() override;

    // --- Hooks ---
    // The base's, then the item list, behaviours, panel, title, row and buttons.
    void initParams() override;
    // The base's, then preparedViews().
    void prepared() override;

    // --- Construction steps ---
    void initSelfBehaviors();
    void initContentView();
    void initTitleLabel();
    void initScrollView();
    void initButtons();
    // A plain custom button with the title in the system blue, system font 17.
    std::shared_ptr<ui::Button> createButtonWithTitle(const std::string& title);
    // Places the optional buttons, sizes the panel (120, 160 or 200 high) and fills the row.
    void preparedViews();

    // --- Actions ---
    void didClickCancelButtonAction();
    bool escapeKeyPressed() override;
    void didClickDeleteButtonAction();
    void didClickUnSignButtonAction();
    void actionForItem(int index);

    // Puts the sheet on the key window and slides the panel and the cancel button up.
    void show();
    // Slides them out and removes the sheet.
    void hide();

    // --- Accessors ---
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<ui::View> v) { contentView_ = std::move(v); }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> v) { titleLabel_ = std::move(v); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> v) { scrollView_ = std::move(v); }
    const std::shared_ptr<ui::Button>& deleteBtn() const { return deleteBtn_; }
    void setDeleteBtn(std::shared_ptr<ui::Button> v) { deleteBtn_ = std::move(v); }
    const std::shared_ptr<ui::Button>& unSignBtn() const { return unSignBtn_; }
    void setUnSignBtn(std::shared_ptr<ui::Button> v) { unSignBtn_ = std::move(v); }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    void setCancelBtn(std::shared_ptr<ui::Button> v) { cancelBtn_ = std::move(v); }
    const std::vector<std::shared_ptr<ui::View>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<ui::View>> v) { items_ = std::move(v); }
    std::shared_ptr<AWActionSheetDelegate> IconDelegate() const { return iconDelegate_.lock(); }
    void setIconDelegate(std::weak_ptr<AWActionSheetDelegate> d) { iconDelegate_ = std::move(d); }
    // Setting a flag after prepared() changes nothing that shows.
    bool showDelete() const { return showDelete_; }
    void setShowDelete(bool on) { showDelete_ = on; }
    bool showUnSiginList() const { return showUnSiginList_; }
    void setShowUnSiginList(bool on) { showUnSiginList_ = on; }

  private:
    std::shared_ptr<AWAction2Sheet> selfSheet();

    bool showDelete_ = false;
    bool showUnSiginList_ = false;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> deleteBtn_;
    std::shared_ptr<ui::Button> unSignBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::vector<std::shared_ptr<ui::View>> items_;
    std::weak_ptr<AWActionSheetDelegate> iconDelegate_;
    bool hiding_ = false;
};
