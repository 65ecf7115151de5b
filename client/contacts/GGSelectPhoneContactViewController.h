#pragma once
// "通讯录" of the phone: the people of the phone's address book with at least one mobile
// number, in sections "A" to "Z" and "#" by the initial of their name, with a search over
// the names. Picking a person offers their mobile numbers; the chosen one goes to the
// delegate and the picker pops.
//
// A number is cleaned before the mobile check: blanks, hyphens and brackets go, then a
// leading "+86" or "0086". A person without a name files under "#".

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/GGSelectPhoneContactViewControllerDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "services/AddressBook.h"
#include "services/AddressBookPerson.h"
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGSelectPhoneContactViewController : public SubBaseViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::SearchDisplayDelegate,
                                           public ui::ActionSheetDelegate {
  public:
    using Person = std::shared_ptr<services::AddressBookPerson>;
    using Sections = std::map<std::string, std::vector<Person>>;

    static constexpr const char* kSheetTitle = "请选择手机号码";

    GGSelectPhoneContactViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGSelectPhoneContactViewController() override;

    void setDelegate(std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> delegate() const { return delegate_; }
    // The address book read; the device's own unless another is given before the view loads.
    void setAddressBook(std::shared_ptr<services::AddressBook> book) { addressBook_ = std::move(book); }

    void viewDidLoad() override;

    // --- The rules ---
    // "A" to "Z", then "#".
    static const std::vector<std::string>& sectionKeys();
    static std::string cleanedNumber(const std::string& number);
    static bool isMobile(const std::string& cleaned);
    static std::string sectionKeyForName(const std::string& name);
    // The cleaned mobile numbers of a person, in stored order.
    static std::vector<std::string> mobileNumbers(const services::AddressBookPerson& person);

    void loadAddressBook();
    void buildSections(const std::vector<Person>& people, Sections& sections);

    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                         const std::string& searchString) override;
    std::optional<bool> shouldReloadTableForSearchScope(ui::SearchDisplayController& controller, int scope) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;

    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(ui::TableView& table) override;
    std::optional<int> sectionForSectionIndexTitle(ui::TableView& table, const std::string& title, int index) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;

    const std::vector<Person>& contacts() const { return contacts_; }
    const Sections& sectionDic() const { return sectionDic_; }
    const Sections& searchSectionDic() const { return searchSectionDic_; }
    const std::vector<std::string>& selectContactPhoneArray() const { return selectContactPhoneArray_; }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    // The keys of the sections a table shows, in key order.
    std::vector<std::string> shownKeys(const ui::TableView& table) const;

  private:
    std::shared_ptr<GGSelectPhoneContactViewController> selfScreen();
    const Sections& sectionsOf(const ui::TableView& table) const;
    Person personAt(const ui::TableView& table, const ui::IndexPath& path) const;

    std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> delegate_;
    std::shared_ptr<services::AddressBook> addressBook_;
    std::vector<Person> contacts_;
    Sections sectionDic_;
    Sections searchSectionDic_;
    std::vector<std::string> selectContactPhoneArray_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::SearchDisplayController> searchDisplay_;
};
