/*
 * Exercises scene documents from JSON text to live objects: reference wiring, callback order,
 * scene events, copies of live objects, templates, value forms, error reports and loading by name.
 * Small component types stand in for game code; the lifecycle callbacks of two of them and one
 * operation append lines to a shared journal, which a test takes and compares to learn what ran
 * and in what order. The fixture registers those types and points the asset database at a
 * temporary folder, so a test must write its files there before it loads by name or path. Tests
 * that pass parsed text straight to the builder need no file of their own. Taking the journal also
 * empties it, so each comparison covers just what happened since the last one.
 */
#include "engine/serial/scene_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/journal.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using testing::Journal;
using testing::TakeJournal;

// A data asset, so components naming the same path hold the same object. The step scales what
// Counter adds; the title is changed by one test to recognise the object after a scene change.
struct LabSettings : DataAsset {
    int step = 1;
    std::string title;
    static void Describe(Fields<LabSettings>& f) {
        f.Field("step", &LabSettings::step);
        f.Field("title", &LabSettings::title);
    }
};

// Counter and Spinner refer to each other, so one must be declared ahead. Counter's Awake
// dereferences its Spinner and therefore has its body after the full Spinner class.
class Spinner;

// The usual target of bound operations: its value shows whether a call arrived, on which instance
// and how often.
class Counter : public Component {
  public:
    int value = 0;
    Ref<Spinner> spinner;
    // May stay null; Add then counts with a step of 1.
    std::shared_ptr<LabSettings> settings;

    // Adds times multiplied by the asset's step: with a step of 2, Add(3) raises value by 6,
    // without settings by 3. The journal records the argument, not the amount added.
    void Add(int times) {
        value += times * (settings ? settings->step : 1);
        Journal().push_back("Counter.Add(" + std::to_string(times) + ")");
    }
    // Takes no parameter and writes no journal line, so a test can recognise the call only by the
    // value going back to 0.
    void Reset() { value = 0; }
    static void Describe(Fields<Counter>& f);

  private:
    void Awake() override;
    void OnEnable() override { Journal().push_back("Counter.OnEnable"); }
    void Start() override { Journal().push_back("Counter.Start"); }
};

// The other half of the reference cycle with Counter. Its speed also serves as the receiver of a
// value passed on by an event.
class Spinner : public Component {
  public:
    float speed = 1.0f;
    Vector3 axis = Vector3::up();
    Ref<Counter> counter;
    std::shared_ptr<LabSettings> settings;

    // Takes a float, the same type TestSlider's event carries, so a binding that gives no argument
    // can hand it the event's value.
    void SetSpeed(float value) { speed = value; }
    static void Describe(Fields<Spinner>& f) {
        f.Field("speed", &Spinner::speed);
        f.Field("axis", &Spinner::axis);
        f.Field("counter", &Spinner::counter);
        f.Field("settings", &Spinner::settings);
        f.Operation("SetSpeed", &Spinner::SetSpeed);
    }

  private:
    // Writes the name of the counter's object, or "null". Since the text is made during Awake, it
    // shows whether the reference was already set at that moment.
    void Awake() override {
        Journal().push_back(std::string("Spinner.Awake counter=") +
                            (counter ? counter->gameObject().name() : std::string("null")));
    }
    void OnEnable() override { Journal().push_back("Spinner.OnEnable"); }
    void Start() override { Journal().push_back("Spinner.Start"); }
};

// The strings are the names documents use. Renaming one breaks the JSON in the tests, and also the
// expected error texts, which quote fields as "Counter.spinner".
void Counter::Describe(Fields<Counter>& f) {
    f.Field("value", &Counter::value);
    f.Field("spinner", &Counter::spinner);
    f.Field("settings", &Counter::settings);
    f.Operation("Add", &Counter::Add);
    f.Operation("Reset", &Counter::Reset);
}

// Records both the object reference and the asset name, so one journal line proves that the two
// kinds of field were filled before Awake.
void Counter::Awake() {
    Journal().push_back(std::string("Counter.Awake spinner=") +
                        (spinner ? spinner->gameObject().name() : std::string("null")) +
                        " settings=" + (settings ? settings->name() : std::string("null")));
}

