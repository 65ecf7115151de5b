#pragma once
// A table that keeps its text inputs clear of the keyboard: while the keyboard shows, the
// table's bottom content inset (and indicator inset) grows by the part of the table the
// keyboard covers, and the input being edited is scrolled into sight; when the keyboard
// hides, the insets go back to what they were.

#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

namespace widgets {

class KeyboardAvoidingTableView : public ui::TableView {
  public:
    explicit KeyboardAvoidingTableView(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~KeyboardAvoidingTableView() override;
    void setUp() override;

    // How much of the table the keyboard covers now (0 when it is down).
    double keyboardOverlap() const { return overlap_; }

  private:
    void keyboardWillShow(const foundation::Notification& n);
    void keyboardWillHide();

    foundation::ObserverToken showToken_;
    foundation::ObserverToken hideToken_;
    ui::EdgeInsets savedInset_;
    ui::EdgeInsets savedIndicatorInset_;
    double overlap_ = 0;
    bool adjusted_ = false;
};

}  // namespace widgets
