#pragma once
// A small model-driven entity store: one manager per data model owns the model, the store
// file "<model name>.sqlite" in the documents folder and one context that works on its own
// private queue. Insert (with duplicate suppression by unique keys), search, update,
// delete and count run their work on the context's queue and always end in a completion on
// the main loop, with NO, an empty list or -1 when something fails.
//
// The store itself is the platform's (store/): the manager registers the client's class
// registry as the coordinator's object factory, so objects of an entity are of the class
// registered (QVClass) under its name. Predicates are bound values (see store::Predicate):
// nothing a caller passes is ever written into SQL.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ManagedObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/Predicate.h"
#include "store/SortDescriptor.h"

class QVCoreDataManager : public foundation::Object {
  public:
    using ObjectList = std::vector<std::shared_ptr<store::ManagedObject>>;
    using ContextBlock = std::function<void(store::ManagedObjectContext&)>;
    using InsertBlock = std::function<ObjectList(const store::EntityDescription&, store::ManagedObjectContext&)>;
    using UpdateBlock = std::function<void(store::ManagedObject&, store::ManagedObjectContext&)>;
    using BoolCompletion = std::function<void(bool)>;
    using SearchCompletion = std::function<void(ObjectList)>;
    using CountCompletion = std::function<void(long long)>;

    static std::shared_ptr<QVCoreDataManager> managerWithMOMD(std::string_view momdName);
    // initWithMomd: keeps the name and builds the whole stack at once.
    explicit QVCoreDataManager(std::string momdName);

    const std::string& momdName() const { return momdName_; }

    // Made on first use. Null without a model of that name.
    std::shared_ptr<const store::ManagedObjectModel> managedObjectModel();
    // The coordinator with the store file added; a store that cannot be added is not
    // reported (the coordinator goes on without it). Null without a model.
    std::shared_ptr<store::PersistentStoreCoordinator> persistentStoreCoordinator();
    // Null without a coordinator.
    std::shared_ptr<store::ManagedObjectContext> managedObjectContext();
    static std::filesystem::path applicationDocumentsDirectory();

    // Saves on the calling thread: NO without a context, YES with nothing to save; a failed
    // save rolls the context back and answers NO.
    bool saveContextAction();
    // saveContextAction on the context's queue, without a result.
    void saveContext();

    // Runs the block with the context on its queue, then saves; the save's answer reaches
    // the completion on the main loop.
    void performBlock(ContextBlock block, BoolCompletion complete);

    std::shared_ptr<const store::EntityDescription> entityDescriptionWith(std::string_view entityName);
    // A new object of the entity (of the class registered under its name, if any) that
    // belongs to no context. Null for an entity the model lacks.
    std::shared_ptr<store::ManagedObject> objectWithEntity(std::string_view entityName);
    // Inserts the object on the context's queue; no save, no completion.
    void insertObject(std::shared_ptr<store::ManagedObject> object);

    // On the context's queue only.
    std::optional<ObjectList> executeFetchRequest(const store::FetchRequest& request);
    long long countForFetchRequest(const store::FetchRequest& request);
    // Whether the entity already holds an object equal to this one in every usable unique
    // key (numbers and texts take part; other values and missing ones are left out). On the
    // context's queue only.
    bool isManagedObject(const store::ManagedObject& object, std::string_view entityName,
                         const std::vector<std::string>& uniqueKeys);

    // The insert block returns the new objects; each is inserted unless an object with the
    // same unique-key values is stored already (no keys: all are inserted); then the
    // context saves.
    void insertWithEntity(std::string_view entityName, InsertBlock insertBlock, BoolCompletion complete,
                          std::vector<std::string> uniqueKeys = {});
    // A limit below 1 means no limit; a negative offset counts as 0. The completion gets
    // copies that belong to no context (store::ManagedObjectContext::detachedCopies), safe
    // to read on the main loop while the context works on; a change to them is not stored
    // (change stored objects with updateWithEntity).
    void searchWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                          std::vector<store::SortDescriptor> sortDescriptors, long long limit, long long offset,
                          SearchCompletion complete);
    void deleteWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                          std::vector<store::SortDescriptor> sortDescriptors, long long limit, long long offset,
                          BoolCompletion complete);
    void updateWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                          std::vector<store::SortDescriptor> sortDescriptors, long long limit, long long offset,
                          UpdateBlock updateBlock, BoolCompletion complete);
    void countWithEntity(std::string_view entityName, std::shared_ptr<const store::Predicate> predicate,
                         CountCompletion complete);

  private:
    std::string momdName_;
    std::shared_ptr<const store::ManagedObjectModel> model_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    std::shared_ptr<store::ManagedObjectContext> context_;
};
