// Facts about the device: its unique identifier, the processor and the build properties.
//
// Rules it keeps:
// - The identifier is a random UUID made at the first run and kept in the data folder
//   ("device_id"), so it stays the same across restarts of this installation; it can be injected.
// - Processor text and build properties come from /proc/cpuinfo once, unless injected.
// - Process-wide, reset between tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/data_folder.h"

namespace engine {

enum class DeviceType { Unknown, Handheld, Console, Desktop };

struct CpuInfo {
    std::string processorType;
    // "HARDWARE", "BOARD", "SOC_MODEL": filled where /proc/cpuinfo says, empty otherwise.
    std::map<std::string, std::string, std::less<>> buildProperties;
};

// Reads "model name" (or "Processor", or "cpu model") and "Hardware" from cpuinfo text; the
// processor falls back to `machine` when none of those is there (ARM64 kernels give none).
CpuInfo ParseCpuInfo(std::string_view text, std::string_view machine = {});

// The identifier kept in `folder`, made and stored when missing or not a UUID.
std::string LoadOrCreateDeviceIdentifier(const DataFolder& folder);
bool IsUuid(std::string_view text);

class SystemInfo {
  public:
    static constexpr std::string_view DeviceIdFileName = "device_id";

    static const std::string& deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(std::string identifier);

    static const std::string& processorType();
    // Empty for a property the device does not report.
    static std::string GetBuildProperty(std::string_view name);
    static void SetCpuInfo(CpuInfo info);

    static DeviceType deviceType();
    static void SetDeviceType(DeviceType type);
};

}  // namespace engine
