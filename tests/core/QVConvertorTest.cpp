// The object mapper: class choice by unmatched keys, property readings, JSON in and out.

#include <gtest/gtest.h>

#include "core/GGImageItem.h"
#include "core/QVAssist.h"
#include "core/QVClass.h"
#include "core/QVConvertor.h"
#include "core/ValueSet.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Value;

namespace {

// Exercises the object mapper in both directions: JSON text or values into instances of registered
// classes, and those instances back into JSON text. The small classes below are registered with
// QVClass during static initialisation, under string names that the tests pass to QVConvertor.
// Their property tables, not their C++ members, decide which dictionary keys match. A mapped
// result is a value tree in which some dictionaries have become objects, read back by casting. The
// helper here parses test input and records a failure when the parser gives nil, but still returns
// the value, so the calling test goes on.
Value json(std::string_view text) {
    Value v = foundation::parseJson(text);
    EXPECT_FALSE(v.isNil()) << "bad test JSON: " << text;
    return v;
}

// A list entry named after its JSON keys, as the ready-made topics are.
class TestEntry : public foundation::Object {
  public:
    Value articleId, id, time, title;
};
// Four properties, so a dictionary holding only some of these keys leaves nothing unmatched. The
// type string is what the mapper sees, since all four members are plain values in C++.
const QVClass& kTestEntry = QVClass::registerClass(QVClass::Builder<TestEntry>("TestEntry")
                                                       .property("articleId", "NSString", &TestEntry::articleId)
                                                       .property("id", "NSString", &TestEntry::id)
                                                       .property("time", "NSNumber", &TestEntry::time)
                                                       .property("title", "NSString", &TestEntry::title)
                                                       .build());

// Its table names only the added property and does not repeat the inherited ones. It serves to
// show how an instance is written when only its base class is named.
class TestEntrySub : public TestEntry {
  public:
    Value extra;
};
const QVClass& kTestEntrySub = QVClass::registerClass(
    QVClass::Builder<TestEntrySub>("TestEntrySub").property("extra", "@", &TestEntrySub::extra).build());

// Shares "a" and "b" with TestCandidateB and differs in "c" against "d", so one key can tip the
// choice and a dictionary without either key gives a tie.
class TestCandidateA : public foundation::Object {
  public:
    Value a, b, c;
};
const QVClass& kTestCandidateA = QVClass::registerClass(QVClass::Builder<TestCandidateA>("TestCandidateA")
                                                            .property("a", "@", &TestCandidateA::a)
                                                            .property("b", "@", &TestCandidateA::b)
                                                            .property("c", "@", &TestCandidateA::c)
                                                            .build());

class TestCandidateB : public foundation::Object {
  public:
    Value a, b, d;
};
const QVClass& kTestCandidateB = QVClass::registerClass(QVClass::Builder<TestCandidateB>("TestCandidateB")
                                                            .property("a", "@", &TestCandidateB::a)
                                                            .property("b", "@", &TestCandidateB::b)
                                                            .property("d", "@", &TestCandidateB::d)
                                                            .build());

// A property whose setter the class does not implement itself: never made.
class TestRefused : public foundation::Object {
  public:
    Value x;
};
// The setterNotOwn mark makes the whole class unusable, not just the property: creating it by name
// gives null, a property of this type stays empty, and in a list of candidates it counts for
// nothing.
const QVClass& kTestRefused = QVClass::registerClass(
    QVClass::Builder<TestRefused>("TestRefused").property("x", "@", &TestRefused::x).setterNotOwn().build());

class TestReadOnly : public foundation::Object {
  public:
    Value name;
    // The starting value differs from the "s" that the test's JSON offers, so an overwrite would
    // show.
    Value secret = "kept";
};
const QVClass& kTestReadOnly =
    QVClass::registerClass(QVClass::Builder<TestReadOnly>("TestReadOnly")
                               .property("name", "NSString", &TestReadOnly::name)
                               .readOnlyProperty("secret", "NSString", [](const TestReadOnly& o) { return o.secret; })
                               .build());

class TestScalars : public foundation::Object {
  public:
    // Starts at a value other than zero, so that a JSON null which leaves it alone can be told
    // from one read as 0.
    int count = -7;
    bool flag = false;
    double ratio = 0;
    float scale = 0;
    long long big = 0;
    unsigned short small = 0;
    Value label, anything, list;
    std::shared_ptr<TestEntry> entry;
    std::shared_ptr<TestRefused> refused;
};
// Number and bool members are registered without a type string. The others name their type: "@"
// takes any value, and the name of a registered class makes the mapper build a nested object.
const QVClass& kTestScalars = QVClass::registerClass(QVClass::Builder<TestScalars>("TestScalars")
                                                         .property("count", &TestScalars::count)
                                                         .property("flag", &TestScalars::flag)
                                                         .property("ratio", &TestScalars::ratio)
                                                         .property("scale", &TestScalars::scale)
                                                         .property("big", &TestScalars::big)
                                                         .property("small", &TestScalars::small)
                                                         .property("label", "NSString", &TestScalars::label)
                                                         .property("anything", "@", &TestScalars::anything)
                                                         .property("list", "NSArray", &TestScalars::list)
                                                         .property("entry", "TestEntry", &TestScalars::entry)
                                                         .property("refused", "TestRefused", &TestScalars::refused)
                                                         .build());

// A setter that converts what it gets: arrays of image dictionaries become images.
class TestDetail : public foundation::Object {
  public:
    Value id;
    MutableList<GGImageItem> image;
};
const QVClass& kTestDetail = QVClass::registerClass(
    QVClass::Builder<TestDetail>("TestDetail")
        .property("id", "NSString", &TestDetail::id)
        .property(
            "image", "NSArray", [](TestDetail& d, const Value& v) { d.image = GGImageItem::createArrayByArray(v); },
            [](const TestDetail& d) {
                // The array is made before the list is checked, so an absent image list reads back
                // as an empty array and not as null.
                foundation::Array out;
                if (d.image) {
                    for (const auto& i : *d.image) out.emplace_back(i);
                }
                return Value(std::move(out));
            })
        .build());

// The link to its own type lets the tests build chains of any depth and an object that refers to
// itself.
class TestNode : public foundation::Object {
  public:
    Value name;
    std::shared_ptr<TestNode> next;
};
const QVClass& kTestNode = QVClass::registerClass(QVClass::Builder<TestNode>("TestNode")
                                                      .property("name", "NSString", &TestNode::name)
                                                      .property("next", "TestNode", &TestNode::next)
                                                      .build());

TEST(QVConvertorTest, ThresholdZeroMakesObjectsOnlyOfFullyMatchingDictionaries) {
    const Value mapped = QVConvertor::getArrayFromArray(json(R"([
        {"articleId": "a1", "id": "1", "time": 1400000000000, "title": "读书"},
        {"id": "2", "title": "运动"},
        {"articleId": "a3", "id": "3", "time": 1, "title": "t", "extra": {"id": "inner"}},
        "text", 3, null,
        [{"title": "nested"}]])"),
                                                        0, {"TestEntry"});
    // Still seven: elements that cannot become objects keep their place in the result instead of
    // being dropped.
    ASSERT_EQ(mapped.count(), 7u);
    auto first = mapped[0].as<TestEntry>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->articleId.str(), "a1");
    // 1400000000000 does not fit in 32 bits and must still arrive as an integer, not as a
    // floating-point number.
    EXPECT_TRUE(first->time.isInteger());
    auto second = mapped[1].as<TestEntry>();
    ASSERT_TRUE(second);
    // Only dictionary keys without a property count as unmatched, not properties without a key.
    // Two keys out of four are therefore enough at threshold 0, and the properties left over stay
    // nil.
    EXPECT_TRUE(second->articleId.isNil());
    // One key too many: stays a dictionary, and its values are mapped in turn.
    ASSERT_TRUE(mapped[2].isDictionary());
    EXPECT_EQ(mapped[2]["id"].str(), "3");
    ASSERT_TRUE(mapped[2]["extra"].as<TestEntry>());
    EXPECT_EQ(mapped[2]["extra"].as<TestEntry>()->id.str(), "inner");
    EXPECT_EQ(mapped[3].str(), "text");
    EXPECT_EQ(mapped[4], Value(3));
    EXPECT_TRUE(mapped[5].isNull());
    ASSERT_TRUE(mapped[6].isArray());
    ASSERT_TRUE(mapped[6][0].as<TestEntry>());
    EXPECT_EQ(mapped[6][0].as<TestEntry>()->title.str(), "nested");
}

