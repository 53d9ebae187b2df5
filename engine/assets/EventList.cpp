/*
 * Runs, reads and writes lists of configured calls. Read binds the component type and operation of
 * an entry at once through the registry, while the target and an object argument wait for a
 * deferred fix-up, because the object tree may still be unfinished. Invoke then fetches the target
 * and its component anew on each run. Calls hold plain pointers into the registry's type info,
 * which therefore has to outlive the list.
 */
#include "engine/assets/EventList.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace figura::engine {

void EventList::Invoke() const {
    // a call may destroy this very list (its level), so run from a copy
    const std::vector<BoundCall> copy = calls;
    for (const BoundCall& call : copy) {
        GameObject* target = call.target.Get();
        if (!target) {
            Log::Warn("event list {}: target \"{}\" is gone; call {} skipped", name, call.targetPath,
                      call.op ? call.op->name : "?");
            continue;
        }
        // The component is looked up for each call and not stored, so one removed since loading
        // ends in a log line instead of a stale pointer.
        Component* c = call.type->find(*target);
        if (!c) {
            Log::Warn("event list {}: \"{}\" has no {}; call {} skipped", name, call.targetPath, call.type->name,
                      call.op->name);
            continue;
        }
        call.op->invoke(*c, call.arg);
    }
}

void EventList::Add(GameObject& target, const ComponentTypeInfo& type, const OperationBinding& op, EventArg arg) {
    // The operation decides which member of arg is passed, so a kind set by the caller is
    // overwritten to match it.
    arg.kind = op.arg;
    calls.push_back(BoundCall{target.Ref(), &type, &op, std::move(arg), target.Path()});
}

namespace {

bool ReadArg(const Json& j, ArgKind kind, EventArg& arg, LoadContext& ctx) {
    arg.kind = kind;
    switch (kind) {
    case ArgKind::None: return true;
    case ArgKind::Bool: return FieldCodec<bool>::Read(j, arg.b, ctx);
    case ArgKind::Int: return FieldCodec<int>::Read(j, arg.i, ctx);
    case ArgKind::Float: return FieldCodec<float>::Read(j, arg.f, ctx);
    case ArgKind::String: return FieldCodec<std::string>::Read(j, arg.s, ctx);
    case ArgKind::Object: return FieldCodec<ObjectRef>::Read(j, arg.obj, ctx);
    }
    return false;
}

Json WriteArg(const EventArg& a) {
    switch (a.kind) {
    case ArgKind::None: return nullptr;
    case ArgKind::Bool: return a.b;
    case ArgKind::Int: return a.i;
    case ArgKind::Float: return a.f;
    case ArgKind::String: return a.s;
    case ArgKind::Object: return FieldCodec<ObjectRef>::Write(a.obj);
    }
    return nullptr;
}

} // namespace

bool FieldCodec<EventList>::Read(const Json& j, EventList& v, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list of calls"), false;
    const std::string base = ctx.field;
    // Keeps the text after the last dot: "root.components[0].fields.OnWinEvent" gives
    // "OnWinEvent". Without a dot, rfind gives npos, adding 1 wraps to 0 and the whole text is
    // kept.
    v.name = ctx.file + ": " + base.substr(base.rfind('.') + 1);
    v.calls.clear();
    v.calls.reserve(j.size()); // deferred target fix-ups write into these elements
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        ctx.field = base + "[" + std::to_string(i) + "]";
        // contains has to come before each [], because reading a missing key from a const Json is
        // undefined.
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("component") ||
            !e["component"].is_string() || !e.contains("operation") || !e["operation"].is_string()) {
            ctx.Error("a call needs text fields target, component and operation; dropped");
            ok = false;
            continue;
        }
        const std::string typeName = e["component"].get<std::string>();
        const ComponentTypeInfo* type = ctx.registry.Find(typeName);
        if (!type) {
            ctx.field += ".component";
            ctx.Error("unknown component \"" + typeName + "\"; call dropped");
            ok = false;
            continue;
        }
        const std::string opName = e["operation"].get<std::string>();
        const OperationBinding* op = type->Operation(opName);
        if (!op) {
            ctx.field += ".operation";
            ctx.Error("\"" + opName + "\" is not an operation of " + typeName + "; call dropped");
            ok = false;
            continue;
        }
        if (op->arg != ArgKind::None && !e.contains("arg")) {
            ctx.field += ".arg";
            ctx.Error("missing argument; call dropped");
            ok = false;
            continue;
        }
        // read the argument in place: an object argument is fixed up later through its address
        v.calls.emplace_back();
        BoundCall& call = v.calls.back();
        call.type = type;
        call.op = op;
        call.targetPath = e["target"].get<std::string>();
        if (op->arg != ArgKind::None) {
            ctx.field += ".arg";
            // The object codec queues a fix-up only when it succeeds, so a call removed here
            // leaves no fix-up pointing at it.
            if (!ReadArg(e["arg"], op->arg, call.arg, ctx)) {
                v.calls.pop_back();
                ok = false;
                continue;
            }
        }
        // Dropped entries make index differ from i: if entry 1 of three is dropped, entry 2 lands
        // at index 1, while its log text still says [2].
        const size_t index = v.calls.size() - 1;
        const std::string path = v.calls[index].targetPath;
        const std::string field = base + "[" + std::to_string(i) + "].target";
        ctx.Defer([&v, &ctx, index, path, field] {
            GameObject* o = ctx.ResolvePath(path);
            if (!o) {
                // ctx.field has moved on by the time this runs, so a temporary context carries the
                // field name saved during reading.
                LoadContext tmp{ctx.scene, ctx.registry, ctx.assets, ctx.file, ctx.root, field, {}};
                tmp.Error("no object \"" + path + "\"; the call will be skipped");
                return;
            }
            v.calls[index].target = o->Ref();
            v.calls[index].targetPath = o->Path();
        });
    }
    ctx.field = base;
    // False means that at least one entry was dropped; the valid ones stay in the list.
    return ok;
}

Json FieldCodec<EventList>::Write(const EventList& v) {
    Json a = Json::array();
    for (const BoundCall& c : v.calls) {
        Json e{{"target", c.targetPath}, {"component", c.type->name}, {"operation", c.op->name}};
        if (c.arg.kind != ArgKind::None) e["arg"] = WriteArg(c.arg);
        a.push_back(std::move(e));
    }
    return a;
}

} // namespace figura::engine
