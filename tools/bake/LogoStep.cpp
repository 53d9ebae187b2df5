// The main menu's animated logo, as two interface skeletons over the interface atlas: Skeletons/Logo (the
// title: "begin" drops it in with a bounce, "loop" lets it breathe) and Skeletons/LogoSparkles (three small
// stars around it: "anim-begin" pops them in, "anim-loop" twinkles them). Skeleton units are canvas units.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

namespace figura::bake {

namespace {

// Builds the JSON for two skeletons and hands both to the bake context. The picture sizes come
// from ctx.sprites, so the interface atlas entries must be in there before BakeLogo runs. Each
// builder sets up bones, slots and a default skin, then two timelines whose keys are plain time
// and value objects. The intro of each pair ends on the values its loop starts with, and each loop
// ends where it began, so both the hand-over and the repeat are seamless.
constexpr const char* LOGO_ATLAS = "Atlases/UI";

// Gives the picture's width and height, found under the atlas path, a '#' and the name, as in
// "Atlases/UI#star". A missing picture stops the step with a BakeError instead of yielding a zero
// size.
std::array<int, 2> LogoRegion(const BakeContext& ctx, const std::string& name) {
    auto it = ctx.sprites.find(std::string(LOGO_ATLAS) + "#" + name);
    if (it == ctx.sprites.end())
        throw BakeError("ui/UiArt.json", "sprites", fmt::format("no \"{}\" picture for the logo", name));
    return it->second;
}

Json LogoKey(double time, double value) { return Json{{"time", time}, {"value", value}}; }
Json LogoKey2(double time, double x, double y) { return Json{{"time", time}, {"x", x}, {"y", y}}; }
// Adds a symmetric ease-in-out curve to a key. The loops put it on each key except the last of a
// track, which has no following key to ease towards.
Json LogoSmooth(Json key) {
    key["curve"] = Json::array({0.45, 0, 0.55, 1});
    return key;
}

Json TitleSkeleton(std::array<int, 2> size) {
    Json bones = Json::array({Json{{"name", "root"}}, Json{{"name", "title"}, {"parent", "root"}}});
    Json slots = Json::array({Json{{"name", "title"}, {"bone", "title"}, {"attachment", "logo"}}});
    Json skins{{"default", {{"title", {{"logo", {{"width", size[0]}, {"height", size[1]}}}}}}}};
    // The drop overshoots and settles: scale goes 0.15, 1.12, 0.96, 1 while the title falls from
    // 120 to -8 and back to 0. Opacity is full at 0.3, before the lowest point at 0.45.
    Json begin{{"duration", 0.9},
               {"bones",
                {{"title",
                  {{"scale", Json::array({LogoKey2(0, 0.15, 0.15), LogoKey2(0.45, 1.12, 1.12),
                                          LogoKey2(0.65, 0.96, 0.96), LogoKey2(0.9, 1, 1)})},
                   {"rotate", Json::array({LogoKey(0, -12), LogoKey(0.45, 4), LogoKey(0.9, 0)})},
                   {"translate", Json::array({LogoKey2(0, 0, 120), LogoKey2(0.45, 0, -8), LogoKey2(0.9, 0, 0)})}}}}},
               {"slots",
                {{"title",
                  {{"color", Json::array({Json{{"time", 0}, {"color", "#ffffff00"}},
                                          Json{{"time", 0.3}, {"color", "#ffffffff"}}})}}}}}};
    Json loop{
        {"duration", 2.4},
        {"bones",
         {{"title",
           {{"scale",
             Json::array({LogoSmooth(LogoKey2(0, 1, 1)), LogoSmooth(LogoKey2(1.2, 1.04, 1.04)), LogoKey2(2.4, 1, 1)})},
            {"rotate", Json::array({LogoSmooth(LogoKey(0, 0)), LogoSmooth(LogoKey(0.6, 1.5)),
                                    LogoSmooth(LogoKey(1.8, -1.5)), LogoKey(2.4, 0)})},
            {"translate",
             Json::array({LogoSmooth(LogoKey2(0, 0, 0)), LogoSmooth(LogoKey2(1.2, 0, 6)), LogoKey2(2.4, 0, 0)})}}}}}};
    return Json{{"version", 1},
                {"atlas", LOGO_ATLAS},
                {"defaultMix", 0.0},
                {"bones", std::move(bones)},
                {"slots", std::move(slots)},
                {"skins", std::move(skins)},
                {"animations", {{"begin", std::move(begin)}, {"loop", std::move(loop)}}}};
}

// The x and y place the star's bone under the root, size multiplies the atlas picture, and phase
// delays the star in both animations.
struct LogoSparkle {
    const char* name;
    double x, y, size, phase;
};
constexpr LogoSparkle SPARKLES[] = {
    {"s1", -225, 40, 0.5, 0.0}, {"s2", 232, 48, 0.42, 0.5}, {"s3", 150, -62, 0.34, 1.0}};

Json SparkleSkeleton(std::array<int, 2> star) {
    Json bones = Json::array({Json{{"name", "root"}}});
    Json slots = Json::array();
    Json attachments = Json::object();
    Json begin = Json::object(), loop = Json::object();
    for (const LogoSparkle& s : SPARKLES) {
        bones.push_back(Json{{"name", s.name}, {"parent", "root"}, {"x", s.x}, {"y", s.y}});
        slots.push_back(Json{{"name", s.name}, {"bone", s.name}, {"attachment", "star"}});
        attachments[s.name] = {{"star", {{"width", star[0] * s.size}, {"height", star[1] * s.size}}}};
        // Phases 0, 0.5 and 1 start at 0.3, 0.45 and 0.6. The last star settles at 0.6 + 0.45 =
        // 1.05, just inside the 1.1 duration; a larger phase needs a longer one.
        const double t0 = 0.3 + s.phase * 0.3; // each pops in after the title lands, one after another
        begin[s.name] = {{"scale", Json::array({LogoKey2(0, 0, 0), LogoKey2(t0, 0, 0), LogoKey2(t0 + 0.25, 1.3, 1.3),
                                                LogoKey2(t0 + 0.45, 1, 1)})},
                         {"rotate", Json::array({LogoKey(0, -90), LogoKey(t0, -90), LogoKey(t0 + 0.45, 0)})}};
        // Shifts only the inner scale keys: the dips fall at 0.5, 1.0 and 1.5 and the peaks half a
        // second later. Phase has to stay below 2 so that the peak comes before the closing key at
        // 3.0.
        const double a = s.phase * 1.0;
        loop[s.name] = {
            {"scale", Json::array({LogoSmooth(LogoKey2(0, 1, 1)), LogoSmooth(LogoKey2(0.5 + a, 0.7, 0.7)),
                                   LogoSmooth(LogoKey2(1.0 + a, 1.1, 1.1)), LogoKey2(3.0, 1, 1)})},
            {"rotate", Json::array({LogoSmooth(LogoKey(0, 0)), LogoSmooth(LogoKey(1.5, 18)), LogoKey(3.0, 0)})}};
    }
    return Json{{"version", 1},
                {"atlas", LOGO_ATLAS},
                {"defaultMix", 0.0},
                {"bones", std::move(bones)},
                {"slots", std::move(slots)},
                {"skins", {{"default", std::move(attachments)}}},
                {"animations",
                 {{"anim-begin", {{"duration", 1.1}, {"bones", std::move(begin)}}},
                  {"anim-loop", {{"duration", 3.0}, {"bones", std::move(loop)}}}}}};
}

} // namespace

// Each size lookup runs before its own write, so a missing "star" is reported only after the title
// skeleton has been handed over.
void BakeLogo(BakeContext& ctx) {
    ctx.WriteJson("Skeletons/Logo.json", TitleSkeleton(LogoRegion(ctx, "logo")));
    ctx.WriteJson("Skeletons/LogoSparkles.json", SparkleSkeleton(LogoRegion(ctx, "star")));
}

} // namespace figura::bake
