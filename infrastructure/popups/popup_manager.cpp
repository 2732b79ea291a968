#include "infrastructure/popups/popup_manager.h"

#include <algorithm>
#include <string>

#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"

namespace lab {
namespace {

// Living and not already on its way out at the end of this frame.
BasePopup* Living(const engine::Ref<BasePopup>& handle) {
    BasePopup* popup = handle.Get();
    if (!popup || popup->gameObject().destroyQueued()) return nullptr;
    return popup;
}

}  // namespace

void PopupManager::Awake() {
    // In Awake, so a screen's Awake or Start in the same first frame finds it. Not owning: the
    // registry asks this component's Ref, and OnDestroy withdraws the entry.
    ServiceLocator::RegisterService<IPopupManager>(static_cast<IPopupManager*>(this));
}

void PopupManager::OnDestroy() {
    if (ServiceLocator::FindService<IPopupManager>().get() == static_cast<IPopupManager*>(this))
        ServiceLocator::UnRegister<IPopupManager>();
}

BasePopup* PopupManager::OpenPopupNamed(std::string_view templateName, PopupComponentFinder find,
                                        bool withAnimation) {
    const std::string name(templateName);
    std::shared_ptr<engine::Template> popupTemplate;
    try {
        popupTemplate = engine::Resources::Load<engine::Template>(std::string(kTemplateFolder) + name);
    } catch (const engine::DocumentError& error) {
        throw PopupOpenError("popup template \"" + name + "\" cannot be read: " + error.what());
    }
    if (!popupTemplate) throw PopupOpenError("popup template \"" + name + "\" not found");

    engine::Transform* parent = popupParent.Get();
    if (!parent) parent = &transform();
    engine::GameObject* root = nullptr;
    try {
        root = &popupTemplate->Instantiate(parent);
    } catch (const engine::DocumentError& error) {
        throw PopupOpenError("popup template \"" + name + "\" cannot be built: " + error.what());
    }
    BasePopup* popup = find(*root);
    if (!popup) {
        DestroyImmediate(*root);
        throw PopupOpenError("popup template \"" + name + "\" has no " + name + " component on its root");
    }

    // Entries of popups that are gone only cost memory; nothing else reads them.
    std::erase_if(_popups, [](const engine::Ref<BasePopup>& handle) { return !handle.IsAlive(); });
    if (withAnimation)
        popup->OpenPopup();
    else
        popup->OpenPopupWithoutAnimation();
    _popups.emplace_back(popup);
    return popup;
}

void PopupManager::RemovePopupsWhere(const std::function<bool(const BasePopup&)>& matches) {
    std::vector<BasePopup*> closing;
    std::vector<engine::Ref<BasePopup>> kept;
    for (const engine::Ref<BasePopup>& handle : _popups) {
        BasePopup* popup = Living(handle);
        if (!popup) continue;
        if (matches(*popup))
            closing.push_back(popup);
        else
            kept.push_back(handle);
    }
    _popups = std::move(kept);
    for (BasePopup* popup : closing) popup->ClosePopup();
}

void PopupManager::RemoveAllPopups() {
    RemovePopupsWhere([](const BasePopup&) { return true; });
}

void PopupManager::Describe(engine::Fields<PopupManager>& f) {
    f.Field("popupParent", &PopupManager::popupParent);
}

}  // namespace lab
