/*
 * Builds a two-carbon model from a single number, hPerCarbon, and lets a draggable molecule raise
 * it. The buttons and the drop both end in AddHydrogen or RemoveHydrogen, which change the number
 * within its limits and call Rebuild. Rebuild derives everything else from it: bond order and
 * length from the compound table, hydrogen places from GetHydrogenDirections, then the lines,
 * label and button states. The draggable part keeps its own atoms and line and touches the builder
 * only through AddHydrogen.
 */
#include "experiments/chemistry_biology_earth/molecule_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"

namespace lab::chemistry_biology_earth {

namespace {

using engine::Vector3;

// Also the last index of kCompounds, so the table and this limit have to change together.
constexpr int kMaxHydrogensPerCarbon = 3;
constexpr int kBondCapVertices = 4;
constexpr float kDegreesToRadians = 0.017453292f;

// One row of the table below, whose index is the hydrogens per carbon; ccOrder sets both the
// number of lines drawn between the carbons and their distance. Row 1, for example, has order 3.
struct Compound {
    const char* formula;
    int ccOrder;
};
// By hydrogens per carbon: diatomic carbon, acetylene, ethylene, ethane.
constexpr std::array<Compound, 4> kCompounds = {{
    {"C2  (کربن دوجزئی)", 2},
    {"C2H2  (استیلن)", 3},
    {"C2H4  (اتیلن)", 2},
    {"C2H6  (اتان)", 1},
}};

// hPerCarbon is a described field and can arrive out of range; clamping keeps the lookup inside
// the table, so 5 reads row 3 and -1 reads row 0.
const Compound& CompoundOf(int hPerCarbon) {
    return kCompounds[static_cast<std::size_t>(std::clamp(hPerCarbon, 0, kMaxHydrogensPerCarbon))];
}

// The points are read in world space or relative to the line's own object, depending on
// worldSpace, so callers must pass them in the matching space.
engine::LineRenderer& AddLine(engine::GameObject& object, const std::shared_ptr<engine::Material>& material,
                              float width, bool worldSpace, Vector3 a, Vector3 b) {
    auto& line = object.AddComponent<engine::LineRenderer>();
    line.useWorldSpace = worldSpace;
    line.startWidth = width;
    line.endWidth = width;
    line.numCapVertices = kBondCapVertices;
    line.SetSharedMaterial(material);
    const std::array<Vector3, 2> points = {a, b};
    line.SetPositions(points);
    return line;
}

}  // namespace

void MoleculeBuilder::Describe(engine::Fields<MoleculeBuilder>& f) {
    using M = MoleculeBuilder;
    f.Field("carbonAtomPrefab", &M::carbonAtomPrefab);
    f.Field("hydrogenAtomPrefab", &M::hydrogenAtomPrefab);
    f.Field("bondMaterial", &M::bondMaterial);
    f.Field("bondWidth", &M::bondWidth);
    f.Field("multiBondOffset", &M::multiBondOffset);
    f.Field("ccBondLength_Single", &M::ccBondLength_Single);
    f.Field("ccBondLength_Double", &M::ccBondLength_Double);
    f.Field("ccBondLength_Triple", &M::ccBondLength_Triple);
    f.Field("chBondLength", &M::chBondLength);
    f.Field("formulaText", &M::formulaText);
    f.Field("addButton", &M::addButton);
    f.Field("removeButton", &M::removeButton);
    f.Field("hPerCarbon", &M::hPerCarbon);
    f.Operation("AddHydrogen", &M::AddHydrogen);
    f.Operation("RemoveHydrogen", &M::RemoveHydrogen);
}

// The carbons are made once and kept; Rebuild only moves them, so the zero positions given here
// last until the call at the end.
void MoleculeBuilder::Start() {
    carbon1 = &Copy(carbonAtomPrefab, "Carbon_1", Vector3::zero());
    carbon2 = &Copy(carbonAtomPrefab, "Carbon_2", Vector3::zero());
    if (engine::Button* add = addButton.Get()) add->onClick.AddListener(this, &MoleculeBuilder::AddHydrogen);
    if (engine::Button* remove = removeButton.Get())
        remove->onClick.AddListener(this, &MoleculeBuilder::RemoveHydrogen);
    Rebuild();
}

// Without a prefab an empty object with the same name and parent stands in, so the rest of the
// build runs unchanged. The copy is switched on explicitly in case its prefab is inactive.
engine::GameObject& MoleculeBuilder::Copy(const engine::Ref<engine::GameObject>& prefab, std::string name,
                                          Vector3 localPosition) {
    engine::GameObject& copy =
        prefab ? engine::Instantiate(*prefab, &transform()) : engine::GameObject::Create(name, gameObject());
    copy.SetName(std::move(name));
    copy.SetActive(true);
    copy.transform().SetLocalPosition(localPosition);
    return copy;
}

// The count changes before Rebuild, which reads it. At 3 the call returns without rebuilding, so a
// drop on a full model changes nothing.
void MoleculeBuilder::AddHydrogen() {
    if (hPerCarbon > kMaxHydrogensPerCarbon - 1) return;
    ++hPerCarbon;
    Rebuild();
}

void MoleculeBuilder::RemoveHydrogen() {
    if (hPerCarbon <= 0) return;
    --hPerCarbon;
    Rebuild();
}

// Order 2 falls to the default branch and serves both 0 and 2 hydrogens per carbon.
float MoleculeBuilder::GetCCBondLength() const {
    switch (GetCCBondOrder()) {
        case 1:
            return ccBondLength_Single;
        case 3:
            return ccBondLength_Triple;
        default:
            return ccBondLength_Double;
    }
}

int MoleculeBuilder::GetCCBondOrder() const {
    return CompoundOf(hPerCarbon).ccOrder;
}

std::string MoleculeBuilder::FormulaText(int hPerCarbon) {
    return CompoundOf(hPerCarbon).formula;
}

// Every order other than 1 and 2 gets the triple text.
std::string MoleculeBuilder::BondText(int ccOrder) {
    if (ccOrder == 1) return "پیوند یگانه";
    if (ccOrder == 2) return "پیوند دوگانه";
    // The two words of "triple" are joined by a zero-width non-joiner.
    return "پیوند سه\u200cگانه";
}

// Unit directions from the left carbon, whose partner lies towards +x, so each x is negative and
// the hydrogens point away from the other carbon. Rebuild mirrors them for the right side. Zero or
// less gives none, and anything above 2 gives three.
std::vector<Vector3> MoleculeBuilder::GetHydrogenDirections(int n) {
    if (n <= 0) return {};
    if (n == 1) return {Vector3(-1, 0, 0)};
    // cos 120 and sin 120 degrees as single precision gives them.
    if (n == 2) return {Vector3(-0.50000006f, 0.8660254f, 0), Vector3(-0.50000006f, -0.8660254f, 0)};
    std::vector<Vector3> directions;
    for (int k = 0; k < 3; ++k) {
        const float angle = 120.0f * static_cast<float>(k) * kDegreesToRadians;
        // An x of about -1/3 puts each hydrogen some 109.5 degrees from the C-C bond, the
        // tetrahedral angle, and 0.9428 keeps the length at 1. The three are 120 degrees apart
        // around the x axis: k = 0 gives (-0.333, 0.943, 0), k = 1 about (-0.333, -0.471, 0.816).
        directions.emplace_back(-0.3333133f, 0.9428161f * std::cos(angle), 0.9428161f * std::sin(angle));
    }
    return directions;
}

void MoleculeBuilder::Rebuild() {
    const float length = GetCCBondLength();
    // The carbons sit evenly about the builder's origin: the single length of 1.54 puts them at x
    // = -0.77 and 0.77.
    const Vector3 left(-length / 2, 0, 0);
    const Vector3 right(length / 2, 0, 0);
    if (engine::GameObject* c = carbon1.Get()) c->transform().SetLocalPosition(left);
    if (engine::GameObject* c = carbon2.Get()) c->transform().SetLocalPosition(right);
    // Both lists are emptied before the loop appends to them; clearing later would destroy the new
    // parts along with the old.
    ClearHydrogens();
    ClearBonds();
    const std::vector<Vector3> directions = GetHydrogenDirections(hPerCarbon);
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const Vector3 d = directions[i];
        const Vector3 leftH = left + d * chBondLength;
        // Only x changes sign. With two hydrogens and a length of 1.09, the left one lies 0.545
        // further left and its partner 0.545 further right, at the same height.
        const Vector3 rightH = right + Vector3(-d.x, d.y, d.z) * chBondLength;
        hydrogens.emplace_back(&Copy(hydrogenAtomPrefab, "H_left_" + std::to_string(i), leftH));
        hydrogens.emplace_back(&Copy(hydrogenAtomPrefab, "H_right_" + std::to_string(i), rightH));
        DrawBond(left, leftH, 1);
        DrawBond(right, rightH, 1);
    }
    const int order = GetCCBondOrder();
    DrawBond(left, right, order);
    UpdateUI(order);
}

