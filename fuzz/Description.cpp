// Object descriptions, scenes and levels: read against every engine and game component type, with the
// baked content folder behind nested descriptions and pictures. Built without the creation pass: the reader
// and the field codecs are what a file reaches.
#include "app/EngineSetup.h"
#include "app/GameSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/JsonText.h"
#include "engine/core/Scene.h"
#include "fuzz/FuzzQuiet.h"

#include <memory>

using namespace figura;
using namespace figura::engine;

namespace {

struct World {
    ComponentRegistry registry;
    Assets assets{FIGURA_DATA_DIR};
    World() {
        RegisterEngine(registry);
        RegisterGame(registry);
        assets.SetRegistry(&registry);
        RegisterEngineLoaders(assets);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = [] {
        fuzz::QuietLog();
        return new World; // lives for the whole run
    }();
    const nlohmann::json j = ParseJson(fuzz::Text(data, size));
    if (j.is_discarded()) return 0;
    Scene scene;
    // pictures and nested descriptions stay cached between inputs, as they do between a level's objects
    Prefab::Build(scene, world->registry, &world->assets, j, "fuzz", nullptr, true, false);
    return 0;
}
