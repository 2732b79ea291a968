// Template instances in documents: overrides, added children and components, ids across the
// instance boundary, nesting, per-document defaults, and the errors that name where a fault is.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

// Gives the tests one field each of three kinds: a number, a string and an object reference that a
// document writes as an id. Together they show merged values as well as resolved ids.
class Dial : public Component {
  public:
    int value = 0;
    std::string label;
    Ref<GameObject> target;
    static void Describe(Fields<Dial>& f) {
        f.Field("value", &Dial::value);
        f.Field("label", &Dial::label);
        f.Field("target", &Dial::target);
    }
};

class TemplateInstanceTest : public ::testing::Test {
  protected:
    // Dial must be registered before a template naming it is built, and the asset root is set to
    // this test's own folder so that "templates/Gauge" is found as the file written below.
    void SetUp() override {
        RegisterSerialTypes(TypeRegistry::Get());
        TypeRegistry::Get().RegisterComponent<Dial>("Dial");
        AssetDatabase::Get().SetRoot(dir.Path());
        // A gauge: its dial points at its own needle by an id of the template.
        Write("templates/Gauge", R"({"objects": [
          {"id": "root", "name": "Gauge", "components": [{"type": "Dial", "fields": {"value": 1, "label": "gauge", "target": "needle"}}],
           "children": [
             {"id": "needle", "name": "Needle", "layer": 3, "components": [{"type": "Dial", "fields": {"value": 2, "label": "needle"}}]},
             {"name": "Glass"}
           ]}
        ]})");
        // A panel holding a gauge, with an override of its own.
        Write("templates/Panel", R"({"defaults": {"layer": 7}, "objects": [
          {"name": "Panel", "children": [
            {"template": "templates/Gauge", "id": "gauge", "overrides": {"Needle": {"Dial": {"value": 20}}}}
          ]}
        ]})");
    }

    // Adds the ".json" ending that template paths leave out, so "templates/Gauge" lands in
    // templates/Gauge.json. Parent folders come first because ofstream does not create them, and
    // the temporary stream closes at the end of its statement, so the text is on disk before a
    // test builds from it.
    void Write(const std::string& path, const std::string& text) {
        auto file = dir / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // Builds under the document name "scenes/Lab", the name the cycle message starts its chain
    // with. The tests index the result in the order of the document's entries.
    static std::vector<GameObject*> Build(const std::string& text) {
        return SceneDocument::Build(Json::parse(text), "scenes/Lab", SceneManager::GetActiveScene());
    }

    // The path starts below the root, so the root's own name is left out. Throwing on a missing
    // object fails the test with the path in the message instead of dereferencing null.
    static GameObject& At(GameObject& root, std::string_view path) {
        Transform* found = root.transform().Find(path);
        if (found == nullptr) throw std::logic_error("no object at " + std::string(path));
        return found->gameObject();
    }

    // GoogleTest constructs a new fixture for each test, so templates one test writes are not in
    // the folder of the next.
    testing::TempDir dir;
};

