/*
 * Maps dictionaries to objects and objects back to dictionaries, using the class descriptions of
 * the QVClass registry. A description must be filled by propertyListParser before use; for making
 * objects methodListParser also runs, and checkPropertySetterMethod compares the two results.
 * Toward objects, a walk through the containers picks for each dictionary the description with the
 * fewest unknown keys and sets the properties by their declared types. The way back finds the
 * description that accepts an object and reads its getters. Both ways count their nesting in one
 * counter per thread, which ends recursion that goes too deep.
 */
#include "core/QVAssist.h"

#include <cfloat>
#include <cmath>

#include "foundation/Json.h"
#include "foundation/Value.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Object;
using foundation::Value;

namespace {

// Containers and nested objects deeper than this are left as they are: a cap on the
// recursion of every mapping, whatever built the input (and a stop for object graphs
// that refer back to themselves).
constexpr int kAssistMaxDepth = foundation::kJsonMaxDepth;
// Objects and containers count alike: an array holding a dictionary that becomes an object is at
// depth 2 while that object is filled.
thread_local int depth = 0;

// Holds one level of the depth for as long as it lives. A refused level is counted too, so the
// destructor can decrement without a test. What a refusal means is up to the holder: the container
// walks return their input unmapped, and object making returns null.
class AssistDepthGuard {
  public:
    AssistDepthGuard() : allowed_(++depth <= kAssistMaxDepth) {}
    ~AssistDepthGuard() { --depth; }
    AssistDepthGuard(const AssistDepthGuard&) = delete;
    AssistDepthGuard& operator=(const AssistDepthGuard&) = delete;
    bool allowed() const { return allowed_; }

  private:
    bool allowed_;
};

// FLT_MAX is about 3.4e38, so 1e39 reads as infinity and -1e39 as minus infinity. NaN and the
// infinities fail the isfinite test and go through the plain cast.
float floatReading(const Value& v) {
    const double d = v.doubleValue();
    // Out of float's range the conversion itself would be undefined.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(d);
}

// The reading a scalar property of that code takes; nil for a code that is no scalar.
Value scalarReading(std::string_view code, const Value& v) {
    // Class names such as "NSString" leave here, being longer than one character.
    if (code.size() != 1) return {};
    // The integer codes narrow by a cast, so a value out of range wraps: for 's' 70000 reads as
    // 4464 (70000 - 65536), and for 'S' -1 reads as 65535. Code 'c' is read as a yes/no, not as a
    // small number.
    switch (code[0]) {
        case 'c': return Value(v.boolValue());
        case 'i': return Value(static_cast<int>(v.integerValue()));
        case 'I': return Value(static_cast<unsigned>(v.integerValue()));
        // The trip through float drops the digits a float cannot hold: 0.1 reaches the setter as
        // about 0.100000001.
        case 'f': return Value(static_cast<double>(floatReading(v)));
        case 'q': return Value(v.integerValue());
        case 'Q': return Value(static_cast<unsigned long long>(v.integerValue()));
        case 's': return Value(static_cast<int>(static_cast<short>(v.integerValue())));
        case 'S': return Value(static_cast<unsigned>(static_cast<unsigned short>(v.integerValue())));
        case 'd':
        case 'D': return Value(v.doubleValue());
        case 'l': return Value(static_cast<long>(v.integerValue()));
        case 'L': return Value(static_cast<unsigned long>(v.integerValue()));
        default: return {};
    }
}

// Names that give no description are dropped without notice. The order of the rest is kept, since
// the first of equally good matches wins.
QVAssist::AssistSet assistAssistsFor(const QVAssist::ClassNameSet& names, bool encoding) {
    QVAssist::AssistSet assists;
    for (const std::string& name : names) {
        auto assist =
            encoding ? QVAssist::assistEncodingWithClassName(name) : QVAssist::assistDecodingWithClassName(name);
        if (assist) assists.push_back(std::move(assist));
    }
    return assists;
}

}  // namespace

