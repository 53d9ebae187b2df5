#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/assets/EventArg.h"
#include "engine/assets/FieldCodec.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace figura::engine {

/// One configured call: target object, component type, public operation, optional argument; bound at load.
struct BoundCall {
    ObjectRef target;
    const ComponentTypeInfo* type = nullptr;
    const OperationBinding* op = nullptr;
    EventArg arg;
    std::string targetPath; ///< as configured, for log lines and inspection
};

/// A configured event list. Invoke runs the calls in order, synchronously; a call whose target or component
/// is gone is skipped with one log line.
class EventList {
public:
    std::string name; ///< for log lines ("OnWinEvent")
    std::vector<BoundCall> calls;

    void Invoke() const;
    /// Adds a call bound in code (tests, run-time set-up).
    void Add(GameObject& target, const ComponentTypeInfo& type, const OperationBinding& op, EventArg arg = {});
    [[nodiscard]] bool Empty() const { return calls.empty(); }
    [[nodiscard]] size_t Size() const { return calls.size(); }
};

template <> struct FieldCodec<EventList> {
    static bool Read(const Json& j, EventList& v, LoadContext& ctx);
    static Json Write(const EventList& v);
};

} // namespace figura::engine
