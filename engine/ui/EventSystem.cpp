/*
 * Runs the interface from PreUpdate: the sorted canvases are laid out, and ray casts walk the
 * resulting elements to find what the pointer is over. Layout therefore has to come before the
 * frame's press, move or release handling. A press is remembered across frames as an object
 * reference plus a component serial, and Move and Release look the handler up again before calling
 * it, because handlers can vanish or be disabled in between.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

// Each frame: lay out, read the pointer, ray cast once at its position, then dispatch. A press goes to the
// nearest interactable pointer handler at or above the hit object; moving past the threshold hands the
// press to the nearest drag handler instead (so a list of buttons scrolls without clicking).

namespace figura::engine {

EventSystem::EventSystem() {
    hits.reserve(32);
    canvases.reserve(8);
}

EventSystem::~EventSystem() = default;

void EventSystem::InjectPointer(const PointerSample& sample) {
    injected.position = sample.position;
    injected.down = sample.down;
    // The edges accumulate, so injecting a press and then a release before one PreUpdate leaves
    // both set with down false, which is handled as a tap.
    injected.pressedThisFrame = injected.pressedThisFrame || sample.pressedThisFrame;
    injected.releasedThisFrame = injected.releasedThisFrame || sample.releasedThisFrame;
    hasInjected = true;
}

void EventSystem::AddCanvas(Canvas& c) {
    // The first scan in Layout may meet canvases that have already announced themselves; the
    // search keeps them from being listed twice.
    if (std::find(canvases.begin(), canvases.end(), &c) == canvases.end()) canvases.push_back(&c);
    canvasesDirty = true;
}

void EventSystem::RemoveCanvas(Canvas& c) {
    std::erase(canvases, &c);
    canvasesDirty = true;
}

void EventSystem::OnObjectDestroyed(GameObject& obj) {
    // Each listed canvas is asked for its owner, so the canvases of the destroyed object must
    // still be alive when this is called.
    std::erase_if(canvases, [&](Canvas* c) { return &c->Owner() == &obj; });
    canvasesDirty = true;
}

void EventSystem::SortCanvases() {
    if (!canvasesDirty) return;
    // creation order breaks ties so equal sort orders draw deterministically
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->Serial() < b->Serial();
    });
    canvasesDirty = false;
}

const std::vector<Canvas*>& EventSystem::Canvases() {
    SortCanvases();
    return canvases;
}

void EventSystem::Layout() {
    // The scene is null until the first PreUpdate, so an earlier call to Layout leaves the scan
    // for later.
    if (!scanned && scene) {
        // canvases enabled before this system was added never announced themselves
        for (Component* c : scene->AllComponents())
            if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->IsActiveAndEnabled()) AddCanvas(*cv);
        scanned = true;
    }
    // sort orders may change at run time; the check is cheap next to the layout itself
    canvasesDirty = canvasesDirty || !std::is_sorted(canvases.begin(), canvases.end(),
                                                     [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    SortCanvases();
    layout.Build(canvases, screen);
}

const std::vector<RaycastHit>& EventSystem::RaycastAll(Vec2 screenPos) {
    hits.clear();
    const auto& elements = layout.Elements();
    // Elements are taken in reverse so that those drawn last, on top, become the first hits.
    for (size_t i = elements.size(); i-- > 0;) {
        const UiElement& e = elements[i];
        if (!e.blocksRaycasts || !e.graphic->raycastTarget) continue;
        if (!e.rect->ContainsScreenPoint(screenPos)) continue;
        hits.push_back({&e.graphic->Owner(), e.graphic, e.canvasSortOrder});
    }
    return hits;
}

RaycastHit EventSystem::Raycast(Vec2 screenPos) {
    const auto& all = RaycastAll(screenPos);
    return all.empty() ? RaycastHit{} : all.front();
}

bool EventSystem::IsPointerOverUI(Vec2 screenPos) { return Raycast(screenPos).object != nullptr; }

void EventSystem::ReadPointer(Scene& s) {
    // Once a sample has been injected, it stays the pointer source in later frames too: position
    // and down hold their last values, and only the edges are used up.
    if (hasInjected) {
        pointer = injected;
        injected.pressedThisFrame = injected.releasedThisFrame = false;
        return;
    }
    if (const Input* in = s.GetSystem<Input>()) {
        pointer.position = in->PointerScreenPosition();
        pointer.down = in->GetPointer();
        pointer.pressedThisFrame = in->GetPointerDown();
        pointer.releasedThisFrame = in->GetPointerUp();
        return;
    }
    pointer.pressedThisFrame = pointer.releasedThisFrame = false;
}

EventSystem::HandlerRef EventSystem::FindPointerHandler(GameObject* from, bool interactable) {
    if (!interactable) return {};
    // The nearest accepting handler wins, so a press on a label inside a button reaches the
    // button. A handler that declines the pointer is passed over and the search goes on upwards.
    for (GameObject* o = from; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && c->IsActiveAndEnabled() && h->AcceptsPointer())
                return {o->Ref(), c->Serial()};
    return {};
}

EventSystem::HandlerRef EventSystem::FindDragHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (dynamic_cast<IDragHandler*>(c.get()) && c->IsActiveAndEnabled()) return {o->Ref(), c->Serial()};
    return {};
}

IPointerHandler* EventSystem::Resolve(const HandlerRef& ref) {
    GameObject* o = ref.object.Get();
    Component* c = o ? o->FindComponentBySerial(ref.serial) : nullptr;
    // A handler removed or disabled since the press gives null, and callers then skip the call.
    return c && c->IsActiveAndEnabled() ? dynamic_cast<IPointerHandler*>(c) : nullptr;
}

IDragHandler* EventSystem::ResolveDrag(const HandlerRef& ref) {
    GameObject* o = ref.object.Get();
    Component* c = o ? o->FindComponentBySerial(ref.serial) : nullptr;
    return c && c->IsActiveAndEnabled() ? dynamic_cast<IDragHandler*>(c) : nullptr;
}

UiPointerEvent EventSystem::MakeEvent() const {
    // The delta counts from lastPosition, which Press sets to the current position first, so the
    // events of a press carry a zero delta.
    return {pointer.position, pressPosition, pointer.position - lastPosition, pressedObject.Get()};
}

void EventSystem::Press() {
    pressPosition = lastPosition = pointer.position;
    dragging = false;
    pressHandler = {};
    dragHandler = {};
    pressedObject = {};
    // top element whose interactability we respect: a non-interactable group still swallows the press
    const auto& all = RaycastAll(pointer.position);
    if (all.empty()) return;
    downOverUi = true;
    captured = true;
    GameObject* top = all.front().object;
    pressedObject = top->Ref();
    bool interactable = true;
    // The loop has no early exit on purpose of the result: if one object owns several elements,
    // the last of them, which is the topmost, decides.
    for (const UiElement& e : layout.Elements())
        if (&e.graphic->Owner() == top) interactable = e.interactable;
    pressHandler = FindPointerHandler(top, interactable);
    // Interactability is not passed on here, so a list can still be dragged by a button that
    // ignores presses.
    dragHandler = FindDragHandler(top);
    const UiPointerEvent ev = MakeEvent();
    if (IDragHandler* d = ResolveDrag(dragHandler)) d->OnInitializeDrag(ev);
    if (IPointerHandler* h = Resolve(pressHandler)) h->OnPointerDown(ev);
}

void EventSystem::Move() {
    if (!captured) return;
    const UiPointerEvent ev = MakeEvent();
    // With a threshold of 10 and a press at (100, 100), a pointer at (106, 108) is exactly 10 away
    // and stays a press; (107, 108) is about 10.6 away and starts the drag.
    if (!dragging && dragHandler.IsSet() && Distance(pointer.position, pressPosition) > dragThreshold) {
        dragging = true;
        // The pressed handler gets its pointer up before the drag begins, so it is not left in its
        // pressed state.
        if (IPointerHandler* h = Resolve(pressHandler)) h->OnPointerUp(ev);
        pressHandler = {}; // a drag never ends in a click
        if (IDragHandler* d = ResolveDrag(dragHandler)) d->OnBeginDrag(ev);
    }
    if (dragging && ev.delta != Vec2{})
        if (IDragHandler* d = ResolveDrag(dragHandler)) d->OnDrag(ev);
    // This has to follow the events above, whose delta is measured from the old value.
    lastPosition = pointer.position;
}

void EventSystem::Release() {
    if (!captured) return;
    // Movement in the release frame still counts and can turn the press into a drag, which rules
    // out the click. It also brings lastPosition up to date, so the closing events have a zero
    // delta.
    Move();
    const UiPointerEvent ev = MakeEvent();
    if (dragging) {
        if (IDragHandler* d = ResolveDrag(dragHandler)) d->OnEndDrag(ev);
    }
    if (IPointerHandler* h = Resolve(pressHandler)) {
        h->OnPointerUp(ev);
        // the click goes to the handler the release lands on only if it is the one that was pressed
        const auto& all = RaycastAll(pointer.position);
        if (!all.empty()) {
            bool interactable = true;
            for (const UiElement& e : layout.Elements())
                if (&e.graphic->Owner() == all.front().object) interactable = e.interactable;
            const HandlerRef over = FindPointerHandler(all.front().object, interactable);
            // The handler is resolved a second time because OnPointerUp may have disabled or
            // removed it.
            if (over.IsSet() && over.object == pressHandler.object && over.serial == pressHandler.serial)
                if (IPointerHandler* again = Resolve(pressHandler)) again->OnPointerClick(ev);
        }
    }
    pressHandler = {};
    dragHandler = {};
    dragging = false;
    captured = false;
}

void EventSystem::PreUpdate(Scene& s) {
    scene = &s;
    if (const RenderDevice* rd = s.GetSystem<RenderDevice>()) {
        const PixelSize px = rd->ScreenSize();
        // A device that reports a zero size leaves the last usable screen size in force.
        if (px.width > 0 && px.height > 0) screen = {static_cast<float>(px.width), static_cast<float>(px.height)};
    }
    ReadPointer(s);
    Layout();
    downOverUi = false;
    // Comparing with last frame's state catches a press from a source that sets only down and no
    // edge flag.
    const bool pressed = pointer.pressedThisFrame || (pointer.down && !wasDown);
    const bool released = pointer.releasedThisFrame || (!pointer.down && wasDown);
    if (pressed && released && !pointer.down) {
        // a tap shorter than a frame: press then release at the same spot
        Press();
        Release();
    } else {
        // With both edges set and the pointer still down, the old press ended before the new one
        // began, so the release must be handled first; Press would otherwise overwrite the
        // handlers that Release needs.
        if (released) Release();
        if (pressed) Press();
        else if (pointer.down) Move();
    }
    wasDown = pointer.down;
    overUi = !RaycastAll(pointer.position).empty();
}

} // namespace figura::engine
