// The entity store under a context: the app's object factory decides the class of every
// object the store makes, and every failure is an error value that names what failed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "store/ManagedObjectContext.h"
#include "store/StoreError.h"
#include "tests/support/TestFixture.h"

namespace {

using foundation::Value;
using store::EntityDescription;
using store::FetchRequest;
using store::ManagedObject;
using store::ManagedObjectContext;
using store::PersistentStoreCoordinator;
using store::Predicate;
using store::StoreErrorCode;
using Type = EntityDescription::Type;

// Runs a coordinator, a context and a real SQLite file together. Objects come from the
// coordinator's factory, take values by key, enter a context and reach the file at save; a second
// coordinator on the same path then shows what was truly stored. Other tests follow failures out
// as error codes and messages, watch through weak pointers who keeps related objects alive, and
// compare detached copies with their originals. Person and School are empty subclasses, so that a
// cast alone tells which class was made.
class Person : public ManagedObject {};
class School : public ManagedObject {};

// Answers null for an entity it has no class for, here Note; the coordinator then makes a plain
// ManagedObject instead.
std::shared_ptr<ManagedObject> appClasses(const EntityDescription& entity) {
    if (entity.name() == "Person") return std::make_shared<Person>();
    if (entity.name() == "School") return std::make_shared<School>();
    return nullptr;
}

// Compares the dynamic type exactly, since a cast to ManagedObject would succeed for a Person too.
bool isPlain(const ManagedObject& object) { return typeid(object) == typeid(ManagedObject); }

class ManagedObjectContextTest : public tolvane::test::TolvaneTest {
  protected:
    // The third field of a ToOne attribute names the entity it points to. Person.school and
    // School.head point at each other, which gives the later tests their ring; Note stands apart.
    ManagedObjectContextTest()
        : model_(store::ManagedObjectModel::make({
              EntityDescription("Person",
                                {{"name", Type::String}, {"age", Type::Integer}, {"school", Type::ToOne, "School"}}),
              EntityDescription("School", {{"name", Type::String}, {"head", Type::ToOne, "Person"}}),
              EntityDescription("Note", {{"text", Type::String}}),
          })) {}

    // The path stays the same within a test, so a later stack opens the file that an earlier one
    // saved.
    std::filesystem::path storePath() const { return tempDir() / "Entities.sqlite"; }

    // Builds a fresh stack on the shared path, with the factory in place before a row can be read;
    // a null factory gives plain objects. The check is an EXPECT because gtest's ASSERT macros do
    // not compile in a function that returns a value.
    std::shared_ptr<PersistentStoreCoordinator> coordinator(PersistentStoreCoordinator::ObjectFactory factory) {
        auto c = std::make_shared<PersistentStoreCoordinator>(model_);
        c->setObjectFactory(std::move(factory));
        auto added = c->addSQLiteStore(storePath());
        EXPECT_TRUE(added) << added.error().description();
        return c;
    }

    std::shared_ptr<ManagedObject> make(const PersistentStoreCoordinator& c, const char* entity) {
        return c.makeObject(model_->entityNamed(entity));
    }

    // A failed fetch is recorded and becomes an empty list, so callers assert the size before they
    // index into it.
    static std::vector<std::shared_ptr<ManagedObject>> fetch(ManagedObjectContext& context, const char* entity) {
        FetchRequest request;
        request.entityName = entity;
        auto found = context.executeFetchRequest(request);
        EXPECT_TRUE(found) << found.error().description();
        return found ? *found : std::vector<std::shared_ptr<ManagedObject>>{};
    }

