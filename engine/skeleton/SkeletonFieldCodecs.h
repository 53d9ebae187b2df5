/*
 * Converts a skeleton outline to and from a JSON object, leaving each value to the codec of its
 * type.
 */
#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/skeleton/SkeletonPlayer.h"

namespace figura::engine {

/// An outline is written as {"enabled": false, "color": "#ffffff", "width": 3}; every key optional.
template <> struct FieldCodec<SkeletonOutline> {
    static bool Read(const Json& j, SkeletonOutline& v, LoadContext& ctx) {
        if (!j.is_object()) return ctx.Error("expected {\"enabled\", \"color\", \"width\"}"), false;
        bool ok = true;
        // Read stands before `&& ok`, so later keys are still read after one has failed and can
        // report their own errors. An absent key leaves its field unchanged.
        if (j.contains("enabled")) ok = FieldCodec<bool>::Read(j["enabled"], v.enabled, ctx) && ok;
        if (j.contains("color")) ok = FieldCodec<Color>::Read(j["color"], v.color, ctx) && ok;
        if (j.contains("width")) ok = FieldCodec<float>::Read(j["width"], v.width, ctx) && ok;
        return ok;
    }
    static Json Write(const SkeletonOutline& v) {
        return Json{{"enabled", v.enabled}, {"color", FieldCodec<Color>::Write(v.color)}, {"width", v.width}};
    }
};

} // namespace figura::engine
