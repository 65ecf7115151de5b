#pragma once
// The responder chain: touches that a view does not take travel up to its superview and
// finally to the controller of a root view. One first responder at a time.

#include <memory>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/Touch.h"

namespace ui {

class Responder : public foundation::Object {
  public:
    ~Responder() override;

    // View: its controller when it is a controller's root view, else its superview.
    // Controllers answer their view's superview (set by their class). nullptr ends the chain.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // The default implementations pass the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    // --- First responder ---
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the current first responder to resign first (it may refuse, unless forced);
    // then this becomes the first responder. Overrides call the base and check its answer.
    virtual bool becomeFirstResponder();
    // Stops being the first responder. Overrides call the base.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();
    // True while a forced resignation runs (View::endEditing(true)): overrides must not veto.
    static bool isResignForced();

    // Edit-menu hook: whether this responder can perform the named action ("copy:").
    virtual bool canPerformAction(const std::string& action) const;

  protected:
    // Used by endEditing(true).
    friend class View;
    static void setResignForced(bool forced);
};

}  // namespace ui
