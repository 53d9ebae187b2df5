/*
 * Builds a tree of game objects from a JSON description. Build sets up one load context and lets
 * Builder walk the description depth first: each object is created, given its common properties
 * and components, and then its children. Reference fields only queue fix-ups on the way; Build
 * runs them when the tree is complete and wakes the objects last. An "instance" entry loads
 * another description with a context of its own and then lays its own values over the result.
 * Faulty parts are logged and skipped, so a tree can come back incomplete.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace figura::engine {

namespace {

// Ends the recursion of a description that contains an instance of itself, directly or through
// others.
constexpr int MAX_NESTING = 16;

struct Builder {
    LoadContext& ctx;
    // Counts child levels and nested instances together: an instance four child levels below the
    // root is read at depth 4 and builds its own tree from depth 5.
    int depth = 0;

    GameObject* Object(const Json& j, GameObject* parent, const std::string& where, std::string_view defaultName) {
        if (!j.is_object()) {
            ctx.field = where;
            ctx.Error("expected an object description; skipped");
            return nullptr;
        }
        // The presence of "instance" decides the route. Nested does not read "components" from
        // such an entry, and the default name is not used.
        if (auto it = j.find("instance"); it != j.end()) return Nested(j, *it, parent, where);

        std::string name(defaultName);
        ReadValue(j, "name", where, name);
        GameObject& obj = ctx.scene.CreateObject(name, parent);
        // Children come through here too, so the test keeps the first object made in this context
        // as the base for relative paths.
        if (!ctx.root) ctx.root = &obj;
        Common(j, obj, where);

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) {
                ctx.field = where + ".components";
                ctx.Error("expected a list");
            } else {
                for (size_t i = 0; i < it->size(); ++i)
                    AddComponent((*it)[i], obj, where + ".components[" + std::to_string(i) + "]");
            }
        }
        Children(j, obj, where);
        return &obj;
    }

    GameObject* Nested(const Json& j, const Json& ref, GameObject* parent, const std::string& where) {
        ctx.field = where + ".instance";
        if (!ref.is_string()) return ctx.Error("expected a resource path"), nullptr;
        if (depth >= MAX_NESTING || !ctx.assets) return ctx.Error("nesting too deep or no content folder"), nullptr;
        const std::string path = ref.get<std::string>();
        const Json* inner = ctx.assets->Json(path);
        if (!inner || !inner->is_object() || !inner->contains("root"))
            return ctx.Error("cannot load \"" + path + "\""), nullptr;
        // the nested description resolves its own relative references against its own root
        LoadContext innerCtx{ctx.scene, ctx.registry, ctx.assets, path, nullptr, {}, {}};
        Builder inner2{innerCtx, depth + 1};
        GameObject* obj = inner2.Object((*inner)["root"], parent, "root", path.substr(path.rfind('/') + 1));
        // These fix-ups refer to innerCtx, which ends with this function, so they cannot be handed
        // to the outer context. They also run before the name and children of the outer entry are
        // applied.
        for (auto& f : innerCtx.fixups) f();
        if (!obj) return nullptr;
        std::string name = obj->Name();
        // Starts from the name the nested description produced, so an entry without "name" keeps
        // it.
        ReadValue(j, "name", where, name);
        obj->SetName(name);
        // Only keys present in the entry override the nested object: with just "position" given,
        // its tag, layer, rotation and scale stay.
        Common(j, *obj, where);
        // Adds to the children the nested description made. The added ones are read with the outer
        // context, so their references do not resolve against the nested root.
        Children(j, *obj, where);
        return obj;
    }

    void Children(const Json& j, GameObject& obj, const std::string& where) {
        auto it = j.find("children");
        if (it == j.end()) return;
        if (!it->is_array()) {
            ctx.field = where + ".children";
            ctx.Error("expected a list");
            return;
        }
        ++depth;
        if (depth > 64) {
            ctx.Error("hierarchy too deep; children skipped");
        } else {
            for (size_t i = 0; i < it->size(); ++i)
                Object((*it)[i], &obj, where + ".children[" + std::to_string(i) + "]", "GameObject");
        }
        // Restores the level so that the next sibling starts from the same depth.
        --depth;
    }

    // Reads an optional value: a missing key is no error, and a failed read leaves out unchanged.
    // The codec works on a local copy, so T must be a type that is read at once, not one whose
    // codec defers a write to the address.
    template <class T> void ReadValue(const Json& j, const char* key, const std::string& where, T& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        ctx.field = where + "." + key;
        T v = out;
        if (FieldCodec<T>::Read(*it, v, ctx)) out = v;
    }

    // Each property starts from the object's current value and is written back, which lets the
    // same code serve new objects and overrides on nested ones.
    void Common(const Json& j, GameObject& obj, const std::string& where) {
        std::string tag = obj.Tag();
        ReadValue(j, "tag", where, tag);
        obj.SetTag(tag);
        if (auto it = j.find("layer"); it != j.end()) {
            ctx.field = where + ".layer";
            if (it->is_string()) {
                if (auto l = Layers::FromName(it->get<std::string>())) obj.SetLayer(*l);
                else ctx.Error("unknown layer \"" + it->get<std::string>() + "\"");
            } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) {
                obj.SetLayer(it->get<int>());
            } else {
                ctx.Error("expected a layer name or number 0..31");
            }
        }
        Vec2 p = obj.transform.LocalPosition();
        ReadValue(j, "position", where, p);
        obj.transform.SetLocalPosition(p);
        float r = obj.transform.LocalRotation();
        ReadValue(j, "rotation", where, r);
        obj.transform.SetLocalRotation(r);
        Vec2 s = obj.transform.LocalScale();
        // A single number scales both axes, so 2 means (2, 2); other forms go through the codec
        // for [x, y].
        if (auto it = j.find("scale"); it != j.end() && it->is_number()) {
            s = {it->get<float>(), it->get<float>()};
        } else {
            ReadValue(j, "scale", where, s);
        }
        obj.transform.SetLocalScale(s);
        bool active = obj.ActiveSelf();
        ReadValue(j, "active", where, active);
        obj.SetActive(active);
    }

    void AddComponent(const Json& j, GameObject& obj, const std::string& where) {
        ctx.field = where;
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return ctx.Error("a component needs a text field \"type\"; skipped");
        const std::string type = j["type"].get<std::string>();
        const ComponentTypeInfo* info = ctx.registry.Find(type);
        ctx.field = where + ".type";
        if (!info) return ctx.Error("unknown component \"" + type + "\"; skipped");
        // Registration leaves create null for types that are abstract or have no default
        // constructor.
        if (!info->create) return ctx.Error("component \"" + type + "\" cannot be made from data; skipped");
        // The component is attached before its fields are read, because deferred references keep
        // addresses inside it. A bad field later on does not remove it.
        Component& c = obj.AddComponent(info->create());
        if (auto it = j.find("enabled"); it != j.end()) {
            bool enabled = true;
            ctx.field = where + ".enabled";
            if (FieldCodec<bool>::Read(*it, enabled, ctx)) c.SetEnabled(enabled);
        }
        auto fields = j.find("fields");
        if (fields == j.end()) return;
        if (!fields->is_object()) {
            ctx.field = where + ".fields";
            return ctx.Error("expected an object of field values");
        }
        // Json keeps object keys sorted, so fields are read in alphabetical order and not as
        // written in the file.
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            ctx.field = where + ".fields." + it.key();
            const FieldBinding* f = info->Field(it.key());
            // Fields registered with State are known by name but not configured, so a description
            // cannot set them.
            if (!f || !f->configured || !f->read) {
                ctx.Error("\"" + it.key() + "\" is not a configured field of " + type + "; ignored");
                continue;
            }
            f->read(c, it.value(), ctx); // logs its own error; the field keeps its default
        }
    }
};

} // namespace

// Returns null if no root object could be made. A clone is renamed before the fix-ups run, so they
// already see the final name, and waking comes after them so that references have been resolved by
// then.
GameObject* Prefab::Build(Scene& scene, const ComponentRegistry& registry, Assets* assets, const Json& description,
                          std::string_view file, GameObject* parent, bool clone, bool awaken) {
    LoadContext ctx{scene, registry, assets, std::string(file), nullptr, {}, {}};
    if (!description.is_object() || !description.contains("root")) {
        ctx.Error("not an object description (needs \"root\"); skipped");
        return nullptr;
    }
    if (!description.contains("version")) ctx.Error("no \"version\" field; read as version 1");
    // The fallback name is the last part of the path: "Levels/Level_3" gives "Level_3". A "name"
    // beside "root" replaces it, and a "name" inside the root object wins over both.
    std::string baseName(file.substr(file.rfind('/') + 1));
    if (auto it = description.find("name"); it != description.end() && it->is_string())
        baseName = it->get<std::string>();
    Builder b{ctx};
    GameObject* root = b.Object(description["root"], parent, "root", baseName);
    if (!root) return nullptr;
    if (clone) root->SetName(root->Name() + "(Clone)");
    // references resolve once every object exists
    for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
    if (awaken) scene.Awaken(*root);
    return root;
}

GameObject* Prefab::Instantiate(Scene& scene, const ComponentRegistry& registry, Assets& assets, std::string_view path,
                                GameObject* parent) {
    // Null from the asset lookup is passed on without a log line here.
    const Json* j = assets.Json(path);
    if (!j) return nullptr;
    return Build(scene, registry, &assets, *j, path, parent, true);
}

} // namespace figura::engine
