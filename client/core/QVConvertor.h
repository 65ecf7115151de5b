#pragma once
// The object mapper's entry points: JSON text and containers in and out, and containers
// mapped onto model classes by name (see QVAssist for the rules, QVClass for how a class
// makes itself known). Failures answer nil / nullopt; callers test the result.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"

class QVConvertor {
  public:
    // Candidate classes; repeated names count once and their order is not kept. An empty
    // list, or an empty first name, names none.
    using ClassNames = std::vector<std::string>;

    // The array or dictionary the text holds; nil for invalid JSON or another top level.
    static foundation::Value getArrayOrDictionaryFromJSON(std::string_view json);
    // Compact JSON of an array or dictionary (sets inside written as arrays); nullopt when
    // the container holds anything JSON cannot express.
    static std::optional<std::string> getJSONFromArrayOrDictionary(const foundation::Value& container);
    // Sets inside arrays and dictionaries, at any depth, turned into arrays.
    static foundation::Value convertNSSetToArrayInArrayOrDictionary(const foundation::Value& value);

    // One object of the named class filled from the dictionary (no threshold); null for an
    // unknown class or one that cannot be made.
    static std::shared_ptr<foundation::Object> createObjectByClassName(std::string_view className,
                                                                       const foundation::Value& dictionary);
    // The same from JSON text whose top level is an object.
    static std::shared_ptr<foundation::Object> createObjectByClassNameFromJSON(std::string_view className,
                                                                               std::string_view json);

    // An array mapped with the named candidates. Nil for a missing array, no names, or no
    // usable class among them. A negative threshold counts as 0.
    static foundation::Value getArrayFromArray(const foundation::Value& array, int threshold,
                                               const ClassNames& classNames);
    static foundation::Value getArrayFromJSON(std::string_view json, int threshold, const ClassNames& classNames);
    static foundation::Value getDictionaryFromJSON(std::string_view json, int threshold, const ClassNames& classNames);
    // One of the two above, by the top level of the text.
    static foundation::Value getArrayOrDictionaryFromJSON(std::string_view json, int threshold,
                                                          const ClassNames& classNames);

    static std::optional<std::string> getJSONFromObject(const std::shared_ptr<foundation::Object>& object);
    // Objects of the named classes, at any depth, written as their dictionaries.
    static std::optional<std::string> getJSONFromArray(const foundation::Value& array, const ClassNames& classNames);
    static std::optional<std::string> getJSONFromDictionary(const foundation::Value& dictionary,
                                                            const ClassNames& classNames);
};
