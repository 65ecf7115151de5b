#pragma once
// The edge indicator of a list: an arrow, a spinner, a title line and a last-update line,
// driven through five states by its owner (a table that watches its scroll position).
//
//   0 normal         idle, the arrow at rest
//   1 awaken         pulled past the threshold: letting go starts the work
//   2 respond        the work runs
//   3 stepEnd        the work has ended (also the state of a new indicator)
//   4 forcedSpecial  a fixed special state (the footer's "nothing more to load")
//
// Allowed moves: to 0 from anything but 0; to 1 from 0; to 2 from 1; to 3 from 2; to 4
// from anything (4 included, which runs its action again). The state is stored before
// the entry action runs, so the action sees the new state (and may move on itself).
//
// Owner's order: make it with a frame, optionally set lastEventTime and edgeInsets, send
// prepared(), add it, then ask for state 0 to leave the initial stepEnd.

#include <memory>
#include <optional>

#include "foundation/ValueDecl.h"
#include "kit/QVBaseView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class QVDynamic : public QVBaseView {
  public:
    enum State : int {
        Normal = 0,
        Awaken = 1,
        Respond = 2,
        StepEnd = 3,
        ForcedSpecial = 4,
    };

    void initParams() override;
    void paramsPrepared() override;
    // The base view's prepared(), then initDynamicViews().
    void prepared() override;
    virtual void initDynamicViews();

    virtual ui::Rect getAnimateRect() const;
    ui::Rect getTopRect() const;
    ui::Rect getBottomRect() const;
    // The arrow's picture; none here.
    virtual ui::Image getAnimateImage() const { return {}; }

    // The state machine. True when the state afterwards (after the entry action) is
    // `state`: asking for the state already held answers true without any action (4
    // excepted), and a move whose action moves on answers false.
    bool dynamicSateChangeTo(int state);
    // On release of a drag: true when the indicator really moved from awaken to respond,
    // the one move that starts the work (a release while it runs starts nothing).
    bool releaseStartsWork() { return state() == Awaken && dynamicSateChangeTo(Respond); }

    // Entry actions.
    virtual void normalStateAction();
    virtual void awakenStateAction();
    virtual void respondStateAction() {}
    virtual void stepEndStateAction() {}
    virtual void forcedSpecialAction() {}

    // Swaps the arrow for the spinner (only when the arrow shows a picture), and back.
    virtual void startImageViewAnimating();
    virtual void stopImageViewAnimating();
    // Turns the arrow over in state 1, back to rest in any other (0.3 s).
    void animateImageViewRotation();

    // Stores the date and rewrites the last-update line.
    void updateLastEventTime(foundation::Date date);

    int state() const { return state_; }
    const std::optional<foundation::Date>& lastEventTime() const { return lastEventTime_; }
    // Stores only: the line is written at prepared() or by updateLastEventTime.
    void setLastEventTime(std::optional<foundation::Date> date) { lastEventTime_ = date; }
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    const std::shared_ptr<ui::ImageView>& animateImageView() const { return animateImageView_; }
    void setAnimateImageView(std::shared_ptr<ui::ImageView> v) { animateImageView_ = std::move(v); }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    void setIndicatorView(std::shared_ptr<ui::ActivityIndicatorView> v) { indicatorView_ = std::move(v); }
    const std::shared_ptr<ui::Label>& topLabel() const { return topLabel_; }
    void setTopLabel(std::shared_ptr<ui::Label> v) { topLabel_ = std::move(v); }
    const std::shared_ptr<ui::Label>& bottomLabel() const { return bottomLabel_; }
    void setBottomLabel(std::shared_ptr<ui::Label> v) { bottomLabel_ = std::move(v); }

  protected:
    // The text of a kit strings key (the key itself when the table lacks it).
    static std::string localized(const char* key);

  private:
    int state_ = StepEnd;
    std::optional<foundation::Date> lastEventTime_;
    std::shared_ptr<ui::ImageView> animateImageView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::Label> topLabel_;
    std::shared_ptr<ui::Label> bottomLabel_;
    ui::EdgeInsets edgeInsets_;
};
