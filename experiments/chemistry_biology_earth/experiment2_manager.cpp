/*
 * Moves three species of particles between a top and a bottom layer by way of each species' pipe.
 * The manager works out the two heights, spawns the particles and runs one timed schedule per
 * direction, which picks particles from one layer's list. A picked particle carries itself through
 * wandering, approach and ride, then calls back so that the manager moves it to the other list.
 * Positions and heights are in the manager's local space. A change of scale destroys all particles
 * and schedules and builds them again from values saved in Awake.
 */
#include "experiments/chemistry_biology_earth/experiment2_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/renderer.h"
#include "experiments/chemistry_biology_earth/layer_particles.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::Mathf;
using engine::Vector3;
using Dir = ChannelParticle::TransferDir;
using Layer = ChannelParticle::Layer;

// The first active renderer on the object or below it.
const engine::Renderer* FirstActiveRenderer(const engine::Transform& object) {
    // An inactive object ends the search for its whole branch. Its own renderers are tried before
    // its children, and the children in order, depth first; null means that nothing active was
    // found.
    if (!object.gameObject().activeInHierarchy()) return nullptr;
    for (const engine::Renderer* renderer : object.gameObject().GetComponents<engine::Renderer>())
        if (ActiveRenderer(*renderer)) return renderer;
    for (int i = 0; i < object.childCount(); ++i)
        if (const engine::Renderer* found = FirstActiveRenderer(*object.GetChild(i))) return found;
    return nullptr;
}

// Every active object of the hierarchy, the root included.
void VisitActive(const engine::Transform& object,
                 const std::function<void(const engine::Transform&)>& visit) {
    // Parents are visited before their children, and a branch below an inactive object is skipped
    // entirely.
    if (!object.gameObject().activeInHierarchy()) return;
    visit(object);
    for (int i = 0; i < object.childCount(); ++i) VisitActive(*object.GetChild(i), visit);
}

