/*
 * Drives a two-carbon model from zero to three hydrogens per carbon, checking bond length, bond
 * lines, caption and buttons at each count, then drags a hydrogen molecule onto it. The second
 * fixture derives from the first and adds a camera and a draggable molecule wired to the same
 * builder, so a drop is judged by the builder's own count. Pointer handlers are called directly
 * and time moves through Step and Advance. Replaced parts leave at the end of a frame, so a test
 * that counts children has to step first.
 */
#include "experiments/chemistry_biology_earth/molecule_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/sphere_collider.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

// The model at (1, 2, 0) with its label and both buttons; atom templates kept inactive.
class MoleculeBuilderTest : public testing::LabTest {
  protected:
    // The model stays inactive while its references are filled in, so whatever it does on
    // activation finds them set. The last Step lets one frame pass before a test looks at the
    // result.
    void SetUp() override {
        LabTest::SetUp();
        auto& model = GameObject::Create("Model");
        model.SetActive(false);
        // A place off the origin makes world and local coordinates differ, so a bond drawn in the
        // wrong space shows up as a wrong number.
        model.transform().SetPosition({1, 2, 0});
        builder = &model.AddComponent<MoleculeBuilder>();
        builder->carbonAtomPrefab = &Template("Carbon");
        builder->hydrogenAtomPrefab = &Template("Hydrogen");
        builder->bondMaterial = std::make_shared<engine::Material>();
        builder->formulaText = &GameObject::Create("Formula").AddComponent<engine::Text>();
        builder->addButton = &GameObject::Create("Add").AddComponent<engine::Button>();
        builder->removeButton = &GameObject::Create("Remove").AddComponent<engine::Button>();
        model.SetActive(true);
        Step();
    }

    static GameObject& Template(const char* name) {
        auto& atom = GameObject::Create(name);
        atom.SetActive(false);
        return atom;
    }
    // The y offsets of the carbon-carbon lines from the model's axis (the C-H lines come first).
    std::vector<float> CarbonLineOffsets() const {
        std::vector<float> offsets;
        const std::size_t ch = builder->hydrogens.size();
        for (std::size_t i = ch; i < builder->bondLines.size(); ++i)
            offsets.push_back(std::round((builder->bondLines[i]->GetPosition(0).y - 2.0f) * 1000) / 1000);
        return offsets;
    }
    std::vector<std::string> HydrogenNames() const {
        std::vector<std::string> names;
        for (const auto& h : builder->hydrogens) names.push_back(h->name());
        return names;
    }

    MoleculeBuilder* builder = nullptr;
};

TEST_F(MoleculeBuilderTest, EachHydrogenCountShowsItsCompoundBondsAndButtons) {
    // The row index is the number of hydrogens per carbon. Rows 0 and 2 share length and line
    // pattern and differ in caption and buttons; remove is off in the first row and add in the
    // last.
    const struct {
        float distance;
        std::vector<float> lines;
        const char* text;
        bool add, remove;
    } compounds[] = {
        {1.34f, {0.06f, -0.06f}, "C2  (کربن دوجزئی)\nپیوند دوگانه", true, false},
        {1.2f, {0.12f, 0, -0.12f}, "C2H2  (استیلن)\nپیوند سه\u200cگانه", true, true},
        {1.34f, {0.06f, -0.06f}, "C2H4  (اتیلن)\nپیوند دوگانه", true, true},
        {1.54f, {0}, "C2H6  (اتان)\nپیوند یگانه", false, true},
    };
    for (int h = 0; h <= 3; ++h) {
        // Round 0 checks what the model built on activation; each later round adds one hydrogen to
        // both carbons.
        if (h > 0) builder->AddHydrogen();
        Step();  // the replaced parts go at the end of the frame
        const auto& c = compounds[h];
        EXPECT_EQ(builder->hPerCarbon, h);
        EXPECT_FLOAT_EQ(
            builder->carbon2->transform().position().x - builder->carbon1->transform().position().x,
            c.distance)
            << h;
        // The carbons sit evenly about the model's origin: a bond of 1.54 puts the first one at
        // local x = -0.77.
        EXPECT_EQ(builder->carbon1->transform().localPosition(), Vector3(-c.distance / 2, 0, 0)) << h;
        EXPECT_EQ(builder->hydrogens.size(), static_cast<std::size_t>(2 * h));
        EXPECT_EQ(CarbonLineOffsets(), c.lines) << h;
        EXPECT_EQ(builder->formulaText->text(), c.text);
        EXPECT_EQ(builder->addButton->interactable(), c.add) << h;
        EXPECT_EQ(builder->removeButton->interactable(), c.remove) << h;
        // The sum is two carbons, two hydrogens per step and one child per line. For h = 1 that is
        // 2 + 2 + 5 = 9, the five lines being two to hydrogens and three between the carbons.
        EXPECT_EQ(builder->transform().childCount(), 2 + 2 * h + static_cast<int>(builder->bondLines.size()))
            << "nothing of the earlier compound is left: " << h;
    }
    // Hydrogens are stored in left and right pairs, one pair per direction, so direction i is
    // found at indices 2i and 2i + 1.
    EXPECT_THAT(HydrogenNames(),
                ElementsAre("H_left_0", "H_right_0", "H_left_1", "H_right_1", "H_left_2", "H_right_2"));
    EXPECT_EQ(builder->carbon1->name(), "Carbon_1");
    // The carbon lines come last, so at three hydrogens per carbon the last line is the single
    // carbon-carbon bond.
    const engine::LineRenderer& bond = *builder->bondLines.back();
    EXPECT_EQ(bond.gameObject().name(), "Bond");
    EXPECT_TRUE(bond.useWorldSpace);
    EXPECT_EQ(bond.numCapVertices, 4);
    EXPECT_FLOAT_EQ(bond.startWidth, 0.05f);
    EXPECT_EQ(bond.sharedMaterial(), builder->bondMaterial);
    EXPECT_NEAR(bond.GetPosition(0).x, 1 - 0.77f, 1e-5f) << "world points through the model's placement";
    EXPECT_NEAR(bond.GetPosition(0).y, 2.0f, 1e-5f);

    // The add button is no longer interactable here; its event is invoked anyway to show that the
    // count itself stops at three.
    builder->addButton->onClick.Invoke();
    EXPECT_EQ(builder->hPerCarbon, 3) << "no fourth";
    // Five removals from three are two more than needed, so the lower limit is exercised as well.
    for (int i = 0; i < 5; ++i) builder->removeButton->onClick.Invoke();
    EXPECT_EQ(builder->hPerCarbon, 0) << "the buttons listen, and stop at 0";
}

