#pragma once
// "选择班级": the classes of one school (optionally of one grade), fetched once when the
// view loads. A chosen class opens its parents' list (contacts mode) or its feed (feed
// mode); the chooser stays under the opened screen, its list as it was.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "foundation/ValueDecl.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGChooseClassViewController : public SubBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
  public:
    static constexpr const char* kNibName = "GGChooseClassViewController";
    static constexpr const char* kTitle = "选择班级";
    static constexpr const char* kQueryPath = "basic/class/query.do";

    GGChooseClassViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGChooseClassViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setupSubViews();
    // Sends the class query for the school and grade.
    void initializationData();

    // --- The table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // Set before the screen is pushed; read once when the view loads.
    const std::shared_ptr<GGSchoolItem>& school() const { return school_; }
    void setSchool(std::shared_ptr<GGSchoolItem> school) { school_ = std::move(school); }
    // A grade code in decimal, or nil for every grade.
    const std::optional<std::string>& gradeIndex() const { return gradeIndex_; }
    void setGradeIndex(std::optional<std::string> grade) { gradeIndex_ = std::move(grade); }
    bool showContacts() const { return showContacts_; }
    void setShowContacts(bool on) { showContacts_ = on; }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    void setTableView(std::weak_ptr<ui::TableView> table) { tableView_ = std::move(table); }
    // nullptr until the first load.
    const std::shared_ptr<std::vector<std::shared_ptr<GGClassItem>>>& schoolClasses() const { return schoolClasses_; }

  private:
    std::shared_ptr<GGChooseClassViewController> selfScreen();
    // Opens what belongs to the class in the chosen mode.
    void openClass(const std::shared_ptr<GGClassItem>& item);
    void openMemberList(const std::shared_ptr<GGClassItem>& item);

    std::shared_ptr<GGSchoolItem> school_;
    std::optional<std::string> gradeIndex_;
    bool showContacts_ = false;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<std::vector<std::shared_ptr<GGClassItem>>> schoolClasses_;
};
