/*
 * Loads character data from JSON and hands out one shared, mutable object per path. Load registers
 * the loader, the loader parses through FromJson and stores the result a second time under a
 * pinned key, and the cast in Load lets callers shuffle the pose list in place. The field codec
 * reads through Load as well, so characters configured with the same path hold the same object,
 * and a shuffle made through one of them is seen by the others.
 */
#include "game/puzzle/BaseCharDataHolder.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace figura {

using namespace engine;

namespace {
// the cache drops what nothing holds once a level ends; this second entry keeps the asset (and its shuffled
// order) for the whole run, and is freed with the asset store
constexpr std::string_view RUN_PIN = "#run";
} // namespace

void ShuffleExceptFirst(std::vector<std::string>& list, engine::Random& rng) {
    const int n = static_cast<int>(list.size());
    // Works down from the end, and j is never i, which makes the result a single cycle. With [A,
    // B, C, D], i = 3 may draw j = 1, giving [A, D, C, B]; then i = 2 can only use 1, giving [A,
    // C, D, B]. The loop stops at 2 because for i = 1 the only draw would be 1 itself and the
    // redraw would never end.
    for (int i = n - 1; i >= 2; --i) {
        int j;
        do {
            j = rng.Range(1, i + 1);
        } while (j == i);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

void BaseCharDataHolder::ShuffleAnimationList(engine::Random& draws) {
    // With exactly three entries only one result is possible: the last two change places on each
    // call.
    if (animationListHolder.size() > 2) ShuffleExceptFirst(animationListHolder, draws);
}

std::shared_ptr<BaseCharDataHolder> BaseCharDataHolder::FromJson(const nlohmann::json& j, std::string_view file) {
    try {
        // compared as a number: a huge version must not be converted to int first
        const auto version = j.is_object() ? j.find("version") : j.end();
        if (!j.is_object() || version == j.end() || !version->is_number() || version->get<double>() != 1.0) {
            Log::Error("{}: not a character data file (version 1 expected); skipped", file);
            return nullptr;
        }
        auto out = std::make_shared<BaseCharDataHolder>();
        auto readPos = [&](const char* key, Vec2& v) {
            // A missing key counts as success and leaves the default position.
            if (!j.contains(key)) return true;
            const auto& a = j[key];
            if (!a.is_array() || a.size() < 2 || !a[0].is_number() || !a[1].is_number()) return false;
            // beyond float's range the conversion itself is undefined
            const double x = a[0].get<double>(), y = a[1].get<double>();
            constexpr double LIMIT = 1.0e6;
            // Written as a negated <= so that NaN would fail as well. A coordinate of 1000000
            // passes, 1000001 does not.
            if (!(std::fabs(x) <= LIMIT && std::fabs(y) <= LIMIT)) return false;
            v = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (!readPos("fixedPosOfThisChar", out->fixedPosOfThisChar)) {
            Log::Error("{}: fixedPosOfThisChar: expected [x, y]; skipped", file);
            return nullptr;
        }
        if (!readPos("winSettelPosition", out->winSettelPosition)) {
            Log::Error("{}: winSettelPosition: expected [x, y]; skipped", file);
            return nullptr;
        }
        if (j.contains("animationListHolder")) {
            const auto& list = j["animationListHolder"];
            if (!list.is_array()) {
                Log::Error("{}: animationListHolder: expected a list of names; skipped", file);
                return nullptr;
            }
            for (const auto& e : list) {
                if (!e.is_string()) {
                    Log::Error("{}: animationListHolder: expected a list of names; skipped", file);
                    return nullptr;
                }
                // Names go into an object nobody else holds yet, so a bad entry further on drops
                // the whole file and no half-read list gets out.
                out->animationListHolder.push_back(e.get<std::string>());
            }
        }
        return out;
    } catch (const nlohmann::json::exception& e) {
        Log::Error("{}: {}; skipped", file, e.what());
        return nullptr;
    }
}

void BaseCharDataHolder::RegisterLoader(Assets& assets) {
    assets.RegisterLoader<BaseCharDataHolder>(
        [](Assets& a, std::string_view path) -> std::shared_ptr<const BaseCharDataHolder> {
            const nlohmann::json* j = a.Json(path);
            if (!j) return nullptr;
            std::shared_ptr<const BaseCharDataHolder> data = FromJson(*j, path);
            // Only a parsed file is pinned. "Chars/Data/Boy_L1" gets the second key
            // "Chars/Data/Boy_L1#run"; both share one object, so a shuffled order is there under
            // either key.
            if (data) a.Put<BaseCharDataHolder>(fmt::format("{}{}", path, RUN_PIN), data);
            return data;
        });
}

std::shared_ptr<BaseCharDataHolder> BaseCharDataHolder::Load(Assets& assets, std::string_view path) {
    RegisterLoader(assets);
    // made non-const by the loader above: the run shares one mutable copy (its list is shuffled in place)
    return std::const_pointer_cast<BaseCharDataHolder>(assets.Load<BaseCharDataHolder>(path));
}

} // namespace figura

namespace figura::engine {

bool FieldCodec<std::shared_ptr<BaseCharDataHolder>>::Read(const Json& j, std::shared_ptr<BaseCharDataHolder>& v,
                                                           LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Error("expected a character data path"), false;
    if (!ctx.assets) return ctx.Error("no asset store to load character data from"), false;
    v = BaseCharDataHolder::Load(*ctx.assets, j.get<std::string>());
    // A failed load adds no error to ctx, because Load has logged it already; v is null by then.
    return v != nullptr;
}

Json FieldCodec<std::shared_ptr<BaseCharDataHolder>>::Write(const std::shared_ptr<BaseCharDataHolder>& v) {
    if (!v) return nullptr;
    return Json{{"fixedPosOfThisChar", FieldCodec<Vec2>::Write(v->fixedPosOfThisChar)},
                {"winSettelPosition", FieldCodec<Vec2>::Write(v->winSettelPosition)},
                {"animationListHolder", v->animationListHolder}};
}

} // namespace figura::engine
