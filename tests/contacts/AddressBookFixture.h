#pragma once
// What the tests of the two class address books share: a stub server and the app's tables,
// a recorder of what a chooser reports, the chooser's right bar item, and the address book
// pushed as the me page pushes it, looked at only once the discussion counts are in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/GGContactViewControllerDelegate.h"
#include "core/AppDatabase.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace address_book_test {

inline constexpr const char* kListPath = "/contacts/group/list.do";
inline constexpr const char* kCountPath = "/groupChat/count.do";

// The discussion entry of the address book, by the user and the counts.
struct EntryCase {
    const char* name;
    const char* user;
    const char* counts;
    const char* forum;  // nullptr: no entry
    const char* badge;  // nullptr: hidden
};
// Where both address books agree.
inline const EntryCase kEntryCases[] = {
    {"parent in no group", R"({"uId":"U","role":0,"classObj":[{"id":"c1"}]})",
     R"({"code":"00000","count":0,"messageCount":0})", nullptr, nullptr},
    {"parent in two", R"({"uId":"U","role":0,"classObj":[{"id":"c1"}]})",
     R"({"code":"00000","count":2,"messageCount":5})", "2个讨论组", "5"},
    {"teacher", R"({"uId":"U","role":1,"classObj":[{"id":"c1"}]})", R"({"code":"00000","count":0,"messageCount":0})",
     "讨论组", nullptr},
};

// What a chooser reports: the ids delivered by the last choice, every message counted.
struct Chosen : GGContactViewControllerDelegate {
    void didSelectedMembers(const Students& s, const Teachers& t) override {
        ++calls;
        students.clear();
        teachers.clear();
        for (const auto& x : s) students.push_back(x->studnetId.description());
        for (const auto& x : t) teachers.push_back(x->userId.description());
    }
    void didSelectedWithSelectedMember(const SelectedMember&, const Students&, const Teachers&) override { ++calls; }
    void didSuccessCreateGroup(const std::shared_ptr<GGGroupChatItem>& g) override { created = g; }
    int calls = 0;
    std::vector<std::string> students, teachers;
    std::shared_ptr<GGGroupChatItem> created;
};

class AddressBookTest : public tolvane::test::AppScreenTest {
  protected:
    AddressBookTest() {
        tolvane::test::useServerBase(server.baseUrl());
        database = AppDatabase::initWithMigrations();
    }
    static void signIn(const char* json) { SessionStore::setStoredUser(foundation::parseJson(json)); }

    // A fresh address book pushed over a plain root. The classes and the discussion counts
    // come in requests of their own, in either order; it is handed back once the counts'
    // answer has been handled, so an entry that is not there will not come later.
    template <class Screen>
    std::shared_ptr<Screen> pushAddressBook() {
        server.clearRequests();
        auto screen = ui::make<Screen>();
        screen->setContactType(Screen::kAddressBook);
        host = ui::make<ui::ViewController>();
        nav = showInNavigation(host);
        nav->pushViewController(screen, false);
        settle();
        EXPECT_TRUE(server.waitForRequests(2));
        EXPECT_TRUE(pump([&] { return screen->groupChatCountLoaded(); }));
        settle();
        return screen;
    }

    template <class Screen>
    static std::string rightTitle(Screen& screen) {
        auto item = screen.navigationItem()->rightBarButtonItem();
        if (!item || !item->customView()) return "";
        return ui::test::textOf(*item->customView()).value_or("");
    }
    template <class Screen>
    static void tapRight(Screen& screen) {
        ui::test::tap(screen.navigationItem()->rightBarButtonItem()->customView());
    }

    tolvane::test::StubServer server;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<Chosen> chosen = std::make_shared<Chosen>();
};

}  // namespace address_book_test
