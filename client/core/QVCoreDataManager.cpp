/*
 * Builds a store stack in the order model, coordinator, context, each step calling the one before
 * it and caching what it gets, and then queues entity work on that context. The constructor starts
 * the chain; later operations read context_ directly, so without a context they fail at once
 * instead of building one. An operation prepares its request on the calling thread, captures the
 * context by shared pointer and does its fetching, changing and saving inside performBlock. Those
 * with a completion answer through completeOnMain, on failure too. Delete and update pass over the
 * main loop between their fetch and their change.
 */
#include "core/QVCoreDataManager.h"

#include "core/QVClass.h"
#include "foundation/AppHome.h"
#include "foundation/RunLoop.h"

using foundation::Value;
using store::EntityDescription;
using store::FetchRequest;
using store::ManagedObject;
using store::ManagedObjectContext;

namespace {

// Posts the completion instead of calling it, so a caller gets its answer later even when the
// operation fails before any work is queued. The arguments are captured by value because the
// caller's locals are gone by then. An empty completion is accepted and tested only when the
// posted block runs.
template <class F, class... A>
void completeOnMain(F complete, A... args) {
    foundation::dispatchAsyncMain([complete = std::move(complete), args...] {
        if (complete) complete(args...);
    });
}

// The shared last step of the changing operations. With nothing pending it answers true without
// calling save, so a delete or update that matched no objects still reports success.
bool saveAction(ManagedObjectContext* context) {
    if (!context) return false;
    if (!context->hasChanges()) return true;
    return context->save().ok();
}

// The client's class registry as the store's object factory: an entity's objects are of
// the store class registered under the entity's name.
std::shared_ptr<ManagedObject> objectOfRegisteredClass(const EntityDescription& entity) {
    // The answer is null both for an entity name without a registered class and for a registered
    // class that does not derive from ManagedObject, where the cast fails.
    const auto* cls = QVClass::named(entity.name());
    return cls ? std::dynamic_pointer_cast<ManagedObject>(cls->makeInstance()) : nullptr;
}

FetchRequest makeRequest(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                         std::vector<store::SortDescriptor> sortDescriptors, long long limit, long long offset) {
    FetchRequest request;
    request.entityName = std::string(entityName);
    request.predicate = std::move(predicate);
    request.sortDescriptors = std::move(sortDescriptors);
    // Negative numbers have to be caught before the cast, since std::size_t would wrap them to
    // huge values: a limit of -5 and an offset of -3 both become 0, while 20 and 40 pass through
    // unchanged.
    request.fetchLimit = limit < 1 ? 0 : static_cast<std::size_t>(limit);
    request.fetchOffset = offset < 0 ? 0 : static_cast<std::size_t>(offset);
    return request;
}

}  // namespace

std::shared_ptr<QVCoreDataManager> QVCoreDataManager::managerWithMOMD(std::string_view momdName) {
    return std::make_shared<QVCoreDataManager>(std::string(momdName));
}

// The result is dropped here, so a missing model is not reported: the manager exists with a null
// context_, and its operations answer false, -1 or an empty list until a later call to
// managedObjectContext succeeds.
QVCoreDataManager::QVCoreDataManager(std::string momdName) : momdName_(std::move(momdName)) { managedObjectContext(); }

std::shared_ptr<const store::ManagedObjectModel> QVCoreDataManager::managedObjectModel() {
    if (!model_) model_ = store::ManagedObjectModel::modelNamed(momdName_);
    return model_;
}

std::shared_ptr<store::PersistentStoreCoordinator> QVCoreDataManager::persistentStoreCoordinator() {
    // Returning the cached coordinator keeps the factory from being set and the store file from
    // being added a second time.
    if (coordinator_) return coordinator_;
    auto model = managedObjectModel();
    if (!model) return nullptr;
    coordinator_ = std::make_shared<store::PersistentStoreCoordinator>(model);
    // Set before the store is added, so the coordinator knows how to make objects before it has
    // any data to make them from.
    coordinator_->setObjectFactory(objectOfRegisteredClass);
    // The model name comes from code, but it still names a file: keep it a plain name.
    if (auto path = foundation::AppHome::documentPath(momdName_ + ".sqlite")) {
        // The error code overload keeps a failure to make the folder from throwing. The folder
        // must exist before a store file can be created in it.
        std::error_code ec;
        std::filesystem::create_directories(applicationDocumentsDirectory(), ec);
        (void)coordinator_->addSQLiteStore(*path);
    }
    return coordinator_;
}

