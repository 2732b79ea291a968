/*
 * Animates a powder heap, the whirlpools and stirring around it, and layers that fade in one at a
 * time. For each pour PlayParticleFall uses _fallIndex to choose both the heap's shape, through
 * PowderBlendShapeAnimator, and the start of the fall effect, then adds a whirlpool copy to
 * whirpoolVfxList. PlayFade works on that list, and PlayTahNeshin walks the layers with
 * tahneshinIndex. Appear brings the heap back and resets both counters, the whirlpools and the
 * layers for the next round. Awake has to store the heap's scale before the first Appear sets it
 * to zero.
 */
#include "experiments/chemistry_biology_earth/saturated_solution_effects.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_value.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth {

namespace {

// The number of blend shapes the four smallening steps use, indexes 0 to 3.
constexpr int kShapes = 4;
constexpr char kAlphaClipping[] = "AlphaClipping Threshold";
constexpr float kWhirlpoolShown = 0.25f;
constexpr float kWhirlpoolInSeconds = 2.0f;
constexpr float kWhirlpoolInDelay = 0.8f;
constexpr float kWhirlpoolOutSeconds = 2.4f;
constexpr float kStirTurnSeconds = 2.5f;
// Three turns of 2.5 s each make 7.5 s of stirring unless it is stopped sooner.
constexpr int kStirTurns = 3;
constexpr float kGrowBackSeconds = 0.2f;

}  // namespace

void PowderBlendShapeAnimator::Describe(engine::Fields<PowderBlendShapeAnimator>& f) {
    using A = PowderBlendShapeAnimator;
    f.Field("powderMeshRenderer", &A::powderMeshRenderer);
    f.Field("duration", &A::duration);
    f.Field("initialPos", &A::initialPos);
    f.Field("firstPos", &A::firstPos);
    f.Field("secondPos", &A::secondPos);
    f.Field("thirdPos", &A::thirdPos);
    f.Field("fourthPos", &A::fourthPos);
    f.Operation("FirstSmallenPowder", &A::FirstSmallenPowder);
    f.Operation("SecondSmallenPowder", &A::SecondSmallenPowder);
    f.Operation("ThirdSmallenPowder", &A::ThirdSmallenPowder);
    f.Operation("FourthSmallenPowder", &A::FourthSmallenPowder);
    f.Operation("DefaultPowder", &A::DefaultPowder);
}

// Both callbacks hold their own copy of the renderer reference and look it up at each call,
// because the tween runs on after this method returns and the heap may be gone by then.
void PowderBlendShapeAnimator::AnimateBlendShape(int index, float endValue) {
    engine::TweenTo(
        [heap = powderMeshRenderer, index] {
            const engine::SkinnedMeshRenderer* r = heap.Get();
            return r != nullptr ? r->GetBlendShapeWeight(index) : 0.0f;
        },
        [heap = powderMeshRenderer, index](float value) {
            if (engine::SkinnedMeshRenderer* r = heap.Get()) r->SetBlendShapeWeight(index, value);
        },
        endValue, duration)
        .SetEase(engine::Ease::InOutSine);
}

void PowderBlendShapeAnimator::LowerTo(float height) {
    // Same duration and easing as the blend shapes, so the heap sinks in step with its change of
    // form.
    if (engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get())
        engine::TweenLocalMoveY(heap->transform(), height, duration).SetEase(engine::Ease::InOutSine);
}

// The steps go through the shapes in the order 0, 2, 1, 3. Each later step lowers just the shape
// raised by the one before, so they have to run in turn: the third straight after the first would
// leave shape 0 at 100 while shape 1 rises.
void PowderBlendShapeAnimator::FirstSmallenPowder() {
    AnimateBlendShape(0, 100);
    LowerTo(firstPos);
}

void PowderBlendShapeAnimator::SecondSmallenPowder() {
    AnimateBlendShape(0, 0);
    AnimateBlendShape(2, 100);
    LowerTo(secondPos);
}

void PowderBlendShapeAnimator::ThirdSmallenPowder() {
    AnimateBlendShape(2, 0);
    AnimateBlendShape(1, 100);
    LowerTo(thirdPos);
}

void PowderBlendShapeAnimator::FourthSmallenPowder() {
    AnimateBlendShape(1, 0);
    AnimateBlendShape(3, 100);
    LowerTo(fourthPos);
}

void PowderBlendShapeAnimator::DefaultPowder() {
    engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get();
    if (heap == nullptr) return;
    // Limited to what the mesh has, so no weight is set on a missing shape; without a mesh the
    // count is 0 and only the height returns.
    const int shapes = heap->sharedMesh() ? std::min(heap->sharedMesh()->blendShapeCount(), kShapes) : 0;
    // The weights drop at once, while the height glides back over the duration.
    for (int i = 0; i < shapes; ++i) heap->SetBlendShapeWeight(i, 0);
    LowerTo(initialPos);
}

