#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// The level select list.
class ListLevel final : public engine::Component {
public:
    static inline ListLevel* instance = nullptr; ///< non-owning

    void Awake() override;
    void OnDestroy() override;
    void OnOpen(bool scrollToFirst, bool firstOpen);
    void OnClickBackToMainMenu();

    static void RegisterBindings(engine::ComponentBindings<ListLevel>& b);
};

} // namespace figura
