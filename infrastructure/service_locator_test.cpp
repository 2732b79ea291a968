/*
 * Checks the service registry and the installer base through small local services, both
 * shared-owned and component-backed. The registry is process-wide, so each test counts on the
 * types it uses being unregistered when it starts. The component tests also create engine objects,
 * and one of them runs frames, because such a service lives only as long as its component.
 */
#include "infrastructure/service_locator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "infrastructure/service_installer.h"

namespace lab {
namespace {

class IDataManager : public Service {
  public:
    virtual int Id() const = 0;
};

class DataManager : public IDataManager {
  public:
    explicit DataManager(int id) : id(id) {}
    int Id() const override { return id; }
    int id;
};

// Has no separate interface, so it is registered and looked up as itself.
class ConfigService : public Service {};

TEST(ServiceLocator, FirstRegistrationWins) {
    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(1));
    // The entry for the same key is still live, so this call returns without storing anything and
    // the second object is freed.
    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(2));
    ASSERT_NE(ServiceLocator::FindService<IDataManager>(), nullptr);
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>()->Id(), 1);
}

// The key is the typeid of the template argument, so one class can hold two independent entries: 1
// under DataManager and 2 under IDataManager.
TEST(ServiceLocator, LooksUpByTheExactTypeOnly) {
    ServiceLocator::RegisterService<DataManager>(std::make_shared<DataManager>(1));
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>(), nullptr) << "registered under the derived type";

    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(2));
    EXPECT_EQ(ServiceLocator::FindService<DataManager>()->Id(), 1);
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>()->Id(), 2);
    EXPECT_EQ(ServiceLocator::FindService<ConfigService>(), nullptr);
}

// The result comes from the number of erased entries: 0 gives false, 1 gives true, and a repeated
// call finds 0 again.
TEST(ServiceLocator, UnRegisterReportsWhetherAnEntryWentAway) {
    EXPECT_FALSE(ServiceLocator::UnRegister<ConfigService>());
    ServiceLocator::RegisterService<ConfigService>(std::make_shared<ConfigService>());
    EXPECT_TRUE(ServiceLocator::IsServiceExist<ConfigService>());
    EXPECT_TRUE(ServiceLocator::UnRegister<ConfigService>());
    EXPECT_FALSE(ServiceLocator::IsServiceExist<ConfigService>());
    EXPECT_FALSE(ServiceLocator::UnRegister<ConfigService>());
}

class ConfigServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override { RegisterService<ConfigService>(std::make_shared<ConfigService>()); }
};

TEST(ServiceInstaller, DuplicateWarnsAndStillLogsInstalledKeepingTheFirst) {
    engine::LogCapture log;
    ConfigServiceInstaller installer;
    installer.InstallerService();
    // This handle shares ownership, so the first object stays alive and its address cannot be
    // reused; the comparison at the end would therefore notice a replacement.
    auto first = ServiceLocator::FindService<ConfigService>();
    installer.InstallerService();

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    for (const auto& line : log.Lines()) lines.emplace_back(line.level, line.text);
    // The existence check runs before the registration, so the first install logs one line and the
    // second logs two, the warning coming first.
    const std::vector<std::pair<engine::LogLevel, std::string>> expected = {
        {engine::LogLevel::Info, "[serviceInstaller] service with ConfigService installed successfully"},
        {engine::LogLevel::Warning, "[serviceInstaller] service with ConfigService is exist"},
        {engine::LogLevel::Info, "[serviceInstaller] service with ConfigService installed successfully"},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ServiceLocator::FindService<ConfigService>(), first);
}

// A service a scene component provides, registered from its Awake the way the popup layer is.
class IPopupLayer : public Service {
  public:
    virtual int Open() = 0;
};

// Both bases are needed: the registry receives the interface pointer and reaches the engine object
// from it by dynamic_cast.
struct PopupLayer final : engine::Component, IPopupLayer {
    int opened = 0;
    void Awake() override { ServiceLocator::RegisterService<IPopupLayer>(static_cast<IPopupLayer*>(this)); }
    int Open() override { return ++opened; }
};

// Looks the layer up the way a screen does, in its first Awake and Start.
struct Screen final : engine::Component {
    bool foundInAwake = false;
    bool foundInStart = false;
    void Awake() override { foundInAwake = static_cast<bool>(ServiceLocator::FindService<IPopupLayer>()); }
    void Start() override { foundInStart = static_cast<bool>(ServiceLocator::FindService<IPopupLayer>()); }
};

// The layer is added before the screen, whose Awake can find only what is registered by then. The
// results are stored in flags and read after the frames have run.
TEST(ServiceLocator, AComponentServiceIsFoundFromTheFirstFramesAwake) {
    engine::Ref<Screen> screen;
    // The callback captures the local reference and runs during RunFrames, while that local is
    // still in scope.
    engine::SceneManager::LoadScene("Menu", [&](engine::Scene& scene) {
        scene.CreateObject("Root").AddComponent<PopupLayer>();
        screen = &scene.CreateObject("Screen").AddComponent<Screen>();
    });
    // The load happens at the end of one frame, the scene's first Start in the next.
    engine::Runtime::Get().RunFrames(2);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->foundInAwake);
    EXPECT_TRUE(screen->foundInStart);
}

// The handle is taken while the component lives and used again after its destruction, which shows
// that it asks the component on each use instead of trusting the pointer it copied.
TEST(ServiceLocator, AComponentServiceLookedUpBeforeItsDestroyReadsAsAbsentAfter) {
    auto& root = engine::GameObject::Create("Root");
    root.AddComponent<PopupLayer>();
    auto layer = ServiceLocator::FindService<IPopupLayer>();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Open(), 1);
    EXPECT_THROW((void)static_cast<std::shared_ptr<IPopupLayer>>(layer), std::logic_error)
        << "a component has no owner to share";

    engine::Object::DestroyImmediate(root);
    EXPECT_FALSE(layer);
    EXPECT_EQ(layer.get(), nullptr);
    // The arrow operator checks before it returns a pointer, so the call ends in an exception and
    // Open never runs.
    EXPECT_THROW(layer->Open(), engine::MissingReferenceError);
    // This lookup also erases the dead entry, so the registry holds nothing under IPopupLayer
    // afterwards.
    EXPECT_FALSE(ServiceLocator::IsServiceExist<IPopupLayer>());
    EXPECT_EQ(ServiceLocator::FindService<IPopupLayer>(), nullptr);

    // The place is free again for the next layer.
    auto& next = engine::GameObject::Create("Next").AddComponent<PopupLayer>();
    EXPECT_EQ(ServiceLocator::FindService<IPopupLayer>().get(), static_cast<IPopupLayer*>(&next));
    // ConfigService has no engine object base, so the dynamic_cast yields null and the
    // registration throws. The type must be unregistered here, because a live entry would make the
    // call return before that check.
    ConfigService notAComponent;
    EXPECT_THROW(ServiceLocator::RegisterService<ConfigService>(&notAComponent), std::invalid_argument);
}

TEST(ServiceLocator, ProcessStateResetEmptiesIt) {
    // Registering also makes the first use of the map certain, and that use is what adds the
    // callback the reset runs.
    ServiceLocator::RegisterService<ConfigService>(std::make_shared<ConfigService>());
    engine::ResetProcessState();
    EXPECT_FALSE(ServiceLocator::IsServiceExist<ConfigService>());
}

}  // namespace
}  // namespace lab