// Its event carries no value, so a bound operation that takes a parameter must get it from the
// "argument" in the document; leaving it out for Add is one of the error cases.
class TestButton : public Component {
  public:
    SceneEvent<> onClick;
    void Click() { onClick.Invoke(); }
    static void Describe(Fields<TestButton>& f) { f.Field("onClick", &TestButton::onClick); }
};

// Its event carries a float, which a binding without an argument passes to the operation. It has
// no helper for firing, so the test invokes the event directly.
class TestSlider : public Component {
  public:
    SceneEvent<float> onValueChanged;
    static void Describe(Fields<TestSlider>& f) { f.Field("onValueChanged", &TestSlider::onValueChanged); }
};

// Not a DataAsset, so it is written inline as a nested object instead of being named by path.
// Behind a shared_ptr in Linker, it must be duplicated with its owner, unlike LabSettings.
struct Note {
    std::string text;
    static void Describe(Fields<Note>& f) { f.Field("text", &Note::text); }
};

// Holds references of every kind that Instantiate must remap.
class Linker : public Component {
  public:
    // Points to a child of the linker's own object in the tests, so a copy must point to its own
    // child.
    Ref<GameObject> part;
    Ref<Spinner> innerSpinner;
    // Points outside the copied subtree, so copies must keep the original target.
    Ref<Counter> outside;
    // Mixes targets inside and outside the subtree, so remapping has to decide per element and not
    // for the list as a whole.
    std::vector<Ref<Transform>> transforms;
    // Same pointer type as settings below but the opposite rule: the note is cloned, the asset is
    // shared.
    std::shared_ptr<Note> note;
    std::shared_ptr<LabSettings> settings;
    static void Describe(Fields<Linker>& f) {
        f.Field("part", &Linker::part);
        f.Field("innerSpinner", &Linker::innerSpinner);
        f.Field("outside", &Linker::outside);
        f.Field("transforms", &Linker::transforms);
        f.Field("note", &Linker::note);
        f.Field("settings", &Linker::settings);
    }
};

enum class Mode { Off, Slow, Fast };
// A free function, because an enum cannot hold a static Describe as the structs do. Documents may
// differ in case from these names: "fast" is read as Mode::Fast.
void Describe(EnumValues<Mode>& e) {
    e.Value("Off", Mode::Off);
    e.Value("Slow", Mode::Slow);
    e.Value("Fast", Mode::Fast);
}

// One field for each value form under test; it has no behaviour, the test just reads the fields
// back.
class Values : public Component {
  public:
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    AnimationCurve curve;
    Mode mode = Mode::Off;
    std::vector<int> steps;
    // Empty unless the document gives a number, which sets it apart from a limit of 0.
    std::optional<float> limit;
    static void Describe(Fields<Values>& f) {
        f.Field("size", &Values::size);
        f.Field("offset", &Values::offset);
        f.Field("turn", &Values::turn);
        f.Field("tint", &Values::tint);
        f.Field("curve", &Values::curve);
        f.Field("mode", &Values::mode);
        f.Field("steps", &Values::steps);
        f.Field("limit", &Values::limit);
    }
};

