/*
 * Checks how an address book names people, reads them from a JSON file and hides them until access
 * is granted. The access answer and the completion thread are set through static calls, so they
 * hold for whichever book a test creates. A test sets them, asks a book for access with a
 * completion that fills an Answer, then drains the main loop or the background queue before
 * looking at the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "services/AddressBook.h"
#include "tests/support/TestFixture.h"

namespace {

using services::AddressBook;
using services::AddressBookPerson;

class AddressBookTest : public tolvane::test::TolvaneTest {
  protected:
    struct Answer {
        int calls = 0;
        bool granted = false;
        bool hadError = false;
        std::thread::id thread;
    };
    // The completion keeps a reference to the Answer, so the Answer has to outlive the queued
    // call; the tests declare it before the request and drain the queue in the same scope.
    AddressBook::AccessCompletion record(Answer& a) {
        return [&a](bool granted, const std::optional<foundation::Error>& error) {
            ++a.calls;
            a.granted = granted;
            a.hadError = error.has_value();
            a.thread = std::this_thread::get_id();
        };
    }
    void writePeople(const std::string& json) {
        ASSERT_TRUE(foundation::writeFileAtomically(AddressBook::defaultFile(), json));
    }
};

TEST(AddressBookPersonTest, CompositeNameFollowsTheScriptOfTheName) {
    struct Case {
        const char* first;
        const char* last;
        const char* organization;
        const char* expected;
    };
    // One Chinese part is enough to put the last name first with no space, as in 王Anna, while Lei
    // Li keeps the first name in front with a space. The organization stands in when both names
    // are empty.
    const std::vector<Case> cases{
        {"三", "张", "", "张三"}, {"Lei", "Li", "", "Lei Li"}, {"Anna", "王", "", "王Anna"},
        {"", "陈", "", "陈"},     {"Tom", "", "", "Tom"},      {"", "", "杭州第一小学", "杭州第一小学"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        AddressBookPerson p(1, c.first, c.last, c.organization, {});
        EXPECT_EQ(p.compositeName(), c.expected) << c.first << "/" << c.last;
    }
}

TEST_F(AddressBookTest, PeopleFileIsReadInOrderAndBadEntriesAreSkipped) {
    // Four entries yield three people: the bare string is dropped. In the third entry the numeric
    // firstName counts as empty, leaving 李, and of its phones only the one with a string number
    // survives, with an empty label for the missing one.
    writePeople(R"([
        {"firstName": "三", "lastName": "张",
         "phones": [{"label": "mobile", "number": "+86 138-0013-8000"}, {"label": "home", "number": "0571-8888"}]},
        "not a person",
        {"firstName": 5, "lastName": "李", "phones": [{"label": "mobile"}, {"number": 13800138000}, {"number": "139"}]},
        {"organization": "学校", "phones": "nope"}
    ])");
    AddressBook::answerAccess(true);
    const auto people = AddressBook::create()->allPeople();
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[0]->compositeName(), "张三");
    ASSERT_EQ(people[0]->phoneNumbers().size(), 2u);
    EXPECT_EQ(people[0]->phoneNumbers()[0].number, "+86 138-0013-8000");
    EXPECT_EQ(people[0]->phoneNumbers()[1].label, "home");
    EXPECT_EQ(people[1]->compositeName(), "李");
    EXPECT_EQ(people[1]->phoneNumbers(), (std::vector<services::PhoneNumber>{{"", "139"}}));
    EXPECT_EQ(people[2]->compositeName(), "学校");
    EXPECT_TRUE(people[2]->phoneNumbers().empty());
}

TEST_F(AddressBookTest, MissingOrBrokenFileGivesAnEmptyBook) {
    // Access is granted first so that a count of zero can come only from the file, not from hidden
    // people.
    AddressBook::answerAccess(true);
    EXPECT_EQ(AddressBook::create()->personCount(), 0);
    writePeople("{\"not\": \"a list\"");
    EXPECT_EQ(AddressBook::create()->personCount(), 0);
}

TEST_F(AddressBookTest, AccessWaitsForTheUserThenAnswersEveryLaterRequest) {
    auto book = AddressBook::withPeople(
        {std::make_shared<AddressBookPerson>(1, "三", "张", "", std::vector<services::PhoneNumber>{})});
    // Without this the completion would wait on the background queue, and draining the main loop
    // would not run it.
    AddressBook::setCompletionThread(AddressBook::CompletionThread::Main);
    EXPECT_EQ(AddressBook::authorizationStatus(), services::AddressBookAuthorizationStatus::NotDetermined);
    EXPECT_TRUE(book->allPeople().empty()) << "no access yet";

    Answer first;
    book->requestAccess(record(first));
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first.calls, 0) << "undecided until the user answers";

    // The one answer releases the waiting request and also stands for the second request below,
    // which completes without another call here.
    AddressBook::answerAccess(true);
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.granted);
    EXPECT_EQ(book->personCount(), 1);

    Answer second;
    book->requestAccess(record(second));
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.granted);
    EXPECT_EQ(AddressBook::accessRequestCount(), 2);
}

TEST_F(AddressBookTest, DeniedAccessAnswersNoWithAnErrorAndHidesThePeople) {
    auto book = AddressBook::withPeople(
        {std::make_shared<AddressBookPerson>(1, "三", "张", "", std::vector<services::PhoneNumber>{})});
    AddressBook::answerAccess(false);
    AddressBook::setCompletionThread(AddressBook::CompletionThread::Main);
    Answer answer;
    book->requestAccess(record(answer));
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.granted);
    EXPECT_TRUE(answer.hadError);
    EXPECT_TRUE(book->allPeople().empty());
}

TEST_F(AddressBookTest, CompletionRunsOffTheMainLoopByDefault) {
    auto book = AddressBook::withPeople({});
    AddressBook::answerAccess(true);
    Answer answer;
    book->requestAccess(record(answer));
    // Draining the main loop first shows that the completion is not queued there; runPending then
    // reports one task run.
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer.calls, 0) << "the completion waits on the background queue";
    EXPECT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.granted);
}

}  // namespace
