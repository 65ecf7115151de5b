#pragma once
// The indicator above (header) or below (footer) a pull-to-refresh table: a state line, a
// last-update line, an arrow that turns over when the pull is far enough and a spinner
// while loading. It is as large as the table; its parts sit at the edge next to the
// content.
//
// States: 0 normal, 1 pulling, 2 loading, 3 end reached (footer only). `loading` is set on
// entering 2 and cleared by the table when the owner reports the work done; while it is
// set, requests for 0 and 1 change only the stored state.

#include <memory>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/View.h"

class LoadingView : public ui::View {
  public:
    enum State : int { Normal = 0, Pulling = 1, Loading = 2, EndReached = 3 };
    static constexpr double kRotationDuration = 0.18;

    explicit LoadingView(bool atTop = true);
    ~LoadingView() override;
    // initWithFrame:atTop:.
    static std::shared_ptr<LoadingView> initWithFrame(const ui::Rect& frame, bool atTop);
    void setUp() override;

    // The header's or the footer's three texts, by atTop.
    void defaultText();
    // Places the parts for the current size and resets the arrow's rotation.
    void layouts();

    void setState(int state) { setState(state, true); }
    void setState(int state, bool animated);
    void setLoading(bool loading) { loading_ = loading; }
    // "最后更新: " and the date: with a day word for up to two whole days ago, else in full.
    void updateRefreshDate(foundation::Date date);

    bool isAtTop() const { return atTop_; }
    void setAtTop(bool atTop) { atTop_ = atTop; }
    int state() const { return state_; }
    bool isLoading() const { return loading_; }
    const std::string& pullText() const { return pullText_; }
    void setPullText(std::string t) { pullText_ = std::move(t); }
    const std::string& releaseText() const { return releaseText_; }
    void setReleaseText(std::string t) { releaseText_ = std::move(t); }
    const std::string& actionText() const { return actionText_; }
    void setActionText(std::string t) { actionText_ = std::move(t); }

    // The parts, for owners and tests.
    const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
    const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<ui::Layer>& arrow() const { return arrow_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

  private:
    void turnArrow(bool over, double duration);
    void showArrow();

    std::shared_ptr<ui::Label> stateLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::Layer> arrow_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
    bool loading_ = false;
    bool atTop_ = true;
    int state_ = Normal;
    std::string pullText_;
    std::string releaseText_;
    std::string actionText_;
};
