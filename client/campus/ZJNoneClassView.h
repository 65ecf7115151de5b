#pragma once
// The placeholder that covers the campus tab while the user belongs to no class: a text on
// what a class brings and a button that leads to joining one. Made from the interface
// "ZJNoneClassView".

#include <memory>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ZJNoneClassView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJNoneClassView";

    ~ZJNoneClassView() override;

    // Loads the view from its interface, then prepared().
    static std::shared_ptr<ZJNoneClassView> zjNoneClassView();
    void prepared() override;
    void setContentMess(const std::string& text, const std::string& buttonTitle);

    std::shared_ptr<ui::Label> contentLabel() const { return contentLabel_.lock(); }
    std::shared_ptr<ui::Button> addClassBtn() const { return addClassBtn_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setContentLabel(std::weak_ptr<ui::Label> v) { contentLabel_ = std::move(v); }
    void setAddClassBtn(std::weak_ptr<ui::Button> v) { addClassBtn_ = std::move(v); }
    void setScrollView(std::weak_ptr<ui::ScrollView> v) { scrollView_ = std::move(v); }

  private:
    std::weak_ptr<ui::Label> contentLabel_;
    std::weak_ptr<ui::Button> addClassBtn_;
    std::weak_ptr<ui::ScrollView> scrollView_;
};
