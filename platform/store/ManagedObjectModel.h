#pragma once
// A data model of the entity store: a set of entities. Models are resources of the app
// known by name (what a compiled model file is on the platform); a model is registered
// once under its name and loaded by it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/EntityDescription.h"

namespace store {

class ManagedObjectModel {
  public:
    // Checks the model: entity and attribute names are identifiers, unique, and every
    // to-one destination is an entity of the model. Null when it is not a usable model.
    static std::shared_ptr<const ManagedObjectModel> make(std::vector<EntityDescription> entities);

    std::shared_ptr<const EntityDescription> entityNamed(std::string_view name) const;
    const std::vector<std::shared_ptr<const EntityDescription>>& entities() const { return entities_; }

    // The app's models by name. Registering a name again replaces the model.
    static void registerModel(std::string name, std::shared_ptr<const ManagedObjectModel> model);
    static std::shared_ptr<const ManagedObjectModel> modelNamed(std::string_view name);

    // Name of the key column of every entity's table; no attribute may take it.
    static constexpr std::string_view kPrimaryKeyColumn = "Z_PK";

  private:
    ManagedObjectModel() = default;
    std::vector<std::shared_ptr<const EntityDescription>> entities_;
};

}  // namespace store
