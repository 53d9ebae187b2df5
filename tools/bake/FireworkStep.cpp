// The win screen's firework, an interface skeleton over the interface atlas: Skeletons/WinFirework. Three
// rockets rise from behind the title ribbon ("launch"), burst into rays of the palette's colours ("burst"),
// then the bursts keep popping one after another ("sparkle", looped). Skeleton units are canvas units, the
// origin at the firework object near the top of the win screen. Every slot is clear in the setup pose, so
// nothing shows before the first animation is set.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <cmath>

namespace figura::bake {

namespace {

constexpr const char* FIREWORK_ATLAS = "Atlases/UI";
constexpr const char* FIREWORK_ART = "ui/UiArt.json";
constexpr int RAYS = 10;
constexpr int DOTS = 6;
constexpr double LAUNCH = 0.7, BURST = 1.4, SPARKLE = 3.2;
constexpr double RISE = 120; // how far below its burst a rocket starts

struct FireworkBurst {
    const char* name;
    double x, y, radius;
    const char *ray1, *ray2, *dot; // palette colour names
    double launchAt, burstAt, sparkleAt;
};
constexpr FireworkBurst BURSTS[] = {{"left", -172, -14, 56, "berry", "sun", "cream", 0.0, 0.0, 0.0},
                                    {"right", 176, -10, 56, "sky", "leaf", "cream", 0.12, 0.1, 1.0},
                                    {"middle", 0, 14, 44, "grape", "coral", "sun", 0.24, 0.2, 2.0}};

Json Curved(Json key, Json curve) {
    key["curve"] = std::move(curve);
    return key;
}
Json EaseOut(Json key) { return Curved(std::move(key), Json::array({0.2, 0.8, 0.4, 1})); }
Json Stepped(Json key) { return Curved(std::move(key), "stepped"); }
Json Key2(double time, double x, double y) { return Json{{"time", time}, {"x", x}, {"y", y}}; }
Json Tint(double time, const std::string& rgb, bool shown) {
    return Json{{"time", time}, {"color", rgb + (shown ? "ff" : "00")}};
}

/// "#rrggbb" of a palette colour of the interface art.
std::string PaletteRgb(const Json& palette, const std::string& name) {
    if (!palette.contains(name) || !palette[name].is_string() || palette[name].get<std::string>().size() < 7)
        throw BakeError(FIREWORK_ART, "palette." + name, "the firework needs this palette colour as \"#rrggbb\"");
    return palette[name].get<std::string>().substr(0, 7);
}

/// Shown from `at` (clear before it) until `hold`, faded out by `gone`.
Json Flare(const std::string& rgb, double at, double hold, double gone) {
    Json keys = Json::array();
    if (at > 0) keys.push_back(Stepped(Tint(0, rgb, false)));
    keys.push_back(Tint(at, rgb, true));
    if (hold > at) keys.push_back(Tint(hold, rgb, true));
    keys.push_back(Tint(gone, rgb, false));
    return keys;
}

std::string Part(const FireworkBurst& b, const char* part, int k = -1) {
    return k < 0 ? fmt::format("{}-{}", b.name, part) : fmt::format("{}-{}{}", b.name, part, k);
}
double RayAngle(int k) { return k * 360.0 / RAYS; }
double DotAngle(int k) { return 30.0 + k * 360.0 / DOTS; }
double Rad(double degrees) { return degrees * 3.14159265358979 / 180.0; }

/// One burst opening at `at`: a flash, rays flying out to `reach` of its radius, an inner ring of dots,
/// all drifting down a little as they fade.
void Explode(const FireworkBurst& b, const Json& palette, double at, double reach, double from, Json& bones,
             Json& slots) {
    const double r = b.radius * reach;
    bones[Part(b, "flash")] = {{"scale", Json::array({Key2(at, 0.4, 0.4), Key2(at + 0.2, 1.6 * reach, 1.6 * reach)})}};
    slots[Part(b, "flash")] = {{"color", Flare(PaletteRgb(palette, "cream"), at, at, at + 0.2)}};
    for (int k = 0; k < RAYS; ++k) {
        const double a = Rad(RayAngle(k)), cx = std::cos(a), sy = std::sin(a);
        bones[Part(b, "ray", k)] = {
            {"translate", Json::array({EaseOut(Key2(at, from * r * cx, from * r * sy)), Key2(at + 0.55, r * cx, r * sy),
                                       Key2(at + 1.1, 1.1 * r * cx, 1.1 * r * sy - 14)})},
            {"scale", Json::array({Key2(at, 0.3, 1), Key2(at + 0.25, 1.3, 1), Key2(at + 1.1, 0.5, 0.8)})}};
        slots[Part(b, "ray", k)] = {
            {"color", Flare(PaletteRgb(palette, k % 2 ? b.ray2 : b.ray1), at, at + 0.6, at + 1.1)}};
    }
    for (int k = 0; k < DOTS; ++k) {
        const double a = Rad(DotAngle(k)), cx = std::cos(a), sy = std::sin(a);
        bones[Part(b, "dot", k)] = {
            {"translate", Json::array({EaseOut(Key2(at, 0, 0)), Key2(at + 0.5, 0.55 * r * cx, 0.55 * r * sy),
                                       Key2(at + 1.0, 0.62 * r * cx, 0.62 * r * sy - 18)})}};
        slots[Part(b, "dot", k)] = {{"color", Flare(PaletteRgb(palette, b.dot), at, at + 0.55, at + 1.0)}};
    }
}

Json FireworkSkeleton(const Json& palette, std::array<int, 2> spark, std::array<int, 2> dot) {
    Json bones = Json::array({Json{{"name", "root"}}});
    Json slots = Json::array();
    Json attachments = Json::object();
    auto add = [&](const std::string& name, const std::string& parent, double rotation, const char* region,
                   Json attachment) {
        bones.push_back(Json{{"name", name}, {"parent", parent}, {"rotation", rotation}});
        slots.push_back(Json{{"name", name}, {"bone", name}, {"color", "#ffffff00"}, {"attachment", "spark"}});
        attachment["region"] = region;
        attachments[name] = {{"spark", std::move(attachment)}};
    };
    Json launch{{"duration", LAUNCH}, {"bones", Json::object()}, {"slots", Json::object()}};
    Json burst{{"duration", BURST}, {"bones", Json::object()}, {"slots", Json::object()}};
    Json sparkle{{"duration", SPARKLE}, {"bones", Json::object()}, {"slots", Json::object()}};
    for (const FireworkBurst& b : BURSTS) {
        bones.push_back(Json{{"name", b.name}, {"parent", "root"}, {"x", b.x}, {"y", b.y}});
        for (int k = 0; k < RAYS; ++k)
            add(Part(b, "ray", k), b.name, RayAngle(k), "spark",
                {{"width", spark[0] * 0.85}, {"height", spark[1] * 0.8}});
        for (int k = 0; k < DOTS; ++k)
            add(Part(b, "dot", k), b.name, 0, "spark_dot", {{"width", dot[0] * 0.7}, {"height", dot[1] * 0.7}});
        add(Part(b, "flash"), b.name, 0, "spark_dot", {{"width", dot[0] * 1.5}, {"height", dot[1] * 1.5}});
        // the rocket is a short streak standing upright
        add(Part(b, "rocket"), b.name, 90, "spark", {{"width", spark[0]}, {"height", spark[1]}});

        const std::string trail = PaletteRgb(palette, b.ray2);
        launch["bones"][Part(b, "rocket")] = {
            {"translate", Json::array({EaseOut(Key2(b.launchAt, 0, -RISE)), Key2(LAUNCH, 0, 0)})}};
        launch["slots"][Part(b, "rocket")] = {
            {"color", b.launchAt > 0 ? Json::array({Stepped(Tint(0, trail, false)), Tint(b.launchAt, trail, true)})
                                     : Json::array({Tint(0, trail, true)})}};
        // it hangs at the top for a moment before it pops
        burst["slots"][Part(b, "rocket")] = {
            {"color", b.burstAt > 0 ? Json::array({Stepped(Tint(0, trail, true)), Tint(b.burstAt, trail, false)})
                                    : Json::array({Tint(0, trail, false)})}};
        Explode(b, palette, b.burstAt, 1.0, 0.15, burst["bones"], burst["slots"]);
        Explode(b, palette, b.sparkleAt, 0.85, 0.3, sparkle["bones"], sparkle["slots"]);
    }
    return Json{
        {"version", 1},
        {"atlas", FIREWORK_ATLAS},
        {"defaultMix", 0.0},
        {"bones", std::move(bones)},
        {"slots", std::move(slots)},
        {"skins", {{"default", std::move(attachments)}}},
        {"animations", {{"launch", std::move(launch)}, {"burst", std::move(burst)}, {"sparkle", std::move(sparkle)}}}};
}

std::array<int, 2> FireworkRegion(const BakeContext& ctx, const std::string& name) {
    auto it = ctx.sprites.find(std::string(FIREWORK_ATLAS) + "#" + name);
    if (it == ctx.sprites.end())
        throw BakeError(FIREWORK_ART, "sprites", fmt::format("no \"{}\" picture for the win firework", name));
    return it->second;
}

} // namespace

void BakeWinFirework(BakeContext& ctx) {
    const Json art = ctx.ReadJson(FIREWORK_ART);
    const Json palette = art.contains("palette") ? art["palette"] : Json::object();
    ctx.WriteJson("Skeletons/WinFirework.json",
                  FireworkSkeleton(palette, FireworkRegion(ctx, "spark"), FireworkRegion(ctx, "spark_dot")));
}

} // namespace figura::bake
