#pragma once
// The working set of the entity store. It runs on its own private serial queue: every read
// and write of its objects happens in a block given to performBlock (or on the queue of the
// caller that owns it). Changes are written to the store inside one open transaction as
// soon as a fetch or a save needs them, so fetches and counts see unsaved changes; save
// commits that transaction, rollback drops it and restores the objects.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Queues.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/PersistentStoreCoordinator.h"

namespace store {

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
    // every unsaved change is rolled back and the reason is answered.
    foundation::Result<void> save();
    // Drops every unsaved change: inserted objects leave the context, changed ones get
    // their saved values back, deleted ones return.
    void rollback();

    // Fails for an unknown entity or key, a predicate that does not fit the entity, no store
    // or a store error.
    foundation::Result<std::vector<std::shared_ptr<ManagedObject>>> executeFetchRequest(const FetchRequest& request);
    // Fails as a fetch does.
    foundation::Result<long long> countForFetchRequest(const FetchRequest& request);

    // The object of a stored row of the entity: the one the context has, else read from the
    // store. Null when there is no such row (or no such entity, or no store).
    std::shared_ptr<ManagedObject> objectWithRowId(std::string_view entityName, long long rowId);

    // Copies of objects of this context that belong to no context, for reading away from
    // the context's queue (on the main loop) while the context goes on changing its own:
    // the values as they are now, the row keys, the class of the original, and copies of
    // the related objects, each object copied once however many point at it. A copy keeps
    // its related copies alive except along a link that closes a ring (back to a copy that
    // leads to it): that one is weak, so the copies are freed once the caller lets go of
    // them. Made on the context's queue.
    std::vector<std::shared_ptr<ManagedObject>> detachedCopies(
        const std::vector<std::shared_ptr<ManagedObject>>& objects);

    // Called by an object of this context before one of its values changes.
    void objectWillChange(ManagedObject& object);

  private:
    // What a fetch and a count share: the entity, the store with the pending changes
    // written, and the WHERE clause (empty without a predicate) with its values.
    struct Query {
        std::shared_ptr<const EntityDescription> entity;
        std::shared_ptr<SQLiteDatabase> db;
        std::string where;
        std::vector<foundation::Value> binds;
    };

    // Writes the pending changes into the open transaction. A value of the wrong kind fails
    // it before anything is written (the changes stay pending); a store error rolls every
    // unsaved change back.
    foundation::Result<void> flush();
    foundation::Result<Query> prepareQuery(const FetchRequest& request);
    void track(const std::shared_ptr<ManagedObject>& object);
    std::shared_ptr<ManagedObject> objectFor(const std::shared_ptr<const EntityDescription>& entity,
                                             const foundation::Value& row);
    // After a save: the object's relationships to saved rows of this context are held by
    // their keys from now on.
    void linkSavedRelationships(ManagedObject& object);
    // An object leaving for no context cannot read a row again: it holds strongly what its
    // links still reach.
    static void holdLinksStrongly(ManagedObject& object);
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

}  // namespace store
