/*
 * Supplies the device identifier, processor text, build properties and device type from one
 * process-wide state object. The identifier and the CPU facts are filled on first use, from the
 * data folder and the system, and then reused. A setter called earlier fills the same slot, so the
 * folder or system is not read at all. A process state reset empties the slots, and the next
 * getter fills them again.
 */
#include "engine/device/system_info.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {
namespace {

struct SystemState {
    std::optional<std::string> deviceId;
    std::optional<CpuInfo> cpu;
    DeviceType deviceType = DeviceType::Desktop;
};

SystemState& State() {
    static SystemState* state = [] {
        static SystemState s;
        AddProcessStateReset("engine.device.system_info", [] { s = SystemState{}; });
        return &s;
    }();
    return *state;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    // Newlines are cut at this end, so a stored identifier followed by a line break is still
    // accepted.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string NewUuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for the device identifier");
    // The high half of the byte is replaced: 0xab becomes 0x4b, which puts '4' at index 14 of the
    // text.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // IsUuid() expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(Hex[bytes[i] >> 4]);
        text.push_back(Hex[bytes[i] & 0x0f]);
    }
    return text;
}

CpuInfo ReadSystemCpuInfo() {
    std::ifstream file("/proc/cpuinfo");
    std::stringstream text;
    // If the file cannot be opened nothing is copied, and the empty text makes ParseCpuInfo() fall
    // back to the machine name.
    text << file.rdbuf();
    utsname names{};
    std::string machine = ::uname(&names) == 0 ? names.machine : "";
    return ParseCpuInfo(text.str(), machine);
}

const CpuInfo& Cpu() {
    auto& state = State();
    if (!state.cpu) state.cpu = ReadSystemCpuInfo();
    return *state.cpu;
}

}  // namespace

CpuInfo ParseCpuInfo(std::string_view text, std::string_view machine) {
    std::map<std::string, std::string, std::less<>> fields;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // A last line without a newline takes all that remains, and the empty view then ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Split at the first colon, so later colons stay in the value.
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        auto name = Trim(line.substr(0, colon));
        auto value = Trim(line.substr(colon + 1));
        // Every processor repeats its block; the first one speaks for all.
        if (!name.empty() && !value.empty()) fields.emplace(std::string(name), std::string(value));
    }
    CpuInfo info;
    // The order sets the priority. Names are case-sensitive, so the "processor : 0" index line is
    // not taken for "Processor".
    for (auto name : {"model name", "Processor", "cpu model"}) {
        if (auto found = fields.find(name); found != fields.end()) {
            info.processorType = found->second;
            break;
        }
    }
    if (info.processorType.empty()) info.processorType = std::string(machine);
    if (auto found = fields.find("Hardware"); found != fields.end())
        info.buildProperties["HARDWARE"] = found->second;
    return info;
}

bool IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::string LoadOrCreateDeviceIdentifier(const DataFolder& folder) {
    // A file that cannot be read leads to a new identifier without a warning; one that is read but
    // holds no UUID is logged and overwritten below.
    if (auto bytes = folder.ReadAllBytes(SystemInfo::DeviceIdFileName)) {
        auto text = Trim(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (IsUuid(text)) return std::string(text);
        Log::Warning("SystemInfo: the stored device identifier is damaged; a new one is made");
    }
    std::string id = NewUuid();
    // A failed write does not fail the call: deviceUniqueIdentifier() still keeps the returned
    // value for this run.
    if (!folder.WriteAllBytes(SystemInfo::DeviceIdFileName, std::string_view(id)))
        Log::Warning("SystemInfo: the device identifier could not be stored; it lasts for this run only");
    return id;
}

const std::string& SystemInfo::deviceUniqueIdentifier() {
    auto& state = State();
    if (!state.deviceId) state.deviceId = LoadOrCreateDeviceIdentifier(DataFolder::Default());
    // This refers to the stored value itself, so copy it if it must outlast a later set or a
    // process state reset.
    return *state.deviceId;
}

// Stored as given, without the UUID check, so a test may use a short name.
void SystemInfo::SetDeviceUniqueIdentifier(std::string identifier) {
    State().deviceId = std::move(identifier);
}

const std::string& SystemInfo::processorType() {
    return Cpu().processorType;
}

std::string SystemInfo::GetBuildProperty(std::string_view name) {
    // Nothing is inserted for an unknown name; the lookup only reads the cached map.
    const auto& properties = Cpu().buildProperties;
    auto found = properties.find(name);
    return found != properties.end() ? found->second : std::string();
}

void SystemInfo::SetCpuInfo(CpuInfo info) {
    State().cpu = std::move(info);
}

DeviceType SystemInfo::deviceType() {
    return State().deviceType;
}
void SystemInfo::SetDeviceType(DeviceType type) {
    State().deviceType = type;
}

}  // namespace engine