TEST(QVConvertorTest, ClassChoiceTakesFewestUnmatchedKeysAndFirstOnTies) {
    // The count compared is the number of dictionary keys that a candidate has no property for.
    // The keys x, y and z leave 3 with either class, over the threshold of 2, so that dictionary
    // stays as it is. An empty dictionary leaves 0 with both, and the tie goes to TestCandidateA.
    struct Case {
        const char* dictionary;
        int threshold;
        const char* expected;  // class name, or nullptr: stays a dictionary
    } const cases[] = {
        {R"({"a": 1, "b": 2, "d": 3})", 2, "TestCandidateB"},  // A leaves 1, B none
        {R"({"a": 1, "b": 2, "x": 3})", 2, "TestCandidateA"},  // both 1: the first
        {R"({"a": 1, "x": 2, "y": 3})", 2, "TestCandidateA"},  // both 2, at the threshold
        {R"({"a": 1, "x": 2, "y": 3})", 1, nullptr},           // both 2, over it
        {R"({"x": 1, "y": 2, "z": 3})", 2, nullptr},
        {R"({"A": 1})", 0, nullptr},  // case counts
        {R"({})", 0, "TestCandidateA"},
        {R"({"c": 1})", -5, "TestCandidateA"},  // a negative threshold counts as 0
        {R"({"c": 1, "x": 2})", -5, nullptr},
    };
    // The order of the names does not matter: candidates are tried in name order.
    for (const auto& names : {QVConvertor::ClassNames{"TestCandidateA", "TestCandidateB"},
                              QVConvertor::ClassNames{"TestCandidateB", "TestCandidateA", "TestCandidateB"}}) {
        for (const auto& c : cases) {
            // The class is chosen for each element of an array, so a one-element array tests one
            // dictionary at a time.
            const Value mapped =
                QVConvertor::getArrayFromArray(Value(foundation::Array{json(c.dictionary)}), c.threshold, names);
            ASSERT_EQ(mapped.count(), 1u);
            const auto object = mapped[0].asObject();
            if (!c.expected) {
                EXPECT_TRUE(mapped[0].isDictionary()) << c.dictionary << " t=" << c.threshold;
                continue;
            }
            ASSERT_TRUE(object) << c.dictionary << " t=" << c.threshold;
            EXPECT_EQ(QVClass::classOf(*object)->name(), c.expected) << c.dictionary;
        }
    }
}