// Common ground for the tests. The temporary folder and the runtime are members, so both exist
// before SetUp runs.
class SceneDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& registry = TypeRegistry::Get();
        RegisterSerialTypes(registry);
        registry.RegisterAsset<LabSettings>("LabSettings");
        registry.RegisterComponent<Counter>("Counter");
        registry.RegisterComponent<Spinner>("Spinner");
        registry.RegisterComponent<TestButton>("TestButton");
        registry.RegisterComponent<TestSlider>("TestSlider");
        registry.RegisterComponent<Linker>("Linker");
        registry.RegisterComponent<Values>("Values");
        // From here on a path such as "settings/Lab" means settings/Lab.json inside this test's
        // own folder.
        AssetDatabase::Get().SetRoot(dir.Path());
        // Needed for LoadScene calls that give a name alone; those that pass a builder do not
        // depend on it.
        SceneDocument::InstallSceneResolver();
        // Tests rely on these values: the step of 2 turns Add(3) into 6, and the name "Lab"
        // appears in the expected journal line.
        Write("settings/Lab", R"({"type":"LabSettings","fields":{"step":2,"title":"lab"}})");
    }

    // Takes the path as documents write it, without the extension, and creates missing folders. An
    // existing file of that path is overwritten.
    void Write(const std::string& path, const std::string& text) {
        auto file = dir / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a load reads it.
        std::ofstream(file) << text;
    }

    // Looks among the active scene's roots and through Transform::Find on each of them. Returns
    // null when the name is not found, so callers that dereference the result directly rely on the
    // object being there.
    static GameObject* Find(const std::string& name) {
        GameObject* found = nullptr;
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (root->name() == name) return root;
            // Remembered, not returned: a later root of that name still wins, and among matches
            // below roots the one under the last root is kept.
            if (Transform* child = root->transform().Find(name)) found = &child->gameObject();
        }
        return found;
    }

    testing::TempDir dir;
    Runtime& runtime = Runtime::Get();
};

// References run both ways: "lab" names "wheel" before it is declared, and "wheel" names "lab"
// back. That fails unless all objects exist before fields are set. The button's binding reaches up
// to a component on its parent.
constexpr const char* kLab = R"({"objects": [
  {"id": "lab", "name": "Lab",
   "components": [{"type": "Counter", "fields": {"spinner": "wheel", "settings": "settings/Lab"}}],
   "children": [
     {"id": "wheel", "name": "Wheel", "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]},
      "components": [{"type": "Spinner",
                      "fields": {"counter": {"object": "lab", "type": "Counter"}, "settings": "settings/Lab",
                                 "speed": 2.5}}]},
     {"id": "button", "name": "Button", "layer": "UI",
      "components": [{"type": "TestButton",
                      "fields": {"onClick": [{"target": {"object": "lab", "type": "Counter"},
                                              "operation": "Add", "argument": 3}]}}]}
   ]}
]})";

// Follows one scene from file to callbacks, to a click, and on to the next scene, to show that
// objects go with their scene while assets stay.
TEST_F(SceneDocumentTest, SceneLoadsRunsItsLifecycleAndCallsTheBoundOperation) {
    Write("scenes/Lab", kLab);
    Write("scenes/Lab2", R"({"objects": [{"id": "other", "name": "Other",
        "components": [{"type": "Spinner", "fields": {"settings": "settings/Lab"}}]}]})");

    ASSERT_TRUE(SceneManager::LoadScene("Lab"));
    runtime.Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "Lab");
    // Every reference is wired before the first callback; Start waits for the next frame.
    EXPECT_THAT(TakeJournal(), ElementsAre("Counter.Awake spinner=Wheel settings=Lab", "Counter.OnEnable",
                                           "Spinner.Awake counter=Lab", "Spinner.OnEnable"));
    runtime.Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("Counter.Start", "Spinner.Start"));

    GameObject* lab = Find("Lab");
    ASSERT_NE(lab, nullptr);
    auto* counter = lab->GetComponent<Counter>();
    auto* spinner = Find("Wheel")->GetComponent<Spinner>();
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(spinner, nullptr);
    // Compares addresses, since a reference to an equal but separate component would pass a
    // comparison of values.
    EXPECT_EQ(counter->spinner.Get(), spinner);
    EXPECT_EQ(spinner->counter.Get(), counter);
    EXPECT_EQ(counter->settings, spinner->settings);
    EXPECT_FLOAT_EQ(spinner->speed, 2.5f);
    EXPECT_EQ(lab->transform().childCount(), 2);
    EXPECT_FLOAT_EQ(Find("Wheel")->transform().localPosition().y, 1.0f);
    // The angle goes from degrees to a rotation and back, so it is compared with a tolerance.
    EXPECT_NEAR(Find("Wheel")->transform().localEulerAngles().y, 90.0f, 1e-3);
    // The document gives the layer as "UI"; the object stores its number, 5.
    EXPECT_EQ(Find("Button")->layer(), 5);

    // Click invokes onClick, whose one binding calls Add on the root's Counter with the 3 from the
    // document.
    Find("Button")->GetComponent<TestButton>()->Click();
    EXPECT_THAT(TakeJournal(), ElementsAre("Counter.Add(3)"));
    EXPECT_EQ(counter->value, 6) << "3 times the asset's step of 2";

    // Holding the pointer keeps the asset alive through the load, so its address cannot be reused
    // and the later comparison means the same object. The component pointers above belong to the
    // old scene and are not used after it.
    auto shared = counter->settings;
    // Changes the object in memory, not the file, which still says "lab". Reading the file again
    // would therefore show up in the title check below.
    shared->title = "changed in the first scene";
    ASSERT_TRUE(SceneManager::LoadScene("Lab2"));
    runtime.Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "Lab2");
    auto* other = Find("Other")->GetComponent<Spinner>();
    EXPECT_EQ(other->settings, shared) << "one path, one asset object, across scene loads";
    EXPECT_EQ(other->settings->title, "changed in the first scene");
}