// The directions are given for the left carbon, whose partner lies towards +x, so they all point
// to negative x. The right carbon uses them with x negated.
TEST_F(MoleculeBuilderTest, TheHydrogensSitOnTheirCarbonsBondDirections) {
    EXPECT_TRUE(MoleculeBuilder::GetHydrogenDirections(0).empty());
    EXPECT_THAT(MoleculeBuilder::GetHydrogenDirections(1), ElementsAre(Vector3(-1, 0, 0)));
    // Two hydrogens lie in the plane at 120 degrees from the bond and from each other: x is cos
    // 120 = -0.5 and y is plus or minus sin 120 = 0.866.
    EXPECT_THAT(MoleculeBuilder::GetHydrogenDirections(2),
                ElementsAre(Vector3(-0.50000006f, 0.8660254f, 0), Vector3(-0.50000006f, -0.8660254f, 0)));
    const auto three = MoleculeBuilder::GetHydrogenDirections(3);
    ASSERT_EQ(three.size(), 3u);
    // Three hydrogens share x = -1/3 and are spread 120 degrees apart on a circle of radius 0.943
    // about the bond. The third therefore has y = 0.943 * -0.5 = -0.471 and z = 0.943 * -0.866 =
    // -0.816.
    EXPECT_EQ(three[0], Vector3(-0.3333133f, 0.9428161f, 0));
    EXPECT_NEAR(three[1].y, -0.4714081f, 1e-5f) << "in single precision";
    EXPECT_NEAR(three[2].z, -0.8164966f, 1e-5f);

    builder->AddHydrogen();
    builder->AddHydrogen();
    builder->AddHydrogen();
    // Indices 4 and 5 are the left and right atoms of the third direction. Each sits 1.09 from its
    // carbon, so the left x is -0.77 - 0.3333 * 1.09, about -1.133.
    const Vector3 left = builder->hydrogens[4]->transform().localPosition();
    const Vector3 right = builder->hydrogens[5]->transform().localPosition();
    EXPECT_NEAR(left.x, -0.77f - 0.3333133f * 1.09f, 1e-5f);
    EXPECT_NEAR(right.x, 0.77f + 0.3333133f * 1.09f, 1e-5f) << "the right carbon mirrors x";
    EXPECT_FLOAT_EQ(right.z, left.z);
}

