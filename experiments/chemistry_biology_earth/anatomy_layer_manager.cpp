/*
 * Switches between layers by moving one shader cut-off per layer. Every selection, by name, by
 * button or by a changed selectedLayerIndex, ends in SelectLayer(int), which fades the old layer
 * out and brings the new one in. layerCutoffValues records where each layer stands, and a new fade
 * starts from that record. After the initial fill in Start, SetCutoff alone writes it, together
 * with the renderers, so the two stay in step. activeTweens holds at most one fade per layer, and
 * a layer's old fade must be killed before a new one is stored.
 */
#include "experiments/chemistry_biology_earth/anatomy_layer_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/render/shader.h"
#include "engine/tween/tween_value.h"

namespace lab::chemistry_biology_earth {

namespace {

// Ignores case, so "SKIN" also counts as the skin, whereas the lookup in SelectLayer by name is
// exact and ShowSkin needs a layer called "Skin". The unsigned char parameter matters because
// tolower is undefined for negative values.
bool IsSkin(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "skin";
}

}  // namespace

void AnatomyLayerManager::AnatomyLayer::Describe(engine::Fields<AnatomyLayer>& f) {
    f.Field("layerName", &AnatomyLayer::layerName);
    f.Field("renderers", &AnatomyLayer::renderers);
    f.Field("layerObject", &AnatomyLayer::layerObject);
}

void AnatomyLayerManager::Describe(engine::Fields<AnatomyLayerManager>& f) {
    using A = AnatomyLayerManager;
    f.Field("layers", &A::layers);
    f.Field("fadeDuration", &A::fadeDuration);
    f.Field("fadeEase", &A::fadeEase);
    f.Field("selectedLayerIndex", &A::selectedLayerIndex);
    // The casts pick one overload each, and the two need different operation names.
    f.Operation("SelectLayer", static_cast<void (A::*)(int)>(&A::SelectLayer));
    f.Operation("SelectLayerByName", static_cast<void (A::*)(const std::string&)>(&A::SelectLayer));
    f.Operation("ShowMuscles", &A::ShowMuscles);
    f.Operation("ShowVeins", &A::ShowVeins);
    f.Operation("ShowGuts", &A::ShowGuts);
    f.Operation("ShowBrain", &A::ShowBrain);
    f.Operation("ShowBones", &A::ShowBones);
    f.Operation("ShowSkin", &A::ShowSkin);
}

AnatomyLayerManager::AnatomyLayerManager() : CutoffHeight(engine::Shader::PropertyToID("_CutoffHeight")) {}

void AnatomyLayerManager::Start() {
    layerNameToIndex.clear();
    layerCutoffValues.clear();
    for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
        const std::string& name = layers[static_cast<std::size_t>(i)].layerName;
        // A later layer of the same name wins.
        layerNameToIndex[name.empty() ? "Layer_" + std::to_string(i) : name] = i;
        layerCutoffValues[i] = kHidden;
    }
    // Every layer is hidden and switched off first, so the selection below starts from a known
    // state whatever the scene had left on.
    for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
        SetCutoff(i, kHidden);
        if (auto* object = layers[static_cast<std::size_t>(i)].layerObject.Get()) object->SetActive(false);
    }
    // activeLayerIndex is still -1 at the first start, so layer 0 passes the check for the layer
    // already shown and nothing is faded out. With no layers this does nothing.
    SelectLayer(0);
}

void AnatomyLayerManager::Update() {
    // Catches a selectedLayerIndex written directly; SelectLayer makes the two indices equal
    // again. An index out of range is refused and stays in the field.
    if (selectedLayerIndex != activeLayerIndex) SelectLayer(selectedLayerIndex);
}

void AnatomyLayerManager::OnDestroy() {
    // Kills the fades directly, because KillFade erases from the map and would invalidate this
    // loop's iterator.
    for (auto& [index, fade] : activeTweens) fade.Kill();
    activeTweens.clear();
}

void AnatomyLayerManager::SelectLayer(int index) {
    if (index < 0 || index >= static_cast<int>(layers.size()) || index == activeLayerIndex) return;
    if (activeLayerIndex >= 0) HideLayer(activeLayerIndex);
    ShowLayer(index);
    activeLayerIndex = index;
    selectedLayerIndex = index;
}

void AnatomyLayerManager::SelectLayer(const std::string& name) {
    const auto found = layerNameToIndex.find(name);
    if (found != layerNameToIndex.end()) SelectLayer(found->second);
}

float AnatomyLayerManager::Cutoff(int index) const {
    const auto found = layerCutoffValues.find(index);
    return found == layerCutoffValues.end() ? kHidden : found->second;
}

void AnatomyLayerManager::ShowLayer(int index) {
    // Must come before the object is switched on: an unfinished fade out would otherwise go on
    // lowering the cut-off and switch the object off at its end.
    KillFade(index);
    const AnatomyLayer& layer = layers[static_cast<std::size_t>(index)];
    if (auto* object = layer.layerObject.Get()) object->SetActive(true);
    if (IsSkin(layer.layerName)) {
        SetCutoff(index, kShown);
        return;
    }
    FadeTo(index, kShown, false);
}

void AnatomyLayerManager::HideLayer(int index) {
    KillFade(index);
    FadeTo(index, kHidden, true);
}

void AnatomyLayerManager::KillFade(int index) {
    const auto found = activeTweens.find(index);
    if (found == activeTweens.end()) return;
    found->second.Kill();
    activeTweens.erase(found);
}

void AnatomyLayerManager::FadeTo(int index, float target, bool switchOffAtEnd) {
    // The callbacks hold a Ref and test it, so a fade that outlasts the manager does nothing. The
    // start value is read through Cutoff: a layer stopped at 0.5 on its way in goes from 0.5 to
    // -1, over the whole fadeDuration.
    const engine::Ref<AnatomyLayerManager> self(this);
    activeTweens[index] =
        engine::TweenTo([self, index] { return self ? self->Cutoff(index) : kHidden; },
                        [self, index](float value) {
                            if (self) self->SetCutoff(index, value);
                        },
                        target, fadeDuration)
            .SetEase(fadeEase)
            .SetTarget(this)
            .OnComplete([self, index, target, switchOffAtEnd] {
                auto* manager = self.Get();
                if (manager == nullptr) return;
                // Writes the target itself, so the layer ends on exactly 2 or -1 whatever the last
                // eased value was.
                manager->SetCutoff(index, target);
                manager->activeTweens.erase(index);
                if (!switchOffAtEnd) return;
                if (auto* object = manager->layers[static_cast<std::size_t>(index)].layerObject.Get())
                    object->SetActive(false);
            });
}

void AnatomyLayerManager::SetCutoff(int index, float value) {
    // Recorded before the renderers are visited, so a layer without renderers still reports the
    // right cut-off.
    layerCutoffValues[index] = value;
    for (const auto& reference : layers[static_cast<std::size_t>(index)].renderers) {
        engine::Renderer* renderer = reference.Get();
        if (renderer == nullptr) continue;
        // Loads this renderer's own properties into the shared block first, so that setting the
        // cut-off does not replace them with the previous renderer's.
        renderer->GetPropertyBlock(_block);
        _block.SetFloat(CutoffHeight, value);
        renderer->SetPropertyBlock(_block);
    }
}

}  // namespace lab::chemistry_biology_earth
