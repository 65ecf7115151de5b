/*
 * Lets the user pick one mobile number from the phone's address book. Once access is granted,
 * loadAddressBook keeps the people with at least one valid mobile number in contacts_, and
 * buildSections groups them by the first letter of their name; a search filters contacts_ into a
 * second section map in the same way. Both tables use this object as data source, finding their
 * map through sectionsOf and skipping empty sections through shownKeys. Choosing a row lists that
 * person's numbers in an action sheet, and the chosen number goes to the delegate before the
 * screen is popped.
 */
#include "contacts/GGSelectPhoneContactViewController.h"

#include <unicode/unistr.h>

#include <algorithm>

#include "contacts/GGPhoneContactTableViewCell.h"
#include "core/GGUtil.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "services/Pinyin.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/SearchBar.h"

namespace {

bool selectPhoneContactIsRelease7() {
    return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

GGSelectPhoneContactViewController::~GGSelectPhoneContactViewController() = default;

std::shared_ptr<GGSelectPhoneContactViewController> GGSelectPhoneContactViewController::selfScreen() {
    return std::static_pointer_cast<GGSelectPhoneContactViewController>(shared_from_this());
}

// --- The rules -------------------------------------------------------------------------

const std::vector<std::string>& GGSelectPhoneContactViewController::sectionKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
        out.emplace_back("#");
        return out;
    }();
    return keys;
}

// Drops spaces, hyphens and parentheses first, so that a prefix written with them is still
// recognised, then cuts off one leading +86 or 0086. "+86 (10) 12-34" becomes "+86101234" and then
// "101234"; a number without either prefix is returned with only the punctuation gone.
std::string GGSelectPhoneContactViewController::cleanedNumber(const std::string& number) {
    std::string out;
    for (char c : number)
        if (c != ' ' && c != '-' && c != '(' && c != ')') out += c;
    for (const char* prefix : {"+86", "0086"})
        if (startsWith(out, prefix)) return out.substr(std::char_traits<char>::length(prefix));
    return out;
}

bool GGSelectPhoneContactViewController::isMobile(const std::string& cleaned) {
    return GGUtil::validateMobile(cleaned);
}

// Gives the section for a name: "#" for an empty one, the listed letter for a listed surname,
// otherwise the letter services::Pinyin finds for the first character, or "#" if that is not a
// letter. Every result is one of sectionKeys(), which shownKeys depends on, as a person under
// another key would never be shown.
std::string GGSelectPhoneContactViewController::sectionKeyForName(const std::string& name) {
    if (name.empty()) return "#";
    // Surnames whose reading as a surname differs from the character's common one.
    static const std::pair<const char*, const char*> kSurnames[] = {{"曾", "Z"}, {"解", "X"}, {"仇", "Q"}, {"朴", "P"},
                                                                    {"查", "Z"}, {"能", "N"}, {"乐", "Y"}, {"单", "S"}};
    // This comes before the general lookup, because a match must win over the common reading: a
    // name that starts with 单 goes under S (shan), not under D (dan).
    for (const auto& [surname, key] : kSurnames)
        if (startsWith(name, surname)) return key;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    const char16_t first = text.charAt(0);
    const char letter = static_cast<char>(services::Pinyin::initialLetterOfCharacter(first));
    const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (upper >= 'A' && upper <= 'Z') return std::string(1, upper);
    return "#";
}

// Cleans each number and keeps the valid ones in the person's own order. The filter in
// loadAddressBook, the row text and the action sheet all go through here, so the three agree on
// which numbers a person has.
std::vector<std::string> GGSelectPhoneContactViewController::mobileNumbers(const services::AddressBookPerson& person) {
    std::vector<std::string> out;
    for (const auto& phone : person.phoneNumbers()) {
        std::string cleaned = cleanedNumber(phone.number);
        if (isMobile(cleaned)) out.push_back(std::move(cleaned));
    }
    return out;
}

// --- Loading ---------------------------------------------------------------------------

void GGSelectPhoneContactViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText("通讯录");
    auto root = view();
    table_ = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table_->setSeparatorInset({0, 0, 0, 0});
    table_->setSectionIndexBackgroundColor(ui::Color::clear());
    table_->setSectionIndexColor(ui::Color::rgb255(105, 105, 105));
    table_->setDataSource(selfScreen());
    table_->setDelegate(selfScreen());
    auto bar = ui::make<ui::SearchBar>(ui::Rect(0, 0, root->bounds().width(), ui::SearchBar::kHeight));
    bar->setPlaceholder(std::string("搜索"));
    table_->setTableHeaderView(bar);
    root->addSubview(table_);
    searchDisplay_ = ui::SearchDisplayController::create(bar, selfScreen());
    searchDisplay_->setDelegate(selfScreen());
    searchDisplay_->setSearchResultsDataSource(selfScreen());
    searchDisplay_->setSearchResultsDelegate(selfScreen());
    if (auto results = searchDisplay_->searchResultsTableView()) results->setSeparatorInset({0, 0, 0, 0});
    loadAddressBook();
}

