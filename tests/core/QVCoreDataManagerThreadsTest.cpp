// QVCoreDataManager with its context on the real background queue (the thread sanitizer's
// run picks the suite by its name): what a search hands to the main loop is read there while
// the context goes on changing its own objects on the queue.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/QVCoreDataManager.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
using store::EntityDescription;
using store::ManagedObject;
using CoreDataManagerType = EntityDescription::Type;

constexpr const char* kCoreDataManagerModel = "ThreadsTest";

class QVCoreDataManagerThreads : public tolvane::test::TolvaneTest {
  protected:
    // Manual mode is switched off before the manager exists, so its jobs run on the real queue
    // thread without a runPending() call. Tests here wait with pump() instead of draining by hand.
    QVCoreDataManagerThreads() {
        store::ManagedObjectModel::registerModel(
            kCoreDataManagerModel,
            store::ManagedObjectModel::make({
                EntityDescription("ThreadsContact", {{"uid", CoreDataManagerType::Integer},
                                                     {"name", CoreDataManagerType::String},
                                                     {"school", CoreDataManagerType::ToOne, "ThreadsSchool"}}),
                EntityDescription("ThreadsSchool", {{"name", CoreDataManagerType::String}}),
            }));
        foundation::BackgroundQueue::setManual(false);
        manager_ = QVCoreDataManager::managerWithMOMD(kCoreDataManagerModel);
    }
    // The queue must be idle before the manager is released, since a running job may still be
    // using its context.
    ~QVCoreDataManagerThreads() override {
        foundation::BackgroundQueue::waitIdle();
        manager_.reset();
    }

    // Has to be called on the main loop's thread: the completion arrives there, and pump() keeps
    // the loop turning until it has. The optional lets an empty list count as an answer.
    QVCoreDataManager::ObjectList search() {
        std::optional<QVCoreDataManager::ObjectList> found;
        manager_->searchWithEntity("ThreadsContact", nullptr, {{"uid", true}}, 0, 0,
                                   [&](QVCoreDataManager::ObjectList list) { found = std::move(list); });
        EXPECT_TRUE(pump([&] { return found.has_value(); }));
        return found.value_or(QVCoreDataManager::ObjectList{});
    }

    std::shared_ptr<QVCoreDataManager> manager_;
};

TEST_F(QVCoreDataManagerThreads, SearchResultsAreReadOnTheMainLoopWhileTheQueueUpdatesTheRows) {
    constexpr int kContacts = 20;
    std::optional<bool> inserted;
    manager_->insertWithEntity(
        "ThreadsContact",
        [this](const EntityDescription&, store::ManagedObjectContext&) {
            // This block runs on the queue. All twenty contacts share one school, so each update
            // round writes that school's name twenty times while the main thread reads its copy.
            auto school = manager_->objectWithEntity("ThreadsSchool");
            school->setValueForKey("name", "S1");
            QVCoreDataManager::ObjectList contacts;
            for (int i = 0; i < kContacts; ++i) {
                auto c = manager_->objectWithEntity("ThreadsContact");
                c->setValueForKey("uid", i);
                c->setValueForKey("name", "round 0");
                c->setValueForKey("school", Value(school));
                contacts.push_back(c);
            }
            return contacts;
        },
        [&](bool ok) { inserted = ok; });
    ASSERT_TRUE(pump([&] { return inserted.has_value(); }));
    ASSERT_EQ(inserted, true);

    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        // The search comes before the round's update, so the copies hold the previous round's
        // name: in round 1 they say "round 0", in round 10 "round 9".
        const auto found = search();
        ASSERT_EQ(found.size(), static_cast<std::size_t>(kContacts));
        // The screen keeps showing what it was handed while the rows change on the queue.
        std::optional<bool> updated;
        // Returns at once; the rows change on the queue thread while the loop below reads.
        manager_->updateWithEntity(
            "ThreadsContact", nullptr, {}, 0, 0,
            [round](ManagedObject& o, store::ManagedObjectContext&) {
                o.setValueForKey("name", fmt::format("round {}", round));
                if (auto school = o.relatedObject("school")) school->setValueForKey("name", fmt::format("S{}", round));
            },
            [&](bool ok) { updated = ok; });
        std::size_t reads = 0;
        // The reads sit inside the polled condition so that they overlap with the update. If the
        // search had handed out the context's own objects, this would be a data race for the
        // thread sanitizer to report. The school is read too, because related objects have to be
        // copies as well.
        ASSERT_TRUE(pump([&] {
            for (const auto& o : found) {
                reads += o->valueForKey("name").description().size();
                if (auto school = o->relatedObject("school")) reads += school->valueForKey("name").description().size();
            }
            return updated.has_value();
        }));
        EXPECT_EQ(updated, true);
        // Shows that the values were really read while waiting; the sum itself has no meaning.
        EXPECT_GT(reads, 0u);
        // What was handed out is a picture of the rows as they were.
        for (const auto& o : found) EXPECT_EQ(o->valueForKey("name"), Value(fmt::format("round {}", round - 1)));
    }
    // A fresh search has to see the tenth round in both the contact and the school. That rules out
    // the copies having stayed the same merely because the updates never reached the rows.
    const auto last = search();
    ASSERT_EQ(last.size(), static_cast<std::size_t>(kContacts));
    EXPECT_EQ(last.front()->valueForKey("name"), Value("round 10"));
    EXPECT_EQ(last.front()->relatedObject("school")->valueForKey("name"), Value("S10"));
}

}  // namespace