// Places the same template twice, once heavily changed and once bare, so that anything leaking
// from the left instance shows up in the right one.
TEST_F(TemplateInstanceTest, AnInstanceTakesOverridesAddedChildrenAndComponentsAndKeepsItsOwnIds) {
    // Override keys are paths of names, with "." for the instance's root, while references are
    // paths of ids: "left/needle" is the object with id "needle" inside the instance "left". The
    // key "Needle" is the template's name for the object, even though the same override renames it
    // to "Pointer".
    const auto roots = Build(R"({"objects": [
      {"template": "templates/Gauge", "id": "left", "name": "LeftGauge",
       "overrides": {".": {"Dial": {"label": "left"}}, "Needle": {"name": "Pointer", "active": false, "Dial": {"value": 5}}},
       "components": [{"type": "Dial", "fields": {"target": "left/needle"}}],
       "children": [{"id": "cap", "name": "Cap", "components": [{"type": "Dial", "fields": {"target": "left"}}]}]},
      {"template": "templates/Gauge", "id": "right"}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    GameObject& left = *roots[0];
    GameObject& right = *roots[1];

    EXPECT_EQ(left.name(), "LeftGauge");
    EXPECT_EQ(right.name(), "Gauge");
    // Needle and Glass come from the template and keep their order; Cap, added by the entry,
    // follows them.
    ASSERT_EQ(left.transform().childCount(), 3);
    EXPECT_EQ(left.transform().GetChild(0)->gameObject().name(), "Pointer");
    EXPECT_EQ(left.transform().GetChild(1)->gameObject().name(), "Glass");
    EXPECT_EQ(left.transform().GetChild(2)->gameObject().name(), "Cap");
    GameObject& pointer = At(left, "Pointer");
    EXPECT_FALSE(pointer.activeSelf());
    EXPECT_EQ(pointer.GetComponent<Dial>()->value, 5);
    // The override set value alone, so the label still comes from the template: overrides merge
    // field by field and do not replace the component.
    EXPECT_EQ(pointer.GetComponent<Dial>()->label, "needle");

    const auto leftDials = left.GetComponents<Dial>();
    // The entry's "components" list adds a second Dial beside the template's. The template's comes
    // first, which the indexes below depend on.
    ASSERT_EQ(leftDials.size(), 2u);
    EXPECT_EQ(leftDials[0]->label, "left");
    EXPECT_EQ(leftDials[0]->value, 1);
    // The template's own reference points into this instance, not into the other one.
    EXPECT_EQ(leftDials[0]->target.Get(), &pointer);
    // The added Dial spelled its target "left/needle" from outside, where the template wrote
    // "needle" from inside; both reach the same object.
    EXPECT_EQ(leftDials[1]->target.Get(), &pointer);
    // An added child sees the ids of the placing document, so plain "left" is the instance's root.
    EXPECT_EQ(At(left, "Cap").GetComponent<Dial>()->target.Get(), &left);
    EXPECT_EQ(right.GetComponent<Dial>()->target.Get(), &At(right, "Needle"));
    // Still the template's 2, not the 5 that the left instance was given.
    EXPECT_EQ(At(right, "Needle").GetComponent<Dial>()->value, 2);
}

// The needle's value is set at up to three levels: 2 in Gauge, 20 in Panel's override, and 300 in
// the scene's override of the second panel. The first panel stops at 20 and the second ends at
// 300.
TEST_F(TemplateInstanceTest, InstancesNestAndTheOutermostOverrideWins) {
    const auto roots = Build(R"({"objects": [
      {"template": "templates/Panel", "id": "panel", "overrides": {"Gauge": {"Dial": {"label": "outer"}}},
       "components": [{"type": "Dial", "fields": {"target": "panel/gauge/needle"}}]},
      {"template": "templates/Panel", "overrides": {"Gauge/Needle": {"Dial": {"value": 300}}}}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    GameObject& first = *roots[0];
    EXPECT_EQ(At(first, "Gauge").GetComponent<Dial>()->label, "outer");
    EXPECT_EQ(At(first, "Gauge/Needle").GetComponent<Dial>()->value, 20);
    // Each part of "panel/gauge/needle" is an id from a different document: "panel" from the
    // scene, "gauge" from Panel and "needle" from Gauge.
    EXPECT_EQ(first.GetComponent<Dial>()->target.Get(), &At(first, "Gauge/Needle"));
    EXPECT_EQ(At(*roots[1], "Gauge/Needle").GetComponent<Dial>()->value, 300);
    // The "outer" label belongs to the first panel's entry, so the second keeps the label from
    // Gauge.
    EXPECT_EQ(At(*roots[1], "Gauge").GetComponent<Dial>()->label, "gauge");
}

// A template whose root is itself an instance: its root object is named by the placing document's id
// and by the template's own, and each opens the scope of its own template.
TEST_F(TemplateInstanceTest, ATemplateWhoseRootIsAnInstanceReachesIntoItWhenPlaced) {
    // Bezel's root entry places Gauge, so a single object is both Gauge's root and Bezel's root.
    Write("templates/Bezel", R"({"objects": [
      {"template": "templates/Gauge", "id": "gauge", "name": "Bezel",
       "components": [{"type": "Dial", "fields": {"label": "bezel", "target": "gauge/needle"}}]}
    ]})");
    // In "bezel/gauge/needle" the first two parts name the same object. "bezel" opens Bezel's ids,
    // where "gauge" is found, and that in turn opens Gauge's ids, where "needle" is found.
    const auto roots = Build(R"({"objects": [
      {"template": "templates/Bezel", "id": "bezel",
       "components": [{"type": "Dial", "fields": {"label": "placed", "target": "bezel/gauge/needle"}}]}
    ]})");
    ASSERT_EQ(roots.size(), 1u);
    // The scene entry sets no name, and the needle is a direct child of the placed root because
    // the two templates share one root object.
    GameObject& needle = At(*roots[0], "Needle");
    std::vector<std::string> pointingAtNeedle;
    for (const auto& component : roots[0]->components())
        if (auto* dial = dynamic_cast<Dial*>(component.get()); dial && dial->target.Get() == &needle)
            pointingAtNeedle.push_back(dial->label);
    // One Dial from each level, innermost template first. A reference that resolved elsewhere
    // would drop its label from the list, and a different component order would change the
    // sequence.
    EXPECT_EQ(pointingAtNeedle, (std::vector<std::string>{"gauge", "bezel", "placed"}));
}