// Draws one line per bond order, side by side. The ends are turned into world points at this
// moment, because the lines use world space; after the builder moves, a Rebuild is needed to bring
// them along.
void MoleculeBuilder::DrawBond(Vector3 localA, Vector3 localB, int order) {
    const Vector3 a = transform().TransformPoint(localA);
    const Vector3 b = transform().TransformPoint(localB);
    const Vector3 along = b - a;
    // Ends that coincide give a zero direction instead of a division by zero.
    const Vector3 u = along.magnitude() > 0.00001f ? along / along.magnitude() : Vector3::zero();
    Vector3 side = Vector3::Cross(u, Vector3(0, 0, 1));
    // The cross product with z vanishes when the bond runs along z, so y is used instead to get a
    // usable sideways direction.
    if (side.sqrMagnitude() < 0.0001f) side = Vector3::Cross(u, Vector3(0, 1, 0));
    side = side.magnitude() > 0.00001f ? side / side.magnitude() : Vector3::zero();
    for (int i = 0; i < order; ++i) {
        // Centres the group on the bond's axis. With an offset of 0.12, order 1 gives 0, order 2
        // gives -0.06 and 0.06, and order 3 gives -0.12, 0 and 0.12.
        const float offset = (static_cast<float>(i) - static_cast<float>(order - 1) / 2.0f) * multiBondOffset;
        engine::GameObject& bond = engine::GameObject::Create("Bond");
        bond.transform().SetParent(&transform(), true);
        bondLines.emplace_back(
            &AddLine(bond, bondMaterial, bondWidth, true, a + side * offset, b + side * offset));
    }
}