// The hydrogen molecule at (5, 0, 0) under a camera, the model's drop target at the origin.
class DraggableAddMoleculeTest : public MoleculeBuilderTest {
  protected:
    // The base set-up has to run first, because the molecule takes the builder and its hydrogen
    // template. The camera stands ten units in front of the z = 0 plane, which is the drag depth a
    // later test expects.
    void SetUp() override {
        MoleculeBuilderTest::SetUp();
        auto& camera = GameObject::Create("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition({0, 0, -10});
        camera.AddComponent<engine::Camera>();
        h2 = &MakeH2();
        Step();
    }
    // Wired while inactive, like the model. The drop target is an object of its own, so the drop
    // distance is measured from there and not from the model at (1, 2, 0).
    DraggableAddMolecule& MakeH2() {
        auto& object = GameObject::Create("H2");
        object.SetActive(false);
        object.transform().SetPosition({5, 0, 0});
        object.AddComponent<engine::SphereCollider>();
        auto& molecule = object.AddComponent<DraggableAddMolecule>();
        molecule.moleculeBuilder = builder;
        molecule.dropTarget = &GameObject::Create("DropTarget").transform();
        molecule.hydrogenAtomPrefab = builder->hydrogenAtomPrefab;
        object.SetActive(true);
        return molecule;
    }
    // The press comes first so that the release ends a drag. Setting the position directly,
    // without OnMouseDrag, gives exact distances that no screen projection can blur.
    void ReleaseAt(Vector3 at) {
        h2->OnMouseDown();
        h2->transform().SetPosition(at);
        h2->OnMouseUp();
    }

    DraggableAddMolecule* h2 = nullptr;
};

TEST_F(DraggableAddMoleculeTest, TheMoleculeIsTwoAtomsAndALineInItsOwnFrame) {
    EXPECT_EQ(h2->hAtom1->name(), "H2_Atom_1");
    EXPECT_EQ(h2->hAtom2->transform().localPosition(), Vector3(0.37f, 0, 0));
    ASSERT_EQ(h2->bondLines.size(), 1u);
    const engine::LineRenderer& bond = *h2->bondLines[0];
    EXPECT_EQ(bond.gameObject().name(), "H2_Bond");
    // The line's points are local, so the bond follows the molecule while it is dragged without
    // being rewritten.
    EXPECT_FALSE(bond.useWorldSpace);
    EXPECT_THAT(bond.positions(), ElementsAre(Vector3(-0.37f, 0, 0), Vector3(0.37f, 0, 0)));
    EXPECT_EQ(bond.transform().localPosition(), Vector3::zero());
    EXPECT_EQ(h2->startPosition, Vector3(5, 0, 0));
}

TEST_F(DraggableAddMoleculeTest, AReleaseWithinTheDropRadiusAddsAndEveryReleaseGlidesBack) {
    ReleaseAt({1.5f, 0, 0});
    EXPECT_EQ(builder->hPerCarbon, 1) << "exactly the drop radius counts";
    EXPECT_TRUE(h2->IsGlidingBack());
    EXPECT_GT(h2->transform().position().x, 1.5f) << "the first step moves at once";
    // The two advances add up to 0.315 s and bracket the end of the glide between 0.295 s and
    // 0.315 s.
    Advance(0.295);
    EXPECT_TRUE(h2->IsGlidingBack());
    Advance(0.02);
    EXPECT_FALSE(h2->IsGlidingBack());
    EXPECT_EQ(h2->transform().position(), Vector3(5, 0, 0));

    ReleaseAt({1.51f, 0, 0});
    EXPECT_EQ(builder->hPerCarbon, 1) << "beyond it, a plain return";
    // Longer than the glide, so the next release starts from the resting place.
    Advance(0.4);
    // The count stands at one, so these three drops give 2, 3 and 3: the last one meets the limit.
    for (int i = 0; i < 3; ++i) {
        ReleaseAt({0, 0, 0});
        Advance(0.4);
    }
    EXPECT_EQ(builder->hPerCarbon, 3) << "never past ethane";
    EXPECT_EQ(h2->transform().position(), Vector3(5, 0, 0)) << "it still glides back";
}

TEST_F(DraggableAddMoleculeTest, APressDuringTheGlideStopsItWhereItIsAndDragsFromThere) {
    ReleaseAt({2, 0, 0});
    Advance(0.1);
    h2->OnMouseDown();
    const Vector3 stopped = h2->transform().position();
    EXPECT_FALSE(h2->IsGlidingBack());
    EXPECT_TRUE(h2->isDragging);
    // Longer than a whole glide, so one still running would have moved the molecule by now.
    Advance(0.5);
    EXPECT_EQ(h2->transform().position(), stopped);
    EXPECT_FLOAT_EQ(h2->dragScreenZ, 10.0f) << "the depth kept for the drag";

    // The wanted world point is turned into a pointer position; dragging at the kept depth has to
    // lead back to the same point. The Step lets the simulated pointer move take effect before the
    // drag reads it.
    const Vector3 screen = h2->cam->WorldToScreenPoint({3, 1, 0});
    engine::InputSimulator::MoveMouse({screen.x, screen.y});
    Step();
    h2->OnMouseDrag();
    EXPECT_NEAR(h2->transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(h2->transform().position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(h2->transform().position().z, 0.0f, 1e-3f);
}

TEST_F(DraggableAddMoleculeTest, WithoutAMainCameraThePointerIsIgnored) {
    // The camera is gone once the frame has passed, and a new molecule is made only then, because
    // the one from the set-up already holds its camera.
    engine::Object::Destroy(*engine::Camera::main());
    Step();
    auto& lonely = MakeH2();
    Step();
    lonely.OnMouseDown();
    EXPECT_FALSE(lonely.isDragging);
    // The drop target's own position is well within the radius, so the unchanged count shows that
    // the release was ignored and not merely too far away.
    lonely.transform().SetPosition({0, 0, 0});
    lonely.OnMouseUp();
    EXPECT_EQ(builder->hPerCarbon, 0);
    EXPECT_FALSE(lonely.IsGlidingBack());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