// "world" lies outside the subtree that gets copied, the rest inside it. The test reaches the
// children by position: Part is 0, Count 1, Button 2. The button's four entries cover an inner
// component, an outer one, an inner object and an empty binding.
constexpr const char* kWorld = R"({"objects": [
  {"id": "world", "name": "World", "components": [{"type": "Counter"}]},
  {"id": "template", "name": "Template",
   "components": [{"type": "Linker", "fields": {
       "part": "part", "innerSpinner": "part", "outside": "world",
       "transforms": ["template", "part", "world"], "note": {"text": "n"}, "settings": "settings/Lab"}}],
   "children": [
     {"id": "part", "name": "Part", "components": [{"type": "Spinner", "fields": {"counter": "world"}}]},
     {"id": "count", "name": "Count", "components": [{"type": "Counter"}]},
     {"id": "button", "name": "Button", "components": [{"type": "TestButton", "fields": {"onClick": [
         {"target": {"object": "count", "type": "Counter"}, "operation": "Add", "argument": 1},
         {"target": {"object": "world", "type": "Counter"}, "operation": "Add", "argument": 10},
         {"target": "part", "operation": "SetActive", "argument": false},
         null]}}]}]}
]})";

// Copies live objects, not the document: references into the copied subtree must move to the copy,
// and the others must stay.
TEST_F(SceneDocumentTest, InstantiatedCopiesPointInsideThemselvesAndOutsideAsBefore) {
    SceneDocument::Build(JsonModel::ParseText(kWorld), "world", SceneManager::GetActiveScene());
    GameObject& original = *Find("Template");
    Counter* world = Find("World")->GetComponent<Counter>();
    GameObject& holder = GameObject::Create("Holder");

    // Two copies of one original, so that a copy wired to its sibling is noticed as well as one
    // wired to the original.
    GameObject& a = Instantiate(original, &holder.transform());
    GameObject& b = Instantiate(original, &holder.transform());

    const Linker* originalLinker = original.GetComponent<Linker>();
    for (GameObject* copy : {&a, &b}) {
        SCOPED_TRACE(copy == &a ? "first copy" : "second copy");
        const Linker* linker = copy->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr);
        GameObject* part = &copy->transform().GetChild(0)->gameObject();
        EXPECT_EQ(linker->part.Get(), part);
        EXPECT_EQ(linker->innerSpinner.Get(), part->GetComponent<Spinner>());
        ASSERT_EQ(linker->transforms.size(), 3u);
        // The subtree's root counts as inside: a reference to it moves to the copy's root.
        EXPECT_EQ(linker->transforms[0].Get(), &copy->transform());
        EXPECT_EQ(linker->transforms[1].Get(), &part->transform());
        EXPECT_EQ(linker->transforms[2].Get(), &world->transform()) << "outside the subtree";
        EXPECT_EQ(linker->outside.Get(), world);
        EXPECT_EQ(part->GetComponent<Spinner>()->counter.Get(), world);
        EXPECT_EQ(linker->settings, originalLinker->settings) << "assets are shared, not copied";
        ASSERT_NE(linker->note, nullptr);
        EXPECT_NE(linker->note, originalLinker->note) << "a nested model is the copy's own";
        EXPECT_EQ(linker->note->text, "n");
    }
    EXPECT_NE(a.GetComponent<Linker>()->part.Get(), b.GetComponent<Linker>()->part.Get());
    EXPECT_EQ(originalLinker->part.Get(), &original.transform().GetChild(0)->gameObject())
        << "original untouched";

    // The copies' buttons: bound to their own counter and part, and to the same outside counter.
    auto child = [](GameObject& root, int i) -> GameObject& {
        return root.transform().GetChild(i)->gameObject();
    };
    TestButton& buttonB = *child(b, 2).GetComponent<TestButton>();
    // The null entry is counted too, though it calls nothing.
    EXPECT_EQ(buttonB.onClick.GetPersistentEventCount(), 4u);
    // No Counter here has settings, so the step is 1: this copy's Count goes from 0 to 1, the
    // shared World from 0 to 10, and this copy's Part is switched off. The checks on the other
    // copy and the original prove the click stayed in its own subtree.
    buttonB.Click();
    EXPECT_EQ(child(b, 1).GetComponent<Counter>()->value, 1);
    EXPECT_EQ(child(a, 1).GetComponent<Counter>()->value, 0);
    EXPECT_EQ(child(original, 1).GetComponent<Counter>()->value, 0);
    EXPECT_EQ(world->value, 10);
    EXPECT_FALSE(child(b, 0).activeSelf());
    EXPECT_TRUE(child(a, 0).activeSelf());
    EXPECT_TRUE(child(original, 0).activeSelf());

    // A copy of a copy is bound to its own subtree too.
    GameObject& c = Instantiate(b, nullptr);
    // The source was clicked before it was copied, so this Count starts at 1 and the click makes
    // it 2, while the source's stays at 1.
    child(c, 2).GetComponent<TestButton>()->Click();
    EXPECT_EQ(child(c, 1).GetComponent<Counter>()->value, 2) << "copied with its value, then one more";
    EXPECT_EQ(child(b, 1).GetComponent<Counter>()->value, 1);
}

