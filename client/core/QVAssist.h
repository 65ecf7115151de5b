#pragma once
// The object mapper's description of one model class, and the mapping algorithms between
// JSON containers and model objects. Dictionary keys map to properties of the same name;
// given candidate classes, each dictionary becomes an object of the candidate whose
// properties leave the fewest of its keys unmatched, within a threshold.
//
// Descriptions are read from the class registry (QVClass) afresh for every call.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/QVClass.h"
#include "core/QVProperty.h"
#include "foundation/ValueDecl.h"

class QVAssist : public foundation::Object {
  public:
    // Candidates in the order they are tried.
    using AssistSet = std::vector<std::shared_ptr<QVAssist>>;
    // Class names; sorted, so candidates made from names are tried in name order.
    using ClassNameSet = std::set<std::string, std::less<>>;
    using PropertyDictionary = std::map<std::string, std::shared_ptr<QVProperty>, std::less<>>;

    // initWithClass: the sets are made; the property table and method set stay empty
    // until parsed.
    explicit QVAssist(const QVClass* clazz);

    const QVClass* clazz() const { return clazz_; }
    const std::string& clazzName() const { return clazzName_; }
    const PropertyDictionary& propertyDictionary() const { return propertyDictionary_; }
    const std::set<std::string, std::less<>>& methodSet() const { return methodSet_; }

    void constructStaticSet();
    void constructSupportSet();
    // The writable properties the class itself declares.
    void propertyListParser();
    // The operations the class itself implements (its own setters).
    void methodListParser();
    // True when every recorded setter is one of the class's own operations.
    bool checkPropertySetterMethod() const;
    // One property set from one value; null values and unknown keys are skipped.
    void setValueToObject(foundation::Object& object, std::string_view key, const foundation::Value& value) const;
    bool isStaticSetIncludeType(std::string_view type) const;
    bool isSupportSetIncludeType(std::string_view type) const;
    // True when a class of that name is known.
    bool isValuableSetIncludeType(std::string_view type) const;
    // The number of the dictionary's keys that are no property name.
    std::size_t getMatchingValueWithDictionary(const foundation::Value& dictionary) const;
    std::shared_ptr<foundation::Object> createClassObjectByValueDictionary(const foundation::Value& dictionary) const;
    bool checkObjectIsKindOfAssist(const foundation::Object& object) const;
    // Property name -> value; absent values as null, model-typed values as dictionaries.
    // Nil for an object of another class.
    foundation::Value createDictionaryByObject(const foundation::Object& object) const;

    // Description for making objects: nil for an unknown class or one whose setters are
    // not all its own.
    static std::shared_ptr<QVAssist> assistEncodingWithClassName(std::string_view className);
    // Description for reading objects: the class must be known; setters are not checked.
    static std::shared_ptr<QVAssist> assistDecodingWithClassName(std::string_view className);
    static std::shared_ptr<foundation::Object> createObjectByClassName(std::string_view className,
                                                                       const foundation::Value& dictionary);

    // The class choice: the first candidate with the fewest unmatched keys, when that
    // number is at most the threshold.
    static std::shared_ptr<QVAssist> getMostMatchingAssistFrom(const AssistSet& assists,
                                                               const foundation::Value& dictionary, int threshold);
    // The same rule for any kind of candidate (the entity store uses it too): `unmatched(i)`
    // answers candidate i's count; candidates are tried in index order.
    static std::optional<std::size_t> mostMatchingIndex(std::size_t candidates,
                                                        const std::function<std::size_t(std::size_t)>& unmatched,
                                                        int threshold);
    // The number of the dictionary's keys for which `isPropertyName` answers false.
    static std::size_t unmatchedKeyCount(const foundation::Value& dictionary,
                                         const std::function<bool(std::string_view)>& isPropertyName);

    // Containers to objects: dictionaries become objects of the chosen candidate, or stay
    // dictionaries with their values mapped; arrays are mapped in turn; the rest is kept.
    static foundation::Value getArrayFromArray(const foundation::Value& array, const AssistSet& assists, int threshold);
    static foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary, const AssistSet& assists,
                                                         int threshold);
    // The same with the descriptions of the names (unusable names dropped); nil when
    // none is left.
    static foundation::Value getArrayFromArray(const foundation::Value& array, const ClassNameSet& classNames,
                                               int threshold);
    static foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary,
                                                         const ClassNameSet& classNames, int threshold);

    // Objects back to containers.
    static foundation::Value getDictionaryFromObject(const std::shared_ptr<foundation::Object>& object);
    static std::shared_ptr<QVAssist> getObjectAssistBy(const foundation::Object& object, const AssistSet& assists);
    static foundation::Value getArrayFromArray(const foundation::Value& array, const AssistSet& assists);
    static foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary, const AssistSet& assists);
    static foundation::Value getArrayFromArray(const foundation::Value& array, const ClassNameSet& classNames);
    static foundation::Value getDictionaryFromDictionary(const foundation::Value& dictionary,
                                                         const ClassNameSet& classNames);

    // The setter name a property gets when its declaration names none: "setTitle:".
    static std::string defaultSetterName(std::string_view propertyName);

  private:
    const QVClass* clazz_ = nullptr;
    std::string clazzName_;
    PropertyDictionary propertyDictionary_;
    std::set<std::string, std::less<>> methodSet_;
    std::set<std::string, std::less<>> staticSet_;
    std::set<std::string, std::less<>> supportSet_;
};
