#pragma once
// The placeholder a screen lays over a list or a page when there is nothing to show: a
// picture, a line of text and, by kind, a refresh button with a hint or an invite button.
// Screens never make one directly; they call one of the show operations with the host
// view, which first removes the placeholders already on that host.
//
// The subviews come from the interface file "GGLoadingView" (a builder in
// ui::NibRegistry); the outlets are weak, the root view owns its subviews. The delegate
// is held weakly, so a placeholder never keeps its screen alive.

#include <memory>
#include <string>
#include <vector>

#include "kit/GGLoadingViewDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class GGLoadingView : public ui::View {
  public:
    static constexpr const char* kNibName = "GGLoadingView";

    // The interface file's root view. Like the original initialiser it answers that view
    // instead of a new one, so `frame` has no effect on the result.
    static std::shared_ptr<GGLoadingView> initWithFrame(const ui::Rect& frame);

    // --- The six show operations (none answers the placeholder it made) ---
    static void showLoadingEmptyData1To(const std::shared_ptr<ui::View>& host);
    // The same words for a load that failed, with the refresh button and its hint: a tap on
    // the button asks the delegate to load again.
    static void showLoadingEmptyData1To(const std::shared_ptr<ui::View>& host,
                                        std::weak_ptr<GGLoadingViewDelegate> delegate);
    static void showLoadingEmptyData2To(const std::shared_ptr<ui::View>& host, const std::string& text);
    // Also centres the placeholder at `y` of the host's coordinates.
    static void showLoadingEmptyData2To(const std::shared_ptr<ui::View>& host, const std::string& text, double y);
    static void showMessageToView(const std::shared_ptr<ui::View>& host, const std::string& message, long loadType,
                                  std::weak_ptr<GGLoadingViewDelegate> delegate);
    static void showLoadingErrorViewTo(const std::shared_ptr<ui::View>& host,
                                       std::weak_ptr<GGLoadingViewDelegate> delegate);
    static void showPostViewTo(const std::shared_ptr<ui::View>& host, const std::string& text, long loadType,
                               std::weak_ptr<GGLoadingViewDelegate> delegate);
    // Removes every placeholder that is a direct subview of the host.
    static void hideAllLoadingViews(const std::shared_ptr<ui::View>& host);
    // The host's direct subviews that are placeholders, in subview order.
    static std::vector<std::shared_ptr<GGLoadingView>> allLoadingViewForView(const std::shared_ptr<ui::View>& host);

    // --- Button actions ---
    void refreshAction();
    void inviteButtonAction();

    // --- Accessors ---
    std::shared_ptr<GGLoadingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGLoadingViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::ImageView> showImage() const { return showImage_.lock(); }
    void setShowImage(std::weak_ptr<ui::ImageView> v) { showImage_ = std::move(v); }
    std::shared_ptr<ui::Label> showTip() const { return showTip_.lock(); }
    void setShowTip(std::weak_ptr<ui::Label> v) { showTip_ = std::move(v); }
    std::shared_ptr<ui::Button> refreshButton() const { return refreshButton_.lock(); }
    void setRefreshButton(std::weak_ptr<ui::Button> v) { refreshButton_ = std::move(v); }
    std::shared_ptr<ui::Button> initeButton() const { return initeButton_.lock(); }
    void setIniteButton(std::weak_ptr<ui::Button> v) { initeButton_ = std::move(v); }
    std::shared_ptr<ui::Label> clickRefreshTip() const { return clickRefreshTip_.lock(); }
    void setClickRefreshTip(std::weak_ptr<ui::Label> v) { clickRefreshTip_ = std::move(v); }
    long loadingType() const { return loadingType_; }
    void setLoadingType(long type) { loadingType_ = type; }

  private:
    struct Kind;
    static void show(const std::shared_ptr<ui::View>& host, const Kind& kind);

    std::weak_ptr<GGLoadingViewDelegate> delegate_;
    std::weak_ptr<ui::ImageView> showImage_;
    std::weak_ptr<ui::Label> showTip_;
    std::weak_ptr<ui::Button> refreshButton_;
    std::weak_ptr<ui::Button> initeButton_;
    std::weak_ptr<ui::Label> clickRefreshTip_;
    long loadingType_ = 0;
};
