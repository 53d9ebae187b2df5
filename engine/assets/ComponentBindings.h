#pragma once

#include "engine/assets/EventArg.h"
#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace figura::engine {

class ComponentRegistry;
struct ComponentTypeInfo;

/// The registered type info for a C++ type, or null (defined with the registry).
const ComponentTypeInfo* FindTypeInfo(const ComponentRegistry& registry, std::type_index type);

using Invoker = void (*)(Component&, const EventArg&);

/// A public operation that configured event lists may call.
struct OperationBinding {
    std::string name;
    ArgKind arg = ArgKind::None;
    Invoker invoke = nullptr;
};

/// A named field: configured ones are read from descriptions; every field can be written out for inspection.
struct FieldBinding {
    std::string name;
    bool configured = true;
    bool (*read)(Component&, const Json&, LoadContext&) = nullptr;
    Json (*write)(const Component&) = nullptr;
};

/// Everything the registry knows about one component type.
struct ComponentTypeInfo {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    Component* (*find)(const GameObject&) = nullptr; ///< first component of this type (or derived) on an object
    bool (*is)(const Component&) = nullptr;
    std::vector<FieldBinding> fields;
    std::vector<OperationBinding> operations;

    [[nodiscard]] const FieldBinding* Field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    [[nodiscard]] const OperationBinding* Operation(std::string_view n) const {
        for (const auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

namespace detail {

template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <class M> struct MethodOf;
template <class C> struct MethodOf<void (C::*)()> {
    using Class = C;
    static constexpr ArgKind KIND = ArgKind::None;
};
template <class C, class A> struct MethodOf<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
    static constexpr ArgKind KIND = std::is_same_v<Arg, bool>          ? ArgKind::Bool
                                    : std::is_same_v<Arg, int>         ? ArgKind::Int
                                    : std::is_same_v<Arg, float>       ? ArgKind::Float
                                    : std::is_same_v<Arg, std::string> ? ArgKind::String
                                                                       : ArgKind::Object;
};

} // namespace detail

/// The builder each component's RegisterBindings receives: names live in one place per class.
template <class T> class ComponentBindings {
public:
    ComponentBindings(ComponentTypeInfo& info, const ComponentRegistry& registry) : info(info), registry(registry) {}

    /// A configured field, read from descriptions.
    template <auto Member> ComponentBindings& Field(std::string_view name) {
        AddField<Member>(name, true);
        return *this;
    }
    /// A run-time field, only written out for inspection.
    template <auto Member> ComponentBindings& State(std::string_view name) {
        AddField<Member>(name, false);
        return *this;
    }
    /// A public operation callable from configured event lists: void(), void(bool|int|float|std::string|GameObject*).
    template <auto Method> ComponentBindings& Operation(std::string_view name) {
        using M = detail::MethodOf<decltype(Method)>;
        OperationBinding b;
        b.name = std::string(name);
        b.arg = M::KIND;
        b.invoke = [](Component& c, const EventArg& a) {
            auto& self = static_cast<typename M::Class&>(static_cast<T&>(c));
            if constexpr (M::KIND == ArgKind::None) {
                (void)a;
                (self.*Method)();
            } else if constexpr (M::KIND == ArgKind::Bool) (self.*Method)(a.b);
            else if constexpr (M::KIND == ArgKind::Int) (self.*Method)(a.i);
            else if constexpr (M::KIND == ArgKind::Float) (self.*Method)(a.f);
            else if constexpr (M::KIND == ArgKind::String) (self.*Method)(a.s);
            else (self.*Method)(a.obj.Get());
        };
        Replace(info.operations, std::move(b));
        return *this;
    }
    /// Takes over every field and operation of an already registered base class.
    template <class Base> ComponentBindings& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        if (const ComponentTypeInfo* base = FindTypeInfo(registry, std::type_index(typeid(Base)))) {
            for (const auto& f : base->fields) Replace(info.fields, f);
            for (const auto& o : base->operations) Replace(info.operations, o);
        }
        return *this;
    }

private:
    template <auto Member> void AddField(std::string_view name, bool configured) {
        using V = typename detail::MemberOf<decltype(Member)>::Value;
        FieldBinding f;
        f.name = std::string(name);
        f.configured = configured;
        f.read = [](Component& c, const Json& j, LoadContext& ctx) {
            return FieldCodec<V>::Read(j, static_cast<T&>(c).*Member, ctx);
        };
        f.write = [](const Component& c) -> Json { return FieldCodec<V>::Write(static_cast<const T&>(c).*Member); };
        Replace(info.fields, std::move(f));
    }
    template <class B> static void Replace(std::vector<B>& list, B b) {
        for (auto& e : list)
            if (e.name == b.name) {
                e = std::move(b);
                return;
            }
        list.push_back(std::move(b));
    }

    ComponentTypeInfo& info;
    const ComponentRegistry& registry;
};

} // namespace figura::engine