// Compares the objects behind the references and removes the first match. A particle that is not
// in the list leaves it unchanged.
void RemoveParticle(std::vector<engine::Ref<ChannelParticle>>& list, const ChannelParticle* particle) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& ref) { return ref.Get() == particle; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

void Describe(engine::EnumValues<ChannelParticle::Layer>& e) {
    e.Value("Top", Layer::Top).Value("Bottom", Layer::Bottom);
}

void Describe(engine::EnumValues<ChannelParticle::State>& e) {
    using S = ChannelParticle::State;
    e.Value("WanderOnLayer", S::WanderOnLayer)
        .Value("ApproachPipeXZ", S::ApproachPipeXZ)
        .Value("VerticalTransfer", S::VerticalTransfer);
}

void Describe(engine::EnumValues<ChannelParticle::TransferDir>& e) {
    e.Value("TopToBottom", Dir::TopToBottom).Value("BottomToTop", Dir::BottomToTop);
}

// The species.

void Experiment2Manager::SpeciesConfig::CopyInitialValues() {
    // These saved values are the base for every later scaling, so they must be taken before
    // ApplyScale first overwrites the working fields.
    i_wanderAmplitude = wanderAmplitude;
    i_verticalJitter = verticalJitter;
    i_approachTolerance = approachTolerance;
    i_centerPull = centerPull;
    i_exitKick = exitKick;
    i_t2bMoveSpeed = t2bMoveSpeed;
    i_b2tMoveSpeed = b2tMoveSpeed;
}

// Scales from the saved values and not from the current ones, so repeated changes do not multiply:
// 0.5 followed by 2 gives twice the original. Wander speed, wander frequency, approach speed,
// counts and delays keep their values at any scale.
void Experiment2Manager::SpeciesConfig::ApplyScale(float f) {
    wanderAmplitude = i_wanderAmplitude * f;
    verticalJitter = i_verticalJitter * f;
    centerPull = i_centerPull * f;
    exitKick = i_exitKick * f;
    // The floor keeps the tolerance usable on a small model: 0.05 at a factor of 0.5 would be
    // 0.025 and becomes 0.03.
    approachTolerance = std::max(i_approachTolerance * f, 0.03f);
    // A smaller model slows its pipes twice as much as it shrinks.
    const float g = f >= 1.0f ? f : 0.5f * f;
    // At f = 0.5 the factor g is 0.25, so a speed of 2 drops to 0.5. At f = 2 it is 2 and the
    // speed rises to 4.
    t2bMoveSpeed = i_t2bMoveSpeed * g;
    b2tMoveSpeed = i_b2tMoveSpeed * g;
}

void Experiment2Manager::SpeciesConfig::Describe(engine::Fields<SpeciesConfig>& f) {
    using C = SpeciesConfig;
    // The i_ copies are not listed, since Awake fills them from these fields.
    f.Field("speciesName", &C::speciesName);
    f.Field("particleTemplate", &C::particleTemplate);
    f.Field("topPipe", &C::topPipe);
    f.Field("bottomPipe", &C::bottomPipe);
    f.Field("topCount", &C::topCount);
    f.Field("bottomCount", &C::bottomCount);
    f.Field("wanderSpeed", &C::wanderSpeed);
    f.Field("wanderAmplitude", &C::wanderAmplitude);
    f.Field("wanderFrequency", &C::wanderFrequency);
    f.Field("verticalJitter", &C::verticalJitter);
    f.Field("approachSpeed", &C::approachSpeed);
    f.Field("approachTolerance", &C::approachTolerance);
    f.Field("startTopToBottomOnPlay", &C::startTopToBottomOnPlay);
    f.Field("t2bDelay", &C::t2bDelay);
    f.Field("t2bInterval", &C::t2bInterval);
    f.Field("t2bTotal", &C::t2bTotal);
    f.Field("t2bMoveSpeed", &C::t2bMoveSpeed);
    f.Field("startBottomToTopOnPlay", &C::startBottomToTopOnPlay);
    f.Field("b2tDelay", &C::b2tDelay);
    f.Field("b2tInterval", &C::b2tInterval);
    f.Field("b2tTotal", &C::b2tTotal);
    f.Field("b2tMoveSpeed", &C::b2tMoveSpeed);
    f.Field("centerPull", &C::centerPull);
    f.Field("exitKick", &C::exitKick);
}

// The manager.

Experiment2Manager::SpeciesConfig& Experiment2Manager::Species(int species) {
    // Any index other than 1 or 2 gives green, so the call never fails.
    if (species == 1) return orange;
    if (species == 2) return purple;
    return green;
}

const Experiment2Manager::SpeciesConfig& Experiment2Manager::Species(int species) const {
    // The cast only lets both versions share one choice; the other overload writes nothing.
    return const_cast<Experiment2Manager*>(this)->Species(species);
}

engine::Vector2 Experiment2Manager::PipeMidpoint(int species) const {
    // Every particle of a species asks in every frame; the mouths are placed once a frame.
    const std::int64_t frame = engine::Time::frameCount();
    PipeCache& cache = _pipeMidpoints[static_cast<std::size_t>(std::clamp(species, 0, 2))];
    // The cached point is reused only within the same frame, so a pipe moved later in that frame
    // is noticed in the next one.
    if (cache.frame == frame) return cache.midpoint;
    const SpeciesConfig& config = Species(species);
    // This starting value is returned when a pipe is missing. Wander checks both pipes before it
    // asks, so it does not steer by it.
    engine::Vector2 midpoint;
    if (config.topPipe && config.bottomPipe) {
        const Vector3 top = transform().InverseTransformPoint(config.topPipe->position());
        const Vector3 bottom = transform().InverseTransformPoint(config.bottomPipe->position());
        // The second component holds z, not y. Mouths at x 1, z 2 and x 3, z 4 give (2, 3).
        midpoint = engine::Vector2((top.x + bottom.x) * 0.5f, (top.z + bottom.z) * 0.5f);
    }
    cache = PipeCache{frame, midpoint};
    return midpoint;
}

// Returns null for a species without a template, because InitSystem creates no runtime for it. The
// pointer refers into speciesList and is invalid once that list grows or is cleared, so callers
// look it up again after a wait.
Experiment2Manager::SpeciesRuntime* Experiment2Manager::RuntimeOf(int species) {
    for (SpeciesRuntime& runtime : speciesList)
        if (runtime.species == species) return &runtime;
    return nullptr;
}

// Saves the unscaled layout and species values before Start spawns anything and before Update can
// rescale them.
void Experiment2Manager::Awake() {
    CopyInitialLayout();
    for (int species = 0; species < 3; ++species) Species(species).CopyInitialValues();
}

void Experiment2Manager::Start() {
    InitSystem();
}

// Sets TopY and BottomY from the extent of the active objects under blueRoot, or from the manual
// heights when the automatic way is off, has no root or finds nothing active.
void Experiment2Manager::ComputeLayerHeights() {
    if (!autoFromBlueObjects || !blueRoot) {
        TopY = topLayerY;
        BottomY = bottomLayerY;
        return;
    }
    std::optional<LayerSpan> span;
    VisitActive(*blueRoot, [&](const engine::Transform& object) {
        // The search also looks below the object, so a parent without a renderer contributes the
        // box of its first active descendant. Only an object with no active renderer in its whole
        // branch counts by its position.
        if (const engine::Renderer* renderer = FirstActiveRenderer(object)) {
            IncludeRendererBox(transform(), *renderer, span);
            return;
        }
        const float y = transform().InverseTransformPoint(object.position()).y;
        // The first height found opens the span with no thickness; later ones can only widen it.
        if (!span)
            span = LayerSpan{y, y};
        else
            span->Include(y, y);
    });
    if (!span) {
        // An inactive reference root gives no height at all: the manual layers stand in.
        if (!_warnedNoReference)
            engine::Log::Warning("Experiment2Manager: the reference objects under " + blueRoot->name() +
                                 " are inactive; the manual layer heights are used");
        // This method runs on start and again on each rebuild, so the flag keeps the warning to a
        // single entry.
        _warnedNoReference = true;
        TopY = topLayerY;
        BottomY = bottomLayerY;
        return;
    }
    // The offsets push the layers outward from the reference objects: a span from 1 to 3 with
    // offsets of 0.2 gives 0.8 and 3.2.
    BottomY = span->low - bottomOffset;
    TopY = span->high + topOffset;
}

// The heights come first because SpawnParticle places the copies by them. The method appends to
// speciesList, so the list must be empty when it is called.
void Experiment2Manager::InitSystem() {
    ComputeLayerHeights();
    for (int species = 0; species < 3; ++species) {
        const SpeciesConfig& config = Species(species);
        if (!config.particleTemplate) continue;
        speciesList.push_back(SpeciesRuntime{species, {}, {}, {}, {}});
        // This reference is good only until the next push_back, which may move the elements. The
        // schedules therefore start in a second loop, after the list has its final size.
        SpeciesRuntime& runtime = speciesList.back();
        for (int i = 0; i < config.topCount; ++i) SpawnParticle(runtime, static_cast<int>(Layer::Top));
        for (int i = 0; i < config.bottomCount; ++i) SpawnParticle(runtime, static_cast<int>(Layer::Bottom));
    }
    for (SpeciesRuntime& runtime : speciesList) {
        const SpeciesConfig& config = Species(runtime.species);
        // A direction with a total of 0 gets no schedule, even when its start flag is set.
        if (config.startTopToBottomOnPlay && config.t2bTotal > 0)
            runtime.t2bRoutine =
                StartRoutine(TransferSchedule(runtime.species, static_cast<int>(Dir::TopToBottom)));
        if (config.startBottomToTopOnPlay && config.b2tTotal > 0)
            runtime.b2tRoutine =
                StartRoutine(TransferSchedule(runtime.species, static_cast<int>(Dir::BottomToTop)));
    }
}

// The copy becomes a child of the manager, so its local position is in the same space as the layer
// heights. A ChannelParticle already on the template is reused, not doubled.
void Experiment2Manager::SpawnParticle(SpeciesRuntime& runtime, int layer) {
    const SpeciesConfig& config = Species(runtime.species);
    const Layer at = static_cast<Layer>(layer);
    const float y = at == Layer::Bottom ? BottomY : TopY;
    engine::GameObject& copy = config.particleTemplate->Instantiate(&transform());
    copy.transform().SetLocalPosition(SpawnPointAt(y));
    // The collider has to be there before Init, which turns it into a trigger.
    if (autoAddSphereColliderIfMissing && copy.GetComponent<engine::Collider>() == nullptr)
        copy.AddComponent<engine::SphereCollider>();
    ChannelParticle* particle = copy.GetComponent<ChannelParticle>();
    if (particle == nullptr) particle = &copy.AddComponent<ChannelParticle>();
    particle->Init(*this, runtime.species, at);
    // This must follow Init, because the layer height is read through the manager that Init
    // stores. It also puts the particle into the wandering state, whatever state the template
    // carried.
    particle->SetLayer(at);
    (at == Layer::Top ? runtime.top : runtime.bottom).push_back(particle);
}

// Sends one particle per interval until the total is reached or the source layer is empty. With a
// delay of 2 s, an interval of 1 s and a total of 3, the picks fall at about 2, 3 and 4 s. The
// total counts picks, not arrivals.
engine::Routine Experiment2Manager::TransferSchedule(int species, int direction) {
    const Dir dir = static_cast<Dir>(direction);
    const bool down = dir == Dir::TopToBottom;
    co_await engine::WaitForSeconds{down ? Species(species).t2bDelay : Species(species).b2tDelay};
    for (int moved = 0;; ++moved) {
        // A rebuild stops this routine before it replaces the runtimes, so the runtime is this set's.
        SpeciesRuntime* runtime = RuntimeOf(species);
        if (runtime == nullptr) co_return;
        const SpeciesConfig& config = Species(species);
        auto& source = down ? runtime->top : runtime->bottom;
        if (moved >= (down ? config.t2bTotal : config.b2tTotal) || source.empty()) co_return;
        // A particle on its way stays in the source list until it arrives, so it can be picked
        // again; its approach then starts anew and still uses up one of the total.
        const int pick = engine::Random::Range(0, static_cast<int>(source.size()));
        // A reference whose particle has been destroyed gives null. Nothing is sent then, but the
        // turn counts and the interval is still waited.
        if (ChannelParticle* particle = source[static_cast<std::size_t>(pick)].Get()) {
            particle->BeginTransferViaPipe(dir, config.topPipe.Get(), config.bottomPipe.Get(),
                                           config.approachSpeed, config.approachTolerance,
                                           down ? config.t2bMoveSpeed : config.b2tMoveSpeed);
            // The callback runs many frames later, so it holds guarded references and looks the
            // runtime up again. A plain pointer to the runtime or the particle could be dangling
            // by then.
            particle->onArriveAtOtherLayer = [self = engine::Ref<Experiment2Manager>(this), species, down,
                                              moving = engine::Ref<ChannelParticle>(particle)] {
                SpeciesRuntime* owner = self ? self->RuntimeOf(species) : nullptr;
                ChannelParticle* arrived = moving.Get();
                if (owner == nullptr || arrived == nullptr) return;
                auto& from = down ? owner->top : owner->bottom;
                auto& to = down ? owner->bottom : owner->top;
                const bool listed = std::any_of(from.begin(), from.end(),
                                                [&](const auto& ref) { return ref.Get() == arrived; });
                // Adding a particle that is no longer in the source list would enter it twice, so
                // such a call changes nothing.
                if (!listed) return;
                // Removing before adding keeps each particle in exactly one of the two lists,
                // which the picks and DestroyParticles rely on.
                RemoveParticle(from, arrived);
                to.push_back(arrived);
            };
        }
        co_await engine::WaitForSeconds{down ? config.t2bInterval : config.b2tInterval};
    }
}

// Work is done only in a frame where ScaleChange returns a factor; otherwise the particles run on
// undisturbed.
void Experiment2Manager::Update() {
    if (const std::optional<float> f = ScaleChange()) Rebuild(*f);
}

// The factor is relative to the values saved in Awake. Layout and species are scaled before the
// heights and the new particles are made from them. The population starts over: the counts per
// layer return to their settings and each schedule begins again with its delay.
void Experiment2Manager::Rebuild(float f) {
    ScaleLayout(f);
    for (int species = 0; species < 3; ++species) Species(species).ApplyScale(f);
    ComputeLayerHeights();
    DestroyParticles();
    InitSystem();
}

void Experiment2Manager::DestroyParticles() {
    // The schedules first: left running they would pick particles that are going.
    for (SpeciesRuntime& runtime : speciesList) {
        StopRoutine(runtime.t2bRoutine);
        StopRoutine(runtime.b2tRoutine);
    }
    for (SpeciesRuntime& runtime : speciesList) {
        // Particles in transit are still in their source list, so these two lists reach them as
        // well.
        for (auto* list : {&runtime.top, &runtime.bottom})
            for (const auto& ref : *list)
                if (ChannelParticle* particle = ref.Get()) engine::Object::Destroy(particle->gameObject());
    }
    // Old entries left here would be found first by RuntimeOf, and the new particles would never
    // be picked.
    speciesList.clear();
}

void Experiment2Manager::Describe(engine::Fields<Experiment2Manager>& f) {
    using M = Experiment2Manager;
    f.Base<LayerParticleManager>();
    f.Field("autoAddSphereColliderIfMissing", &M::autoAddSphereColliderIfMissing);
    f.Field("green", &M::green);
    f.Field("orange", &M::orange);
    f.Field("purple", &M::purple);
}

// The particle.

void ChannelParticle::Init(Experiment2Manager& manager, int species, Layer startLayer) {
    // The wander settings are copied, so a later change to the species reaches a particle only
    // when it is spawned again. centerPull and exitKick are read from the species each time and
    // act at once.
    mgr = &manager;
    cfg = species;
    const Experiment2Manager::SpeciesConfig& config = manager.Species(species);
    wanderSpeed = config.wanderSpeed;
    wanderAmp = config.wanderAmplitude;
    wanderFreq = config.wanderFrequency;
    vJitter = config.verticalJitter;
    CurrentLayer = startLayer;
    // Separate random offsets into the noise keep the particles from moving in step, and keep one
    // particle's x, z and height from following the same curve.
    seedX = 100.0f * engine::Random::value();
    seedZ = 100.0f * engine::Random::value();
    seedJ = 100.0f * engine::Random::value();
    // As a trigger the collider does not push other bodies, so crowded particles can pass through
    // one another.
    if (engine::Collider* collider = GetComponent<engine::Collider>()) collider->SetIsTrigger(true);
}

float ChannelParticle::LayerHeight(Layer layer) const {
    const Experiment2Manager* manager = mgr.Get();
    // Without a manager the particle's present height is returned, so it stays where it is.
    if (manager == nullptr) return transform().localPosition().y;
    return layer == Layer::Bottom ? manager->BottomY : manager->TopY;
}

// Snaps the particle to the layer's height and ends any transfer by returning it to wandering; x
// and z are kept.
void ChannelParticle::SetLayer(Layer layer) {
    CurrentLayer = layer;
    Vector3 p = transform().localPosition();
    p.y = LayerHeight(layer);
    transform().SetLocalPosition(p);
    state = State::WanderOnLayer;
}

// Only sets up the transfer; Update carries it out over the following frames. Calling it during a
// transfer replaces the direction, speeds and target and goes back to the approach.
void ChannelParticle::BeginTransferViaPipe(TransferDir dir, engine::Transform* top, engine::Transform* bottom,
                                           float approach, float tolerance, float verticalMoveSpeed) {
    currentDir = dir;
    topPipe = top;
    bottomPipe = bottom;
    // The lower limits make sure the transfer can end: with a speed of zero the particle would
    // never reach the pipe or the other layer.
    verticalTransferSpeed = std::max(0.01f, verticalMoveSpeed);
    approachSpeed = std::max(0.01f, approach);
    approachTolerance = std::max(0.001f, tolerance);
    engine::Transform* start = dir == TransferDir::TopToBottom ? top : bottom;
    // Without a mouth the particle is its own target: it rides from where it stands.
    if (start == nullptr) start = &transform();
    const Experiment2Manager* manager = mgr.Get();
    Vector3 target = manager != nullptr ? manager->transform().InverseTransformPoint(start->position())
                                        : start->localPosition();
    // Approach keeps the particle inside the same bounds, so a mouth outside them has to be
    // brought in or it might never come within tolerance.
    if (manager != nullptr) target = ClampXZ(manager->MotionBoundsLocal(), target);
    target.y = LayerHeight(CurrentLayer);
    approachTarget = target;
    state = State::ApproachPipeXZ;
}

// Runs exactly one state per frame. A change of state takes effect in the next frame, and without
// a manager the particle stands still.
void ChannelParticle::Update() {
    const Experiment2Manager* manager = mgr.Get();
    if (manager == nullptr) return;
    const float dt = engine::Time::deltaTime();
    switch (state) {
        case State::WanderOnLayer:
            Wander(*manager, dt);
            return;
        case State::ApproachPipeXZ:
            Approach(*manager, dt);
            return;
        case State::VerticalTransfer:
            Ride(*manager, dt);
            return;
    }
}

void ChannelParticle::Wander(const Experiment2Manager& manager, float dt) {
    const float t = engine::Time::time();
    // Amplitude and speed are multiplied into a single velocity factor, so setting either to 0
    // stops the noise drift but not the pull to the pipe.
    const float amplitude = wanderAmp * wanderSpeed;
    float vx = CentredNoise(seedX, t * wanderFreq) * amplitude;
    float vz = CentredNoise(seedZ, t * wanderFreq) * amplitude;
    Vector3 p = transform().localPosition();
    const Experiment2Manager::SpeciesConfig& config = manager.Species(cfg);
    if (config.centerPull > 0.0f && config.topPipe && config.bottomPipe) {
        const engine::Vector2 middle = manager.PipeMidpoint(cfg);
        float dx = middle.x - p.x;
        float dz = middle.y - p.z;
        const float squared = dx * dx + dz * dz;
        // Closer than 0.001 to the middle there is no useful direction, so the pull is left out.
        // Farther away it has the same strength at any distance, because the direction is brought
        // to length 1.
        if (squared > 0.000001f) {
            const float length = std::sqrt(squared);
            dx = length <= 0.00001f ? 0.0f : dx / length;
            dz = length <= 0.00001f ? 0.0f : dz / length;
            vx += dx * config.centerPull;
            vz += dz * config.centerPull;
        }
    }
    p.x += vx * dt;
    p.z += vz * dt;
    p = ClampXZ(manager.MotionBoundsLocal(), p);
    // The height is set afresh from the layer in each frame, so the jitter cannot add up to a
    // drift. It runs 1.7 times as fast as the sideways noise.
    p.y = LayerHeight(CurrentLayer) + CentredNoise(seedJ, t * wanderFreq * 1.7f) * vJitter;
    transform().SetLocalPosition(p);
}

// Moves in x and z only and holds the layer's height. The distance is tested before the step, so
// the frame that finds the particle close enough does not move it.
void ChannelParticle::Approach(const Experiment2Manager& manager, float dt) {
    Vector3 p = transform().localPosition();
    const float dx = approachTarget.x - p.x;
    const float dz = approachTarget.z - p.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (approachTolerance >= distance) {
        // The pipe's point is stored, not the particle's own position, so the first frame of the
        // ride closes the remaining gap of at most the tolerance.
        lockedXZOnPipe = engine::Vector2(approachTarget.x, approachTarget.z);
        state = State::VerticalTransfer;
        return;
    }
    if (distance > 0.0001f) {
        p.x += dx / distance * approachSpeed * dt;
        p.z += dz / distance * approachSpeed * dt;
    }
    p = ClampXZ(manager.MotionBoundsLocal(), p);
    p.y = LayerHeight(CurrentLayer);
    transform().SetLocalPosition(p);
}

// Goes straight up or down the pipe with x and z fixed. The target height is read from the manager
// in each frame.
void ChannelParticle::Ride(const Experiment2Manager& manager, float dt) {
    const bool down = currentDir == TransferDir::TopToBottom;
    const float target = down ? manager.BottomY : manager.TopY;
    Vector3 p = transform().localPosition();
    p.y = Mathf::MoveTowards(p.y, target, verticalTransferSpeed * dt);
    p.x = lockedXZOnPipe.x;
    p.z = lockedXZOnPipe.y;
    transform().SetLocalPosition(p);
    // Arrival is accepted within 5% of the gap between the layers: heights of 0 and 2 give 0.1.
    // The floor of 0.001 covers layers at nearly the same height, and SetLayer closes the rest.
    const float arrival = std::max(0.001f, 0.05f * std::fabs(manager.TopY - manager.BottomY));
    if (std::fabs(p.y - target) > arrival) return;
    SetLayer(down ? Layer::Bottom : Layer::Top);
    const float kick = manager.Species(cfg).exitKick;
    // The kick scatters arrivals around the mouth so that they do not pile up on one point. It
    // comes after SetLayer, so it starts from the layer's height, and the result is clamped to the
    // bounds again.
    if (kick > 0.0f) {
        Vector3 landed = transform().localPosition();
        landed.x += engine::Random::Range(-kick, kick);
        landed.z += engine::Random::Range(-kick, kick);
        transform().SetLocalPosition(ClampXZ(manager.MotionBoundsLocal(), landed));
    }
    // Held aside while it runs (the callback may pick this particle again and replace it), then kept.
    if (!onArriveAtOtherLayer) return;
    std::function<void()> arrive = std::move(onArriveAtOtherLayer);
    // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly. The
    // check after the call can then tell whether a new callback was set meanwhile.
    onArriveAtOtherLayer = nullptr;
    arrive();
    if (!onArriveAtOtherLayer) onArriveAtOtherLayer = std::move(arrive);
}

void ChannelParticle::Describe(engine::Fields<ChannelParticle>& f) {
    using P = ChannelParticle;
    // The manager, the species index and the noise seeds are not listed, as Init sets them for
    // each spawned particle.
    f.Field("wanderSpeed", &P::wanderSpeed);
    f.Field("wanderAmp", &P::wanderAmp);
    f.Field("wanderFreq", &P::wanderFreq);
    f.Field("vJitter", &P::vJitter);
    f.Field("CurrentLayer", &P::CurrentLayer);
    f.Field("state", &P::state);
    f.Field("currentDir", &P::currentDir);
    f.Field("approachSpeed", &P::approachSpeed);
    f.Field("approachTolerance", &P::approachTolerance);
    f.Field("verticalTransferSpeed", &P::verticalTransferSpeed);
}

}  // namespace lab::chemistry_biology_earth