// Precedence for a layer, strongest first: the value on the object or entry, the value in the
// template, the default of the template's document, then the default of the placing document.
TEST_F(TemplateInstanceTest, DefaultsFillWhatNeitherTheObjectNorItsTemplateSets) {
    // The three entries cover a plain object, a template without defaults, and a template with a
    // default layer of 7 placed by an entry that sets 9.
    const auto roots = Build(R"({"defaults": {"layer": 5, "tag": "Lab"}, "objects": [
      {"name": "Bench", "children": [{"name": "Own", "layer": 2}]},
      {"template": "templates/Gauge"},
      {"template": "templates/Panel", "layer": 9}
    ]})");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->layer(), 5);
    EXPECT_EQ(roots[0]->tag(), "Lab");
    EXPECT_EQ(At(*roots[0], "Own").layer(), 2);
    // The gauge sets no layer but its needle's: the document's default fills the rest.
    EXPECT_EQ(roots[1]->layer(), 5);
    EXPECT_EQ(At(*roots[1], "Glass").layer(), 5);
    // The needle's layer 3 is written in the template, so the scene's default of 5 does not touch
    // it.
    EXPECT_EQ(At(*roots[1], "Needle").layer(), 3);
    // The panel's own default wins inside it; the entry's own layer wins on its root.
    EXPECT_EQ(roots[2]->layer(), 9);
    // Gauge has no defaults of its own, so Panel's 7 reaches into the instance Panel places, ahead
    // of the scene's 5.
    EXPECT_EQ(At(*roots[2], "Gauge").layer(), 7);
    EXPECT_EQ(At(*roots[2], "Gauge/Glass").layer(), 7);
    // Panel's defaults name a layer but no tag. Defaults are taken member by member, so the tag
    // falls through to the scene's.
    EXPECT_EQ(At(*roots[2], "Gauge/Glass").tag(), "Lab");
}

// Here no scene document surrounds the template, so the nested gauge, Panel's override of 20 and
// the needle reference have to be worked out from the template files alone.
TEST_F(TemplateInstanceTest, TemplatesInstantiatedByPathExpandTheirInstancesToo) {
    GameObject& panel = Templates::Instantiate("templates/Panel");
    EXPECT_EQ(At(panel, "Gauge/Needle").GetComponent<Dial>()->value, 20);
    EXPECT_EQ(At(panel, "Gauge").GetComponent<Dial>()->target.Get(), &At(panel, "Gauge/Needle"));
}

// One faulty document and where its error must point. An empty object means the fault lies outside
// any object, and reason is a part of the expected text, not the whole.
struct FaultCase {
    const char* what;
    const char* document;
    const char* expectedDocument;
    const char* object;
    const char* field;
    const char* reason;
};

