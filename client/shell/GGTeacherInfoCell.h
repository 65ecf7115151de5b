#pragma once
// One class row of the staff profile form: the class taught (chosen on the grade and class
// picker the form shows), the head teacher's phone, a delete button and an address-book
// button. Made from the interface "GGTeacherInfoCell"; the form hands it its item, index
// path, delegate and screen each time it is configured.

#include <memory>
#include <optional>
#include <string>

#include "common/GGSelectPhoneContactViewControllerDelegate.h"
#include "core/GGClassItem.h"
#include "shell/GGTeacherInfoCellDelegate.h"
#include "ui/Button.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

class GGTeacherInfoCell : public ui::TableViewCell,
                          public ui::TextFieldDelegate,
                          public GGSelectPhoneContactViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGTeacherInfoCell";
    static constexpr const char* kReuseIdentifier = "GGTeacherInfoCell";
    static constexpr long kPhoneLength = 11;

    using ui::TableViewCell::TableViewCell;
    ~GGTeacherInfoCell() override;

    // A fresh row from the interface.
    static std::shared_ptr<GGTeacherInfoCell> cellFromNib();
    void awakeFromNib();
    // Shows the item's class and, unless the class came from the outside platform, its
    // stored phone.
    void layoutSubviews() override;

    void chooseClassButtonAction();
    void deleteClassButtonAction();
    void contactButtonAction();
    // A number picked from the address book.
    void selectContactPhone(const std::string& phone) override;

    void textFieldDidEndEditing(ui::TextField& field) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    // --- Outlets and state ---
    std::shared_ptr<ui::TextField> classTextField() const { return classTextField_.lock(); }
    std::shared_ptr<ui::TextField> headTeacherTextField() const { return headTeacherTextField_.lock(); }
    std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_.lock(); }
    std::shared_ptr<ui::Button> contactButton() const { return contactButton_.lock(); }
    std::shared_ptr<ui::Button> chooseClassButton() const { return chooseClassButton_.lock(); }
    void setOutlets(std::weak_ptr<ui::TextField> classField, std::weak_ptr<ui::TextField> phoneField,
                    std::weak_ptr<ui::Label> classLabel, std::weak_ptr<ui::View> separator,
                    std::weak_ptr<ui::Button> deleteButton, std::weak_ptr<ui::Button> contactButton,
                    std::weak_ptr<ui::Button> chooseClassButton);

    const std::shared_ptr<GGClassItem>& classItem() const { return classItem_; }
    void setClassItem(std::shared_ptr<GGClassItem> item);
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    std::shared_ptr<GGTeacherInfoCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGTeacherInfoCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::ViewController> superViewController() const { return superViewController_.lock(); }
    void setSuperViewController(std::weak_ptr<ui::ViewController> screen) { superViewController_ = std::move(screen); }

  private:
    void openContactPicker();
    void storePhone();

    std::weak_ptr<ui::TextField> classTextField_;
    std::weak_ptr<ui::TextField> headTeacherTextField_;
    std::weak_ptr<ui::Label> classLabel_;
    std::weak_ptr<ui::View> spearatorView_;
    std::weak_ptr<ui::Button> deleteButton_;
    std::weak_ptr<ui::Button> contactButton_;
    std::weak_ptr<ui::Button> chooseClassButton_;
    std::shared_ptr<GGClassItem> classItem_;
    ui::IndexPath indexPath_{0, 0};
    std::weak_ptr<GGTeacherInfoCellDelegate> delegate_;
    std::weak_ptr<ui::ViewController> superViewController_;
};
