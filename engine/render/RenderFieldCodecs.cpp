/*
 * Converts sorting layers and sprite references between JSON and component fields. Read reports a
 * wrong type through the load context and returns false, leaving the field as it was; Write
 * chooses a form that Read accepts.
 */
#include "engine/render/RenderFieldCodecs.h"

#include "engine/assets/Assets.h"

namespace figura::engine {

bool FieldCodec<SortingLayer>::Read(const Json& j, SortingLayer& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // Any integer is taken as it is, with no need for a named layer.
        v.value = j.get<int>();
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected a sorting layer name"), false;
    auto layer = SortingLayer::FromName(j.get<std::string>());
    if (!layer) return ctx.Error("unknown sorting layer \"" + j.get<std::string>() + "\""), false;
    v = *layer;
    return true;
}

Json FieldCodec<SortingLayer>::Write(const SortingLayer& v) {
    const std::string_view name = v.Name();
    // A value without a name of its own is written as its number, which keeps the exact layer.
    if (name == "Custom") return v.value;
    return std::string(name);
}

bool FieldCodec<std::shared_ptr<const Sprite>>::Read(const Json& j, std::shared_ptr<const Sprite>& v,
                                                     LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected a sprite path"), false;
    if (!ctx.assets) return ctx.Error("no asset store to load sprites from"), false;
    v = ctx.assets->Load<Sprite>(j.get<std::string>());
    return v != nullptr;
}

Json FieldCodec<std::shared_ptr<const Sprite>>::Write(const std::shared_ptr<const Sprite>& v) {
    if (!v) return nullptr;
    // The name holds the resource path that LoadSprite stored, so it can be loaded again.
    return v->name;
}

} // namespace figura::engine