// A null class is accepted: the name is then left unset, the parsers do nothing, and the
// description accepts no object.
QVAssist::QVAssist(const QVClass* clazz) : clazz_(clazz) {
    if (clazz_) clazzName_ = clazz_->name();
    constructStaticSet();
    constructSupportSet();
}

namespace {

// Object and container types: set as they come, read back as they are.
const std::set<std::string, std::less<>>& plainValueTypes() {
    // Built once, on first use; each description copies it into its own sets. The transparent
    // std::less<> allows lookups by string_view without making a string.
    static const std::set<std::string, std::less<>> types{
        "@",       "NSString",       "NSMutableString", "NSNumber",
        "NSArray", "NSMutableArray", "NSDictionary",    "NSMutableDictionary",
        "NSSet",   "NSMutableSet"};
    return types;
}

}  // namespace

void QVAssist::constructStaticSet() { staticSet_ = plainValueTypes(); }

// The plain types plus the scalar codes: values of these types go into a dictionary as they are,
// and a property of another type is read as a nested object.
void QVAssist::constructSupportSet() {
    supportSet_ = plainValueTypes();
    for (const char* code : {"c", "f", "i", "I", "q", "Q", "s", "S", "d", "D", "l", "L"}) {
        supportSet_.insert(code);
    }
}

// "userName" gives "setUserName:". Only a to z is raised, so "_id" gives "set_id:", and the size
// test keeps an empty name from being indexed past "set".
std::string QVAssist::defaultSetterName(std::string_view propertyName) {
    std::string setter = "set";
    setter += propertyName;
    if (setter.size() > 3 && setter[3] >= 'a' && setter[3] <= 'z') setter[3] -= 'a' - 'A';
    setter += ':';
    return setter;
}

// Read-only properties are left out, so a key naming one counts as unmatched, is not set, and is
// missing from the dictionaries made from objects.
void QVAssist::propertyListParser() {
    if (!clazz_) return;
    for (const QVClass::Property& declared : clazz_->properties()) {
        if (declared.readOnly) continue;
        auto property = std::make_shared<QVProperty>();
        property->propertyName = declared.name;
        property->propertyType = declared.type;
        property->propertySetter =
            declared.customSetterName.empty() ? defaultSetterName(declared.name) : declared.customSetterName;
        // Points into the class's own property list, so the QVClass must outlive this description.
        property->declaration = &declared;
        propertyDictionary_[declared.name] = std::move(property);
    }
}

// Builds the names by the same rule as propertyListParser. The two must stay alike, or
// checkPropertySetterMethod would refuse classes whose setters exist.
void QVAssist::methodListParser() {
    if (!clazz_) return;
    for (const QVClass::Property& declared : clazz_->properties()) {
        if (declared.readOnly || !declared.ownSetter) continue;
        methodSet_.insert(declared.customSetterName.empty() ? defaultSetterName(declared.name)
                                                            : declared.customSetterName);
    }
}

// Needs both parsers to have run. One writable property without a setter of the class's own fails
// the whole class; a class without writable properties passes.
bool QVAssist::checkPropertySetterMethod() const {
    for (const auto& [name, property] : propertyDictionary_) {
        if (!methodSet_.contains(property->propertySetter)) return false;
    }
    return true;
}

bool QVAssist::isStaticSetIncludeType(std::string_view type) const { return staticSet_.contains(type); }

bool QVAssist::isSupportSetIncludeType(std::string_view type) const { return supportSet_.contains(type); }

// Asks the registry on each call, so a class registered later counts as well.
bool QVAssist::isValuableSetIncludeType(std::string_view type) const { return QVClass::named(type) != nullptr; }

bool QVAssist::checkObjectIsKindOfAssist(const Object& object) const { return clazz_ && clazz_->isInstance(object); }

