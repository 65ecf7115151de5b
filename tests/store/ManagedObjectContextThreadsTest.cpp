// A context on the real background queue (the thread sanitizer's run picks the suite by its
// name): work given from the main loop runs one block at a time, in order, off the main
// thread, and copies handed back to the main loop are read there while the context changes
// its own objects.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "store/ManagedObjectContext.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
using store::EntityDescription;
using store::FetchRequest;
using store::ManagedObject;
using store::ManagedObjectContext;
using ManagedObjectContextType = EntityDescription::Type;
using Objects = std::vector<std::shared_ptr<ManagedObject>>;

// Drives a context from two sides at once: blocks given to performBlock make, change and save
// objects on the background queue, while the test's own thread pumps the main loop and reads.
// Results cross over as detached copies posted with dispatchAsyncMain. One test checks that blocks
// run in order and do not overlap, the other that copies keep one round's values while the next is
// written. The queue must run dry before the fixture lets go of the context.
class ManagedObjectContextThreads : public tolvane::test::TolvaneTest {
  protected:
    ManagedObjectContextThreads() {
        auto model = store::ManagedObjectModel::make({
            EntityDescription("Pupil", {{"seat", ManagedObjectContextType::Integer},
                                        {"name", ManagedObjectContextType::String},
                                        {"desk", ManagedObjectContextType::ToOne, "Desk"}}),
            EntityDescription("Desk", {{"row", ManagedObjectContextType::Integer},
                                       {"pupil", ManagedObjectContextType::ToOne, "Pupil"}}),
        });
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        EXPECT_TRUE(coordinator->addSQLiteStore(tempDir() / "Threads.sqlite"));
        context_ = std::make_shared<ManagedObjectContext>(coordinator);
        // From here blocks run by themselves on the queue's own thread; the store is already open
        // and the context set, so no block meets a half-built fixture.
        foundation::BackgroundQueue::setManual(false);
    }
    ~ManagedObjectContextThreads() override {
        // Blocks reach the context through this fixture, so the queue has to be empty before
        // either goes away.
        foundation::BackgroundQueue::waitIdle();
        context_.reset();
    }

    std::shared_ptr<ManagedObject> make(const char* entity) const {
        const auto& c = context_->persistentStoreCoordinator();
        return c->makeObject(c->managedObjectModel()->entityNamed(entity));
    }

    // A fetch on the queue, handed to the main loop as copies.
    Objects fetchCopies() {
        // Written and read on the main loop alone, as the queue's block just passes the reference
        // on; this frame has to outlive both blocks.
        std::optional<Objects> found;
        auto context = context_;
        context->performBlock([context, &found] {
            FetchRequest request;
            request.entityName = "Pupil";
            request.sortDescriptors = {{"seat", true}};
            // Copied while still on the queue, since the context's own objects may be changed by a
            // later block while the main loop reads. A failed fetch arrives as an empty list.
            auto copies = context->detachedCopies(context->executeFetchRequest(request).valueOr(Objects{}));
            foundation::dispatchAsyncMain([&found, copies] { found = copies; });
        });
        EXPECT_TRUE(pump([&] { return found.has_value(); }));
        return found.value_or(Objects{});
    }

    std::shared_ptr<ManagedObjectContext> context_;
};

TEST_F(ManagedObjectContextThreads, BlocksFromTheMainLoopRunOneAtATimeInOrderOffTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false}, onMain{false};
    // A plain vector is enough: blocks append one at a time, and the test reads it after
    // fetchCopies, whose block is queued last.
    std::vector<int> order;
    for (int i = 0; i < 60; ++i) {
        context_->performBlock([&, i] {
            // The value returned is the count from before, so anything but 0 means another block
            // had not yet reached its fetch_sub.
            if (inside.fetch_add(1) != 0) overlapped = true;
            if (std::this_thread::get_id() == mainThread) onMain = true;
            order.push_back(i);
            auto pupil = make("Pupil");
            pupil->setValueForKey("seat", i);
            pupil->setValueForKey("name", fmt::format("p{}", i));
            context_->insertObject(pupil);
            // Saves in blocks 9, 19 and so on up to 59, six times in all; the last leaves nothing
            // pending when the fetch runs.
            if (i % 10 == 9) {
                EXPECT_TRUE(context_->save());
            }
            inside.fetch_sub(1);
        });
    }
    const auto copies = fetchCopies();
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMain);
    ASSERT_EQ(order.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(order[i], i);
    ASSERT_EQ(copies.size(), 60u);
    EXPECT_EQ(copies.back()->valueForKey("name"), Value("p59"));
}

TEST_F(ManagedObjectContextThreads, CopiesAreReadOnTheMainLoopWhileTheQueueChangesTheRows) {
    context_->performBlock([this] {
        for (int i = 0; i < 10; ++i) {
            auto pupil = make("Pupil");
            auto desk = make("Desk");
            pupil->setValueForKey("seat", i);
            pupil->setValueForKey("name", "round 0");
            pupil->setValueForKey("desk", Value(desk));
            desk->setValueForKey("row", 0);
            desk->setValueForKey("pupil", Value(pupil));
            context_->insertObject(pupil);
        }
        EXPECT_TRUE(context_->save());
    });
    // Round 1 reads row 0 and the name "round 0" while the queue writes 1; round 2 then fetches
    // copies that hold 1.
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        const auto copies = fetchCopies();
        ASSERT_EQ(copies.size(), 10u);
        bool changed = false;
        auto context = context_;
        context->performBlock([context, round, &changed] {
            FetchRequest request;
            request.entityName = "Pupil";
            for (const auto& pupil : context->executeFetchRequest(request).valueOr(Objects{})) {
                pupil->setValueForKey("name", fmt::format("round {}", round));
                pupil->relatedObject("desk")->setValueForKey("row", round);
            }
            EXPECT_TRUE(context->save());
            foundation::dispatchAsyncMain([&changed] { changed = true; });
        });
        // The screen keeps reading what it was handed until the change is done.
        ASSERT_TRUE(pump([&] {
            for (const auto& pupil : copies) {
                auto desk = pupil->relatedObject("desk");
                EXPECT_EQ(desk->valueForKey("row"), Value(round - 1));
                EXPECT_EQ(desk->relatedObject("pupil"), pupil);
            }
            return changed;
        }));
        // Read once more after the change is saved: copies that looked up their rows late would
        // now show this round's number.
        for (const auto& pupil : copies) {
            EXPECT_EQ(pupil->valueForKey("name"), Value(fmt::format("round {}", round - 1)));
            EXPECT_EQ(pupil->relatedObject("desk")->valueForKey("row"), Value(round - 1));
        }
    }
}

}  // namespace
