/*
 * Drives the engine's shared Runtime for tests and turns scenes and screens into text that can be
 * compared. SetUp registers types and the scene resolver, the stepping calls pass straight to the
 * Runtime, and TearDown settles the log. ExpectSnapshot feeds the UI text to MatchesGolden, and
 * text from DescribeTree can be given to it as well. DescribeTree reads fields through the
 * TypeRegistry, so it needs the registration done in SetUp.
 */
#include "engine/testing/engine_test.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/register_engine_types.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/ui_driver.h"

namespace engine::testing {

void EngineTest::SetUp() {
    RegisterEngineTypes(TypeRegistry::Get());
    SceneDocument::InstallSceneResolver();
}

void EngineTest::TearDown() {
    // This still runs inside the test, so failures count against it. The reset in the test main's
    // OnTestEnd comes later, after this guard is gone.
    _log.Verify();
}

void EngineTest::Step(int frames) {
    Runtime::Get().RunFrames(frames);
}

void EngineTest::Advance(double seconds) {
    Runtime::Get().AdvanceSeconds(seconds);
}

bool EngineTest::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    return Runtime::Get().RunUntil(done, maxSeconds);
}

void EngineTest::ExpectSnapshot(const std::filesystem::path& golden) {
    // The added newline is part of the comparison, so the golden file must end with it.
    EXPECT_TRUE(MatchesGolden(UiDriver::Snapshot({.logicalText = true}) + "\n", golden));
}

namespace {

// Writes an object before its children, two spaces per level: at depth 2 the object line starts
// with 4 spaces and its component lines with 6.
void DescribeInto(const GameObject& object, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + object.name() + " layer=" + std::to_string(object.layer()) +
           (object.activeSelf() ? "" : " inactive") + "\n";
    const TypeRegistry& registry = TypeRegistry::Get();
    for (const auto& component : object.components()) {
        // typeid on a reference to a polymorphic object gives its dynamic type, so the lookup
        // finds the derived component and not Component.
        Component& c = *component;
        const TypeInfo* info = registry.Find(std::type_index(typeid(c)));
        // An unregistered component has no field table, so only its name is written; it still
        // shows up in the text.
        if (info == nullptr) {
            out += indent + "  - " + registry.NameOf(typeid(c)) + "\n";
            continue;
        }
        Json fields = Json::object();
        void* typed = info->cast(c);
        for (const FieldInfo& field : info->fields) {
            // Fields without a writer are left out, and a null cast leaves the object empty.
            if (!field.write || typed == nullptr) continue;
            Json value;
            field.write(typed, value);
            fields[field.name] = std::move(value);
        }
        out += indent + "  - " + info->name + (c.enabled() ? "" : " disabled") + " " + fields.dump() + "\n";
    }
    for (int i = 0; i < object.transform().childCount(); ++i) {
        DescribeInto(object.transform().GetChild(i)->gameObject(), depth + 1, out);
    }
}

}  // namespace

std::string DescribeTree(const GameObject& root) {
    std::string out;
    DescribeInto(root, 0, out);
    return out;
}

::testing::AssertionResult MatchesGolden(const std::string& actual, const std::filesystem::path& golden) {
    const std::filesystem::path file = golden.is_absolute() ? golden : SourceDir() / golden;
    // Being set is what counts, so even an empty value or 0 selects writing, and then nothing is
    // compared.
    if (std::getenv("LAB_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // success is reported.
        std::ofstream(file, std::ios::binary) << actual;
        return ::testing::AssertionSuccess() << "wrote " << file.string();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << "no golden file " << file.string()
                                             << " (run with LAB_UPDATE_GOLDEN=1 to write it); actual:\n"
                                             << actual;
    }
    std::ostringstream expected;
    expected << in.rdbuf();
    // Compares whole texts byte for byte, so a missing final newline fails even though the listing
    // below then shows no marked line.
    if (expected.str() == actual) return ::testing::AssertionSuccess();

    std::istringstream want(expected.str());
    std::istringstream got(actual);
    std::string wantLine;
    std::string gotLine;
    auto failure = ::testing::AssertionFailure();
    failure << "the screen differs from " << file.string() << " (- golden, + actual):\n";
    // Pairs lines by position and never realigns. Golden A, B against actual A, X, B lists A as
    // equal, then "- B", "+ X" and "+ B".
    while (true) {
        const bool hasWant = static_cast<bool>(std::getline(want, wantLine));
        const bool hasGot = static_cast<bool>(std::getline(got, gotLine));
        if (!hasWant && !hasGot) break;
        if (hasWant && hasGot && wantLine == gotLine) {
            failure << "  " << wantLine << "\n";
            continue;
        }
        if (hasWant) failure << "- " << wantLine << "\n";
        if (hasGot) failure << "+ " << gotLine << "\n";
    }
    return failure;
}

}  // namespace engine::testing