std::shared_ptr<ManagedObjectContext> QVCoreDataManager::managedObjectContext() {
    if (context_) return context_;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    context_ = std::make_shared<ManagedObjectContext>(coordinator);
    return context_;
}

std::filesystem::path QVCoreDataManager::applicationDocumentsDirectory() { return foundation::AppHome::documents(); }

bool QVCoreDataManager::saveContextAction() { return saveAction(context_.get()); }

void QVCoreDataManager::saveContext() {
    // The block holds its own reference to the context, so the save can still run after the
    // manager is gone.
    if (auto context = context_) context->performBlock([context] { saveAction(context.get()); });
}

void QVCoreDataManager::performBlock(ContextBlock block, BoolCompletion complete) {
    auto context = context_;
    if (!context) return completeOnMain(std::move(complete), false);
    // The save covers everything pending in the context, not just what this block changed, because
    // the manager's operations share one context. Objects left unsaved by insertObject are
    // therefore stored by the next save of this kind, even when the block itself is empty.
    context->performBlock([context, block = std::move(block), complete = std::move(complete)] {
        if (block) block(*context);
        completeOnMain(complete, saveAction(context.get()));
    });
}

std::shared_ptr<const store::EntityDescription> QVCoreDataManager::entityDescriptionWith(std::string_view entityName) {
    auto model = managedObjectModel();
    return model ? model->entityNamed(entityName) : nullptr;
}

std::shared_ptr<ManagedObject> QVCoreDataManager::objectWithEntity(std::string_view entityName) {
    auto entity = entityDescriptionWith(entityName);
    auto coordinator = persistentStoreCoordinator();
    if (!entity || !coordinator) return nullptr;
    return coordinator->makeObject(entity);
}

void QVCoreDataManager::insertObject(std::shared_ptr<ManagedObject> object) {
    auto context = context_;
    if (!context || !object) return;
    context->performBlock([context, object = std::move(object)] { context->insertObject(object); });
}

std::optional<QVCoreDataManager::ObjectList> QVCoreDataManager::executeFetchRequest(const FetchRequest& request) {
    if (!context_) return std::nullopt;
    auto results = context_->executeFetchRequest(request);
    // nullopt stands for a missing context or a failed fetch; a fetch that matches nothing gives
    // an empty list instead.
    if (!results) return std::nullopt;
    return std::move(*results);
}

long long QVCoreDataManager::countForFetchRequest(const FetchRequest& request) {
    if (!context_) return -1;
    return context_->countForFetchRequest(request).valueOr(-1);
}

// Builds one equality test per usable key, joins them with AND and asks the store for a count. For
// keys id and colour holding 7 and "red" the format ends as "(%K == %@) AND(%K == %@) " with the
// arguments id, "7", colour, "red". A failed count is -1, which is not above 0 and so reads as not
// stored.
bool QVCoreDataManager::isManagedObject(const ManagedObject& object, std::string_view entityName,
                                        const std::vector<std::string>& uniqueKeys) {
    if (uniqueKeys.empty()) return false;
    std::string format;
    std::vector<Value> arguments;
    for (const auto& key : uniqueKeys) {
        Value v = object.valueForKey(key);
        // Numbers are bound as their text. A value that is neither number nor string drops its key
        // from the test, so fewer keys have to match.
        if (v.isNumber()) v = Value(v.description());
        else if (!v.isString()) continue;
        format += "(%K == %@) AND";
        arguments.emplace_back(key);
        arguments.push_back(std::move(v));
    }
    // Without a usable key there is nothing to compare and the object counts as new. Leaving here
    // also keeps the resize below away from an empty format, where the subtraction would wrap.
    if (arguments.empty()) return false;
    format.resize(format.size() - 3);  // the last "AND"
    auto predicate = store::Predicate::predicateWithFormat(format, std::move(arguments));
    if (!predicate) return false;
    FetchRequest request;
    request.entityName = std::string(entityName);
    request.predicate = predicate;
    return countForFetchRequest(request) > 0;
}

