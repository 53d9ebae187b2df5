/*
 * Resolves a graphic's rect by component lookup on each call, and binds its colour, ray flag and
 * alpha setter by name.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/ui/RectTransform.h"

namespace figura::engine {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::RegisterBindings(ComponentBindings<Graphic>& b) {
    b.Field<&Graphic::color>("color")
        .Field<&Graphic::raycastTarget>("raycastTarget")
        .Operation<&Graphic::SetAlpha>("SetAlpha");
}

} // namespace figura::engine
