#pragma once
// The working set of the entity store. It runs on its own private serial queue: every read
// and write of its objects happens in a block given to performBlock (or on the queue of the
// caller that owns it). Changes are written to the store inside one open transaction as
// soon as a fetch or a save needs them, so fetches and counts see unsaved changes; save
// commits that transaction, rollback drops it and restores the objects.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/FetchRequest.h"
#include "core/ManagedObject.h"
#include "core/PersistentStoreCoordinator.h"
#include "foundation/Queues.h"

namespace coredata {

class ManagedObjectContext : public foundation::Object {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    ~ManagedObjectContext() override;

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    // Runs the block on the context's queue, after the blocks given before it. The block
    // keeps the context alive until it has run.
    void performBlock(std::function<void()> block);

    // Takes an object that belongs to no context (objects it relates to without a context
    // come along when it is written). False when the object has no entity of this model or
    // belongs to another context.
    bool insertObject(const std::shared_ptr<ManagedObject>& object);
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    bool hasChanges() const;
    // Commits every change. On failure (a value of the wrong kind, a store error, no store)
    // every unsaved change is rolled back and the answer is false.
    bool save(std::string* error = nullptr);
    // Drops every unsaved change: inserted objects leave the context, changed ones get
    // their saved values back, deleted ones return.
    void rollback();

    // nullopt when the fetch fails (unknown entity or key, no store, store error).
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> executeFetchRequest(const FetchRequest& request,
                                                                                   std::string* error = nullptr);
    // -1 when counting fails.
    long long countForFetchRequest(const FetchRequest& request, std::string* error = nullptr);

    // Called by an object of this context before one of its values changes.
    void objectWillChange(ManagedObject& object);

private:
    struct Pending {
        std::shared_ptr<ManagedObject> object;
        std::string key;
        std::shared_ptr<const EntityDescription> destination;
        long long rowId;
    };

    // Writes the pending changes into the open transaction. A value of the wrong kind fails
    // it before anything is written (the changes stay pending); a store error rolls every
    // unsaved change back.
    bool flush(std::string& error);
    void track(const std::shared_ptr<ManagedObject>& object);
    std::shared_ptr<ManagedObject> objectFor(const std::shared_ptr<const EntityDescription>& entity,
                                             const foundation::Value& row, std::vector<Pending>& pending);
    std::optional<std::string> whereClause(const EntityDescription& entity, const FetchRequest& request,
                                           std::vector<foundation::Value>& binds, std::string& error) const;
    void forgetExpired();

    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    foundation::SerialQueue queue_;
    bool inTransaction_ = false;
    std::vector<std::shared_ptr<ManagedObject>> pendingInserts_;
    std::vector<std::shared_ptr<ManagedObject>> pendingUpdates_;
    std::vector<std::shared_ptr<ManagedObject>> pendingDeletes_;
    // Every object changed since the last save, for commit and rollback.
    std::vector<std::shared_ptr<ManagedObject>> tracked_;
    // Objects of stored rows, one per row, so relationships and repeated fetches meet the
    // same object.
    std::map<std::pair<std::string, long long>, std::weak_ptr<ManagedObject>> registered_;
    std::size_t pruneMark_ = 256;
};

}  // namespace coredata
