// 10,000 running tweens advanced one frame: ours against the same moves driven by tweeny.
// Both sides write the same world positions into the same scene objects, so the difference is the tween
// bookkeeping (handles, target binding, loops, callbacks) against tweeny's plain interpolation.

#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h> // header-only; the package puts it under tweeny/

#include <vector>

namespace {

using namespace figura::engine;

constexpr int COUNT = 10000;
constexpr float FRAME = 1.0f / 60.0f;
constexpr float DURATION = 1000.0f; // long enough to stay running for the whole run

constexpr Ease EASES[] = {Ease::Linear,    Ease::InOutSine, Ease::OutSine, Ease::OutCubic,
                          Ease::InOutQuad, Ease::InBack,    Ease::OutBack, Ease::InQuad};

struct World {
    Scene scene;
    std::vector<GameObject*> objects;
    World() {
        objects.reserve(COUNT);
        for (int i = 0; i < COUNT; ++i) {
            GameObject& o = scene.CreateObject("o");
            o.transform.SetLocalPosition({static_cast<float>(i % 100), static_cast<float>(i / 100)});
            objects.push_back(&o);
        }
    }
    static Vec2 Target(int i) { return {static_cast<float>(i % 37), static_cast<float>(i % 53)}; }
};

void BM_TweenSystem(benchmark::State& state) {
    World w;
    auto& tweens = w.scene.AddSystem<TweenSystem>();
    for (int i = 0; i < COUNT; ++i)
        tweens.Move(w.objects[i], World::Target(i), DURATION).SetEase(EASES[i % 8]).SetLoops(-1, LoopType::Yoyo);
    tweens.Advance(FRAME); // start values captured outside the timing
    for (auto _ : state) {
        tweens.Advance(FRAME);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_TweenSystem)->Unit(benchmark::kMicrosecond);

using Tweeny2 = tweeny::tween<float, float>;

Tweeny2 MakeTweeny(Vec2 from, Vec2 to, int ease) {
    auto t = tweeny::from(from.x, from.y).to(to.x, to.y).during(static_cast<int>(DURATION * 1000.0f));
    switch (ease) {
    case 0: t.via(tweeny::easing::linear); break;
    case 1: t.via(tweeny::easing::sinusoidalInOut); break;
    case 2: t.via(tweeny::easing::sinusoidalOut); break;
    case 3: t.via(tweeny::easing::cubicOut); break;
    case 4: t.via(tweeny::easing::quadraticInOut); break;
    case 5: t.via(tweeny::easing::backIn); break;
    case 6: t.via(tweeny::easing::backOut); break;
    default: t.via(tweeny::easing::quadraticIn); break;
    }
    return t;
}

void BM_Tweeny(benchmark::State& state) {
    World w;
    std::vector<Tweeny2> list;
    list.reserve(COUNT);
    for (int i = 0; i < COUNT; ++i)
        list.push_back(MakeTweeny(w.objects[i]->transform.Position(), World::Target(i), i % 8));
    const float dp = FRAME / DURATION;
    for (auto _ : state) {
        for (int i = 0; i < COUNT; ++i) {
            const auto& v = list[i].step(dp);
            w.objects[i]->transform.SetPosition({v[0], v[1]});
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_Tweeny)->Unit(benchmark::kMicrosecond);

} // namespace