void GGSelectPhoneContactViewController::loadAddressBook() {
    // An address book already held is used again. The callbacks capture it too, so it lives until
    // they are done, while the screen is held only weakly and may close in the meantime.
    if (!addressBook_) addressBook_ = services::AddressBook::create();
    std::weak_ptr<GGSelectPhoneContactViewController> weak = selfScreen();
    auto book = addressBook_;
    book->requestAccess([weak, book](bool granted, const std::optional<foundation::Error>&) {
        if (!granted) return;
        // The answer may come on another thread; the list is read and shown on the main one.
        foundation::dispatchAsyncMain([weak, book] {
            auto self = weak.lock();
            if (!self) return;
            self->contacts_.clear();
            for (const auto& person : book->allPeople())
                if (person && !mobileNumbers(*person).empty()) self->contacts_.push_back(person);
            self->buildSections(self->contacts_, self->sectionDic_);
        });
    });
}

// Refills one of the two maps and reloads the table that shows it. The table is chosen by the
// map's address, so callers must pass sectionDic_ or searchSectionDic_ itself; a copy would always
// reload the main table. People keep their incoming order within a section.
void GGSelectPhoneContactViewController::buildSections(const std::vector<Person>& people, Sections& sections) {
    sections.clear();
    for (const auto& key : sectionKeys()) sections[key];
    for (const auto& person : people) sections[sectionKeyForName(person->compositeName())].push_back(person);
    const bool search = &sections == &searchSectionDic_;
    if (search) {
        if (auto results = searchDisplay_ ? searchDisplay_->searchResultsTableView() : nullptr) results->reloadData();
    } else if (table_) {
        table_->reloadData();
    }
}

// --- Search ----------------------------------------------------------------------------

std::optional<bool> GGSelectPhoneContactViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                                         const std::string& text) {
    std::vector<Person> found;
    for (const auto& person : contacts_) {
        const std::string name = person->compositeName();
        // An exact substring match, so case counts and "li" does not find "Li". The test for empty
        // text is needed because find would otherwise match everybody; as it is, nobody is found.
        if (!text.empty() && name.find(text) != std::string::npos) found.push_back(person);
    }
    buildSections(found, searchSectionDic_);
    return true;
}

std::optional<bool> GGSelectPhoneContactViewController::shouldReloadTableForSearchScope(
    ui::SearchDisplayController& controller, int) {
    return shouldReloadTableForSearchString(controller,
                                            controller.searchBar() ? controller.searchBar()->text() : std::string());
}

void GGSelectPhoneContactViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& c) {
    if (selectPhoneContactIsRelease7() && c.searchBar()) c.searchBar()->setAlpha(0.9);
}

void GGSelectPhoneContactViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController& c) {
    if (selectPhoneContactIsRelease7() && c.searchBar()) c.searchBar()->setAlpha(1.0);
}

// --- Tables ----------------------------------------------------------------------------

const GGSelectPhoneContactViewController::Sections& GGSelectPhoneContactViewController::sectionsOf(
    const ui::TableView& table) const {
    const bool search = searchDisplay_ && searchDisplay_->searchResultsTableView().get() == &table;
    return search ? searchSectionDic_ : sectionDic_;
}

// Section numbers are positions in this list, not in sectionKeys(): with people only under B and
// M, section 0 is B and section 1 is M. It is worked out anew on each call, so the maps must not
// change without the reload that buildSections does.
std::vector<std::string> GGSelectPhoneContactViewController::shownKeys(const ui::TableView& table) const {
    const Sections& sections = sectionsOf(table);
    std::vector<std::string> keys;
    for (const auto& key : sectionKeys()) {
        auto it = sections.find(key);
        if (it != sections.end() && !it->second.empty()) keys.push_back(key);
    }
    return keys;
}

GGSelectPhoneContactViewController::Person GGSelectPhoneContactViewController::personAt(
    const ui::TableView& table, const ui::IndexPath& path) const {
    const auto keys = shownKeys(table);
    // A path outside the current sections or rows gives nullptr, which the callers test for. The
    // at() below cannot throw, as shownKeys only returns keys present in the same map.
    if (path.section < 0 || static_cast<std::size_t>(path.section) >= keys.size()) return nullptr;
    const auto& people = sectionsOf(table).at(keys[static_cast<std::size_t>(path.section)]);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= people.size()) return nullptr;
    return people[static_cast<std::size_t>(path.row)];
}

std::optional<int> GGSelectPhoneContactViewController::numberOfSectionsInTableView(ui::TableView& table) {
    return static_cast<int>(shownKeys(table).size());
}

