/*
 * Converts the pair to and from a JSON object with two keys, leaving both references to the
 * ObjectRef codec.
 */
#include "game/puzzle/StartTargetPair.h"

namespace figura::engine {

bool FieldCodec<figura::StartTargetPair>::Read(const Json& j, figura::StartTargetPair& v, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected {\"startPoint\", \"targetPoint\"}"), false;
    bool ok = true;
    // An absent key leaves that reference as it was and is not an error.
    if (j.contains("startPoint")) ok = FieldCodec<ObjectRef>::Read(j["startPoint"], v.startPoint, ctx) && ok;
    // Read stands left of && so that a failed startPoint cannot skip it.
    if (j.contains("targetPoint")) ok = FieldCodec<ObjectRef>::Read(j["targetPoint"], v.targetPoint, ctx) && ok;
    return ok;
}

Json FieldCodec<figura::StartTargetPair>::Write(const figura::StartTargetPair& v) {
    return Json{{"startPoint", FieldCodec<ObjectRef>::Write(v.startPoint)},
                {"targetPoint", FieldCodec<ObjectRef>::Write(v.targetPoint)}};
}

} // namespace figura::engine