// Tries the declared type in a fixed order: plain types, then scalar codes, then registered
// classes. A value that suits none of them is dropped, and the property keeps what the new object
// gave it.
void QVAssist::setValueToObject(Object& object, std::string_view key, const Value& value) const {
    if (value.isNilOrNull()) return;
    if (!checkObjectIsKindOfAssist(object)) return;  // the setters know only this class
    auto it = propertyDictionary_.find(key);
    if (it == propertyDictionary_.end()) return;
    const QVProperty& property = *it->second;
    const QVClass::Property* declared = property.declaration;
    if (!declared || !declared->set) return;
    const std::string& type = property.propertyType;

    if (isStaticSetIncludeType(type)) {
        declared->set(object, value);  // as it comes: a number may land in a text property
        return;
    }
    // A nil reading means that the type is no scalar code.
    if (Value reading = scalarReading(type, value); !reading.isNil()) {
        declared->set(object, reading);
        return;
    }
    // The nested object takes its class from the property's type, and its own guard counts it one
    // level deeper. A value other than a dictionary is ignored.
    if (isValuableSetIncludeType(type) && value.isDictionary()) {
        // Nil when that class cannot be made.
        declared->set(object, Value(createObjectByClassName(type, value)));
    }
}

// Counts the keys that name no property; properties the dictionary lacks do not count. With
// properties id and name, {id, name, age} gives 1 and {id} gives 0.
std::size_t QVAssist::getMatchingValueWithDictionary(const Value& dictionary) const {
    return unmatchedKeyCount(dictionary, [this](std::string_view key) {
        return propertyDictionary_.find(key) != propertyDictionary_.end();
    });
}

std::shared_ptr<Object> QVAssist::createClassObjectByValueDictionary(const Value& dictionary) const {
    if (!clazz_) return nullptr;
    AssistDepthGuard guard;
    if (!guard.allowed()) return nullptr;
    std::shared_ptr<Object> object = clazz_->makeInstance();
    // Input that is no dictionary still gives a fresh object, with nothing set.
    if (const Dictionary* entries = dictionary.asDictionary()) {
        for (const auto& [key, value] : *entries) setValueToObject(*object, key, value);
    }
    return object;
}

Value QVAssist::createDictionaryByObject(const Object& object) const {
    if (!checkObjectIsKindOfAssist(object)) return {};  // the getters know only this class
    // Only counts the level here; the counter itself is tested before going into a nested object.
    AssistDepthGuard guard;
    Dictionary result;
    for (const auto& [name, property] : propertyDictionary_) {
        const QVClass::Property* declared = property->declaration;
        Value value = declared && declared->get ? declared->get(object) : Value();
        if (value.isNil()) {
            // A nil value is written as null, so the result has a key for each property in the
            // table.
            result.emplace(name, Value::null());
        } else if (isSupportSetIncludeType(property->propertyType)) {
            // Containers are not walked here: objects inside an array property stay objects in the
            // result.
            result.emplace(name, std::move(value));
        } else {
            // Objects nested deeper than JSON may nest (or a graph that refers back to
            // itself) end in null there.
            Value nested = depth < kAssistMaxDepth ? getDictionaryFromObject(value.asObject()) : Value();
            // Null also stands for a value that is no object and for an object whose class the
            // registry does not know.
            result.emplace(name, nested.isNil() ? Value::null() : std::move(nested));
        }
    }
    return Value(std::move(result));
}

// The description for making objects: null for an unregistered name and also when the setter test
// fails.
std::shared_ptr<QVAssist> QVAssist::assistEncodingWithClassName(std::string_view className) {
    const QVClass* clazz = QVClass::named(className);
    if (!clazz) return nullptr;
    auto assist = std::make_shared<QVAssist>(clazz);
    assist->propertyListParser();
    assist->methodListParser();
    if (!assist->checkPropertySetterMethod()) return nullptr;
    return assist;
}

// The description for reading objects: the setter test is left out, as only getters are called.
std::shared_ptr<QVAssist> QVAssist::assistDecodingWithClassName(std::string_view className) {
    const QVClass* clazz = QVClass::named(className);
    if (!clazz) return nullptr;
    auto assist = std::make_shared<QVAssist>(clazz);
    assist->propertyListParser();
    return assist;
}

