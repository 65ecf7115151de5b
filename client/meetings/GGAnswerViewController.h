/*
 * Holds the state of the answer composer: the question's id and a default reply text, both handed
 * in through setters, plus the keyboard height and the observer tokens. The screen implements the
 * text view delegate itself, so typing is judged and counted here. Its views arrive as one set
 * through connect() and are held weakly.
 */
#pragma once
// "解答问题": a staff member answers a meeting question, at most 200 characters with a live
// counter "N/200". "确定" sends the answer and goes back once the server took it; a refusal
// or an empty text keeps the composer open with what was written.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "kit/FirstBaseViewController.h"
#include "kit/QVTextView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextViewDelegate.h"

class GGAnswerViewController : public FirstBaseViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kNibName = "GGAnswerViewController";
    static constexpr const char* kAnswerPath = "theme/answer.do";
    static constexpr std::size_t kMaxLength = 200;

    GGAnswerViewController() : FirstBaseViewController(kNibName) {}
    ~GGAnswerViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void addNotification();
    void setupSubViews();
    void rapelyQuestionWithContent(const std::string& content);
    // The result has three states: true, false, and an empty optional that gives no verdict. A
    // caller must test for a value before reading it.
    std::optional<bool> shouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                                const std::string& text) override;
    void textViewDidChange(ui::TextView& textView) override;
    void cancleButtonAction(ui::Control* sender);
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);

    const foundation::Value& questionId() const { return questionId_; }
    void setQuestionId(foundation::Value id) { questionId_ = std::move(id); }
    const std::string& replyDefault() const { return replyDefault_; }
    void setReplyDefault(std::string text) { replyDefault_ = std::move(text); }
    // Zero until the class stores a height; there is no public setter.
    double keyBoardHeight() const { return keyBoardHeight_; }

    // Weak references, so connecting a view does not keep it alive. Each pointer has to be locked
    // and tested, since it is null before connect() and again once the view is gone.
    struct Outlets {
        std::weak_ptr<ui::View> bottomView;
        std::weak_ptr<ui::ScrollView> contentScrollView;
        std::weak_ptr<QVTextView> contentTextView;
        std::weak_ptr<ui::Label> numLabel;
        std::weak_ptr<ui::Button> clearButton;
    };
    const Outlets& outlets() const { return outlets_; }
    // Replaces the whole set: a member left unset in the argument becomes empty here, even if it
    // was connected before.
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGAnswerViewController> selfScreen();
    void setCount(std::size_t n);
    void goBack();

    foundation::Value questionId_;
    std::string replyDefault_;
    double keyBoardHeight_ = 0;
    Outlets outlets_;
    std::vector<foundation::ObserverToken> keyboardTokens_;
    bool raisedKeyboard_ = false;
};
