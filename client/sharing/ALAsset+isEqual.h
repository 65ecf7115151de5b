#pragma once
// Photo-library assets compared by the address of their default representation, so two
// handles of the same photo count as the same asset.

#include <string>

#include "foundation/ValueDecl.h"
#include "services/Asset.h"

// The URL of the asset's default representation.
std::string defaultURL(const services::Asset& asset);

// True only when `other` is a library asset with the same default URL.
bool isEqual(const services::Asset& asset, const foundation::Object* other);