    std::shared_ptr<const store::ManagedObjectModel> model_;
};

TEST_F(ManagedObjectContextTest, TheAppsFactoryMakesNewAndFetchedObjects) {
    auto c = coordinator(appClasses);
    auto context = std::make_shared<ManagedObjectContext>(c);
    auto person = make(*c, "Person");
    auto school = make(*c, "School");
    auto note = make(*c, "Note");
    ASSERT_TRUE(std::dynamic_pointer_cast<Person>(person));
    ASSERT_TRUE(std::dynamic_pointer_cast<School>(school));
    ASSERT_TRUE(note && isPlain(*note));  // the factory makes none: a plain object
    EXPECT_EQ(person->entity()->name(), "Person");
    EXPECT_FALSE(person->managedObjectContext());
    EXPECT_FALSE(c->makeObject(nullptr));

    person->setValueForKey("name", "ann");
    person->setValueForKey("school", Value(school));
    school->setValueForKey("name", "No. 1 Middle School");
    note->setValueForKey("text", "hello");
    // The person and the note are inserted, the school is not: it is reached through
    // person.school, and the new stack below shows that the save stored it as well.
    ASSERT_TRUE(context->insertObject(person));
    ASSERT_TRUE(context->insertObject(note));
    auto saved = context->save();
    ASSERT_TRUE(saved) << saved.error().description();

    // Rows read back by a new stack come as the factory's classes, related rows too.
    auto again = std::make_shared<ManagedObjectContext>(coordinator(appClasses));
    auto people = fetch(*again, "Person");
    ASSERT_EQ(people.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Person>(people[0]));
    EXPECT_EQ(people[0]->valueForKey("name"), Value("ann"));
    auto related = people[0]->relatedObject("school");
    ASSERT_TRUE(related);
    EXPECT_TRUE(std::dynamic_pointer_cast<School>(related));
    auto notes = fetch(*again, "Note");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(isPlain(*notes[0]));

    // Without a factory every object is plain.
    auto plain = std::make_shared<ManagedObjectContext>(coordinator(nullptr));
    // The same rows again: the class is decided when an object is made from its row and is not
    // part of what the file holds.
    people = fetch(*plain, "Person");
    ASSERT_EQ(people.size(), 1u);
    EXPECT_TRUE(isPlain(*people[0]));
    EXPECT_TRUE(isPlain(*people[0]->relatedObject("school")));
}

TEST_F(ManagedObjectContextTest, FetchesAndCountsThatCannotRunAnswerWhy) {
    auto context = std::make_shared<ManagedObjectContext>(coordinator(nullptr));
    // Passed as a predicate argument, so that the message check in the loop can show that argument
    // values stay out of error texts.
    const std::string secret = "secret-value-81";
    struct Case {
        const char* name;
        FetchRequest request;
        StoreErrorCode code;
        const char* says;
    };
    // The predicates themselves parse and fail against the entity. Person has no height, which
    // gives UnknownKey; IN needs a list where the secret is a single text, which gives
    // InvalidPredicate.
    const Case cases[] = {
        {"unknown entity", {"Nobody", nullptr, {}, 0, 0}, StoreErrorCode::UnknownEntity, "Nobody"},
        {"unknown key in the predicate",
         {"Person", Predicate::predicateWithFormat("height > %@", {secret}), {}, 0, 0},
         StoreErrorCode::UnknownKey,
         "height"},
        {"predicate that does not fit",
         {"Person", Predicate::predicateWithFormat("age IN %@", {secret}), {}, 0, 0},
         StoreErrorCode::InvalidPredicate,
         "IN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = context->executeFetchRequest(c.request);
        auto counted = context->countForFetchRequest(c.request);
        ASSERT_FALSE(found.ok());
        ASSERT_FALSE(counted.ok());
        for (const auto* error : {&found.error(), &counted.error()}) {
            EXPECT_TRUE(error->is(store::kStoreErrorDomain, static_cast<long>(c.code))) << error->description();
            EXPECT_NE(error->message.find(c.says), std::string::npos) << error->message;
            EXPECT_EQ(error->message.find(secret), std::string::npos) << error->message;
        }
    }
    // Ordering is a fetch's own: an unknown sort key fails it.
    FetchRequest sorted{"Person", nullptr, {{"height", true}}, 0, 0};
    auto found = context->executeFetchRequest(sorted);
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().is("store", static_cast<long>(StoreErrorCode::UnknownKey)));
    auto counted = context->countForFetchRequest({"Person", nullptr, {}, 0, 0});
    ASSERT_TRUE(counted);
    EXPECT_EQ(*counted, 0);
}

TEST_F(ManagedObjectContextTest, ASaveThatFailsRollsBackAndAnswersWhy) {
    auto c = coordinator(nullptr);
    auto context = std::make_shared<ManagedObjectContext>(c);
    auto person = make(*c, "Person");
    person->setValueForKey("name", "ann");
    // Setting the value and inserting the object both go through; the kind is checked against the
    // model at save.
    person->setValueForKey("age", "secret-value-82");  // a text for an integer
    ASSERT_TRUE(context->insertObject(person));
    auto saved = context->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().is("store", static_cast<long>(StoreErrorCode::WrongKind))) << saved.error().description();
    EXPECT_EQ(saved.error().message, "wrong kind of value for Person.age");
    // The failed save also empties the context: no change is left pending, and the person no
    // longer belongs to it.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(person->managedObjectContext());
    // The fallback of -1 keeps a count that failed from passing as an empty table.
    EXPECT_EQ(context->countForFetchRequest({"Person", nullptr, {}, 0, 0}).valueOr(-1), 0);
}