void E_ParticleHandler::Describe(engine::Fields<E_ParticleHandler>& f) {
    using H = E_ParticleHandler;
    f.Field("tahNeshinEffectDuration", &H::tahNeshinEffectDuration);
    f.Field("fadeDelay", &H::fadeDelay);
    f.Field("fallVfx", &H::fallVfx);
    f.Field("whirpoolVfx", &H::whirpoolVfx);
    f.Field("whirpoolVfxTf", &H::whirpoolVfxTf);
    f.Field("powderMeshRenderer", &H::powderMeshRenderer);
    f.Field("appearParticle", &H::appearParticle);
    f.Field("powderTfAppear", &H::powderTfAppear);
    f.Field("appearDelay", &H::appearDelay);
    f.Field("firstPos", &H::firstPos);
    f.Field("firstScale", &H::firstScale);
    f.Field("secondPos", &H::secondPos);
    f.Field("secondScale", &H::secondScale);
    f.Field("thirdPos", &H::thirdPos);
    f.Field("thirdScale", &H::thirdScale);
    f.Field("fourthPos", &H::fourthPos);
    f.Field("fourthScale", &H::fourthScale);
    f.Field("fifthPos", &H::fifthPos);
    f.Field("fifthScale", &H::fifthScale);
    f.Field("tahNeshinMeshes", &H::tahNeshinMeshes);
    f.Field("powderBlendShapeAnimator", &H::powderBlendShapeAnimator);
    f.Field("hamzanTf", &H::hamzanTf);
    f.Operation("E_AppearMethod", &H::E_AppearMethod);
    f.Operation("PlayFall", &H::PlayFall);
    f.Operation("PlayRotation", &H::PlayRotation);
    // The name has an overload that takes a delay, so the cast picks the one without arguments;
    // the same holds for PlayFade.
    f.Operation("StopRotation", static_cast<void (H::*)()>(&H::StopRotation));
    f.Operation("PlayFade", static_cast<void (H::*)()>(&H::PlayFade));
    f.Operation("PlayTahNeshin", &H::PlayTahNeshin);
}

void E_ParticleHandler::Awake() {
    // Appear shrinks the heap to zero and needs this value to grow it back.
    if (const engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get())
        powderPrevScale = heap->transform().localScale();
}

void E_ParticleHandler::SetPowderMaterial(std::shared_ptr<engine::Material> material) {
    if (engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get())
        heap->SetSharedMaterial(std::move(material));
}

void E_ParticleHandler::TweenEffectParameter(engine::VisualEffect& effect, const std::string& property,
                                             float endValue, float duration, float delay, engine::Ease ease) {
    // A missing property costs a warning and this one tween; the caller carries on.
    if (!effect.HasFloat(property)) {
        engine::Log::Warning("VFX property '" + property + "' not found on " + effect.gameObject().name());
        return;
    }
    engine::TweenFloat(effect, property, endValue, duration).SetDelay(delay).SetEase(ease);
}

void E_ParticleHandler::PlayParticleFall() {
    const std::pair<engine::Vector3, engine::Vector3> starts[] = {{firstPos, firstScale},
                                                                  {secondPos, secondScale},
                                                                  {thirdPos, thirdScale},
                                                                  {fourthPos, fourthScale},
                                                                  {fifthPos, fifthScale}};
    // Keeps the index inside the five entries of starts: a sixth pour, with _fallIndex 5, uses the
    // fifth entry again.
    const int fall = std::min(std::max(_fallIndex, 0), 4);
    if (PowderBlendShapeAnimator* heap = powderBlendShapeAnimator.Get()) {
        if (fall == 0) heap->FirstSmallenPowder();
        if (fall == 1) heap->SecondSmallenPowder();
        if (fall == 2) heap->ThirdSmallenPowder();
        // There are five starts but four shapes, so the fourth and fifth pours share the last
        // shape.
        if (fall >= 3) heap->FourthSmallenPowder();
    }
    if (engine::VisualEffect* effect = fallVfx.Get()) {
        // Set before Play so that the effect begins with this pour's values.
        effect->SetVector3("InitialSDFPosition", starts[fall].first);
        effect->SetVector3("InitialSDFScale", starts[fall].second);
        effect->Play();
    }
    // Raised before the whirlpool check below, so a pour counts even where there is no whirlpool
    // to copy.
    ++_fallIndex;
    const engine::VisualEffect* whirlpool = whirpoolVfx.Get();
    if (whirlpool == nullptr) return;
    auto& copy = engine::Instantiate(*whirlpool, whirpoolVfxTf.Get());
    copy.gameObject().SetActive(true);
    // Kept so that PlayFade can fade the copy and Appear can destroy it.
    whirpoolVfxList.emplace_back(&copy);
    TweenEffectParameter(copy, kAlphaClipping, kWhirlpoolShown, kWhirlpoolInSeconds, kWhirlpoolInDelay,
                         engine::Ease::OutQuad);
}

void E_ParticleHandler::PlayRotation() {
    engine::Transform* stirrer = hamzanTf.Get();
    // A call during stirring is ignored. The turn is added to the current rotation, so a second
    // tween would stack on the first.
    if (stirrer == nullptr || engine::Tweens::IsTweening(stirrer)) return;
    engine::TweenLocalRotate(*stirrer, engine::Vector3(0, -360, 0), kStirTurnSeconds,
                             engine::RotateMode::AddLocalAxes)
        .SetEase(engine::Ease::Linear)
        .SetLoops(kStirTurns, engine::LoopType::Restart);
}

