#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <vector>

namespace figura {

namespace engine {
class LineRenderer;
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

/// A pointing hand that traces a drawn line again and again: it pulses at the start point, fades in,
/// follows the line's points, fades out, rests and starts over. Started and stopped by configured events.
class Tutorial final : public engine::Component {
public:
    engine::ObjectRef hand;
    engine::ComponentRef<engine::SpriteRenderer> handSprite;
    engine::ObjectRef startPoint;
    std::vector<engine::ObjectRef> dots;
    engine::ComponentRef<engine::LineRenderer> lineRenderer;
    bool completeCycle = false;

    /// A copy of the line's points in order.
    [[nodiscard]] std::vector<engine::Vec2> PathArray() const;

    void Start() override;
    void ShowTutorial();
    void EnableHand();
    void DisableHand();
    engine::Routine RunTutorial();

    static void RegisterBindings(engine::ComponentBindings<Tutorial>& b);

private:
    void PlaceHandAtStart();
};

} // namespace figura
