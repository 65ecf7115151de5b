#pragma once
// One entity of a data model of the entity store: its name (also the name of the class
// whose objects stand for it) and its attributes. A to-one relationship is an attribute
// whose value is another entity's object.

#include <string>
#include <string_view>
#include <vector>

namespace store {

class EntityDescription {
  public:
    enum class Type { Integer, Double, Boolean, String, Date, Binary, ToOne };

    struct Attribute {
        std::string name;
        Type type = Type::String;
        // For ToOne: the entity of the related object.
        std::string destination = {};
    };

    EntityDescription(std::string name, std::vector<Attribute> attributes)
        : name_(std::move(name)), attributes_(std::move(attributes)) {}

    const std::string& name() const { return name_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    const Attribute* attributeNamed(std::string_view name) const {
        for (const auto& a : attributes_)
            if (a.name == name) return &a;
        return nullptr;
    }

  private:
    std::string name_;
    std::vector<Attribute> attributes_;
};

}  // namespace store
