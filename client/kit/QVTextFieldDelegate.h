#pragma once
// What a checked text field passes on to its owner. Every method is optional. The seven
// text-field calls are the platform field's own (they receive the inner field, so an owner
// of several fields tells them apart by its tag) and answer std::nullopt when not
// implemented; qvTextFieldBehaviors is sent once from prepared() so the owner can set
// further options on the inner field.

#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class QVTextField;

class QVTextFieldDelegate : public ui::TextFieldDelegate {
  public:
    virtual void qvTextFieldBehaviors(QVTextField& field, ui::TextField& forTextField) {
        (void)field;
        (void)forTextField;
    }
};
