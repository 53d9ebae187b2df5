/*
 * Turns skeleton data into triangles each frame, with a second set of triangles for an outline.
 * Load and Use both end in Adopt, which replaces the instance, its animation state and the
 * textures together; a frame then runs Tick to pose and Build to write vertices. The white texture
 * for the outline is fetched at the first outlined Build for loaded data, but made at once for
 * data given to Use. Before any data is adopted, SetSkin and Tick return early and Build leaves
 * both geometries empty.
 */
#include "engine/skeleton/SkeletonPlayer.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/TextureAtlas.h"
#include "engine/skeleton/SkeletonSilhouette.h"

#include <array>
#include <cmath>

namespace figura::engine {

namespace {

// the eight directions the silhouette is pushed out to
constexpr std::array<Vec2, 8> OUTLINE_DIRECTIONS = {
    Vec2{1, 0},  Vec2{0.7071f, 0.7071f},   Vec2{0, 1},  Vec2{-0.7071f, 0.7071f},
    Vec2{-1, 0}, Vec2{-0.7071f, -0.7071f}, Vec2{0, -1}, Vec2{0.7071f, -0.7071f}};

} // namespace

// The failure returns come before the first member is written, so a failed Load keeps what the
// player showed before. A missing atlas is not a failure: the skeleton is adopted with no texture
// and an empty region table.
bool SkeletonPlayer::Load(Assets* assets, std::string_view dataPath, std::string_view owner) {
    if (!assets) {
        Log::Error("{}: no assets to load skeleton \"{}\" from", owner, dataPath);
        return false;
    }
    if (dataPath.empty()) {
        Log::Error("{}: no skeleton data configured", owner);
        return false;
    }
    auto data = assets->Load<SkeletonData>(dataPath);
    if (!data) return false; // the loader logged it
    std::shared_ptr<const Texture> tex, sil;
    std::vector<RegionUv> table;
    if (!data->atlasPath.empty()) {
        if (auto atlas = assets->Load<TextureAtlas>(data->atlasPath); atlas && atlas->Image()) {
            tex = atlas->Image();
            // At least 1, so the divisions below cannot divide by zero.
            const float w = static_cast<float>(std::max(1, tex->Width()));
            const float h = static_cast<float>(std::max(1, tex->Height()));
            // One row per entry of regionNames, in the same order. A missing region keeps its row,
            // marked invalid, so the rows after it do not shift.
            table.resize(data->regionNames.size());
            for (size_t i = 0; i < data->regionNames.size(); ++i) {
                const TextureRegion* r = atlas->Find(data->regionNames[i]);
                if (!r) {
                    Log::Warn("{}: region \"{}\" not in atlas \"{}\"; its attachments are not drawn", dataPath,
                              data->regionNames[i], data->atlasPath);
                    table[i].valid = false;
                    continue;
                }
                // Pixels to 0..1 corners: in a 256 x 128 picture, a rect at 64, 32 of size 64 x 32
                // gives 0.25, 0.25 to 0.5, 0.5.
                table[i] = {0,   r->rect.x / w, r->rect.y / h, (r->rect.x + r->rect.w) / w, (r->rect.y + r->rect.h) / h,
                            true};
            }
            // another skeleton on this atlas may have made it already; otherwise it waits for an outline
            sil = SkeletonSilhouette::Share(assets->Cached<SkeletonSilhouette>(data->atlasPath));
        }
    }
    this->assets = assets;
    // This line and the next read data, tex and sil, so they must come before the moves into
    // Adopt, which leave those pointers null.
    atlasPath = data->atlasPath;
    silhouetteWanted = tex && !sil;
    Adopt(std::move(data), std::move(tex), std::move(table), std::move(sil));
    return true;
}

void SkeletonPlayer::Use(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> tex,
                         std::vector<RegionUv> table, std::shared_ptr<const Texture> sil) {
    Adopt(std::move(data), std::move(tex), std::move(table), std::move(sil));
    // Drops the source of an earlier Load, so a later outline cannot bring in the silhouette of
    // the former atlas.
    assets = nullptr;
    atlasPath.clear();
    silhouetteWanted = false;
    // A silhouette given by the caller wins. Otherwise it is made now, because without an atlas
    // path EnsureSilhouette has nothing to load.
    if (!silhouette && texture) silhouette = SkeletonSilhouette::FromImage(*texture);
}

// Skeleton and state are rebuilt as a pair on the same data. The old ones are destroyed here, so
// raw pointers to them must not be kept across a Load or Use. The built geometry stays as it was
// until the next Build.
void SkeletonPlayer::Adopt(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> tex,
                           std::vector<RegionUv> table, std::shared_ptr<const Texture> sil) {
    skeleton = std::make_unique<Skeleton>(data);
    state = std::make_unique<AnimationState>(data);
    texture = std::move(tex);
    regions = std::move(table);
    silhouette = std::move(sil);
}

void SkeletonPlayer::EnsureSilhouette() {
    silhouetteWanted = false; // one try: a failure is logged once, and the outline then draws flat
    if (!assets || atlasPath.empty()) return;
    // A cached entry can exist without a texture when the picture could not be read; Share gives
    // null for that as well as for a null entry.
    silhouette = SkeletonSilhouette::Share(assets->Load<SkeletonSilhouette>(atlasPath));
}

bool SkeletonPlayer::SetSkin(std::string_view name) {
    if (!skeleton) return false;
    if (!skeleton->SetSkin(name)) return false;
    Tick(0.0f); // the new look shows this frame
    return true;
}

void SkeletonPlayer::Tick(float dt) {
    if (!skeleton) return;
    state->Update(dt);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransforms();
}

void SkeletonPlayer::Build(const Mat23& toTarget, const SkeletonOutline& outline, float outlineScale) {
    geometry.Clear();
    outlineGeometry.Clear();
    if (!skeleton) return;
    skeleton->BuildGeometry(geometry, toTarget, regions);
    // Leaving here on empty geometry also puts off making the silhouette until there is something
    // to outline.
    if (!outline.enabled || geometry.vertices.empty()) return;
    if (silhouetteWanted) EnsureSilhouette();
    // The offset is added to vertices that already went through toTarget, so the matrix does not
    // scale it; outlineScale has to do that.
    const float width = outline.width * outlineScale;
    const auto n = static_cast<uint32_t>(geometry.vertices.size());
    outlineGeometry.vertices.reserve(n * OUTLINE_DIRECTIONS.size());
    outlineGeometry.indices.reserve(geometry.indices.size() * OUTLINE_DIRECTIONS.size());
    for (size_t d = 0; d < OUTLINE_DIRECTIONS.size(); ++d) {
        // 0.7071 is about half the square root of 2, so diagonal copies move as far as straight
        // ones: width 3 shifts by about 2.12 on both axes, a distance of 3.
        const Vec2 off = OUTLINE_DIRECTIONS[d] * width;
        for (const Vertex& v : geometry.vertices) {
            Color c = outline.color;
            c.a *= v.color.a; // faded characters fade their outline too
            outlineGeometry.vertices.push_back({v.position + off, c, v.uv});
        }
        // Each copy reuses the same triangles on its own block of n vertices: with n = 100,
        // direction 3 starts at 300 and index 7 becomes 307.
        const auto base = static_cast<uint32_t>(d) * n;
        for (uint32_t i : geometry.indices) outlineGeometry.indices.push_back(base + i);
    }
}

std::shared_ptr<Texture> SkeletonSilhouette::FromImage(const Texture& image) {
    const auto pixels = image.Pixels();
    if (pixels.size() != static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4) {
        Log::Error("skeleton outline: the pixels of \"{}\" are no longer kept; the outline draws flat", image.Name());
        return nullptr;
    }
    std::vector<uint8_t> px(pixels.begin(), pixels.end());
    // Only the three colour bytes turn white; the fourth, alpha, keeps the shape.
    for (size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    auto t = std::make_shared<Texture>(image.Width(), image.Height(), std::move(px), image.Name() + "#silhouette");
    t->nearestFilter = image.nearestFilter;
    return t;
}

std::shared_ptr<const Texture> SkeletonSilhouette::Share(const std::shared_ptr<const SkeletonSilhouette>& s) {
    // the texture pointer owns the cache entry, so the cache sees the silhouette in use while it is drawn
    if (!s || !s->texture) return nullptr;
    return {s, s->texture.get()};
}

void SkeletonSilhouette::RegisterLoader(Assets& assets) {
    assets.RegisterLoader<SkeletonSilhouette>(
        [](Assets& a, std::string_view atlasPath) -> std::shared_ptr<const SkeletonSilhouette> {
            auto atlas = a.Load<TextureAtlas>(atlasPath);
            if (!atlas || !atlas->Image()) return nullptr;
            const Texture& image = *atlas->Image();
            auto s = std::make_shared<SkeletonSilhouette>();
            // The same size test as in FromImage, made first so that dropped pixels lead to
            // reading the file again instead of to its error.
            if (image.Pixels().size() == static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4) {
                s->texture = FromImage(image);
            } else if (auto file = a.Resolve(atlas->imagePath, {".png"})) {
                // the renderer may be the only holder of the atlas's pixels by now: read the picture again
                if (auto again = Texture::LoadFile(*file)) {
                    again->nearestFilter = image.nearestFilter;
                    s->texture = FromImage(*again);
                }
            } else {
                Log::Error("{}: its picture cannot be read again; outlines on it draw flat", atlasPath);
            }
            // Returned even when texture is still null; only a missing atlas or image gives a null
            // entry.
            return s;
        });
}

} // namespace figura::engine
