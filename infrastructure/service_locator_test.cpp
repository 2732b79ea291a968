#include "infrastructure/service_locator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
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

class ConfigService : public Service {};

TEST(ServiceLocator, FirstRegistrationWins) {
    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(1));
    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(2));
    ASSERT_NE(ServiceLocator::FindService<IDataManager>(), nullptr);
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>()->Id(), 1);
}

TEST(ServiceLocator, LooksUpByTheExactTypeOnly) {
    ServiceLocator::RegisterService<DataManager>(std::make_shared<DataManager>(1));
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>(), nullptr) << "registered under the derived type";

    ServiceLocator::RegisterService<IDataManager>(std::make_shared<DataManager>(2));
    EXPECT_EQ(ServiceLocator::FindService<DataManager>()->Id(), 1);
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>()->Id(), 2);
    EXPECT_EQ(ServiceLocator::FindService<ConfigService>(), nullptr);
}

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
    auto first = ServiceLocator::FindService<ConfigService>();
    installer.InstallerService();

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    for (const auto& line : log.Lines()) lines.emplace_back(line.level, line.text);
    const std::vector<std::pair<engine::LogLevel, std::string>> expected = {
        {engine::LogLevel::Info, "[serviceInstaller] service with ConfigService installed successfully"},
        {engine::LogLevel::Warning, "[serviceInstaller] service with ConfigService is exist"},
        {engine::LogLevel::Info, "[serviceInstaller] service with ConfigService installed successfully"},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ServiceLocator::FindService<ConfigService>(), first);
}

TEST(ServiceLocator, ProcessStateResetEmptiesIt) {
    ServiceLocator::RegisterService<ConfigService>(std::make_shared<ConfigService>());
    engine::ResetProcessState();
    EXPECT_FALSE(ServiceLocator::IsServiceExist<ConfigService>());
}

}  // namespace
}  // namespace lab