// Both instances come from one document with the same ids, so "body" must be resolved separately
// for each.
TEST_F(SceneDocumentTest, TemplatesByPathBuildIndependentSubtreesUnderTheParent) {
    Write("popups/Popup_Message", R"({"objects": [{"id": "popup", "name": "Popup_Message",
        "components": [{"type": "Linker", "fields": {"part": "body", "settings": "settings/Lab"}},
                       {"type": "TestButton", "fields": {"onClick": [
                          {"target": {"object": "body", "type": "Counter"}, "operation": "Add", "argument": 1}]}}],
        "children": [{"id": "body", "name": "Body", "components": [{"type": "Counter"}]}]}]})");
    GameObject& layer = GameObject::Create("PopupLayer");
    GameObject& first = Templates::Instantiate("popups/Popup_Message", &layer.transform());
    GameObject& second = Templates::Instantiate("popups/Popup_Message", &layer.transform());
    EXPECT_EQ(layer.transform().childCount(), 2);
    EXPECT_EQ(first.transform().parent(), &layer.transform());

    Counter* firstBody = first.transform().GetChild(0)->gameObject().GetComponent<Counter>();
    Counter* secondBody = second.transform().GetChild(0)->gameObject().GetComponent<Counter>();
    EXPECT_EQ(first.GetComponent<Linker>()->part.Get(), &firstBody->gameObject());
    EXPECT_EQ(second.GetComponent<Linker>()->part.Get(), &secondBody->gameObject());
    EXPECT_EQ(first.GetComponent<Linker>()->settings, second.GetComponent<Linker>()->settings);

    // Clicks the later instance: a binding that still led to the earlier one would raise firstBody
    // instead.
    second.GetComponent<TestButton>()->Click();
    EXPECT_EQ(firstBody->value, 0);
    EXPECT_EQ(secondBody->value, 1) << "the copy's button calls its own body";
}