TEST(QVAssistTest, ChoiceRuleSharedWithTheEntityStore) {
    // Entry i of unmatched is what candidate i leaves over, and expected is the index of the
    // winner. A candidate leaving 1000 is refused even at threshold 5000, while 999 passes, so
    // there is a fixed ceiling besides the threshold. A negative threshold refuses even a perfect
    // match here, whereas QVConvertor treats it as 0 in the test above.
    struct Case {
        std::vector<std::size_t> unmatched;
        int threshold;
        std::optional<std::size_t> expected;
    } const cases[] = {
        {{3, 1, 1}, 1, 1},      {{0, 0}, 0, 0},          {{2, 0, 0}, 0, 1},
        {{2}, 1, std::nullopt}, {{}, 5, std::nullopt},   {{1000}, 5000, std::nullopt},
        {{999}, 5000, 0},       {{0}, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        // Records which candidates the search asks about, and in what order, to check that it
        // stops early.
        std::vector<std::size_t> asked;
        const auto index = QVAssist::mostMatchingIndex(
            c.unmatched.size(),
            [&](std::size_t i) {
                asked.push_back(i);
                return c.unmatched[i];
            },
            c.threshold);
        EXPECT_EQ(index, c.expected);
        // The search stops at the first candidate that leaves nothing unmatched.
        for (std::size_t i = 0; i + 1 < asked.size(); ++i) EXPECT_NE(c.unmatched[asked[i]], 0u);
    }
    // The predicate tells which keys are known. Only "b" is, so "a" and "c" make the 2.
    EXPECT_EQ(
        QVAssist::unmatchedKeyCount(json(R"({"a": 1, "b": 2, "c": 3})"), [](std::string_view k) { return k == "b"; }),
        2u);
}

TEST(QVConvertorTest, PropertiesTakeTheReadingOfTheirType) {
    auto object = QVConvertor::createObjectByClassName("TestScalars", json(R"({
        "count": "12abc", "flag": "yes", "ratio": "2.5", "scale": 1e300, "big": 3.9,
        "small": -1, "label": 42, "anything": {"k": 1}, "list": [1, "x"],
        "entry": {"id": "e", "notAProperty": true}, "refused": {"x": 1}, "unknown": 1})"));
    auto s = std::dynamic_pointer_cast<TestScalars>(object);
    ASSERT_TRUE(s);
    // Text in a number property is read up to the first character that does not fit, so "12abc"
    // gives 12.
    EXPECT_EQ(s->count, 12);
    EXPECT_TRUE(s->flag);
    EXPECT_DOUBLE_EQ(s->ratio, 2.5);
    // 1e300 is far beyond the largest float, about 3.4e38, so it turns into infinity and the
    // object is still made.
    EXPECT_TRUE(std::isinf(s->scale));
    // The fraction is cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(s->big, 3);
    // A negative number wraps modulo 65536 in an unsigned 16-bit member, so -1 becomes 65535.
    EXPECT_EQ(s->small, 65535);
    EXPECT_TRUE(s->label.isInteger());  // a number in a text property stays a number
    EXPECT_TRUE(s->anything.isDictionary());
    EXPECT_EQ(s->list.count(), 2u);
    // A model-typed property makes its object whatever the keys.
    ASSERT_TRUE(s->entry);
    EXPECT_EQ(s->entry->id.str(), "e");
    // The nested class cannot be made, so this property stays empty while the rest of the object
    // is filled.
    EXPECT_FALSE(s->refused);

    // Null keeps the default; a non-dictionary for a model-typed property is skipped.
    auto defaults = std::dynamic_pointer_cast<TestScalars>(QVConvertor::createObjectByClassName(
        "TestScalars", json(R"({"count": null, "label": null, "entry": "e", "flag": 0})")));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->count, -7);
    EXPECT_TRUE(defaults->label.isNil());
    EXPECT_FALSE(defaults->entry);
    EXPECT_FALSE(defaults->flag);

    auto detail = std::dynamic_pointer_cast<TestDetail>(QVConvertor::createObjectByClassNameFromJSON(
        "TestDetail", R"({"id": "d", "image": [{"url": "a.jpg"}, {"url": "b.jpg"}]})"));
    // The list is a pointer that may be empty, so it is checked before its size is read.
    ASSERT_TRUE(detail && detail->image);
    ASSERT_EQ(detail->image->size(), 2u);
    EXPECT_EQ((*detail->image)[1]->imageUrl.str(), "b.jpg");
}

