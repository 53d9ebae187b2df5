/*
 * Passes preference reads and writes on to whichever store is active at the moment of the call.
 * The store pointer is fetched anew through StoreFor and kept nowhere, so a store that is swapped
 * or closed between two calls is noticed by the next one. The mark that quiets repeated error
 * lines is shared by the operations that go through StoreFor, so a failed GetInt also silences a
 * SetString after it.
 */
#include "game/model/PrefsX.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace figura {

// Logged once per stretch without a store, so a missing set-up shows without flooding the log.
engine::PrefsStore* PrefsX::StoreFor(std::string_view key, const char* op) {
    engine::PrefsStore* store = engine::PrefsStore::Active();
    if (store) {
        // Finding a store arms the error line again, so losing it later is reported once more.
        missingReported = false;
        return store;
    }
    if (!missingReported)
        engine::Log::Error("no preference store is active: {} \"{}\" uses defaults and is not saved", op, key);
    missingReported = true;
    return nullptr;
}

bool PrefsX::SetBool(std::string_view name, bool value) {
    engine::PrefsStore* store = StoreFor(name, "SetBool");
    if (!store) return false;
    return store->SetInt(name, value ? 1 : 0); // a refused write is logged by the store
}

int32_t PrefsX::GetInt(std::string_view key, int32_t def) {
    engine::PrefsStore* store = StoreFor(key, "GetInt");
    return store ? store->GetInt(key, def) : def;
}

std::string PrefsX::GetString(std::string_view key, std::string_view def) {
    engine::PrefsStore* store = StoreFor(key, "GetString");
    return store ? store->GetString(key, def) : std::string(def);
}

bool PrefsX::HasKey(std::string_view key) {
    engine::PrefsStore* store = StoreFor(key, "HasKey");
    return store && store->HasKey(key);
}

bool PrefsX::SetInt(std::string_view key, int32_t value) {
    engine::PrefsStore* store = StoreFor(key, "SetInt");
    return store && store->SetInt(key, value);
}

bool PrefsX::SetString(std::string_view key, std::string_view value) {
    engine::PrefsStore* store = StoreFor(key, "SetString");
    return store && store->SetString(key, value);
}

// Asks for the store directly instead of through StoreFor, so the check leaves missingReported as
// it was.
bool PrefsX::HasStore() { return engine::PrefsStore::Active() != nullptr; }

bool PrefsX::Flush() {
    engine::PrefsStore* store = StoreFor("", "Flush");
    return store && store->Flush();
}

} // namespace figura
