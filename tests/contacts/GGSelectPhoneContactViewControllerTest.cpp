// The phone address-book picker: how a number is cleaned and checked, which section a
// name files under, who is listed, the index, the search, and handing a number over.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/GGPhoneContactTableViewCell.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/ActionSheet.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using Picker = GGSelectPhoneContactViewController;
using services::AddressBook;
using services::AddressBookPerson;
using services::PhoneNumber;

// Takes the family name first, as Chinese names are written, and swaps the two for
// AddressBookPerson, which wants the first name before the last: "张", "三" is shown as 张三.
std::shared_ptr<AddressBookPerson> person(int id, std::string last, std::string first,
                                          std::vector<PhoneNumber> phones) {
    return std::make_shared<AddressBookPerson>(id, std::move(first), std::move(last), "", std::move(phones));
}

// Keeps the numbers in the order they are handed over, so an empty list means that the delegate
// was never called.
struct SelectPhoneContactHeard : GGSelectPhoneContactViewControllerDelegate {
    void selectContactPhone(const std::string& phone) override { picked.push_back(phone); }
    std::vector<std::string> picked;
};

class GGSelectPhoneContactViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGSelectPhoneContactViewControllerTest() { AddressBook::setCompletionThread(AddressBook::CompletionThread::Main); }
    // The book and the delegate are set before the picker is pushed, and access is answered only
    // once it is on screen. The plain controller beneath gives the picker something to pop back
    // to.
    std::shared_ptr<Picker> open(std::vector<std::shared_ptr<AddressBookPerson>> people, bool granted = true) {
        auto picker = ui::make<Picker>();
        picker->setAddressBook(AddressBook::withPeople(std::move(people)));
        picker->setDelegate(heard);
        nav = showInNavigation(ui::make<ui::ViewController>());
        nav->pushViewController(picker, false);
        settle();
        AddressBook::answerAccess(granted);
        // The condition never holds, so this runs for the whole 0.05. Waiting for people to appear
        // would not do, because the list stays empty when access is refused.
        pump([] { return false; }, 0.05);
        settle();
        return picker;
    }

    std::shared_ptr<SelectPhoneContactHeard> heard = std::make_shared<SelectPhoneContactHeard>();
    std::shared_ptr<QVNavigationController> nav;
};

// Spaces, dashes, brackets and a leading +86 or 0086 go; another country's prefix stays with its
// plus sign, as in +14155550100. Eleven digits alone do not make a mobile number: 02088886666 and
// 15412345678 both have that length and are refused.
TEST_F(GGSelectPhoneContactViewControllerTest, NumbersAreCleanedBeforeTheMobileCheck) {
    struct Case {
        const char* stored;
        const char* cleaned;
        bool mobile;
    };
    for (const Case& c : {Case{"+86 138-0013-8000", "13800138000", true}, Case{"+8613800138000", "13800138000", true},
                          Case{"0086 (139) 0013 9000", "13900139000", true}, Case{"186-1234-5678", "18612345678", true},
                          Case{"020-8888 6666", "02088886666", false}, Case{"15412345678", "15412345678", false},
                          Case{"+1 415 555 0100", "+14155550100", false}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Picker::cleanedNumber(c.stored), c.cleaned);
        EXPECT_EQ(Picker::isMobile(Picker::cleanedNumber(c.stored)), c.mobile);
    }
}

