#pragma once
// What the two kit screen bases (GGViewController, QVCompoundViewController) share: pushes
// and pops with slide transitions, the push of a web page, and a progress prompt bound to
// the screen's view with its forwarding calls. It has no look of its own; each base decides
// when preparedPromt runs and how its bar looks.

#include <functional>
#include <memory>
#include <string>

#include "kit/QVPromt.h"
#include "kit/QVViewController.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"

class QVScreenViewController : public QVViewController {
  public:
    using Text = QVPromt::Text;

    // Directions of pushViewController/popViewControllerByDirection.
    static constexpr int kDirectionFromLeft = 0;
    static constexpr int kDirectionFromRight = 1;
    static constexpr int kDirectionFromBottom = 2;
    static constexpr int kDirectionFromTop = 3;
    static constexpr double kTransitionDuration = 0.5;

    using QVViewController::QVViewController;
    ~QVScreenViewController() override;

    // --- Navigation ---
    // 0, 2, 3: the screen moves in from the left, bottom or top; others: the platform's push.
    void pushViewController(const std::shared_ptr<ui::ViewController>& controller, int direction);
    // 1, 2, 3: revealed towards the right, bottom or top; others: the platform's pop.
    void popViewControllerByDirection(int direction);
    void pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                            const ui::LayerAnimation& transition);
    void popViewControllerByTransitionReveal(const ui::LayerAnimation& transition);
    static ui::LayerAnimation transitionMoveInBySubType(const std::string& subtype);
    static ui::LayerAnimation transitionRevealBySubType(const std::string& subtype);
    // Pushes a web page; only http and https addresses are taken (false: nothing pushed).
    bool pushWebViewWithUrl(const std::string& url, bool hiddenBottomBar);

    // --- Prompt (each forwarded unchanged; nothing before the prompt exists) ---
    void preparedPromt();
    const std::shared_ptr<QVPromt>& promt() const { return promt_; }
    void setPromt(std::shared_ptr<QVPromt> promt) { promt_ = std::move(promt); }
    void showPromtWithWarnTitle(Text title, Text mess, const ui::Image& warnImage, double hiddenAfter);
    void showPromtWithErrorTitle(Text title, Text mess, const ui::Image& errorImage, double hiddenAfter);
    void showPromtWithCompleteTitle(Text title, Text mess, const ui::Image& completeImage, double hiddenAfter);
    void showPromtWithTitle(Text title, Text mess, double hiddenAfter);
    void showPromtWithIndeterminateTitleWhileExecuting(Text title, Text mess, std::function<void()> executing);
    void showPromtWithAnnularDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                              QVPromt::CompleteBlock complete);
    void showPromtWithDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                       QVPromt::CompleteBlock complete);
    void showPromtWithBarDeterminateTitle(Text title, Text mess, QVPromt::ActionBlock action,
                                          QVPromt::CompleteBlock complete);
    void showPromtWithMode(QVPromt::Mode mode, Text title, Text mess, bool dimBackground, double hiddenAfter);
    void showPromtWithModeExecuting(QVPromt::Mode mode, Text title, Text mess, bool dimBackground,
                                    std::function<void()> executing);
    void showPromtWithMode(QVPromt::Mode mode, Text title, Text mess, bool dimBackground, QVPromt::ActionBlock action,
                           QVPromt::CompleteBlock complete);
    // Hides the prompt on the main loop's next turn; callable from any thread.
    void hiddenPromt();

  private:
    std::shared_ptr<QVPromt> promt_;
};