TEST_F(TemplateInstanceTest, FaultsNameTheDocumentTheObjectAndTheField) {
    // LoopA and LoopB place each other, so expanding either would not end without a cycle check.
    Write("templates/LoopA",
          R"({"objects": [{"name": "A", "children": [{"template": "templates/LoopB"}]}]})");
    Write("templates/LoopB",
          R"({"objects": [{"name": "B", "children": [{"template": "templates/LoopA"}]}]})");
    Write("templates/Misspelt",
          R"({"objects": [{"id": "m", "components": [{"type": "Dial", "fields": {"valeu": 1}}]}]})");
    Write("templates/Twins", R"({"objects": [{"name": "One"}, {"name": "Two"}]})");
    // Object paths join ids across instances and use the name where an object has no id. In
    // "loop/B/A", "loop" is the scene entry's id, while B and A are names. The expected document
    // is the one holding the faulty text, so a misspelt field inside a template is reported there
    // and not in the scene.
    const FaultCase cases[] = {
        {"a cycle", R"({"objects": [{"id": "loop", "template": "templates/LoopA"}]})", "templates/LoopB",
         "loop/B/A", "template",
         "templates include each other: scenes/Lab -> templates/LoopA -> templates/LoopB -> templates/LoopA"},
        {"an unknown override field",
         R"({"objects": [{"id": "g", "template": "templates/Gauge", "overrides": {"Needle": {"Dial": {"valu": 3}}}}]})",
         "scenes/Lab", "g", "overrides.Needle.Dial.valu", "unknown field"},
        {"an override of a missing object",
         R"({"objects": [{"id": "g", "template": "templates/Gauge", "overrides": {"Needle/Tip": {"active": false}}}]})",
         "scenes/Lab", "g", "overrides.Needle/Tip", "no object at this path in the template"},
        {"an override of a missing component",
         R"({"objects": [{"id": "g", "template": "templates/Gauge", "overrides": {"Glass": {"Dial": {"value": 1}}}}]})",
         "scenes/Lab", "g", "overrides.Glass.Dial", "the object \"Glass\" has no Dial"},
        {"a wrong override value",
         R"({"objects": [{"id": "g", "template": "templates/Gauge", "overrides": {"Needle": {"Dial": {"value": "high"}}}}]})",
         "scenes/Lab", "g", "overrides.Needle.Dial.value", "is not an integer"},
        {"a missing template", R"({"objects": [{"id": "x", "template": "templates/Nowhere"}]})", "scenes/Lab",
         "x", "template", "\"templates/Nowhere\": no such asset"},
        {"a misspelt field inside a template",
         R"({"objects": [{"id": "x", "template": "templates/Misspelt"}]})", "templates/Misspelt", "x/m",
         "Dial.valeu", "unknown field"},
        {"a template with two roots", R"({"objects": [{"id": "x", "template": "templates/Twins"}]})",
         "templates/Twins", "", "objects", "a template has exactly one root object"},
        {"an unknown member of an instance",
         R"({"objects": [{"id": "x", "template": "templates/Gauge", "colour": 1}]})", "scenes/Lab", "x",
         "colour", "unknown member"},
        {"an id inside an instance that is not there",
         R"({"objects": [{"id": "g", "template": "templates/Gauge", "components": [{"type": "Dial", "fields": {"target": "g/glass"}}]}]})",
         "scenes/Lab", "g", "Dial.target", "unknown object id \"g/glass\""},
        {"an unknown default", R"({"defaults": {"size": 2}, "objects": []})", "scenes/Lab", "",
         "defaults.size", "unknown member"},
    };
    for (const FaultCase& c : cases) {
        // Adds the case's description to failures in this iteration, since the cases share the
        // same assertions.
        SCOPED_TRACE(c.what);
        try {
            SceneDocument::Check(Json::parse(c.document), "scenes/Lab");
            // Without this a document that raises no error would pass unnoticed. An exception of
            // another type is not caught below and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.document(), c.expectedDocument) << error.what();
            EXPECT_EQ(error.object(), c.object) << error.what();
            EXPECT_EQ(error.field(), c.field) << error.what();
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.what();
        }
    }
    // Check is meant to validate without building, so none of the cases may leave an object in the
    // active scene.
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

}  // namespace
}  // namespace engine