TEST(QVConvertorTest, UnusableClassesGiveNothing) {
    EXPECT_FALSE(QVConvertor::createObjectByClassName("NoSuchClass", json("{}")));
    EXPECT_FALSE(QVConvertor::createObjectByClassName("TestRefused", json(R"({"x": 1})")));
    // This text parses, but its top level is an array and one object needs a dictionary. The next
    // text does not parse at all. Both end in null.
    EXPECT_FALSE(QVConvertor::createObjectByClassNameFromJSON("TestEntry", "[{}]"));
    EXPECT_FALSE(QVConvertor::createObjectByClassNameFromJSON("TestEntry", "{oops"));
    const Value array = json(R"([{"id": "1"}])");
    // With no usable class left, the result is nil and not the array unchanged, so a caller cannot
    // take it for mapped data.
    EXPECT_TRUE(QVConvertor::getArrayFromArray(array, 0, {"NoSuchClass", "TestRefused"}).isNil());
    EXPECT_TRUE(QVConvertor::getArrayFromArray(array, 0, {}).isNil());
    EXPECT_TRUE(QVConvertor::getArrayFromArray(Value(), 0, {"TestEntry"}).isNil());
    // One usable name is enough; the unknown one beside it is passed over.
    EXPECT_TRUE(QVConvertor::getArrayFromArray(array, 0, {"NoSuchClass", "TestEntry"})[0].as<TestEntry>());

    // A read-only property is never set and its key counts as unmatched.
    auto ro = std::dynamic_pointer_cast<TestReadOnly>(
        QVConvertor::createObjectByClassName("TestReadOnly", json(R"({"name": "n", "secret": "s"})")));
    ASSERT_TRUE(ro);
    EXPECT_EQ(ro->name.str(), "n");
    EXPECT_EQ(ro->secret.str(), "kept");
    // "name" matches and "secret" does not, which leaves 1 unmatched. Threshold 0 therefore keeps
    // the dictionary and threshold 1 makes the object.
    const Value both = json(R"([{"name": "n", "secret": "s"}])");
    EXPECT_TRUE(QVConvertor::getArrayFromArray(both, 0, {"TestReadOnly"})[0].isDictionary());
    EXPECT_TRUE(QVConvertor::getArrayFromArray(both, 1, {"TestReadOnly"})[0].as<TestReadOnly>());
}