// Builds a new description on each call, also for each nested object.
std::shared_ptr<Object> QVAssist::createObjectByClassName(std::string_view className, const Value& dictionary) {
    auto assist = assistEncodingWithClassName(className);
    return assist ? assist->createClassObjectByValueDictionary(dictionary) : nullptr;
}

// Input that is no dictionary counts 0, which would rank as a perfect match, so the container
// walks test for a dictionary before they ask.
std::size_t QVAssist::unmatchedKeyCount(const Value& dictionary,
                                        const std::function<bool(std::string_view)>& isPropertyName) {
    std::size_t unmatched = 0;
    if (const Dictionary* entries = dictionary.asDictionary()) {
        for (const auto& entry : *entries) {
            if (!isPropertyName(entry.first)) ++unmatched;
        }
    }
    return unmatched;
}

// Picks the candidate with the fewest unmatched keys, the earliest among equals. Counts of 3, 1
// and 1 with a threshold of 1 give index 1; with a threshold of 0 they give nothing.
std::optional<std::size_t> QVAssist::mostMatchingIndex(std::size_t candidates,
                                                       const std::function<std::size_t(std::size_t)>& unmatched,
                                                       int threshold) {
    // The comparison is strict, so a candidate with 1000 or more unmatched keys is not chosen,
    // whatever the threshold.
    std::size_t best = 1000;
    std::optional<std::size_t> bestIndex;
    for (std::size_t i = 0; i < candidates; ++i) {
        const std::size_t u = unmatched(i);
        if (u < best) {
            best = u;
            bestIndex = i;
        }
        // Nothing can beat 0, so the remaining candidates are not asked.
        if (u == 0) break;
    }
    // A negative threshold is refused before the cast, which would turn -1 into the largest size_t
    // and let each match through.
    if (!bestIndex || threshold < 0 || best > static_cast<std::size_t>(threshold)) {
        return std::nullopt;
    }
    return bestIndex;
}

std::shared_ptr<QVAssist> QVAssist::getMostMatchingAssistFrom(const AssistSet& assists, const Value& dictionary,
                                                              int threshold) {
    auto index = mostMatchingIndex(
        assists.size(),
        [&](std::size_t i) {
            // A null entry reports 1000, the count that cannot win, so the index returned never
            // points to one.
            return assists[i] ? assists[i]->getMatchingValueWithDictionary(dictionary) : std::size_t{1000};
        },
        threshold);
    return index ? assists[*index] : nullptr;
}

namespace {

// One element of a container, mapped toward objects.
Value assistMapElement(const Value& element, const QVAssist::AssistSet& assists, int threshold) {
    if (element.isDictionary()) {
        if (auto chosen = QVAssist::getMostMatchingAssistFrom(assists, element, threshold)) {
            // From here on the declared property types decide the nested classes; the given
            // descriptions are not used inside the object.
            return Value(chosen->createClassObjectByValueDictionary(element));
        }
        // No description fits within the threshold, so the dictionary stays one, but its values
        // may still become objects.
        return QVAssist::getDictionaryFromDictionary(element, assists, threshold);
    }
    if (element.isArray()) return QVAssist::getArrayFromArray(element, assists, threshold);
    return element;
}

// One element of a container, mapped back from objects.
Value unmapElement(const Value& element, const QVAssist::AssistSet& assists) {
    // Objects are tested first. One that no description accepts stays in the result as it is.
    if (auto object = element.asObject()) {
        if (auto assist = QVAssist::getObjectAssistBy(*object, assists)) {
            return assist->createDictionaryByObject(*object);
        }
        return element;
    }
    if (element.isArray()) return QVAssist::getArrayFromArray(element, assists);
    if (element.isDictionary()) return QVAssist::getDictionaryFromDictionary(element, assists);
    return element;
}

}  // namespace

Value QVAssist::getArrayFromArray(const Value& array, const AssistSet& assists, int threshold) {
    const Array* elements = array.asArray();
    if (!elements) return {};
    AssistDepthGuard guard;
    // Past the cap the input comes back unmapped, so its content is kept rather than lost.
    if (!guard.allowed()) return array;
    Array result;
    result.reserve(elements->size());
    for (const Value& element : *elements) result.push_back(assistMapElement(element, assists, threshold));
    return Value(std::move(result));
}

