/*
 * Converts closed outlines into convex pieces through ConvexSplitter and keeps a copy of the
 * outlines last built. ConfigChanged checks path count, sizes and contents against that copy, so
 * direct edits to paths are noticed as well as SetPath.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/ConvexSplitter.h"

namespace figura::engine {

void PolygonCollider2D::SetPath(size_t index, std::vector<Vec2> points) {
    // Gaps become empty paths: index 3 on a list of one grows it to four and leaves 1 and 2 empty.
    if (index >= paths.size()) paths.resize(index + 1);
    paths[index] = std::move(points);
}

bool PolygonCollider2D::ConfigChanged() const {
    if (paths.size() != builtPaths.size()) return true;
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].size() != builtPaths[i].size() ||
            !SameBits(paths[i].data(), builtPaths[i].data(), paths[i].size() * sizeof(Vec2)))
            return true;
    return false;
}

void PolygonCollider2D::Build(ColliderGeometry& out) const {
    builtPaths = paths;
    if (paths.empty()) {
        Log::Warn("{} has no path; it collides with nothing", Describe("PolygonCollider2D"));
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        // Offset goes into a copy, so paths keeps its values.
        std::vector<Vec2> pts = paths[i];
        for (Vec2& p : pts) p += offset;
        std::string why;
        if (!ConvexSplitter::Split(pts, out, why))
            Log::Warn("{}: path {} skipped: {}", Describe("PolygonCollider2D"), i, why);
    }
}

void PolygonCollider2D::RegisterBindings(ComponentBindings<PolygonCollider2D>& b) {
    b.Inherit<Collider2D>().Field<&PolygonCollider2D::paths>("paths");
}

} // namespace figura::engine
