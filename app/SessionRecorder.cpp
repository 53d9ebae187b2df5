/*
 * Writes a session as one JSON object per line: a header with the starting conditions, a line for
 * each pointer event, and an end line with the frame count. It listens by replacing Input's
 * pointer callback and puts the earlier one back on Stop. The recorded GameApp must outlive the
 * recording, because Stop still uses it.
 */
#include "app/SessionRecorder.h"

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"

namespace figura {

using namespace engine;
using Json = nlohmann::json;

namespace {

const char* ActionName(PointerAction a) {
    switch (a) {
    case PointerAction::Down: return "down";
    case PointerAction::Move: return "move";
    case PointerAction::Up: return "up";
    }
    return "move";
}

} // namespace

SessionRecorder::~SessionRecorder() { Stop(); }

// Ends a running recording first, even if the new one then fails. The input system is looked up
// before the file is opened, so failing there leaves an existing file untouched.
bool SessionRecorder::Start(GameApp& a, const std::filesystem::path& file) {
    Stop();
    auto* in = a.GetScene().GetSystem<Input>();
    if (!in) {
        Log::Error("record {}: the game has no input system", file.string());
        return false;
    }
    out.open(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("record {}: cannot open the file for writing", file.string());
        return false;
    }
    path = file;
    app = &a;
    input = in;
    count = 0;
    writeFailed = false;
    const AppOptions& o = a.Options();
    Write(Json{{"format", FORMAT},
               {"version", VERSION},
               {"seed", o.seed},
               {"width", o.width},
               {"height", o.height},
               {"headless", o.headless},
               {"prefs", a.Prefs().Entries()}});
    // keep whoever listened before (a second recorder, a debug view) in the loop
    previous = input->onPointerEvent;
    // Hooked after the header is written, which keeps the header on the first line. The callback
    // holds this object's address, so the recorder must stay in place until Stop.
    input->onPointerEvent = [this](const PointerEvent& e) { OnPointer(e); };
    Log::Info("recording the session's pointer events to {}", file.string());
    return true;
}

void SessionRecorder::OnPointer(const PointerEvent& e) {
    if (previous) previous(e);
    Write(Json{{"frame", e.frame}, {"action", ActionName(e.action)}, {"x", e.screen.x}, {"y", e.screen.y}});
    ++count;
}

void SessionRecorder::Write(const Json& line) {
    if (writeFailed) return;
    out << line.dump() << '\n';
    // Flushed per line so that a session that ends abruptly keeps the events written so far.
    out.flush();
    if (!out) {
        writeFailed = true;
        Log::Error("record {}: writing failed; the rest of the session is not recorded", path.string());
    }
}

// A null app means nothing is being recorded, so repeated calls do nothing. Recorders stacked on
// one input must stop in reverse order of starting, as each restores the callback it found.
void SessionRecorder::Stop() {
    if (!app) return;
    Write(Json{{"end", app->FrameCount()}});
    input->onPointerEvent = std::move(previous);
    // A moved-from function has an unspecified value, so it is emptied explicitly.
    previous = nullptr;
    out.close();
    Log::Info("recorded {} pointer events over {} frames to {}", count, app->FrameCount(), path.string());
    app = nullptr;
    input = nullptr;
}

} // namespace figura
