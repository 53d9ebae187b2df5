/*
 * Runs one endless routine that tests the network, sets the popup to match and sleeps for a time
 * that depends on the result. Start launches it and OnEnable relaunches it; the started flag keeps
 * OnEnable idle until Start has run.
 */
#include "game/services/InternetConnectionChecker.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/net/Reachability.h"
#include "sdk/ServiceHub.h"

namespace figura {

using namespace engine;

void InternetConnectionChecker::Start() {
    started = true;
    StartRoutine(Watch());
}

void InternetConnectionChecker::OnEnable() {
    // routines stop with the object; a checker shown again resumes its watch
    if (started) StartRoutine(Watch());
}

bool InternetConnectionChecker::HasInternetConnection() const {
    // The hub's answer wins; the system is asked only in a scene without a hub.
    if (sdk::ServiceHub* hub = GetScene().GetSystem<sdk::ServiceHub>()) return hub->Network().IsReachable();
    return Reachability::SystemHasNetwork();
}

void InternetConnectionChecker::ShowNoInternetMessage(bool show) {
    if (GameObject* popup = connectionPopUpStatus.Get()) popup->SetActive(show);
}

Routine InternetConnectionChecker::Watch() {
    for (;;) {
        const bool connected = HasInternetConnection();
        ShowNoInternetMessage(!connected);
        popUpActive = !connected;
        // A lost connection may go unnoticed for about 15 s, a regained one for about 2 s.
        co_await WaitForSeconds(connected ? CONNECTED_CHECK_SECONDS : DISCONNECTED_CHECK_SECONDS);
    }
}

void InternetConnectionChecker::RegisterBindings(ComponentBindings<InternetConnectionChecker>& b) {
    b.Field<&InternetConnectionChecker::connectionPopUpStatus>("connectionPopUpStatus")
        .State<&InternetConnectionChecker::popUpActive>("popUpActive")
        .Operation<&InternetConnectionChecker::ShowNoInternetMessage>("ShowNoInternetMessage");
}

} // namespace figura
