#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ListenerList.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class ShopSlot;

/// The skin shop screen's controller: keeps its slots' pictures in step with the stored skins and puts
/// the chosen skin on the loaded level's characters. Main thread only.
class SkinShopManager final : public engine::Component {
public:
    static inline SkinShopManager* _instance = nullptr; ///< non-owning
    [[nodiscard]] static SkinShopManager* Instance() { return _instance; }

    /// The first slot is the default skin's.
    std::vector<engine::ComponentRef<ShopSlot>> skinSlots;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void HandleSlotClicked();
    void HandleSkinUnlocked(const std::string& skinName);
    void UpdateAllSkinVisuals();
    void SetLastUnlockedSkinFeedback();
    void UpdateSkinVisuals(const std::string& skinName);
    void UnlockAllSkins();

    static void RegisterBindings(engine::ComponentBindings<SkinShopManager>& b);

private:
    struct Subscription {
        engine::ComponentRef<ShopSlot> slot;
        engine::ListenerList<>::Id id = 0;
    };
    std::vector<Subscription> slotSubscriptions;
    engine::ListenerList<const std::string&>::Id unlockSubscription = 0;
};

} // namespace figura
