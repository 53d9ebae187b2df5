/*
 * Makes view objects from either a code factory or a prefab path. Both builders fill a new State
 * with its own id and then hold it as const, so copies of a template share one id and cannot alter
 * it. Create tries the factory first and the prefab after it.
 */
#include "engine/ui/CellViewTemplate.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <atomic>

namespace figura::engine {

namespace {
uint32_t NextTemplateId() {
    static std::atomic<uint32_t> next{0};
    // Incrementing first makes 1 the lowest id, which leaves 0 for a template that is not set.
    return ++next;
}
} // namespace

CellViewTemplate CellViewTemplate::FromFactory(std::string name, Factory factory) {
    CellViewTemplate t;
    auto s = std::make_shared<State>();
    s->id = NextTemplateId();
    s->name = std::move(name);
    s->factory = std::move(factory);
    t.state = std::move(s);
    return t;
}

CellViewTemplate CellViewTemplate::FromPrefab(const ComponentRegistry& registry, std::string path) {
    CellViewTemplate t;
    auto s = std::make_shared<State>();
    s->id = NextTemplateId();
    s->name = std::move(path);
    s->registry = &registry;
    t.state = std::move(s);
    return t;
}

const std::string& CellViewTemplate::Name() const {
    static const std::string none = "(none)";
    return state ? state->name : none;
}

GameObject* CellViewTemplate::Create(Scene& scene, GameObject& parent) const {
    if (!state) {
        Log::Warn("cell view template is not set; no view made under \"{}\"", parent.Path());
        return nullptr;
    }
    // A template built with an empty factory has no registry either, so it falls through to the
    // warning below.
    if (state->factory) return state->factory(scene, parent);
    Assets* assets = scene.GetSystem<Assets>();
    if (!assets || !state->registry) {
        Log::Warn("cell view template \"{}\": no content folder; no view made", state->name);
        return nullptr;
    }
    return Prefab::Instantiate(scene, *state->registry, *assets, state->name, &parent);
}

bool FieldCodec<CellViewTemplate>::Read(const Json& j, CellViewTemplate& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected a description path"), false;
    // Each read takes a new id, so two fields naming the same path count as different templates.
    v = CellViewTemplate::FromPrefab(ctx.registry, j.get<std::string>());
    return true;
}

Json FieldCodec<CellViewTemplate>::Write(const CellViewTemplate& v) {
    return v.IsSet() ? Json(v.Name()) : Json(nullptr);
}

} // namespace figura::engine