TEST(QVConvertorTest, JsonTextInByTopLevel) {
    EXPECT_TRUE(QVConvertor::getArrayOrDictionaryFromJSON("[1]").isArray());
    EXPECT_TRUE(QVConvertor::getArrayOrDictionaryFromJSON(R"({"a": null})").isDictionary());
    // The first three are valid JSON but neither an array nor a dictionary, and the others do not
    // parse. The caller gets nil for both kinds, with or without class names.
    for (const char* bad : {"3", "\"x\"", "null", "", "{", "[1,]"}) {
        EXPECT_TRUE(QVConvertor::getArrayOrDictionaryFromJSON(bad).isNil()) << bad;
        EXPECT_TRUE(QVConvertor::getArrayOrDictionaryFromJSON(bad, 0, {"TestEntry"}).isNil()) << bad;
    }
    const Value dict =
        QVConvertor::getDictionaryFromJSON(R"({"topic": {"id": "9"}, "code": "00000"})", 0, {"TestEntry"});
    ASSERT_TRUE(dict["topic"].as<TestEntry>());
    // The code is a string in the JSON and has to stay one, or its leading zeros would be lost.
    EXPECT_EQ(dict["code"].str(), "00000");
    // The readers named for one kind check the top level: an array is nil to the dictionary
    // reader, and a dictionary is nil to the array reader.
    EXPECT_TRUE(QVConvertor::getDictionaryFromJSON("[]", 0, {"TestEntry"}).isNil());
    EXPECT_TRUE(QVConvertor::getArrayFromJSON("{}", 0, {"TestEntry"}).isNil());
    EXPECT_TRUE(QVConvertor::getArrayFromJSON(R"([{"id": 1}])", 0, {"TestEntry"})[0].as<TestEntry>());
    EXPECT_TRUE(
        QVConvertor::getArrayOrDictionaryFromJSON(R"({"x": {"title": "t"}})", 0, {"TestEntry"})["x"].as<TestEntry>());
}

TEST(QVConvertorTest, JsonTextOutIsCompactAndRefusesWhatJsonCannotHold) {
    foundation::Dictionary withSet{
        {"tags", Value(std::make_shared<ValueSet>(foundation::Array{"a", "b", "a"}))},
        {"nested", Value(foundation::Array{Value(std::make_shared<ValueSet>(foundation::Array{1}))})},
        {"n", Value::null()},
        {"s", "文字"}};
    // Keys come out in sorted order, not in the order given above. Sets inside a container are
    // written as arrays, with the second "a" gone, and the Chinese text is written unescaped.
    EXPECT_EQ(QVConvertor::getJSONFromArrayOrDictionary(Value(withSet)),
              R"({"n":null,"nested":[[1]],"s":"文字","tags":["a","b"]})");

    // Each row holds something JSON has no form for, or a top level that is neither array nor
    // dictionary. The last row shows that a set, accepted inside a container, is refused on its
    // own.
    struct Case {
        const char* what;
        Value value;
    } const refused[] = {
        {"date", Value(foundation::Dictionary{{"d", Value(foundation::Date{1})}})},
        {"object", Value(foundation::Array{Value(std::make_shared<TestEntry>())})},
        {"bytes", Value(foundation::Dictionary{{"b", Value(foundation::Bytes{1, 2})}})},
        {"infinite", Value(foundation::Array{Value(INFINITY)})},
        {"fragment", Value("text")},
        {"top-level set", Value(std::make_shared<ValueSet>())},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(QVConvertor::getJSONFromArrayOrDictionary(c.value)) << c.what;
    }
}

