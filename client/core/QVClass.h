#pragma once
// Class metadata for the object mapper (QVAssist, QVConvertor). What the original read
// from the runtime by introspection, each mapped model class declares here once, next to
// the class: its name, how to make one, and the properties the class itself declares
// (name, type code, setter, whether the setter is the class's own).
//
//     // GGShareTopicsItem.h, after the class:
//     inline const QVClass& kGGShareTopicsItemClass =
//         QVClass::registerClass(GGShareTopicsItem::describeClass());
//
//     // GGShareTopicsItem.cpp
//     QVClass GGShareTopicsItem::describeClass() {
//         return QVClass::Builder<GGShareTopicsItem>("GGShareTopicsItem")
//             .property("id", "NSString", &GGShareTopicsItem::id)
//             .property("time", "NSNumber", &GGShareTopicsItem::time)
//             .build();
//     }
//
// Registering from the header makes the class known by name in every program that can
// use its objects.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"

class QVClass {
  public:
    // The mapper hands scalar properties the reading of their kind already made (a bool
    // for "c", an integer for "i" ...); object properties get the value as it comes.
    using Setter = std::function<void(foundation::Object&, const foundation::Value&)>;
    // Scalars answer numbers; absent objects answer nil.
    using Getter = std::function<foundation::Value(const foundation::Object&)>;

    struct Property {
        std::string name;
        // A class name ("NSString", "NSArray", a model class), "@" for an untyped object,
        // or a scalar code: "c" "i" "I" "f" "q" "Q" "s" "S" "d" "D" "l" "L".
        std::string type;
        // The setter named in the declaration; empty for the default ("setName:").
        std::string customSetterName;
        bool readOnly = false;
        // False when the setter is not implemented by the class itself (inherited, or
        // resolved at run time): the mapper refuses to make such a class.
        bool ownSetter = true;
        Setter set;
        Getter get;
    };

    template <class T>
    class Builder;

    const std::string& name() const { return name_; }
    const std::vector<Property>& properties() const { return properties_; }
    std::shared_ptr<foundation::Object> makeInstance() const { return make_(); }
    // True for an instance of this class or of a subclass.
    bool isInstance(const foundation::Object& object) const { return isInstance_(object); }

    // Keeps the description for the life of the process; a name registered twice keeps
    // the first description.
    static const QVClass& registerClass(QVClass description);
    static const QVClass* named(std::string_view name);
    // The registered class of the object's own dynamic type, if any.
    static const QVClass* classOf(const foundation::Object& object);

  private:
    QVClass() = default;

    std::string name_;
    std::type_index type_ = typeid(void);
    std::function<std::shared_ptr<foundation::Object>()> make_;
    std::function<bool(const foundation::Object&)> isInstance_;
    std::vector<Property> properties_;
};

namespace qvclass_detail {

template <class S>
constexpr const char* scalarCode() {
    if constexpr (std::is_same_v<S, bool>) return "c";
    else if constexpr (std::is_same_v<S, int>) return "i";
    else if constexpr (std::is_same_v<S, unsigned>) return "I";
    else if constexpr (std::is_same_v<S, float>) return "f";
    else if constexpr (std::is_same_v<S, long long>) return "q";
    else if constexpr (std::is_same_v<S, unsigned long long>) return "Q";
    else if constexpr (std::is_same_v<S, short>) return "s";
    else if constexpr (std::is_same_v<S, unsigned short>) return "S";
    else if constexpr (std::is_same_v<S, double>) return "d";
    else if constexpr (std::is_same_v<S, long>) return "l";
    else if constexpr (std::is_same_v<S, unsigned long>) return "L";
    else return nullptr;
}

template <class S>
concept Scalar = (scalarCode<S>() != nullptr);

template <class S>
S scalarFrom(const foundation::Value& v) {
    if constexpr (std::is_same_v<S, bool>) return v.boolValue();
    else if constexpr (std::is_floating_point_v<S>) return static_cast<S>(v.doubleValue());
    else return static_cast<S>(v.integerValue());
}

}  // namespace qvclass_detail

template <class T>
class QVClass::Builder {
  public:
    explicit Builder(std::string name) {
        c_.name_ = std::move(name);
        c_.type_ = typeid(T);
        c_.make_ = [] { return std::static_pointer_cast<foundation::Object>(std::make_shared<T>()); };
        c_.isInstance_ = [](const foundation::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    }

    // An object property kept as it comes ("NSString", "NSNumber", "NSArray", "@" ...).
    Builder& property(std::string name, std::string type, foundation::Value T::*member) {
        return add(
            std::move(name), std::move(type),
            [member](foundation::Object& o, const foundation::Value& v) { static_cast<T&>(o).*member = v; },
            [member](const foundation::Object& o) { return static_cast<const T&>(o).*member; });
    }

    // A property typed with a model class.
    template <class U>
    requires std::derived_from<U, foundation::Object> Builder& property(std::string name, std::string className,
                                                                        std::shared_ptr<U> T::*member) {
        return add(
            std::move(name), std::move(className),
            [member](foundation::Object& o, const foundation::Value& v) { static_cast<T&>(o).*member = v.as<U>(); },
            [member](const foundation::Object& o) { return foundation::Value(static_cast<const T&>(o).*member); });
    }

    // A scalar property; its type code follows from the member's type.
    template <qvclass_detail::Scalar S>
    Builder& property(std::string name, S T::*member) {
        return add(
            std::move(name), qvclass_detail::scalarCode<S>(),
            [member](foundation::Object& o, const foundation::Value& v) {
                static_cast<T&>(o).*member = qvclass_detail::scalarFrom<S>(v);
            },
            [member](const foundation::Object& o) { return foundation::Value(static_cast<const T&>(o).*member); });
    }

    // A property with its own setter and getter (a setter that converts what it gets).
    Builder& property(std::string name, std::string type, std::function<void(T&, const foundation::Value&)> set,
                      std::function<foundation::Value(const T&)> get) {
        return add(
            std::move(name), std::move(type),
            [set = std::move(set)](foundation::Object& o, const foundation::Value& v) { set(static_cast<T&>(o), v); },
            [get = std::move(get)](const foundation::Object& o) { return get(static_cast<const T&>(o)); });
    }

    // A declared read-only property: the mapper never sets it, and never reads it back.
    Builder& readOnlyProperty(std::string name, std::string type, std::function<foundation::Value(const T&)> get) {
        add(std::move(name), std::move(type), nullptr,
            [get = std::move(get)](const foundation::Object& o) { return get(static_cast<const T&>(o)); });
        c_.properties_.back().readOnly = true;
        return *this;
    }

    // Modifiers of the property declared last.
    Builder& setterNamed(std::string selector) {
        if (!c_.properties_.empty()) c_.properties_.back().customSetterName = std::move(selector);
        return *this;
    }
    Builder& setterNotOwn() {
        if (!c_.properties_.empty()) c_.properties_.back().ownSetter = false;
        return *this;
    }

    QVClass build() { return std::move(c_); }

  private:
    Builder& add(std::string name, std::string type, Setter set, Getter get) {
        Property p;
        p.name = std::move(name);
        p.type = std::move(type);
        p.set = std::move(set);
        p.get = std::move(get);
        c_.properties_.push_back(std::move(p));
        return *this;
    }

    QVClass c_;
};