void E_ParticleHandler::StopRotation() {
    // A stop now supersedes the stops still waiting: left, they would cut short the stirring that a
    // later pour or another powder starts.
    for (const engine::RoutineHandle& stop : _pendingStops) StopRoutine(stop);
    _pendingStops.clear();
    StopStirrer();
}

void E_ParticleHandler::StopRotation(float delay) {
    // The handle is kept so that an immediate stop can cancel this one. The callback runs
    // StopStirrer and not StopRotation, so one delayed stop leaves the others waiting.
    _pendingStops.push_back(StartRoutine(experiments::DelayCallBack([this] { StopStirrer(); }, delay)));
}

void E_ParticleHandler::StopStirrer() {
    engine::Transform* stirrer = hamzanTf.Get();
    if (stirrer == nullptr) return;
    // Killing the tween leaves the stirrer at whatever angle it had reached, hence the reset
    // below. It also lets the next PlayRotation pass its check for a running tween.
    engine::Tweens::Kill(stirrer);
    stirrer->SetRotation(engine::Quaternion::identity());
}

void E_ParticleHandler::PlayFade(float delay) {
    // Fades each copy made since the last Appear. The copies stay in the list at 0 until Appear
    // destroys them, so a later fade goes over them again.
    for (const auto& whirlpool : whirpoolVfxList)
        if (engine::VisualEffect* effect = whirlpool.Get())
            TweenEffectParameter(*effect, kAlphaClipping, 0.0f, kWhirlpoolOutSeconds, delay,
                                 engine::Ease::InQuad);
}

void E_ParticleHandler::PlayTahNeshin() {
    // Once each layer has had its turn, further calls do nothing until Appear sets the index back
    // to 0.
    if (tahneshinIndex >= static_cast<int>(tahNeshinMeshes.size())) return;
    engine::MeshRenderer* layer = tahNeshinMeshes[static_cast<std::size_t>(tahneshinIndex)].Get();
    // Raised before the checks, so an empty entry uses up one call and doesn't block the layers
    // after it.
    ++tahneshinIndex;
    if (layer == nullptr) return;
    const std::shared_ptr<engine::Material> material = layer->material();
    if (!material) return;
    // Set right away, because the tween waits for fadeDelay and the layer would otherwise show its
    // old opacity until then.
    material->SetFloat("_Opacity", 0.0f);
    engine::TweenFloat(*material, "_Opacity", 1.0f, tahNeshinEffectDuration)
        .SetDelay(static_cast<float>(fadeDelay))
        .SetEase(engine::Ease::InCubic);
}

void E_ParticleHandler::E_AppearMethod() {
    StartRoutine(Appear());
}

engine::Routine E_ParticleHandler::Appear() {
    if (engine::ParticleSystem* puff = appearParticle.Get()) puff->Play(true);
    if (engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get()) {
        if (const engine::Transform* at = powderTfAppear.Get()) heap->transform().SetPosition(at->position());
        // Moved and shrunk before the wait, so the heap is out of sight while the puff plays.
        heap->transform().SetLocalScale(engine::Vector3::zero());
    }
    // The delay is cut to whole milliseconds: 1.2345 s becomes 1234 ms, a wait of 1.234 s.
    const int waitMilliseconds = static_cast<int>(appearDelay * 1000.0f);
    co_await engine::WaitForSecondsRealtime{static_cast<float>(waitMilliseconds) / 1000.0f};
    // The reference is looked up again, since the heap may have gone during the wait.
    if (engine::SkinnedMeshRenderer* heap = powderMeshRenderer.Get())
        engine::TweenScale(heap->transform(), powderPrevScale, kGrowBackSeconds)
            .SetEase(engine::Ease::OutQuad);
    // From here on the state goes back to that of an unused powder. It happens after the wait, so
    // a pour made during the wait is undone as well.
    _fallIndex = 0;
    if (PowderBlendShapeAnimator* animator = powderBlendShapeAnimator.Get()) animator->DefaultPowder();
    for (const auto& whirlpool : whirpoolVfxList)
        if (engine::VisualEffect* effect = whirlpool.Get()) engine::Object::Destroy(effect->gameObject());
    // Emptied so that a later PlayFade works on the new round's copies alone.
    whirpoolVfxList.clear();
    for (const auto& mesh : tahNeshinMeshes) {
        engine::MeshRenderer* layer = mesh.Get();
        if (layer == nullptr) continue;
        const std::shared_ptr<engine::Material> material = layer->material();
        if (!material) continue;
        // A reveal still running or waiting out its delay would raise the opacity again after the
        // reset below, so it is killed first. The tween was started on the material, so the
        // material is what identifies it.
        engine::Tweens::Kill(material.get());
        material->SetFloat("_Opacity", 0.0f);
    }
    tahneshinIndex = 0;
}

}  // namespace lab::chemistry_biology_earth
