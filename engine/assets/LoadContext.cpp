/*
 * Holds the parts of description loading that need the scene and game objects: error lines, path
 * lookup, and the codecs for colours and object references. An object reference is read in two
 * steps: Read stores the path in a deferred function, and ResolvePath is called when that function
 * runs.
 */
#include "engine/assets/LoadContext.h"

#include "engine/assets/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace figura::engine {

void LoadContext::Error(std::string_view what) const {
    if (field.empty()) Log::Warn("{}: {}", file, what);
    else Log::Warn("{}: {}: {}", file, field, what);
}

GameObject* LoadContext::ResolvePath(std::string_view path) const {
    // "/A/B" is searched as "A/B" from the scene, whatever root is.
    if (!path.empty() && path.front() == '/') return scene.FindPath(path.substr(1));
    if (path.empty() || path == ".") return root;
    // Without a root, a relative path is searched from the scene instead.
    return root ? root->FindPath(path) : scene.FindPath(path);
}

bool FieldCodec<Color>::Read(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            try {
                const unsigned long n = std::stoul(s.substr(1), nullptr, 16);
                const bool hasAlpha = s.size() == 9;
                // With alpha, the colour sits above the lowest byte: "#ff800040" gives rgb ff8000
                // and alpha 40, so about (1, 0.5, 0, 0.25).
                const unsigned long rgb = hasAlpha ? n >> 8 : n;
                v = Color{((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
                          hasAlpha ? (n & 0xff) / 255.0f : 1.0f};
                return true;
            } catch (...) {
            }
        }
        return ctx.Error("expected a colour \"#rrggbb[aa]\""), false;
    }
    if (!j.is_array() || j.size() < 3) return ctx.Error("expected a colour [r, g, b, a]"), false;
    // Alpha stays 1 when only three channels are given, and v is not touched until every channel
    // used has passed.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size() && i < 4; ++i) {
        if (!j[i].is_number()) return ctx.Error("colour channels must be numbers"), false;
        c[i] = j[i].get<float>();
    }
    v = Color{c[0], c[1], c[2], c[3]};
    return true;
}

bool FieldCodec<ObjectRef>::Read(const Json& j, ObjectRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected an object path"), false;
    std::string path = j.get<std::string>();
    std::string field = ctx.field;
    // The object may come later in the description, so the lookup waits until the fix-ups run.
    ctx.Defer([&v, &ctx, path, field] {
        GameObject* o = ctx.ResolvePath(path);
        if (!o) {
            LoadContext tmp{ctx.scene, ctx.registry, ctx.assets, ctx.file, ctx.root, field, {}};
            tmp.Error("no object \"" + path + "\"");
            return;
        }
        v = o->Ref();
    });
    return true;
}

Json FieldCodec<ObjectRef>::Write(const ObjectRef& v) {
    GameObject* o = v.Get();
    return o ? Json(o->Path()) : Json(nullptr);
}

} // namespace figura::engine
