/*
 * Hands out a level's hints in list order by means of a cursor. ActivateNextHint moves the cursor
 * over dead and used entries and then past the one it shows, so CloseActiveHint and
 * IsCurrentHintActive look at the entry just before it. Start has to initialise the hints before
 * one is activated.
 */
#include "game/show/HintManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "game/show/Hint.h"

#include <algorithm>

namespace figura {

using namespace engine;

void HintManager::Start() {
    currentHintIndex = 0;
    for (const ComponentRef<Hint>& ref : hints)
        if (Hint* h = ref.Get()) h->Initialize();
}

void HintManager::ActivateNextHint() {
    int index = currentHintIndex;
    const int count = HintCount();
    while (index < count) {
        const Hint* h = hints[static_cast<size_t>(index)].Get();
        if (h && !h->IsUsed()) break;
        // The cursor moves along with each skipped entry, so later calls do not scan it again.
        // With entries 0 and 1 used and 2 free, entry 2 is shown and the cursor ends at 3.
        currentHintIndex = ++index;
    }
    if (index >= count) {
        Log::Info("All hints have been activated or are marked as used.");
        return;
    }
    hints[static_cast<size_t>(index)]->Activate();
    ++currentHintIndex;
}

void HintManager::CloseActiveHint() {
    // At 0 no entry lies before the cursor; the upper bound protects the index because the cursor
    // is a public field.
    if (currentHintIndex <= 0 || currentHintIndex > HintCount()) return;
    if (Hint* h = hints[static_cast<size_t>(currentHintIndex - 1)].Get()) h->Deactivate();
}

bool HintManager::IsCurrentHintActive() const {
    if (currentHintIndex <= 0 || currentHintIndex > HintCount()) return false;
    const Hint* h = hints[static_cast<size_t>(currentHintIndex - 1)].Get();
    return h && h->IsActive();
}

void HintManager::ResetHints() {
    for (const ComponentRef<Hint>& ref : hints)
        if (Hint* h = ref.Get()) h->Deactivate();
    currentHintIndex = 0;
}

int HintManager::HintCount() const { return static_cast<int>(hints.size()); }

bool HintManager::HasUnusedHint() const {
    // The clamp keeps a negative cursor from turning into a huge size_t. The search starts at the
    // cursor, just as ActivateNextHint does, so both agree on whether a hint is left.
    for (size_t i = static_cast<size_t>(std::max(currentHintIndex, 0)); i < hints.size(); ++i)
        if (const Hint* h = hints[i].Get(); h && !h->IsUsed()) return true;
    return false;
}

void HintManager::RegisterBindings(ComponentBindings<HintManager>& b) {
    b.Field<&HintManager::hints>("hints")
        .Operation<&HintManager::ActivateNextHint>("ActivateNextHint")
        .Operation<&HintManager::CloseActiveHint>("CloseActiveHint")
        .Operation<&HintManager::ResetHints>("ResetHints");
}

} // namespace figura
