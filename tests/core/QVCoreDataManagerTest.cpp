// QVCoreDataManager over the platform store: work on the context's queue, completions on
// the main loop, duplicate suppression, failures that still complete, bound predicates,
// objects of the registered classes, and the mapper's half that makes store objects from
// JSON.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/QVAssist+CoreData.h"
#include "core/QVConvertor+CoreData.h"
#include "core/QVCoreDataManager.h"
#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
using store::EntityDescription;
using store::ManagedObject;
using store::Predicate;
using Type = EntityDescription::Type;

// The two subclasses add no members; they exist so that a cast can tell an object of the
// registered class from a plain ManagedObject, which several tests check with dynamic_pointer_cast
// or as<>.
class StoreTestContact : public ManagedObject {};
class StoreTestSchool : public ManagedObject {};

// Registration is the initializer's side effect and nothing reads the reference afterwards. It
// happens during static initialization, so both classes are known before a test body runs. The
// names here must match the entity names in makeModel(), or fetched rows would not come back as
// these types. The model also has "born", which is not listed here.
[[maybe_unused]] const QVClass& kContactClass = QVClass::registerClass(coredata::describeEntityClass<StoreTestContact>(
    "StoreTestContact",
    {{"uid", "NSNumber"}, {"name", "NSString"}, {"score", "NSNumber"}, {"school", "StoreTestSchool"}}));
[[maybe_unused]] const QVClass& kSchoolClass = QVClass::registerClass(
    coredata::describeEntityClass<StoreTestSchool>("StoreTestSchool", {{"name", "NSString"}, {"code", "NSNumber"}}));

// The name ties three things together: the registered model, the manager opened for it, and the
// file StoreTest.sqlite in the documents folder.
constexpr const char* kModel = "StoreTest";

// The attribute types matter to the failure tests: a number in "name" or text in "uid" is what
// makes a save fail there. "school" is a to-one relation, so its target entity has to be part of
// the same model.
std::shared_ptr<const store::ManagedObjectModel> makeModel() {
    return store::ManagedObjectModel::make({
        EntityDescription("StoreTestContact", {{"uid", Type::Integer},
                                               {"name", Type::String},
                                               {"score", Type::Double},
                                               {"born", Type::Date},
                                               {"school", Type::ToOne, "StoreTestSchool"}}),
        EntityDescription("StoreTestSchool", {{"name", Type::String}, {"code", Type::Integer}}),
    });
}

class QVCoreDataManagerTest : public tolvane::test::TolvaneTest {
  protected:
    // The model is registered first because the manager finds it by name. Asking for an
    // unregistered name yields a manager without a context, as the end of
    // FailingOperationsStillComplete shows.
    QVCoreDataManagerTest() {
        store::ManagedObjectModel::registerModel(kModel, makeModel());
        manager_ = QVCoreDataManager::managerWithMOMD(kModel);
    }

    // Runs the context's queue and the main loop until neither has work.
    static void drain() {
        // A queue job posts its completion to the main loop, and a completion may queue further
        // jobs, so one pass is not enough. The loop ends when the same pass finds both sides
        // empty; the cap of 100 turns endless back-and-forth into a test failure instead of a
        // hang.
        for (int i = 0; i < 100; ++i) {
            auto jobs = foundation::BackgroundQueue::runPending();
            auto tasks = foundation::RunLoop::main().runUntilIdle();
            if (jobs == 0 && tasks == 0) return;
        }
        ADD_FAILURE() << "store work never settled";
    }

    // Builds a contact that is in no context yet; it reaches the store when an insert returns it.
    // The values are taken as given, so a test can pass one of the wrong type and let the save
    // refuse it.
    std::shared_ptr<ManagedObject> contact(Value uid, Value name) {
        auto o = manager_->objectWithEntity("StoreTestContact");
        o->setValueForKey("uid", std::move(uid));
        o->setValueForKey("name", std::move(name));
        return o;
    }