// Maps the values under unchanged keys. The dictionary passed in is not matched itself; only
// elements inside a container are.
Value QVAssist::getDictionaryFromDictionary(const Value& dictionary, const AssistSet& assists, int threshold) {
    const Dictionary* entries = dictionary.asDictionary();
    if (!entries) return {};
    AssistDepthGuard guard;
    if (!guard.allowed()) return dictionary;
    Dictionary result;
    result.reserve(entries->size());
    // In key order already: each entry goes to the end.
    for (const auto& [key, value] : *entries) result.emplace(key, assistMapElement(value, assists, threshold));
    return Value(std::move(result));
}

// The overloads with a threshold map toward objects and those without one map back, so leaving the
// argument out reverses the direction.
Value QVAssist::getArrayFromArray(const Value& array, const ClassNameSet& classNames, int threshold) {
    AssistSet assists = assistAssistsFor(classNames, true);
    if (assists.empty()) return {};
    return getArrayFromArray(array, assists, threshold);
}

Value QVAssist::getDictionaryFromDictionary(const Value& dictionary, const ClassNameSet& classNames, int threshold) {
    // Asks for the encoding kind, so a class that fails the setter test is dropped here though it
    // could still be read back.
    AssistSet assists = assistAssistsFor(classNames, true);
    if (assists.empty()) return {};
    return getDictionaryFromDictionary(dictionary, assists, threshold);
}

// Goes by the class the registry gives for the object itself, not by the declared type of the
// property that held it.
Value QVAssist::getDictionaryFromObject(const std::shared_ptr<Object>& object) {
    if (!object) return {};
    const QVClass* clazz = QVClass::classOf(*object);
    if (!clazz) return {};
    auto assist = assistDecodingWithClassName(clazz->name());
    return assist ? assist->createDictionaryByObject(*object) : Value();
}

// Order matters where more than one description accepts the object: the first one decides which
// properties are written.
std::shared_ptr<QVAssist> QVAssist::getObjectAssistBy(const Object& object, const AssistSet& assists) {
    for (const auto& assist : assists) {
        if (assist && assist->checkObjectIsKindOfAssist(object)) return assist;
    }
    return nullptr;
}

// The way back from objects, with the same depth rule as the way there; no threshold is needed,
// since an object is matched by its class and not by its keys.
Value QVAssist::getArrayFromArray(const Value& array, const AssistSet& assists) {
    const Array* elements = array.asArray();
    if (!elements) return {};
    AssistDepthGuard guard;
    if (!guard.allowed()) return array;
    Array result;
    result.reserve(elements->size());
    for (const Value& element : *elements) result.push_back(unmapElement(element, assists));
    return Value(std::move(result));
}

// Keys stay as they are and the values are mapped back, through nested containers as well.
Value QVAssist::getDictionaryFromDictionary(const Value& dictionary, const AssistSet& assists) {
    const Dictionary* entries = dictionary.asDictionary();
    if (!entries) return {};
    AssistDepthGuard guard;
    if (!guard.allowed()) return dictionary;
    Dictionary result;
    result.reserve(entries->size());
    // In key order already: each entry goes to the end.
    for (const auto& [key, value] : *entries) result.emplace(key, unmapElement(value, assists));
    return Value(std::move(result));
}

Value QVAssist::getArrayFromArray(const Value& array, const ClassNameSet& classNames) {
    AssistSet assists = assistAssistsFor(classNames, false);
    // Nil when none of the names is registered, even if the array holds no objects and could have
    // been copied as it is.
    if (assists.empty()) return {};
    return getArrayFromArray(array, assists);
}

Value QVAssist::getDictionaryFromDictionary(const Value& dictionary, const ClassNameSet& classNames) {
    // The decoding kind, so classes without setters of their own can be written out too.
    AssistSet assists = assistAssistsFor(classNames, false);
    if (assists.empty()) return {};
    return getDictionaryFromDictionary(dictionary, assists);
}