void MoleculeBuilder::ClearHydrogens() {
    for (const auto& hydrogen : hydrogens)
        if (engine::GameObject* object = hydrogen.Get()) engine::Object::Destroy(*object);
    hydrogens.clear();
}

void MoleculeBuilder::ClearBonds() {
    for (const auto& line : bondLines)
        if (engine::LineRenderer* bond = line.Get()) engine::Object::Destroy(bond->gameObject());
    bondLines.clear();
}

void MoleculeBuilder::UpdateUI(int ccOrder) {
    if (engine::Text* label = formulaText.Get())
        label->SetText(FormulaText(hPerCarbon) + "\n" + BondText(ccOrder));
    // The buttons follow the same limits as the guards in AddHydrogen and RemoveHydrogen: at 0
    // only adding is possible, at 3 only removing.
    if (engine::Button* add = addButton.Get()) add->SetInteractable(hPerCarbon < kMaxHydrogensPerCarbon);
    if (engine::Button* remove = removeButton.Get()) remove->SetInteractable(hPerCarbon > 0);
}

void DraggableAddMolecule::Describe(engine::Fields<DraggableAddMolecule>& f) {
    using D = DraggableAddMolecule;
    f.Field("moleculeBuilder", &D::moleculeBuilder);
    f.Field("dropTarget", &D::dropTarget);
    f.Field("dropRadius", &D::dropRadius);
    f.Field("returnDuration", &D::returnDuration);
    f.Field("hydrogenAtomPrefab", &D::hydrogenAtomPrefab);
    f.Field("bondMaterial", &D::bondMaterial);
    f.Field("bondWidth", &D::bondWidth);
    f.Field("hhBondLength", &D::hhBondLength);
}