// One faulty document and the parts of the DocumentError it must raise. The reason merely labels
// the case in test output; the expected e.reason() is in message.
struct DocumentErrorCase {
    const char* reason;
    const char* document;
    const char* object;
    const char* field;
    const char* message;
};

// Every case names one fault exactly. List positions count from 0, so the first binding's argument
// is "onClick[0].argument" and the middle of an axis is "axis[1]".
TEST_F(SceneDocumentTest, ErrorsNameDocumentObjectAndFieldAndLeaveTheSceneAsItWas) {
    const std::vector<DocumentErrorCase> cases = {
        {"unknown type", R"({"objects":[{"id":"a","components":[{"type":"Nope"}]}]})", "a",
         "components[0].type", "unknown type \"Nope\""},
        {"unknown field",
         R"({"objects":[{"id":"a","components":[{"type":"Counter","fields":{"valeu":1}}]}]})", "a",
         "Counter.valeu", "unknown field"},
        {"unknown id",
         R"({"objects":[{"id":"a","components":[{"type":"Counter","fields":{"spinner":"ghost"}}]}]})", "a",
         "Counter.spinner", "unknown object id \"ghost\""},
        {"unknown asset",
         R"({"objects":[{"id":"a","components":[{"type":"Counter","fields":{"settings":"settings/None"}}]}]})",
         "a", "Counter.settings", "unknown asset \"settings/None\""},
        {"value of the wrong shape",
         R"({"objects":[{"id":"a","components":[{"type":"Spinner","fields":{"speed":[]}}]}]})", "a",
         "Spinner.speed", "expected a number, got a list"},
        {"nested value",
         R"({"objects":[{"id":"a","components":[{"type":"Spinner","fields":{"axis":[1,"x",0]}}]}]})", "a",
         "Spinner.axis[1]", "text is not a number"},
        {"unknown operation",
         R"({"objects":[{"id":"a","components":[{"type":"Counter"},{"type":"TestButton","fields":{"onClick":[
            {"target":{"object":"a","type":"Counter"},"operation":"Sub"}]}}]}]})",
         "a", "TestButton.onClick[0].operation", "Counter has no operation \"Sub\""},
        {"argument of the wrong kind",
         R"({"objects":[{"id":"a","components":[{"type":"Counter"},{"type":"TestButton","fields":{"onClick":[
            {"target":{"object":"a","type":"Counter"},"operation":"Add","argument":"three"}]}}]}]})",
         "a", "TestButton.onClick[0].argument", "text is not an integer"},
        {"missing argument",
         R"({"objects":[{"id":"a","components":[{"type":"Counter"},{"type":"TestButton","fields":{"onClick":[
            {"target":{"object":"a","type":"Counter"},"operation":"Add"}]}}]}]})",
         "a", "TestButton.onClick[0].argument", "operation \"Add\" needs an integer argument"},
        {"duplicate id", R"({"objects":[{"id":"a"},{"id":"a"}]})", "a", "id", "the id is used twice"},
        {"unknown layer", R"({"objects":[{"id":"a","layer":"Nowhere"}]})", "a", "layer",
         "unknown layer \"Nowhere\""},
        {"unknown object member", R"({"objects":[{"id":"a","colour":1}]})", "a", "colour", "unknown member"},
        {"object without id is named by its path",
         R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"Counter","fields":{"valeu":1}}]}]}]})",
         "Root/Kid", "Counter.valeu", "unknown field"},
        // These two pass the check and fail while fields are set: what was built must go again.
        {"component index out of range",
         R"({"objects":[{"id":"a","components":[{"type":"Counter"},{"type":"Spinner","fields":{
            "counter":{"object":"a","type":"Counter","index":1}}}]}]})",
         "a", "Spinner.counter", "object \"a\" has no Counter at index 1"},
        {"no component of the field's type",
         R"({"objects":[{"id":"a","children":[{"id":"b","components":[{"type":"Spinner","fields":{"counter":"b"}}]}]}]})",
         "b", "Spinner.counter", "object \"b\" has no component of the field's type"},
    };
    // An object that was there before, so the test can tell removing the faulty document's objects
    // from clearing the whole scene.
    GameObject& existing = GameObject::Create("Existing");
    existing.AddComponent<Counter>();
    // Drops whatever lines adding the Counter wrote; otherwise the first case would find them and
    // fail the empty check.
    TakeJournal();
    for (const DocumentErrorCase& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            SceneDocument::Build(JsonModel::ParseText(c.document), "scenes/Broken",
                                 SceneManager::GetActiveScene());
            // Reached when nothing was thrown. It records a failure without leaving the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "built";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.document(), "scenes/Broken");
            EXPECT_EQ(e.object(), c.object);
            EXPECT_EQ(e.field(), c.field);
            EXPECT_EQ(e.reason(), c.message);
        }
        // Checked without a runtime step in between, so objects that were merely queued for
        // destruction would still be seen here.
        EXPECT_THAT(SceneManager::GetActiveScene().GetRootGameObjects(), ElementsAre(&existing));
        EXPECT_THAT(TakeJournal(), IsEmpty()) << "no callback ran on anything of the faulty document";
    }
}