    // Returns the completion's answer, or an empty optional if the completion never ran. Comparing
    // the result with true or false therefore also checks that an answer came.
    std::optional<bool> insert(std::vector<std::shared_ptr<ManagedObject>> objects, std::vector<std::string> keys = {},
                               const char* entity = "StoreTestContact") {
        std::optional<bool> answer;
        manager_->insertWithEntity(
            entity, [objects](const EntityDescription&, store::ManagedObjectContext&) { return objects; },
            [&](bool ok) { answer = ok; }, std::move(keys));
        // The completion writes to a local by reference, so the work has to be finished before
        // this function returns.
        drain();
        return answer;
    }

    // Lists the names of the matching contacts. The default sort on uid fixes the order, so
    // callers can compare whole vectors; a null predicate selects every row.
    std::vector<std::string> names(std::shared_ptr<const Predicate> predicate = nullptr,
                                   std::vector<store::SortDescriptor> sort = {{"uid", true}}, long long limit = 0,
                                   long long offset = 0) {
        std::optional<std::vector<std::string>> out;
        manager_->searchWithEntity("StoreTestContact", std::move(predicate), std::move(sort), limit, offset,
                                   [&](QVCoreDataManager::ObjectList found) {
                                       // Engages the optional even when nothing was found, so an
                                       // empty result is not mistaken for a search that never
                                       // answered.
                                       out.emplace();
                                       for (const auto& o : found) out->push_back(o->valueForKey("name").description());
                                   });
        drain();
        EXPECT_TRUE(out) << "search never completed";
        return out.value_or(std::vector<std::string>{});
    }

    long long count(std::shared_ptr<const Predicate> predicate = nullptr) {
        std::optional<long long> n;
        manager_->countWithEntity("StoreTestContact", std::move(predicate), [&](long long c) { n = c; });
        drain();
        EXPECT_TRUE(n) << "count never completed";
        // The manager reports a failed count as -1, so -2 keeps "no answer" distinct from it.
        return n.value_or(-2);
    }

    // A format that does not parse gives a null predicate, and null means "all rows" to the
    // operations. The expectation here stops a typo in a test from silently widening a search or a
    // delete.
    static std::shared_ptr<const Predicate> where(std::string_view format, std::vector<Value> args = {}) {
        auto p = Predicate::predicateWithFormat(format, std::move(args));
        EXPECT_TRUE(p) << format;
        return p;
    }

    // Tests replace this to reopen the store or to try a missing model; helpers that run
    // afterwards use the new manager.
    std::shared_ptr<QVCoreDataManager> manager_;
};

TEST_F(QVCoreDataManagerTest, OperationsWorkOnTheQueueAndCompleteOnTheMainLoop) {
    bool inserted = false;
    manager_->insertWithEntity(
        "StoreTestContact",
        [this](const EntityDescription& entity, store::ManagedObjectContext&) {
            EXPECT_EQ(entity.name(), "StoreTestContact");
            return QVCoreDataManager::ObjectList{contact(1, "ann"), contact(2, "bob"), contact(3, "cy")};
        },
        [&](bool ok) { inserted = ok; });
    // Nothing happens on the caller's turn; the answer waits for the main loop.
    EXPECT_FALSE(inserted);
    // Runs the insert itself on the queue. Its answer is then only posted, which is why the flag
    // is still false on the next line and turns true once the main loop has run.
    EXPECT_GE(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_FALSE(inserted);
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(inserted);

    // uid 2 and 3 pass the filter, and the descending sort puts 3 (cy) before 2 (bob).
    EXPECT_EQ(names(where("uid >= %@", {2}), {{"uid", false}}), (std::vector<std::string>{"cy", "bob"}));
    EXPECT_EQ(count(), 3);
    // "zed" matches no row, so the three listed names count two contacts.
    EXPECT_EQ(count(where("name IN %@", {Value(foundation::Array{"ann", "cy", "zed"})})), 2);

    std::optional<bool> updated;
    // %K takes a key name and %@ a value, so this reads as uid == 1 and renames ann alone.
    manager_->updateWithEntity(
        "StoreTestContact", where("%K == %@", {"uid", 1}), {}, 0, 0,
        [](ManagedObject& o, store::ManagedObjectContext&) { o.setValueForKey("name", "anne"); },
        [&](bool ok) { updated = ok; });
    drain();
    EXPECT_EQ(updated, true);

    std::optional<bool> deleted;
    manager_->deleteWithEntity("StoreTestContact", where("name == 'bob'"), {}, 0, 0, [&](bool ok) { deleted = ok; });
    drain();
    EXPECT_EQ(deleted, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"anne", "cy"}));

    // A plain insert waits for a save.
    manager_->insertObject(contact(9, "dee"));
    drain();
    EXPECT_EQ(names(where("uid == 9")), std::vector<std::string>{"dee"});  // fetches see unsaved changes
    manager_->saveContext();
    drain();
    EXPECT_FALSE(manager_->managedObjectContext()->hasChanges());
    // Removes dee again so the reopened store is left with anne and cy. A null completion is
    // accepted.
    manager_->deleteWithEntity("StoreTestContact", where("uid == 9"), {}, 0, 0, nullptr);
    drain();

    // Saved to the store file: a new manager of the model reads the same.
    EXPECT_TRUE(std::filesystem::exists(foundation::AppHome::documents() / "StoreTest.sqlite"));
    manager_ = QVCoreDataManager::managerWithMOMD(kModel);
    EXPECT_EQ(names(), (std::vector<std::string>{"anne", "cy"}));
}