TEST(QVConvertorTest, ObjectsBackToDictionaries) {
    auto s = std::make_shared<TestScalars>();
    s->count = 3;
    s->flag = true;
    s->ratio = 0.5;
    s->small = 9;
    s->label = "L";
    s->entry = std::make_shared<TestEntry>();
    s->entry->id = "e";
    // Absent values come back as null; a model-typed value as its dictionary.
    EXPECT_EQ(QVConvertor::getJSONFromObject(s),
              R"({"anything":null,"big":0,"count":3,"entry":{"articleId":null,"id":"e","time":null,)"
              R"("title":null},"flag":true,"label":"L","list":null,"ratio":0.5,"refused":null,)"
              R"("scale":0.0,"small":9})");
    EXPECT_FALSE(QVConvertor::getJSONFromObject(nullptr));

    // Objects are found at any depth; a subclass instance reads through its base's names.
    auto entry = std::make_shared<TestEntry>();
    entry->title = "t";
    auto sub = std::make_shared<TestEntrySub>();
    sub->id = "s";
    sub->extra = "x";
    const Value array(foundation::Array{Value(foundation::Dictionary{{"e", Value(entry)}}), Value(sub), 5});
    // Only the properties of the named class are written, so the subclass instance comes out
    // without its "extra" value "x". The plain 5 passes through unchanged.
    EXPECT_EQ(QVConvertor::getJSONFromArray(array, {"TestEntry"}),
              R"([{"e":{"articleId":null,"id":null,"time":null,"title":"t"}},)"
              R"({"articleId":null,"id":"s","time":null,"title":null},5])");
    EXPECT_EQ(QVConvertor::getJSONFromDictionary(Value(foundation::Dictionary{{"k", Value(entry)}}), {"TestEntry"}),
              R"({"k":{"articleId":null,"id":null,"time":null,"title":"t"}})");
    // Objects no named class matches cannot be written.
    EXPECT_FALSE(QVConvertor::getJSONFromArray(array, {"TestCandidateA"}));
    EXPECT_FALSE(QVConvertor::getJSONFromArray(array, {"NoSuchClass"}));
    EXPECT_FALSE(QVConvertor::getJSONFromArray(array, {}));
}

TEST(QVConvertorTest, DeepAndCyclicInputEndsWithoutCrashing) {
    Value deep(foundation::Array{Value(foundation::Dictionary{{"title", "bottom"}})});
    // Wraps the value from the inside out, so the dictionary ends up below 301 arrays.
    for (int i = 0; i < 300; ++i) deep = Value(foundation::Array{deep});
    const Value mapped = QVConvertor::getArrayFromArray(deep, 0, {"TestEntry"});
    EXPECT_TRUE(mapped.isArray());
    // The mapper still returns an array for this depth, but both writers give no text for it, so
    // callers must check the result before using it.
    EXPECT_FALSE(QVConvertor::getJSONFromArrayOrDictionary(deep));
    EXPECT_FALSE(QVConvertor::getJSONFromArray(deep, {"TestEntry"}));

    Value deepObject(foundation::Dictionary{{"name", "n"}});
    for (int i = 0; i < 300; ++i) deepObject = Value(foundation::Dictionary{{"next", deepObject}});
    // Asks only that an object comes back, not that all 300 links of the chain are filled.
    EXPECT_TRUE(QVConvertor::createObjectByClassName("TestNode", deepObject));

    auto node = std::make_shared<TestNode>();
    node->name = "loop";
    node->next = node;  // refers back to itself
    // The writer must stop following the loop by itself and still produce text, not refuse the
    // object.
    EXPECT_TRUE(QVConvertor::getJSONFromObject(node).has_value());
    // Breaks the loop by hand. The node owns a shared pointer to itself, so its count would never
    // reach zero and it would outlive the test.
    node->next.reset();
}

}  // namespace
