// The hydrocarbon builder: a pair of bonded carbon atoms to which the student adds hydrogen, one
// per carbon at a time, with two buttons or by dragging a hydrogen molecule onto the model. With 0
// to 3 hydrogens on each carbon the model shows diatomic carbon, acetylene, ethylene and ethane:
// the carbon-carbon distance and the number of parallel bond lines follow, the hydrogens sit in the
// geometry of the carbon's bonds, and a right-to-left label names the compound and its C-C bond.
//
// Rules it keeps:
// - The hydrogens per carbon stay within 0..3; every change rebuilds the hydrogens and the bond
//   lines from nothing, so the model never keeps a part of an earlier compound.
// - The hydrogen molecule is never used up: released within its drop radius of the model (the
//   radius itself counts) it adds one hydrogen per carbon, and it always glides back to its start;
//   a press during the glide stops it there and drags it from where it is.
// - Without a main camera the molecule ignores the pointer.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace lab::chemistry_biology_earth {

class MoleculeBuilder : public engine::Component {
  public:
    engine::Ref<engine::GameObject> carbonAtomPrefab;
    engine::Ref<engine::GameObject> hydrogenAtomPrefab;
    std::shared_ptr<engine::Material> bondMaterial;
    float bondWidth = 0.05f;
    float multiBondOffset = 0.12f;
    float ccBondLength_Single = 1.54f;
    float ccBondLength_Double = 1.34f;
    float ccBondLength_Triple = 1.2f;
    float chBondLength = 1.09f;
    engine::Ref<engine::Text> formulaText;
    engine::Ref<engine::Button> addButton;
    engine::Ref<engine::Button> removeButton;
    int hPerCarbon = 0;
    engine::Ref<engine::GameObject> carbon1;
    engine::Ref<engine::GameObject> carbon2;
    std::vector<engine::Ref<engine::GameObject>> hydrogens;
    std::vector<engine::Ref<engine::LineRenderer>> bondLines;

    void AddHydrogen();
    void RemoveHydrogen();
    void Rebuild();

    static std::vector<engine::Vector3> GetHydrogenDirections(int n);
    float GetCCBondLength() const;
    int GetCCBondOrder() const;
    static std::string FormulaText(int hPerCarbon);
    static std::string BondText(int ccOrder);

    void Start() override;

    static void Describe(engine::Fields<MoleculeBuilder>& f);

  private:
    engine::GameObject& Copy(const engine::Ref<engine::GameObject>& prefab, std::string name,
                             engine::Vector3 localPosition);
    void DrawBond(engine::Vector3 localA, engine::Vector3 localB, int order);
    void ClearHydrogens();
    void ClearBonds();
    void UpdateUI(int ccOrder);
};

class DraggableAddMolecule : public engine::Component {
  public:
    engine::Ref<MoleculeBuilder> moleculeBuilder;
    engine::Ref<engine::Transform> dropTarget;
    float dropRadius = 1.5f;
    float returnDuration = 0.3f;
    engine::Ref<engine::GameObject> hydrogenAtomPrefab;
    std::shared_ptr<engine::Material> bondMaterial;
    float bondWidth = 0.05f;
    float hhBondLength = 0.74f;
    engine::Vector3 startPosition;
    engine::Ref<engine::Camera> cam;
    bool isDragging = false;
    float dragScreenZ = 0.0f;
    engine::RoutineHandle returnRoutine;
    engine::Ref<engine::GameObject> hAtom1;
    engine::Ref<engine::GameObject> hAtom2;
    std::vector<engine::Ref<engine::LineRenderer>> bondLines;

    bool IsGlidingBack() const { return returnRoutine.IsRunning(); }

    void Start() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

    static void Describe(engine::Fields<DraggableAddMolecule>& f);

  private:
    engine::Routine ReturnToStart();
};

}  // namespace lab::chemistry_biology_earth
