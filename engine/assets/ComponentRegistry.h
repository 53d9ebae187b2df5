#pragma once

#include "engine/assets/ComponentBindings.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace figura::engine {

/// Component types by name, with their configured fields and bindable operations. Made at start-up and
/// passed in (tests make their own); never a global.
class ComponentRegistry {
public:
    /// Registers T under `name`. T may define `static void RegisterBindings(ComponentBindings<T>&)`.
    template <class T> void Register(std::string_view name) {
        auto info = std::make_unique<ComponentTypeInfo>();
        info->name = std::string(name);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        info->find = [](const GameObject& o) -> Component* { return o.GetComponent<T>(); };
        info->is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ComponentBindings<T> b(*info, *this);
        if constexpr (requires { T::RegisterBindings(b); }) T::RegisterBindings(b);
        byType[std::type_index(typeid(T))] = info.get();
        byName[info->name] = std::move(info);
    }

    [[nodiscard]] const ComponentTypeInfo* Find(std::string_view name) const;
    template <class T> [[nodiscard]] const ComponentTypeInfo* Find() const {
        auto it = byType.find(std::type_index(typeid(T)));
        return it == byType.end() ? nullptr : it->second;
    }
    [[nodiscard]] const ComponentTypeInfo* FindByType(std::type_index type) const;
    /// The registered type of this exact component, or null.
    [[nodiscard]] const ComponentTypeInfo* TypeOf(const Component& c) const;
    /// All types, sorted by name.
    [[nodiscard]] const std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>>& Types() const {
        return byName;
    }

private:
    std::map<std::string, std::unique_ptr<ComponentTypeInfo>, std::less<>> byName;
    std::map<std::type_index, ComponentTypeInfo*> byType;
};

} // namespace figura::engine
