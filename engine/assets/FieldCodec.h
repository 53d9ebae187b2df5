/*
 * Converts field values between JSON and C++ types, with the codec picked at compile time from the
 * field's type. Read reports unsuitable input through the context and returns false; for single
 * values the old value then stands, which is how defaults survive. References may name objects
 * that are not built yet, so their Read keeps the field's address and queues a fix-up: the field
 * and the context must stay in place until the fix-ups have run. Lists hand each element to the
 * codec of its own type and so can nest.
 */
#pragma once

#include "engine/assets/LoadContext.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace figura::engine {

using Json = nlohmann::json;

/// How a configured field reads from a description and writes back to JSON (for inspection). Specialise
/// for new field types: `static bool Read(const Json&, T&, LoadContext&)` and `static Json Write(const T&)`.
template <class T, class Enable = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext& ctx) {
        // Whole numbers count as well: 0 is false, 1 or -5 is true. A value written as 1.0 is
        // parsed as a floating-point number and refused.
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<long long>() != 0;
        else return ctx.Error("expected a boolean"), false;
        return true;
    }
    static Json Write(bool v) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Error("expected a whole number"), false;
        const double d = j.get<double>();
        // The range test has to precede the cast, since converting an out-of-range double to an
        // integer is undefined. For uint8_t, 300 is refused and 255 passes.
        if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d > static_cast<double>(std::numeric_limits<T>::max()))
            return ctx.Error("number out of range"), false;
        v = static_cast<T>(d);
        return true;
    }
    static Json Write(T v) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Error("expected a number"), false;
        const double d = j.get<double>();
        if (!std::isfinite(d)) return ctx.Error("number is not finite"), false;
        v = static_cast<T>(d);
        return true;
    }
    static Json Write(T v) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_number_integer()) return ctx.Error("expected an enumeration number"), false;
        // Enumerations travel as their number in both directions, so renumbering the enumerators
        // changes what existing descriptions mean.
        v = static_cast<T>(j.get<long long>());
        return true;
    }
    static Json Write(T v) { return static_cast<long long>(v); }
};

template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Error("expected a text"), false;
        v = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <> struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& v, LoadContext& ctx) {
        // The size is tested before the elements are touched. Further elements are ignored, so [1,
        // 2, 9] reads as (1, 2).
        if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number())
            return ctx.Error("expected [x, y]"), false;
        const Vec2 r{j[0].get<float>(), j[1].get<float>()};
        // The check runs on a temporary, so a refused position leaves v as it was.
        if (!IsFinite(r)) return ctx.Error("position is not finite"), false;
        v = r;
        return true;
    }
    static Json Write(Vec2 v) { return Json::array({v.x, v.y}); }
};

template <> struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& v, LoadContext& ctx);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <> struct FieldCodec<ObjectRef> {
    static bool Read(const Json& j, ObjectRef& v, LoadContext& ctx);
    static Json Write(const ObjectRef& v);
};

/// A component reference is written as the path of its object; the component is the first of type T there.
template <class T> struct FieldCodec<ComponentRef<T>> {
    static bool Read(const Json& j, ComponentRef<T>& v, LoadContext& ctx) {
        // An explicit null clears the reference at once and needs no fix-up.
        if (j.is_null()) {
            v = {};
            return true;
        }
        if (!j.is_string()) return ctx.Error("expected an object path"), false;
        std::string path = j.get<std::string>();
        std::string field = ctx.field;
        // path and field are captured by value because ctx.field changes with the next field read;
        // v and ctx are captured by reference. True is returned before the path is known to
        // resolve, so a bad path shows up only as a log line.
        ctx.Defer([&v, &ctx, path, field] {
            GameObject* o = ctx.ResolvePath(path);
            T* c = o ? o->GetComponent<T>() : nullptr;
            if (!c) {
                // Reports under the field name saved at reading time, and tells a missing object
                // from one that lacks the component. In both cases v keeps its former value.
                LoadContext tmp{ctx.scene, ctx.registry, ctx.assets, ctx.file, ctx.root, field, {}};
                tmp.Error(o ? "object \"" + path + "\" has no such component" : "no object \"" + path + "\"");
                return;
            }
            v = ComponentRef<T>(c);
        });
        return true;
    }
    static Json Write(const ComponentRef<T>& v) { return FieldCodec<ObjectRef>::Write(v.Object()); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Error("expected a list"), false;
        // references defer writes into the elements, so the list is sized once and never reallocated
        std::vector<T> out(j.size());
        const std::string base = ctx.field;
        // The old content is replaced before any element is read, so the addresses kept by
        // deferred reads belong to v itself.
        v = std::move(out);
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            // Read stands on the left of && so that it still runs after an earlier failure. With
            // [1, "x", 3] for integers, the middle element stays 0, the others are stored and the
            // result is false.
            ok = FieldCodec<T>::Read(j[i], v[i], ctx) && ok;
        }
        // The caller's field name is put back, since the loop has overwritten it with element
        // names.
        ctx.field = base;
        return ok;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

/// A field holding a pointer-free value that can only be read for inspection.
template <class T>
concept HasFieldCodec = requires(const Json& j, T& v, LoadContext& c) {
    { FieldCodec<T>::Read(j, v, c) } -> std::same_as<bool>;
};

} // namespace figura::engine