// The first four names begin with characters that are read differently as surnames: 曾 files under
// Z and not C, 单 under S and not D, 乐 under Y and not L, 解 under X and not J. Latin letters file
// under their capital, and a digit, a symbol or an empty name under "#".
TEST_F(GGSelectPhoneContactViewControllerTest, NamesFileUnderTheirInitial) {
    struct Case {
        const char* name;
        const char* key;
    };
    for (const Case& c : {Case{"曾小贤", "Z"}, Case{"单田芳", "S"}, Case{"乐嘉", "Y"}, Case{"解缙", "X"},
                          Case{"李雷", "L"}, Case{"张伟", "Z"}, Case{"alice", "A"}, Case{"Amy", "A"},
                          Case{"7号楼", "#"}, Case{"", "#"}, Case{"@home", "#"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Picker::sectionKeyForName(c.name), c.key);
    }
}

// Of the five people, 王五 has only a landline and drops out. 陈一 files under C, 张三 and 张大伟 under Z,
// and the person without a name under "#".
TEST_F(GGSelectPhoneContactViewControllerTest, OnlyPeopleWithAMobileAreListedInSectionsAndTheIndexFindsThem) {
    auto picker =
        open({person(1, "陈", "一", {{"mobile", "138 0013 8000"}}),
              person(2, "张", "三", {{"home", "020-88886666"}, {"mobile", "+86 139-0013-9000"}}),
              person(3, "王", "五", {{"home", "020-88886666"}}), person(4, "", "", {{"mobile", "18600000000"}}),
              person(5, "张", "大伟", {{"mobile", "13700137000"}, {"work", "15800158000"}})});
    ASSERT_EQ(picker->contacts().size(), 4u) << "a person with a landline only is not listed";
    const auto keys = picker->shownKeys(*picker->table());
    // "#" comes last, although it sorts before the letters as a character, so the keys are not in
    // plain string order.
    EXPECT_EQ(keys, (std::vector<std::string>{"C", "Z", "#"}));
    // The index keeps its full length, 26 letters and "#", although only three sections have
    // people in them.
    EXPECT_EQ(picker->sectionIndexTitlesForTableView(*picker->table())->size(), 27u);
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->table(), "C", 2), 0);
    // Nobody files under A, so the index moves on to C, which is section 0.
    EXPECT_EQ(picker->sectionForSectionIndexTitle(*picker->table(), "A", 0), 0) << "an empty letter: the next section";
    auto row = std::dynamic_pointer_cast<GGPhoneContactTableViewCell>(picker->table()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel.lock()->text(), "张三");
    // The two spaces after the number are part of the label's text.
    EXPECT_EQ(row->phoneLabel.lock()->text(), "13900139000  ") << "the landline is not shown";
    snapshot("contacts_phone_picker");

    picker->shouldReloadTableForSearchString(*picker->searchDisplay(), "张");
    // Both people called 张 match. The results have a dictionary of their own, with the same
    // section keys as the main list.
    EXPECT_EQ(picker->searchSectionDic().at("Z").size(), 2u);
    EXPECT_EQ(picker->sectionDic().at("Z").size(), 2u) << "the main list is not changed by searching";
    picker->shouldReloadTableForSearchString(*picker->searchDisplay(), "大");
    // 大 is the second character of 张大伟, so the match is not tied to the start of the name; 张三
    // drops out.
    EXPECT_EQ(picker->searchSectionDic().at("Z").size(), 1u) << "a name that holds the text anywhere";
}

TEST_F(GGSelectPhoneContactViewControllerTest, APickedNumberGoesToTheDelegateAndThePickerPops) {
    auto picker = open({person(5, "张", "大伟", {{"mobile", "13700137000"}, {"work", "+86 158-0015-8000"}})});
    ui::test::selectRow(*picker->table(), {0, 0});
    settle();
    advance(1);
    // The numbers offered are the cleaned ones: "+86 158-0015-8000" has become 15800158000.
    EXPECT_EQ(picker->selectContactPhoneArray(), (std::vector<std::string>{"13700137000", "15800158000"}));
    auto sheet = ui::test::findFrontMost<ui::ActionSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "请选择手机号码");
    // One button for each number and then the cancel button, so a button below index 2 has the
    // index of its number in the array.
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    sheet->tapButton(2);
    settle();
    advance(1);
    EXPECT_TRUE(heard->picked.empty()) << "取消 picks nothing";
    // The row is chosen a second time to get a new sheet, which also shows that cancelling leaves
    // the picker open and usable.
    ui::test::selectRow(*picker->table(), {0, 0});
    settle();
    advance(1);
    sheet = ui::test::findFrontMost<ui::ActionSheet>();
    ASSERT_TRUE(sheet);
    sheet->tapButton(1);
    settle();
    advance(1);
    EXPECT_EQ(heard->picked, (std::vector<std::string>{"15800158000"}));
    EXPECT_NE(nav->topViewController(), picker);
}

// The person has a valid mobile number and would be listed if access were granted, so the empty
// list comes from the refusal alone.
TEST_F(GGSelectPhoneContactViewControllerTest, RefusedAccessLeavesTheListEmpty) {
    auto picker = open({person(1, "陈", "一", {{"mobile", "13800138000"}})}, false);
    EXPECT_TRUE(picker->contacts().empty());
    EXPECT_TRUE(picker->shownKeys(*picker->table()).empty());
}

}  // namespace
