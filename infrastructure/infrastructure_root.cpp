/*
 * Builds the object tree that outlives scenes and remembers it in one process-wide handle. Create
 * consults that handle through Find, builds the root, its popup layer and its components when no
 * usable root exists, and then stores the new root. RegisterInfrastructureRootTypes is separate:
 * it makes the component types known to a registry and creates nothing.
 */
#include "infrastructure/infrastructure_root.h"

#include <string>

#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/popup_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/http/check_internet_connection_imp.h"
#include "infrastructure/http/register_http_types.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/popups/popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_no_internet.h"

namespace lab {
namespace {

engine::Ref<engine::GameObject>& RootHandle() {
    // The lambda runs only on the first call, so the reset is registered once. That reset clears
    // the handle, and the next Create builds a new root.
    static engine::Ref<engine::GameObject>* handle = [] {
        static engine::Ref<engine::GameObject> h;
        engine::AddProcessStateReset("lab.InfrastructureRoot", [] { h = nullptr; });
        return &h;
    }();
    return *handle;
}

}  // namespace

engine::GameObject* InfrastructureRoot::Find() {
    return RootHandle().Get();
}

engine::GameObject& InfrastructureRoot::Create() {
    // A root queued for destruction can still be found through the handle but is about to vanish,
    // so it is not reused; a new one is built and replaces it in the handle.
    if (engine::GameObject* existing = Find(); existing && !existing->destroyQueued()) return *existing;

    engine::GameObject& root = engine::GameObject::Create(std::string(kRootName));
    engine::SceneManager::DontDestroyOnLoad(root);

    engine::GameObject& layer = engine::GameObject::Create(std::string(kPopupLayerName), root);
    engine::RectTransform::Ensure(layer);
    layer.AddComponent<engine::Canvas>().SetSortingOrder(kPopupLayerSortingOrder);
    layer.AddComponent<engine::PopupLayer>();

    // The layer must exist by now, because the manager receives its transform as the popup parent.
    // Setting it here puts it in place before the manager starts on the next frame.
    root.AddComponent<PopupManager>().popupParent = &layer.transform();
    root.AddComponent<DownloadImageServiceImp>();
    root.AddComponent<CheckInternetConnectionImp>();

    // Stored last, so an exception in a step above leaves the handle as it was and Find does not
    // return a half-built root.
    RootHandle() = &root;
    return root;
}

void RegisterInfrastructureRootTypes(engine::TypeRegistry& registry) {
    engine::RegisterSerialTypes(registry);
    engine::RegisterUiTypes(registry);
    registry.RegisterComponent<BasePopup>("BasePopup");
    registry.RegisterComponent<Popup_Message>("Popup_Message");
    registry.RegisterComponent<Popup_LoadingPopup>("Popup_LoadingPopup");
    registry.RegisterComponent<Popup_NoInternet>("Popup_NoInternet");
    registry.RegisterComponent<PopupManager>("PopupManager");
    registry.RegisterComponent<DownloadImageServiceImp>("DownloadImageServiceImp");
    // Brings in CheckInternetConnectionImp, which Create adds to the root but which is not
    // registered by name above.
    RegisterHttpTypes(registry);
}

}  // namespace lab