TEST_F(ManagedObjectContextTest, AStoreThatCannotBeAddedAnswersWhyAndLeavesNoStore) {
    // A table of the file lacks a column of the model.
    {
        // The block closes this connection before a coordinator opens the file. The table has a
        // name but neither age nor school, which the model asks of Person.
        store::SQLiteDatabase db;
        ASSERT_TRUE(db.open(storePath()));
        ASSERT_TRUE(db.executeSql("CREATE TABLE Person (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"));
    }
    std::ofstream(tempDir() / "plain") << "file";
    struct Case {
        const char* name;
        std::shared_ptr<const store::ManagedObjectModel> model;
        std::filesystem::path path;
        const char* domain;
        long code;
    };
    // Domains differ by layer: a missing model or column is reported as "store", while a file that
    // does not open keeps SQLite's own domain and code.
    const Case cases[] = {
        {"no model", nullptr, tempDir() / "other.sqlite", "store", static_cast<long>(StoreErrorCode::NoModel)},
        {"a table lacks a column", model_, storePath(), "store", static_cast<long>(StoreErrorCode::StoreMismatch)},
        {"a path that cannot be opened", model_, tempDir() / "plain" / "x.sqlite", "sqlite", SQLITE_CANTOPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(c.model);
        auto added = coordinator->addSQLiteStore(c.path);
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(added.error().is(c.domain, c.code)) << added.error().description();
        EXPECT_FALSE(coordinator->store());
    }

    // A context without a store answers every fetch, count and save with that.
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model_);
    (void)coordinator->addSQLiteStore(storePath());
    // The add just above fails as in the second case, since the table still lacks its columns, so
    // this context sits on a coordinator without a store.
    auto context = std::make_shared<ManagedObjectContext>(coordinator);
    const auto noStore = static_cast<long>(StoreErrorCode::NoStore);
    EXPECT_TRUE(context->executeFetchRequest({"Person", nullptr, {}, 0, 0}).error().is("store", noStore));
    EXPECT_TRUE(context->countForFetchRequest({"Person", nullptr, {}, 0, 0}).error().is("store", noStore));
    // Making and inserting an object need no store; its absence shows at the save, which then
    // drops the pending insert.
    ASSERT_TRUE(context->insertObject(make(*coordinator, "Note")));
    EXPECT_TRUE(context->save().error().is("store", noStore));
    EXPECT_FALSE(context->hasChanges());
}

// A school and its head point at each other: once nothing outside the context holds them,
// both are freed, however they came (made and saved, or read back), and each is read again
// through its row when asked for.
TEST_F(ManagedObjectContextTest, ObjectsThatPointAtEachOtherAreFreedWhileTheContextLives) {
    auto c = coordinator(appClasses);
    auto context = std::make_shared<ManagedObjectContext>(c);
    std::weak_ptr<ManagedObject> weakPerson, weakSchool;
    {
        // The strong pointers live in this scope alone, so that after it the weak ones tell
        // whether the context or the ring still holds the objects.
        auto person = make(*c, "Person");
        auto school = make(*c, "School");
        person->setValueForKey("name", "ann");
        person->setValueForKey("school", Value(school));
        school->setValueForKey("name", "S1");
        school->setValueForKey("head", Value(person));
        ASSERT_TRUE(context->insertObject(person));
        ASSERT_TRUE(context->save());
        EXPECT_EQ(person->relatedObject("school"), school);
        EXPECT_EQ(school->relatedObject("head"), person);
        weakPerson = person;
        weakSchool = school;
    }
    // If each relationship still owned its target after the save, the ring would keep itself alive
    // and neither pointer would expire.
    EXPECT_TRUE(weakPerson.expired());
    EXPECT_TRUE(weakSchool.expired());

    {
        auto people = fetch(*context, "Person");
        ASSERT_EQ(people.size(), 1u);
        auto school = people[0]->relatedObject("school");
        ASSERT_TRUE(std::dynamic_pointer_cast<School>(school));
        EXPECT_EQ(school->valueForKey("name"), Value("S1"));
        EXPECT_EQ(school->relatedObject("head"), people[0]);  // one object per row
        weakPerson = people[0];
        weakSchool = school;
    }
    EXPECT_TRUE(weakPerson.expired());
    EXPECT_TRUE(weakSchool.expired());

    // A relationship changed and rolled back, or changed and saved, is read back by its row.
    auto people = fetch(*context, "Person");
    ASSERT_EQ(people.size(), 1u);
    auto other = make(*c, "School");
    other->setValueForKey("name", "S2");
    people[0]->setValueForKey("school", Value(other));
    context->rollback();
    EXPECT_EQ(people[0]->relatedObject("school")->valueForKey("name"), Value("S1"));
    // The same object is set again after the rollback; this time the save stores S2 through the
    // relationship, without an insert of its own.
    people[0]->setValueForKey("school", Value(other));
    ASSERT_TRUE(context->save());
    std::weak_ptr<ManagedObject> weakOther = other;
    // The person's link to S2 does not own the object after the save: with this pointer gone it is
    // freed, and the next read makes it anew from its row.
    other.reset();
    EXPECT_TRUE(weakOther.expired());
    EXPECT_EQ(people[0]->relatedObject("school")->valueForKey("name"), Value("S2"));

    // A new stack reads the ring from either end.
    auto again = std::make_shared<ManagedObjectContext>(coordinator(appClasses));
    // No sort is asked for, so the indexes rest on the schools coming back in the order they were
    // saved. S1 still has ann as its head while ann now belongs to S2: the path runs from
    // schools[0] to ann to schools[1] and ends there, as S2 never got a head.
    auto schools = fetch(*again, "School");
    ASSERT_EQ(schools.size(), 2u);
    auto head = schools[0]->relatedObject("head");
    ASSERT_TRUE(std::dynamic_pointer_cast<Person>(head));
    EXPECT_EQ(head->valueForKey("name"), Value("ann"));
    EXPECT_EQ(head->relatedObject("school"), schools[1]);
    EXPECT_FALSE(schools[1]->relatedObject("head"));
}