void DraggableAddMolecule::Start() {
    cam = engine::Camera::main();
    auto atom = [this](const char* name, float x) -> engine::GameObject& {
        engine::GameObject& copy = hydrogenAtomPrefab ? engine::Instantiate(*hydrogenAtomPrefab, &transform())
                                                      : engine::GameObject::Create(name, gameObject());
        copy.SetName(name);
        copy.SetActive(true);
        copy.transform().SetLocalPosition({x, 0, 0});
        return copy;
    };
    hAtom1 = &atom("H2_Atom_1", -hhBondLength / 2);
    hAtom2 = &atom("H2_Atom_2", hhBondLength / 2);
    engine::GameObject& bond = engine::GameObject::Create("H2_Bond", gameObject());
    // This line uses local points, unlike those of DrawBond, so it travels with the molecule
    // during a drag without being redrawn.
    bondLines.emplace_back(&AddLine(bond, bondMaterial, bondWidth, false, hAtom1->transform().localPosition(),
                                    hAtom2->transform().localPosition()));
    // The place ReturnToStart glides back to, taken once before any drag can move the molecule.
    startPosition = transform().position();
}

void DraggableAddMolecule::OnMouseDown() {
    engine::Camera* camera = cam.Get();
    if (camera == nullptr) return;
    // The glide sets the position every frame and would pull against the drag if it kept running.
    if (returnRoutine.IsRunning()) StopRoutine(returnRoutine);
    returnRoutine = {};
    isDragging = true;
    // The pointer supplies only x and y; the depth at the press is kept so that the molecule moves
    // at a constant distance in front of the camera.
    dragScreenZ = camera->WorldToScreenPoint(transform().position()).z;
}

void DraggableAddMolecule::OnMouseDrag() {
    engine::Camera* camera = cam.Get();
    if (!isDragging || camera == nullptr) return;
    const engine::Vector2 pointer = engine::Input::PrimaryPointer().position;
    transform().SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, dragScreenZ}));
}

void DraggableAddMolecule::OnMouseUp() {
    if (!cam) return;
    isDragging = false;
    const engine::Transform* target = dropTarget.Get();
    MoleculeBuilder* builder = moleculeBuilder.Get();
    // The drop is judged by the molecule's position, not the pointer's, and needs both references
    // to be set. The glide below starts whether or not it counted.
    if (target != nullptr && builder != nullptr &&
        Vector3::Distance(transform().position(), target->position()) <= dropRadius)
        builder->AddHydrogen();
    returnRoutine = StartRoutine(ReturnToStart());
}

engine::Routine DraggableAddMolecule::ReturnToStart() {
    const Vector3 from = transform().position();
    float t = 0.0f;
    while (t < returnDuration) {
        t += engine::Time::deltaTime();
        transform().SetPosition(
            Vector3::Lerp(from, startPosition, engine::Mathf::Clamp01(t / returnDuration)));
        co_await engine::NextFrame{};
    }
    transform().SetPosition(startPosition);
    // Clears the handle from inside the routine, so that a later press finds no glide to stop.
    returnRoutine = {};
}

}  // namespace lab::chemistry_biology_earth