// A refusal has three signs: false from LoadScene, one error in the log, and the old scene still
// active.
TEST_F(SceneDocumentTest, FaultySceneByNameIsRefusedAndTheCurrentSceneStays) {
    Write("scenes/Lab", kLab);
    Write("scenes/Broken",
          R"({"objects":[{"id":"a","components":[{"type":"Counter","fields":{"valeu":1}}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Lab"));
    runtime.Step();
    TakeJournal();

    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Broken"));
    // Gives a load that was wrongly queued the chance to take effect before the active scene is
    // checked.
    runtime.Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "Lab");
    EXPECT_NE(Find("Lab"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "document \"scenes/Broken\", object \"a\", field \"Counter.valeu\": unknown field"),
              1u);
    // Put after "scenes/", this would lead back to the Lab file written above, so the refusal is
    // due to the form of the name and not to an absent file.
    EXPECT_FALSE(SceneManager::LoadScene("../scenes/Lab")) << "a scene name is no path";
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
}

// Here the document comes from memory: nothing is written under scenes/, so the load can succeed
// only through the builder.
TEST_F(SceneDocumentTest, DownloadedSceneBuilderIsCheckedBeforeTheLoad) {
    // The type "X" is not registered, and the exception must come from MakeBuilder itself, with
    // LoadScene never called.
    EXPECT_THROW(SceneDocument::MakeBuilder(
                     JsonModel::ParseText(R"({"objects":[{"components":[{"type":"X"}]}]})"), "content/A"),
                 DocumentError);
    ASSERT_TRUE(SceneManager::LoadScene(
        "content/Lab", SceneDocument::MakeBuilder(JsonModel::ParseText(kLab), "content/Lab")));
    runtime.Step();
    EXPECT_EQ(SceneManager::activeSceneName(), "content/Lab");
    EXPECT_NE(Find("Wheel"), nullptr);
}