// What a context hands away from its queue: copies in no context, of the app's classes, with
// their related objects copied once, that stay as they were while the context changes its
// own, and that are freed, ring and all, once let go of.
TEST_F(ManagedObjectContextTest, DetachedCopiesBelongToNoContextAndStayAsTheyWere) {
    auto c = coordinator(appClasses);
    auto context = std::make_shared<ManagedObjectContext>(c);
    auto school = make(*c, "School");
    school->setValueForKey("name", "S1");
    for (const char* name : {"ann", "bob"}) {
        auto person = make(*c, "Person");
        person->setValueForKey("name", name);
        person->setValueForKey("age", 9);
        person->setValueForKey("school", Value(school));
        ASSERT_TRUE(context->insertObject(person));
        // Closes a ring between ann and the school; bob points to the same school without being
        // its head. That gives the copying both a cycle to end and an object reached twice.
        if (std::string_view(name) == "ann") school->setValueForKey("head", Value(person));
    }
    ASSERT_TRUE(context->save());
    school.reset();

    auto people = fetch(*context, "Person");
    ASSERT_EQ(people.size(), 2u);
    auto copies = context->detachedCopies(people);
    ASSERT_EQ(copies.size(), 2u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_TRUE(std::dynamic_pointer_cast<Person>(copies[i]));
        // A different object for the same row: the row id is carried over, so a copy can be
        // matched to its original.
        EXPECT_NE(copies[i], people[i]);
        EXPECT_FALSE(copies[i]->managedObjectContext());
        EXPECT_EQ(copies[i]->rowId(), people[i]->rowId());
        EXPECT_EQ(copies[i]->valueForKey("name"), people[i]->valueForKey("name"));
        EXPECT_EQ(copies[i]->valueForKey("age"), Value(9));
    }
    auto schoolCopy = copies[0]->relatedObject("school");
    ASSERT_TRUE(std::dynamic_pointer_cast<School>(schoolCopy));
    EXPECT_NE(schoolCopy, people[0]->relatedObject("school"));
    EXPECT_EQ(copies[1]->relatedObject("school"), schoolCopy);  // copied once
    EXPECT_EQ(schoolCopy->relatedObject("head"), copies[0]);

    // The context's own objects change; the copies do not.
    people[0]->setValueForKey("name", "anne");
    people[0]->relatedObject("school")->setValueForKey("name", "S9");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(copies[0]->valueForKey("name"), Value("ann"));
    EXPECT_EQ(schoolCopy->valueForKey("name"), Value("S1"));

    // The list and schoolCopy are the last outside holds on the copied objects. Once both are
    // dropped, the weak pointers show whether ann's copy and the school's, which point at each
    // other, keep themselves alive.
    std::weak_ptr<ManagedObject> weakCopy = copies[0];
    std::weak_ptr<ManagedObject> weakSchoolCopy = schoolCopy;
    copies.clear();
    schoolCopy.reset();
    EXPECT_TRUE(weakCopy.expired());
    EXPECT_TRUE(weakSchoolCopy.expired());
}

}  // namespace