TEST_F(QVCoreDataManagerTest, InsertSkipsObjectsWhoseUniqueKeysAreStored) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::function<void(ManagedObject&)> second;  // changes the second object
        long long expected;
    };
    // Both objects get the very same date in the "born" case, so two stored rows can only mean
    // that the key was ignored.
    const auto born = Value(foundation::Date{1e9});
    const Case cases[] = {
        {"same number in the one key", {"uid"}, [](ManagedObject&) {}, 1},
        {"no keys: all inserted", {}, [](ManagedObject&) {}, 2},
        {"date keys do not take part", {"born"}, [&](ManagedObject& o) { o.setValueForKey("born", born); }, 2},
        {"all keys must match", {"uid", "name"}, [](ManagedObject& o) { o.setValueForKey("name", "other"); }, 2},
        {"text key matches", {"name"}, [](ManagedObject& o) { o.setValueForKey("uid", 8); }, 1},
        {"missing value leaves the key out", {"uid", "score"}, [](ManagedObject&) {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null predicate without a limit deletes all contacts, so each case starts from an empty
        // table and the count reflects its own two inserts.
        manager_->deleteWithEntity("StoreTestContact", nullptr, {}, 0, 0, nullptr);
        drain();
        auto first = contact(7, "ann");
        first->setValueForKey("born", born);
        EXPECT_EQ(insert({first}, c.keys), true);
        // Starts as a twin of the first in uid and name, without born. For keys uid and name,
        // changing the name to "other" leaves uid 7 equal but not both keys, so 2 rows remain. For
        // uid and score, score is unset, so uid alone decides and 1 row remains.
        auto second = contact(7, "ann");
        c.second(*second);
        // Skipping a duplicate is not a failure: the insert still answers true, and the count
        // below is what shows whether the object was stored.
        EXPECT_EQ(insert({second}, c.keys), true);
        EXPECT_EQ(count(), c.expected);
    }
    // Within one batch the later twin is skipped as well.
    manager_->deleteWithEntity("StoreTestContact", nullptr, {}, 0, 0, nullptr);
    drain();
    // The order of the batch decides which twin stays: "a" comes first with uid 1, so "b" is
    // dropped and "c" with uid 2 goes in.
    EXPECT_EQ(insert({contact(1, "a"), contact(1, "b"), contact(2, "c")}, {"uid"}), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(QVCoreDataManagerTest, SearchWindow) {
    std::vector<std::shared_ptr<ManagedObject>> five;
    for (int i = 1; i <= 5; ++i) five.push_back(contact(i, fmt::format("n{}", i)));
    ASSERT_EQ(insert(five), true);
    struct Case {
        long long limit, offset;
        std::vector<std::string> expected;
    };
    // A limit of 0 or below means no limit, and a negative offset starts at the first row. Limit 2
    // with offset 4 skips n1 to n4 and finds only n5; offset 9 lies past the five rows and gives
    // an empty list.
    const Case cases[] = {
        {0, -5, {"n1", "n2", "n3", "n4", "n5"}},
        {-1, 0, {"n1", "n2", "n3", "n4", "n5"}},
        {2, 0, {"n1", "n2"}},
        {2, 4, {"n5"}},
        {3, 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("limit {} offset {}", c.limit, c.offset));
        EXPECT_EQ(names(nullptr, {{"uid", true}}, c.limit, c.offset), c.expected);
    }
}

TEST_F(QVCoreDataManagerTest, FailingOperationsStillComplete) {
    ASSERT_EQ(insert({contact(1, "ann")}), true);
    // Changes nothing, so the NO from the update below comes from the unknown entity and not from
    // a refused value.
    auto keep = [](ManagedObject&, store::ManagedObjectContext&) {};

    // Each answers through its completion, with NO, an empty list or -1.
    EXPECT_EQ(insert({contact(2, "bob")}, {}, "NoSuchEntity"), false);
    EXPECT_EQ(insert({contact(2, Value(5))}), false);  // a number for a text attribute: the save fails
    EXPECT_EQ(names(where("nosuchkey == 1")), std::vector<std::string>{});
    std::optional<bool> answer;
    manager_->deleteWithEntity("StoreTestContact", where("nosuchkey == 1"), {}, 0, 0, [&](bool ok) { answer = ok; });
    drain();
    EXPECT_EQ(answer, false);
    // Cleared before each reuse, so that a completion that never runs shows up as an empty
    // optional and not as the previous answer.
    answer.reset();
    manager_->updateWithEntity("NoSuchEntity", nullptr, {}, 0, 0, keep, [&](bool ok) { answer = ok; });
    drain();
    EXPECT_EQ(answer, false);
    answer.reset();
    // A change the store refuses rolls back: the stored value stays.
    manager_->updateWithEntity(
        "StoreTestContact", nullptr, {}, 0, 0,
        [](ManagedObject& o, store::ManagedObjectContext&) { o.setValueForKey("uid", "not a number"); },
        [&](bool ok) { answer = ok; });
    drain();
    EXPECT_EQ(answer, false);
    answer.reset();
    std::optional<long long> n;
    manager_->countWithEntity("NoSuchEntity", nullptr, [&](long long c) { n = c; });
    drain();
    EXPECT_EQ(n, -1);
    // A delete that finds nothing has nothing to save: YES.
    manager_->deleteWithEntity("StoreTestContact", where("uid == 99"), {}, 0, 0, [&](bool ok) { answer = ok; });
    drain();
    EXPECT_EQ(answer, true);
    // Fetches see unsaved changes, so this also proves that the refused bob and the refused uid
    // were taken out of the context and not merely kept from the file.
    EXPECT_EQ(names(), std::vector<std::string>{"ann"});
    EXPECT_EQ(count(where("uid == 1")), 1);

    // A manager whose model does not exist answers every operation too.
    manager_ = QVCoreDataManager::managerWithMOMD("NoSuchModel");
    // The manager itself is still returned; it is the context that is null, and the operations
    // below have to answer without one.
    EXPECT_FALSE(manager_->managedObjectContext());
    EXPECT_FALSE(manager_->saveContextAction());
    // Even an empty batch answers NO here, since there is no context to work in.
    EXPECT_EQ(insert({}), false);
    EXPECT_EQ(names(), std::vector<std::string>{});
    EXPECT_EQ(count(), -1);
    answer.reset();
    manager_->performBlock([](store::ManagedObjectContext&) {}, [&](bool ok) { answer = ok; });
    drain();
    EXPECT_EQ(answer, false);
}

TEST_F(QVCoreDataManagerTest, PredicateValuesAreBoundAndKeysChecked) {
    const std::string hostile = "x' OR 1=1; DROP TABLE StoreTestContact; --";
    ASSERT_EQ(insert({contact(1, "ann"), contact(2, hostile)}), true);
    EXPECT_EQ(names(where("name == %@", {hostile})), std::vector<std::string>{hostile});
    // Pasted into the SQL, this text would make the condition true for both rows. Bound as a
    // value, it is just a name that no contact has.
    EXPECT_EQ(names(where("name == %@", {"x' OR 1=1 --"})), std::vector<std::string>{});
    // A key from outside must be an attribute; it never reaches the SQL.
    EXPECT_EQ(names(where("%K == %@", {"name) OR (1", "x"})), std::vector<std::string>{});
    // NOT applies to the first group and drops uid 2. ann passes the second through name != nil,
    // although 1 > 5 is false.
    EXPECT_EQ(names(where("NOT (uid == 2) AND (name != nil OR uid > 5)")), std::vector<std::string>{"ann"});
    EXPECT_EQ(count(), 2);
}

TEST_F(QVCoreDataManagerTest, RelatedObjectsAreStoredAndFetchedTogether) {
    auto school = manager_->objectWithEntity("StoreTestSchool");
    school->setValueForKey("name", "No. 1 Middle School");
    auto a = contact(1, "ann");
    auto b = contact(2, "bob");
    a->setValueForKey("school", Value(school));
    b->setValueForKey("school", Value(school));
    // The school belongs to no context; it is stored with the contacts that point at it.
    ASSERT_EQ(insert({a, b}), true);

    // A new manager makes the objects come from the store file and not from the context that
    // inserted them.
    manager_ = QVCoreDataManager::managerWithMOMD(kModel);
    QVCoreDataManager::ObjectList found;
    manager_->searchWithEntity("StoreTestContact", nullptr, {{"uid", true}}, 0, 0,
                               [&](QVCoreDataManager::ObjectList list) { found = std::move(list); });
    drain();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<StoreTestContact>(found[0]));
    auto s0 = found[0]->relatedObject("school");
    ASSERT_TRUE(s0);
    EXPECT_TRUE(std::dynamic_pointer_cast<StoreTestSchool>(s0));
    EXPECT_EQ(s0->valueForKey("name"), Value("No. 1 Middle School"));
    // Compares the pointers, not the values: both contacts must lead to the same school object.
    EXPECT_EQ(s0, found[1]->relatedObject("school"));  // one object per stored row
}

// The main loop reads what a search handed it while the context goes on working on its
// queue: it gets copies that belong to no context, which later changes leave as they were.
TEST_F(QVCoreDataManagerTest, SearchHandsOutCopiesThatLaterChangesLeaveAlone) {
    auto school = manager_->objectWithEntity("StoreTestSchool");
    school->setValueForKey("name", "S1");
    auto a = contact(1, "ann");
    a->setValueForKey("school", Value(school));
    ASSERT_EQ(insert({a}), true);

    QVCoreDataManager::ObjectList found;
    manager_->searchWithEntity("StoreTestContact", nullptr, {}, 0, 0,
                               [&](QVCoreDataManager::ObjectList list) { found = std::move(list); });
    drain();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<StoreTestContact>(found[0]));
    EXPECT_FALSE(found[0]->managedObjectContext());
    auto foundSchool = found[0]->relatedObject("school");
    ASSERT_TRUE(std::dynamic_pointer_cast<StoreTestSchool>(foundSchool));
    EXPECT_FALSE(foundSchool->managedObjectContext());

    std::optional<bool> updated;
    // Changes the contact and, through the relation, its school, so the copies are checked at both
    // levels.
    manager_->updateWithEntity(
        "StoreTestContact", nullptr, {}, 0, 0,
        [](ManagedObject& o, store::ManagedObjectContext&) {
            o.setValueForKey("name", "anne");
            o.relatedObject("school")->setValueForKey("name", "S2");
        },
        [&](bool ok) { updated = ok; });
    drain();
    ASSERT_EQ(updated, true);
    EXPECT_EQ(found[0]->valueForKey("name"), Value("ann"));
    EXPECT_EQ(foundSchool->valueForKey("name"), Value("S1"));
    // The new search reads "anne", so the old values above are due to copying and not to an update
    // that was lost.
    EXPECT_EQ(names(), std::vector<std::string>{"anne"});
}

// A JSON object becomes an object of a candidate class when the number of its keys that the class
// lacks is within the threshold; otherwise it stays a dictionary. Arrays are mapped through to
// their elements, and plain values pass unchanged.
TEST_F(QVCoreDataManagerTest, MapperMakesStoreObjectsByTheUnmatchedKeyRule) {
    auto model = manager_->managedObjectModel();
    ASSERT_TRUE(model);
    const std::string json = R"([
        {"uid": 1, "name": "ann", "school": {"name": "S1", "code": 9}},
        {"uid": 2, "name": "bob", "extra": true},
        {"name": "S2", "code": 3},
        {"name": "cy", "score": null},
        5,
        [{"uid": 4}]
    ])";
    Value mapped = coredata::getArrayFromJSON(json, *model, 0, {"StoreTestContact", "StoreTestSchool"});
    ASSERT_EQ(mapped.count(), 6u);

    auto ann = mapped[0].as<StoreTestContact>();
    ASSERT_TRUE(ann);
    EXPECT_FALSE(ann->managedObjectContext());
    EXPECT_EQ(ann->valueForKey("uid"), Value(1));
    auto school = ann->relatedObject("school");
    ASSERT_TRUE(std::dynamic_pointer_cast<StoreTestSchool>(school));
    EXPECT_EQ(school->valueForKey("code"), Value(9));
    // One key no candidate has: it stays a dictionary (with its values mapped).
    EXPECT_TRUE(mapped[1].isDictionary());
    EXPECT_EQ(mapped[1]["extra"], Value(true));
    // All keys are properties of the school only.
    EXPECT_TRUE(mapped[2].as<StoreTestSchool>());
    // "name" fits both classes but "score" only the contact, so with threshold 0 the contact is
    // chosen. The null still counts as a matching key and leaves the value nil.
    auto cy = mapped[3].as<StoreTestContact>();
    ASSERT_TRUE(cy);
    EXPECT_TRUE(cy->valueForKey("score").isNil());
    EXPECT_EQ(mapped[4], Value(5));
    EXPECT_TRUE(mapped[5][std::size_t{0}].as<StoreTestContact>());

    // With a threshold of 1 the extra key is tolerated.
    Value loose = coredata::getArrayFromJSON(json, *model, 1, {"StoreTestContact"});
    // bob has one unmatched key, "extra", which is within the threshold of 1.
    EXPECT_TRUE(loose[1].as<StoreTestContact>());
    // The same objects go into the store through an insert.
    ASSERT_EQ(insert({ann, cy}), true);
    // cy was mapped without a uid, and a nil uid sorts before 1 in ascending order.
    EXPECT_EQ(names(), (std::vector<std::string>{"cy", "ann"}));

    // Failures answer nil; a nil array maps to an empty one; a negative threshold is 0.
    EXPECT_TRUE(coredata::getArrayFromJSON("[1,", *model, 0, {"StoreTestContact"}).isNil());
    // The JSON is valid in this call and the next; it is the empty candidate list, then the
    // unknown class, that makes them fail.
    EXPECT_TRUE(coredata::getArrayFromJSON("[]", *model, 0, {}).isNil());
    EXPECT_TRUE(coredata::getArrayFromJSON("[]", *model, 0, {"NoSuchClass"}).isNil());
    EXPECT_EQ(coredata::getArrayFromArray(Value(), *model, 0, {"StoreTestContact"}), Value(foundation::Array{}));
    EXPECT_TRUE(coredata::getArrayFromJSON(json, *model, -3, {"StoreTestContact"})[1].isDictionary());
    // This call needs a JSON object at the top level, so an array gives null. With the entity
    // already named there is no threshold: the unknown key "x" in the next call is passed over.
    EXPECT_FALSE(coredata::createObjectByEntityNameFromJSON("StoreTestContact", *model, "[1]"));
    auto one = coredata::createObjectByEntityNameFromJSON("StoreTestContact", *model, R"({"name":"dee","x":1})");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->valueForKey("name"), Value("dee"));
    // The outer dictionary stays one, as "a" is no property of the school; its value is mapped on
    // its own.
    Value dict = coredata::getDictionaryFromJSON(R"({"a": {"name": "S3", "code": 1}})", *model, 0, {"StoreTestSchool"});
    EXPECT_TRUE(dict["a"].as<StoreTestSchool>());
}

}  // namespace
