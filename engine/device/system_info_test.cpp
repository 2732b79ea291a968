/*
 * Checks how the device identifier is made, stored, replaced and injected, and how processor facts
 * are parsed or injected. The identifier tests work in temporary folders, so they do not touch a
 * real installation's data. A restart is imitated by resetting the process state while the folder
 * stays, which forces the identifier to be read from disk.
 */
#include "engine/device/system_info.h"

#include <gtest/gtest.h>

#include "engine/core/process_state.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

TEST(DeviceIdentifier, MadeOnceAndKeptAcrossRestarts) {
    testing::TempDir temp;
    DataFolder::SetDefaultRoot(temp.Path());
    // Copied into a string, because the returned reference points into state that the reset below
    // clears.
    const std::string first = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(IsUuid(first)) << first;
    EXPECT_EQ(first[14], '4') << "a random (version 4) UUID";

    // A restart: process state gone, the data folder kept.
    ResetProcessState();
    // The folder is chosen again before the identifier is read, since the first read decides which
    // value is kept.
    DataFolder::SetDefaultRoot(temp.Path());
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);

    testing::TempDir other;
    // An empty folder holds no identifier, so a new random one is made there.
    EXPECT_NE(LoadOrCreateDeviceIdentifier(DataFolder(other.Path())), first) << "another installation";
}

TEST(DeviceIdentifier, ADamagedFileIsReplaced) {
    testing::TempDir temp;
    DataFolder folder(temp.Path());
    folder.WriteAllBytes(SystemInfo::DeviceIdFileName, std::string_view("not-a-uuid"));
    auto id = LoadOrCreateDeviceIdentifier(folder);
    EXPECT_TRUE(IsUuid(id));
    // A second load with the same result shows that the replacement was written back, not just
    // returned.
    EXPECT_EQ(LoadOrCreateDeviceIdentifier(folder), id);
}

TEST(DeviceIdentifier, InjectedValueWins) {
    testing::TempDir temp;
    DataFolder::SetDefaultRoot(temp.Path());
    SystemInfo::SetDeviceUniqueIdentifier("dev-1");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "dev-1");
    // The check comes after the identifier was read, so it shows that the read itself created no
    // file.
    EXPECT_FALSE(DataFolder(temp.Path()).Exists(SystemInfo::DeviceIdFileName))
        << "nothing made when injected";
}

TEST(CpuInfo, ProcessorAndHardwareComeFromTheKernelText) {
    struct Case {
        const char* text;
        const char* machine;
        const char* processor;
        const char* hardware;
        const char* why;
    };
    // The first case has two processor blocks, of which the first counts. The second holds both
    // "Processor" and "processor", and only the capitalised one names the model. The third falls
    // back to the machine name, and the last has no fallback either, so the result is empty.
    const Case cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7 CPU @ 2.60GHz\n\n"
         "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7 CPU @ 2.60GHz\n",
         "x86_64", "Intel(R) Core(TM) i7 CPU @ 2.60GHz", "", "a PC"},
        {"Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: Samsung EXYNOS5433\n",
         "armv7l", "ARMv7 Processor rev 4 (v7l)", "Samsung EXYNOS5433", "an older phone kernel"},
        {"processor\t: 0\nBogoMIPS\t: 38.40\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\n", "aarch64",
         "aarch64", "", "an ARM64 kernel names no model"},
        {"", "", "", "", "no text at all"},
    };
    for (const auto& c : cases) {
        auto info = ParseCpuInfo(c.text, c.machine);
        EXPECT_EQ(info.processorType, c.processor) << c.why;
        // A missing entry counts as empty text, so cases without a "Hardware" line share the same
        // check.
        auto found = info.buildProperties.find("HARDWARE");
        EXPECT_EQ(found != info.buildProperties.end() ? found->second : "", c.hardware) << c.why;
    }
}

TEST(CpuInfo, InjectedFactsAreWhatTheAppReads) {
    // This first read fills the cache from the running system, so the calls below also show that
    // injection replaces a cached value.
    EXPECT_FALSE(SystemInfo::processorType().empty()) << "the real machine's text";
    SystemInfo::SetCpuInfo(
        CpuInfo{"exynos 9611", {{"HARDWARE", "exynos9611"}, {"SOC_MODEL", "Exynos 9611"}}});
    EXPECT_EQ(SystemInfo::processorType(), "exynos 9611");
    EXPECT_EQ(SystemInfo::GetBuildProperty("HARDWARE"), "exynos9611");
    EXPECT_EQ(SystemInfo::GetBuildProperty("SOC_MODEL"), "Exynos 9611");
    // Injection replaces the whole set of facts; a property not in it reads as empty.
    EXPECT_EQ(SystemInfo::GetBuildProperty("BOARD"), "");
}

}  // namespace
}  // namespace engine
