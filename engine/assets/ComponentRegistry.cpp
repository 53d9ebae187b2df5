/*
 * Looks up registered component types by name or by C++ type. A miss gives null in each lookup, so
 * callers test the result.
 */
#include "engine/assets/ComponentRegistry.h"

namespace figura::engine {

const ComponentTypeInfo* ComponentRegistry::FindByType(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second.get();
}

const ComponentTypeInfo* FindTypeInfo(const ComponentRegistry& registry, std::type_index type) {
    return registry.FindByType(type);
}

const ComponentTypeInfo* ComponentRegistry::TypeOf(const Component& c) const {
    // typeid gives the run-time class, so an unregistered subclass yields null even when its base
    // is registered.
    auto it = byType.find(std::type_index(typeid(c)));
    return it == byType.end() ? nullptr : it->second;
}

} // namespace figura::engine