int GGSelectPhoneContactViewController::numberOfRowsInSection(ui::TableView& table, int section) {
    const auto keys = shownKeys(table);
    if (section < 0 || static_cast<std::size_t>(section) >= keys.size()) return 0;
    return static_cast<int>(sectionsOf(table).at(keys[static_cast<std::size_t>(section)]).size());
}

std::shared_ptr<ui::TableViewCell> GGSelectPhoneContactViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGPhoneContactTableViewCell>(
        table.dequeueReusableCellWithIdentifier(GGPhoneContactTableViewCell::kReuseIdentifier));
    if (!cell) cell = GGPhoneContactTableViewCell::cellFromNib();
    cell->setBackgroundColor(ui::Color::clear());
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    auto person = personAt(table, path);
    std::string phones;
    if (person)
        for (const auto& number : mobileNumbers(*person)) phones += number + "  ";
    // Both labels are set for every row, with empty text if there is no person, because a reused
    // cell still carries the previous row's text.
    if (auto name = cell->nameLabel.lock()) name->setText(person ? person->compositeName() : std::string());
    if (auto label = cell->phoneLabel.lock()) label->setText(phones);
    return cell;
}

std::optional<double> GGSelectPhoneContactViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath&) {
    return GGPhoneContactTableViewCell::kRowHeight;
}

std::optional<double> GGSelectPhoneContactViewController::heightForHeaderInSection(ui::TableView&, int) { return 27.0; }

std::shared_ptr<ui::View> GGSelectPhoneContactViewController::viewForHeaderInSection(ui::TableView& table,
                                                                                     int section) {
    auto header = ui::make<ui::View>(ui::Rect(15, 0, 305, 27));
    header->setBackgroundColor(ui::Color::rgb255(235, 235, 235, 0.96));
    const auto keys = shownKeys(table);
    if (!keys.empty() && section >= 0 && static_cast<std::size_t>(section) < keys.size()) {
        auto label = ui::make<ui::Label>(ui::Rect(15, 0, 305, 27));
        label->setFont(ui::Font::systemFont(13));
        label->setTextColor(ui::Color::rgb255(105, 105, 105));
        label->setBackgroundColor(ui::Color::clear());
        label->setText(keys[static_cast<std::size_t>(section)]);
        header->addSubview(label);
    }
    return header;
}

std::optional<std::vector<std::string>> GGSelectPhoneContactViewController::sectionIndexTitlesForTableView(
    ui::TableView&) {
    // All 27 titles are offered, even those without people, so a tapped title's position is not a
    // section number; sectionForSectionIndexTitle translates it.
    return sectionKeys();
}

std::optional<int> GGSelectPhoneContactViewController::sectionForSectionIndexTitle(ui::TableView& table,
                                                                                   const std::string& title, int) {
    // A letter without people goes to the next section that has some, else the last.
    const auto keys = shownKeys(table);
    if (keys.empty()) return 0;
    const auto& all = sectionKeys();
    // With people only under B and M, a tap on C gives wanted 2; B stands at 1 and is passed over,
    // M at 12 is the first at or after it, so the result is section 1. A tap on Z gives 25,
    // nothing reaches it, and the last section, again 1, is returned.
    const auto wanted = std::find(all.begin(), all.end(), title) - all.begin();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto at = std::find(all.begin(), all.end(), keys[i]) - all.begin();
        if (at >= wanted) return static_cast<int>(i);
    }
    return static_cast<int>(keys.size()) - 1;
}

// --- Picking ---------------------------------------------------------------------------

void GGSelectPhoneContactViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // Emptied before the person is looked up, so numbers of an earlier choice cannot stay behind.
    selectContactPhoneArray_.clear();
    auto person = personAt(table, path);
    if (!person) return;
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect(), std::string(kSheetTitle),
                                           std::static_pointer_cast<ui::ActionSheetDelegate>(selfScreen()),
                                           std::nullopt, std::nullopt, std::vector<std::string>{});
    // The sheet starts without buttons, and each number goes into the sheet and the array
    // together, so a button's index is also the index of its number. The cancel button comes last,
    // outside the array: with two numbers they are 0 and 1, and cancel is 2.
    for (const auto& number : mobileNumbers(*person)) {
        sheet->addButtonWithTitle(number);
        selectContactPhoneArray_.push_back(number);
    }
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
    sheet->showInView(view());
}

void GGSelectPhoneContactViewController::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    // This also catches the cancel button, whose index equals the array's size, so cancelling
    // neither calls the delegate nor leaves the screen.
    if (buttonIndex < 0 || static_cast<std::size_t>(buttonIndex) >= selectContactPhoneArray_.size()) return;
    const std::string phone = selectContactPhoneArray_[static_cast<std::size_t>(buttonIndex)];
    if (delegate_) delegate_->selectContactPhone(phone);
    if (auto nav = navigationController()) nav->popViewController(true);
}
