// The engine cycle's flows along a path of points: fuel droplets into the cylinder and exhaust smoke
// out of it. One implementation serves both; they differ only in their setting names and defaults.
// A trigger starts a shot that releases a fixed number of pooled items at a fixed interval; each
// travels the polyline from its first to its last point and is hidden there, and the shot ends by
// itself once the last one has arrived.
//
// Rules they keep:
// - The pool is made once, at creation, under the flow's own object; a shot only shows, moves and
//   hides pooled items, and a release with the pool exhausted still counts (the shot has fewer items).
// - The path is cached (points relative to their parent, segment and running lengths) and rebuilt
//   only when the number of points changes.
// - Time comes from the playback when one is set (still while it is paused, its speed otherwise,
//   unaffected by the engine's time scale); else the scene's scaled frame time.
// - A trigger before the pool exists waits for it; without a template it waits for ever, and
//   nothing moves. A trigger in the middle of a shot restarts it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"

namespace lab::mechanics_pressure_heat {

// One pooled item of a flow.
struct PathFlowItem {
    engine::Ref<engine::Transform> tr;
    float dist = 0;
    bool active = false;
};

// What the two flows share. Self names its own settings: Template(), PoolSize(), ItemScale(),
// PerShot(), InvokeFinished(), Elapsed(), FirstReachedEnd(), Finished(), and its name for the log.
template <class Self>
class PathFlow : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Transform>> points;
    float speed = 1;
    float spawnInterval = 0.05f;
    bool orientToPath = true;
    engine::Vector3 upHint{0, 1, 0};
    engine::Ref<PlaybackController> playback;
    bool playOnStart = false;
    float startDelay = 0;

    std::vector<PathFlowItem> pool;
    int spawnedThisShot = 0;
    float spawnTimer = 0;
    bool isRunning = false;
    bool firstHitFired = false;
    std::vector<engine::Vector3> localPts;
    std::vector<float> segLen;
    std::vector<float> cumLen;
    float totalLen = 0;
    bool _initialized = false;
    bool _pendingTrigger = false;

    void TriggerOnce();
    void StartRun();

    // In the flow object's space.
    engine::Vector3 PositionAt(float d) const;
    engine::Vector3 DirectionAt(float d) const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Describe(engine::Fields<PathFlow>& f);

  protected:
    void Stop(bool clear);

  private:
    Self& self() { return static_cast<Self&>(*this); }
    void InitializePool();
    void BuildPathCache();
    void StartShot();
    void Release();
    void HideAll();
    float FrameTime() const;

    bool _warnedTemplate = false;
};

class FuelPathFlow final : public PathFlow<FuelPathFlow> {
  public:
    using Droplet = PathFlowItem;

    std::shared_ptr<engine::Template> dropletTemplate;
    int maxDroplets = 20;
    float dropletScale = 0.02f;
    int dropletsPerShot = 12;
    bool invokeFinishedWhenAllDropletsDone = true;
    // Code may attach these; nothing in the app does.
    std::function<void()> OnFirstDropletReachedEnd;
    std::function<void()> OnFlowFinished;

    float elapsedSinceTrigger = 0;

    void StopNow(bool clearDroplets) { Stop(clearDroplets); }

    static void Describe(engine::Fields<FuelPathFlow>& f);

  private:
    friend class PathFlow<FuelPathFlow>;
    static constexpr const char* kName = "FuelPathFlow";
    static constexpr const char* kTemplateName = "dropletTemplate";
    const std::shared_ptr<engine::Template>& Template() const { return dropletTemplate; }
    int PoolSize() const { return maxDroplets; }
    float ItemScale() const { return dropletScale; }
    int PerShot() const { return dropletsPerShot; }
    bool InvokeFinished() const { return invokeFinishedWhenAllDropletsDone; }
    float& Elapsed() { return elapsedSinceTrigger; }
    const std::function<void()>& FirstReachedEnd() const { return OnFirstDropletReachedEnd; }
    const std::function<void()>& Finished() const { return OnFlowFinished; }
};

class SmokePathOutflow final : public PathFlow<SmokePathOutflow> {
  public:
    using Puff = PathFlowItem;

    std::shared_ptr<engine::Template> puffTemplate;
    int maxPuffs = 24;
    float puffScale = 0.03f;
    int puffsPerShot = 16;
    bool invokeFinishedWhenAllPuffsDone = true;
    std::function<void()> OnFirstPuffReachedEnd;
    std::function<void()> OnOutflowFinished;

    float elapsed = 0;

    void StopNow(bool clearPuffs) { Stop(clearPuffs); }

    static void Describe(engine::Fields<SmokePathOutflow>& f);

  private:
    friend class PathFlow<SmokePathOutflow>;
    static constexpr const char* kName = "SmokePathOutflow";
    static constexpr const char* kTemplateName = "puffTemplate";
    const std::shared_ptr<engine::Template>& Template() const { return puffTemplate; }
    int PoolSize() const { return maxPuffs; }
    float ItemScale() const { return puffScale; }
    int PerShot() const { return puffsPerShot; }
    bool InvokeFinished() const { return invokeFinishedWhenAllPuffsDone; }
    float& Elapsed() { return elapsed; }
    const std::function<void()>& FirstReachedEnd() const { return OnFirstPuffReachedEnd; }
    const std::function<void()>& Finished() const { return OnOutflowFinished; }
};

extern template class PathFlow<FuelPathFlow>;
extern template class PathFlow<SmokePathOutflow>;

}  // namespace lab::mechanics_pressure_heat
