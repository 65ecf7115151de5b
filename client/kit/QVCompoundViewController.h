#pragma once
// A kit screen with everything it shows besides its own content: a header bar drawn by the
// kit in place of the platform's navigation bar, a progress prompt bound to the screen's
// view, one alert per screen (bound to the navigation controller's view, so it covers the
// whole screen) and styled action sheets that answer with an integer identity. Pushes and
// pops with slide transitions and the push of a web page come from QVScreenViewController.
//
// A subclass shapes the header only through hooks: showHeaderView, getQVHeaderStruct,
// getQVHeaderHeight, the three item groups, deployQVHeaderView and
// headerViewAutoFixedIOSVersion. All of it is built in initLoadedView(), which subclasses
// call first in their own; after the whole viewDidLoad the header comes to the front.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVAlertView.h"
#include "kit/QVAlertViewDelegate.h"
#include "kit/QVHeaderView.h"
#include "kit/QVScreenViewController.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "widgets/StyledActionSheet.h"
#include "widgets/StyledActionSheetDelegate.h"

class QVCompoundViewController : public QVScreenViewController,
                                 public QVAlertViewDelegate,
                                 public widgets::StyledActionSheetDelegate {
  public:
    static constexpr const char* kBackImageName = "icon_back";
    static constexpr ui::Color kHeaderColor = ui::Color::rgb255(87, 163, 221, 0.9);

    using QVScreenViewController::QVScreenViewController;
    // Takes the alert off the navigation controller's view, which outlives the screen.
    ~QVCompoundViewController() override;

    void viewDidLoad() override;
    // Header bar (when shown), prompt, alert, and no extended layout edges.
    void initLoadedView() override;

    // --- Header bar ---
    void preparedHeaderView();
    virtual bool showHeaderView() const { return true; }
    // Copied into the bar's autoFixIOSVersion.
    virtual bool headerViewAutoFixedIOSVersion() const { return true; }
    // {1, 1, 3, 10, 10, 10}.
    virtual QVHeaderStruct getQVHeaderStruct() const;
    // 64 from system release 7.0 on, else 44.
    virtual double getQVHeaderHeight() const;
    // The item groups of the bar; none in the base.
    virtual std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() { return {}; }
    virtual std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() { return {}; }
    virtual std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() { return {}; }
    // Decorates the bar: the kit blue at alpha 0.9.
    virtual void deployQVHeaderView(QVHeaderView& header);
    const std::shared_ptr<QVHeaderView>& getQVHeaderView() const { return headerView_; }
    // A white, centred, character-wrapped label of any number of lines on a clear ground.
    std::shared_ptr<ui::Label> createNavLabelWithFont(const ui::Font& font) const;
    // The rectangle below the header's height (left free even without a header).
    ui::Rect getBodyBounds();

    // --- Alert ---
    void preparedAlertView();
    // Prepares the alert with the texts and item titles (none: only the close button) and
    // shows it under `identifier`.
    void showAlertViewWithIdentifier(const std::string& identifier, Text title, Text mess,
                                     const std::vector<std::string>& buttonsTitle);
    // Subclasses compare the identifier they passed and act on the index.
    void qvAlertView(const std::string& identifier, long index) override;
    void qvAlertViewDidClickCancelAction(const std::string& identifier) override;

    // --- Action sheets ---
    // A styled sheet in the app's main window, whose answer comes back through
    // actionSheetDidHideWithIdentity with `identity`. Buttons count in display order:
    // destructive, the others, cancel. A cancel title with no other titles becomes the only
    // ordinary button, and the sheet has no cancel button.
    void showActionSheetWithIdentity(int identity, Text title, Text cancelTitle, Text destructiveTitle,
                                     const std::vector<std::string>& buttonTitles);
    void behaviorsForActionSheect(widgets::StyledActionSheet& sheet);
    void clickedButtonAtIndex(widgets::StyledActionSheet& sheet, long buttonIndex) override;
    virtual void actionSheetDidHideWithIdentity(int identity, long buttonIndex, const std::string& buttonTitle);

    // --- Prompt (the rest comes from QVScreenViewController) ---
    void showPromtWithIndeterminateTitle(Text title, Text mess, bool dimBackground);

    // --- Navigation (pushes and pops come from QVScreenViewController) ---
    // Ends editing, then the platform's animated pop.
    virtual void didBackAction();

    // --- Accessors ---
    const std::shared_ptr<QVHeaderView>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<QVHeaderView> view) { headerView_ = std::move(view); }
    const std::shared_ptr<QVAlertView>& alertView() const { return alertView_; }
    void setAlertView(std::shared_ptr<QVAlertView> view) { alertView_ = std::move(view); }
    const std::shared_ptr<widgets::StyledActionSheet>& actionSheet() const { return actionSheet_; }
    void setActionSheet(std::shared_ptr<widgets::StyledActionSheet> sheet) { actionSheet_ = std::move(sheet); }

  private:
    std::shared_ptr<QVHeaderView> headerView_;
    std::shared_ptr<QVAlertView> alertView_;
    std::shared_ptr<widgets::StyledActionSheet> actionSheet_;
};
