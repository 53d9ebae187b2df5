#pragma once

#include "engine/assets/FieldCodec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace figura::engine {

class ComponentRegistry;
class GameObject;
class Scene;

/// How a RecyclingScroller makes a new view: from an object description (a resource path) or a code
/// factory. Copies share identity, so views made from one template are recycled only for it.
class CellViewTemplate {
public:
    using Factory = std::function<GameObject*(Scene& scene, GameObject& parent)>;

    CellViewTemplate() = default;
    static CellViewTemplate FromFactory(std::string name, Factory factory);
    /// `registry` must outlive the template (it lives for the whole run).
    static CellViewTemplate FromPrefab(const ComponentRegistry& registry, std::string path);

    [[nodiscard]] bool IsSet() const { return state != nullptr; }
    [[nodiscard]] uint32_t Id() const { return state ? state->id : 0; }
    [[nodiscard]] const std::string& Name() const;
    /// A new view object under `parent`; null with one log line when it cannot be made.
    GameObject* Create(Scene& scene, GameObject& parent) const;

private:
    struct State {
        uint32_t id = 0;
        std::string name;
        Factory factory;
        const ComponentRegistry* registry = nullptr;
    };
    std::shared_ptr<const State> state;
};

/// Written as the description's resource path.
template <> struct FieldCodec<CellViewTemplate> {
    static bool Read(const Json& j, CellViewTemplate& v, LoadContext& ctx);
    static Json Write(const CellViewTemplate& v);
};

} // namespace figura::engine