void QVCoreDataManager::insertWithEntity(std::string_view entityName, InsertBlock insertBlock, BoolCompletion complete,
                                         std::vector<std::string> uniqueKeys) {
    auto context = context_;
    auto entity = entityDescriptionWith(entityName);
    if (!context || !entity) return completeOnMain(std::move(complete), false);
    // The block calls isManagedObject, which reads the manager's own context_, so it has to hold
    // the manager and not just the context. If no shared pointer owns the manager, lock gives null
    // and the objects are inserted without the duplicate check.
    auto self = std::static_pointer_cast<QVCoreDataManager>(weak_from_this().lock());
    context->performBlock([self, context, entity, insertBlock = std::move(insertBlock), complete = std::move(complete),
                           keys = std::move(uniqueKeys)] {
        ObjectList objects;
        // An empty insert block yields no objects, yet the save below still runs and gives the
        // answer.
        if (insertBlock) objects = insertBlock(*entity, *context);
        for (const auto& object : objects) {
            if (!object) continue;
            if (self && self->isManagedObject(*object, entity->name(), keys)) continue;
            context->insertObject(object);
        }
        completeOnMain(complete, saveAction(context.get()));
    });
}

void QVCoreDataManager::searchWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                                         std::vector<store::SortDescriptor> sortDescriptors, long long limit,
                                         long long offset, SearchCompletion complete) {
    auto context = context_;
    if (!context) return completeOnMain(std::move(complete), ObjectList{});
    auto request = makeRequest(entityName, std::move(predicate), std::move(sortDescriptors), limit, offset);
    // The context goes on changing its own objects on its queue while the main loop reads
    // what it was handed: hand out copies that belong to no context.
    context->performBlock([context, request, complete = std::move(complete)] {
        auto results = context->executeFetchRequest(request);
        // A failed fetch and one without matches look the same to the caller: both give an empty
        // list. The copies are made here, while still on the context's queue, because the
        // originals may only be read there.
        completeOnMain(complete, results ? context->detachedCopies(*results) : ObjectList{});
    });
}

void QVCoreDataManager::deleteWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                                         std::vector<store::SortDescriptor> sortDescriptors, long long limit,
                                         long long offset, BoolCompletion complete) {
    auto context = context_;
    if (!context) return completeOnMain(std::move(complete), false);
    auto request = makeRequest(entityName, std::move(predicate), std::move(sortDescriptors), limit, offset);
    // Fetch on the context's queue, hand the results through the main loop, delete and
    // save back on the context's queue.
    context->performBlock([context, request, complete = std::move(complete)] {
        auto results = context->executeFetchRequest(request);
        // Only a failed fetch stops here. An empty result goes on through both hops and ends in
        // the save.
        if (!results) return completeOnMain(complete, false);
        // The fetched objects are only carried across the main loop, not read there. Fetch and
        // delete are separate blocks, so other work queued on the context can run between them.
        foundation::dispatchAsyncMain([context, objects = std::move(*results), complete] {
            context->performBlock([context, objects, complete] {
                for (const auto& object : objects) context->deleteObject(object);
                completeOnMain(complete, saveAction(context.get()));
            });
        });
    });
}

void QVCoreDataManager::updateWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                                         std::vector<store::SortDescriptor> sortDescriptors, long long limit,
                                         long long offset, UpdateBlock updateBlock, BoolCompletion complete) {
    auto context = context_;
    if (!context) return completeOnMain(std::move(complete), false);
    auto request = makeRequest(entityName, std::move(predicate), std::move(sortDescriptors), limit, offset);
    context->performBlock([context, request, updateBlock = std::move(updateBlock), complete = std::move(complete)] {
        auto results = context->executeFetchRequest(request);
        if (!results) return completeOnMain(complete, false);
        foundation::dispatchAsyncMain([context, objects = std::move(*results), updateBlock, complete] {
            context->performBlock([context, objects, updateBlock, complete] {
                // Without an update block the objects stay as they are, but the save still runs
                // and is reported. The block receives the context's own objects, not copies, which
                // is why its changes get stored.
                if (updateBlock)
                    for (const auto& object : objects) updateBlock(*object, *context);
                completeOnMain(complete, saveAction(context.get()));
            });
        });
    });
}

void QVCoreDataManager::countWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                                        CountCompletion complete) {
    auto context = context_;
    if (!context) return completeOnMain(std::move(complete), -1LL);
    // Zero for limit and offset makes the count cover all matches. The -1 below keeps a failure
    // apart from a true count of 0.
    auto request = makeRequest(entityName, std::move(predicate), {}, 0, 0);
    context->performBlock([context, request, complete = std::move(complete)] {
        completeOnMain(complete, context->countForFetchRequest(request).valueOr(-1));
    });
}