TEST_F(SceneDocumentTest, ValueFormsObjectSettingsAndBindings) {
    // Uses loose spellings on purpose: a key in capitals, vectors as lists or objects, missing
    // axes, numbers as text. Two Counters share one object, so the binding with index 1 means the
    // second, and the one without an index the first.
    auto roots = SceneDocument::Build(JsonModel::ParseText(R"({"objects": [
      {"id": "root", "tag": "Drop Zone", "layer": 8, "transform": {"scale": {"x": 2}},
       "components": [
         {"type": "Values", "fields": {"size": {"x": 1, "Y": 2}, "offset": [1, 2, 3], "turn": {"y": 90},
           "tint": "#FF000080", "curve": [[0, 0], [1, 2]], "mode": "fast", "steps": [1, "2", 3.0], "limit": 0.5}},
         {"type": "Counter", "enabled": false},
         {"type": "Counter", "fields": {"value": 10}},
         {"type": "Spinner"},
         {"type": "TestSlider", "fields": {"onValueChanged": [
            {"target": {"object": "root", "type": "Spinner"}, "operation": "SetSpeed"},
            {"target": {"object": "root", "type": "Counter", "index": 1}, "operation": "Reset"},
            {"target": {"object": "root", "type": "Counter"}, "operation": "SetEnabled", "argument": true},
            {"target": "hidden", "operation": "SetActive", "argument": true},
            null]}}],
       "children": [{"id": "hidden", "name": "Hidden", "active": false}]}
    ]})"),
                                      "values", SceneManager::GetActiveScene());
    // Stops the test if the count is wrong, because roots[0] is used next.
    ASSERT_EQ(roots.size(), 1u);
    GameObject& root = *roots[0];
    // The document gives no name, so the id takes its place.
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(root.tag(), "Drop Zone");
    EXPECT_EQ(root.layer(), 8);
    EXPECT_FLOAT_EQ(root.transform().localScale().x, 2.0f);
    // The document sets scale x alone; the axis left out keeps 1 and does not become 0.
    EXPECT_FLOAT_EQ(root.transform().localScale().y, 1.0f);

    const Values& v = *root.GetComponent<Values>();
    EXPECT_FLOAT_EQ(v.size.y, 2.0f);
    EXPECT_FLOAT_EQ(v.offset.z, 3.0f);
    EXPECT_NEAR(v.turn.eulerAngles().y, 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(v.tint.r, 1.0f);
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(v.tint.a, 128.0f / 255.0f, 1e-6);
    // Halfway between the keys (0, 0) and (1, 2), so the value is halfway as well.
    EXPECT_FLOAT_EQ(v.curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(v.mode, Mode::Fast);
    // The text "2" and the number 3.0 both count as integers, as 3.0 has no fraction to lose.
    EXPECT_EQ(v.steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v.limit, 0.5f);

    // Components come back in document order: the disabled Counter first, then the one that starts
    // with a value of 10.
    auto counters = root.GetComponents<Counter>();
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_FALSE(counters[0]->enabled());
    GameObject& hidden = root.transform().GetChild(0)->gameObject();
    EXPECT_FALSE(hidden.activeSelf());

    auto& slider = *root.GetComponent<TestSlider>();
    EXPECT_EQ(slider.onValueChanged.GetPersistentEventCount(), 5u);
    // One call runs all five bindings. SetSpeed has no argument in the document and takes the 4.5;
    // Reset takes none and sets the second Counter from 10 to 0; SetEnabled and SetActive use
    // their fixed true; the null entry does nothing.
    slider.onValueChanged.Invoke(4.5f);
    EXPECT_FLOAT_EQ(root.GetComponent<Spinner>()->speed, 4.5f) << "the event's value is passed on";
    EXPECT_EQ(counters[1]->value, 0);
    EXPECT_TRUE(counters[0]->enabled());
    EXPECT_TRUE(hidden.activeSelf());
}

// A binding may outlive its target. The click must then go through without a call, leaving a
// warning that names the operation.
TEST_F(SceneDocumentTest, BindingToADestroyedTargetIsPassedOver) {
    auto roots = SceneDocument::Build(JsonModel::ParseText(R"({"objects": [
      {"id": "button", "components": [{"type": "TestButton", "fields": {"onClick": [
          {"target": {"object": "gone", "type": "Counter"}, "operation": "Add", "argument": 1}]}}]},
      {"id": "gone", "components": [{"type": "Counter"}]}]})"),
                                      "buttons", SceneManager::GetActiveScene());
    // The target is a separate root, so destroying it leaves the button alone. The step afterwards
    // lets the destruction finish before the click.
    Object::Destroy(*roots[1]);
    runtime.Step();
    // Removes the lines from building and stepping, so a journal line after the click could come
    // only from the click.
    TakeJournal();
    LogCapture log;
    roots[0]->GetComponent<TestButton>()->Click();
    EXPECT_THAT(TakeJournal(), IsEmpty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Add\" not called"), 1u);
}

}  // namespace
}  // namespace engine
