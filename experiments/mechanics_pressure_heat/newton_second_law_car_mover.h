// The Newton's-second-law carts: each cart on the table is pulled by a cord over a pulley at the
// table's edge to a hanging weight, and accelerates with a = g (m_weight - mu m_cart) /
// (m_cart + m_weight) toward its pulley while its weight goes down as far, until it has travelled
// its distance; the cords are redrawn every frame. When every cart has arrived the objective
// follows 5 s later.
//
// Rules it keeps:
// - Directions are kept in the parents' spaces, so a table that moves or turns carries its carts:
//   the cart moves along its start direction to the pulley (its own forward without a pulley), the
//   weight along the world's down as it was in the weight's parent at the start.
// - The last step is cut so that the cart stops exactly at maxTravelDistance; its onReachedEnd
//   comes once, with its travel time. The time depends slightly on the frame rate.
// - Friction that holds the cart (mu x m_cart >= m_weight) leaves it standing, and the run never
//   ends; masses that sum to (almost) nothing give no acceleration.
// - The run ends in the first frame that finds every cart already finished (at once without
//   carts). StartSimulation takes the carts' present places as their starts; ResetSimulation puts
//   them back and raises ResetEvent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class NewtonSecondLawCarMover : public engine::Component {
  public:
    struct CarSetup {
        std::string label = "Car (1kg)";
        engine::Ref<engine::Transform> car;
        engine::Ref<engine::Transform> hangingWeight;
        engine::Ref<engine::Transform> pulleyPoint;
        engine::Ref<engine::LineRenderer> cableToPulley;
        engine::Ref<engine::LineRenderer> cableToWeight;
        // Cord ends in each object's own space.
        engine::Vector3 carAttachOffset;
        engine::Vector3 pulleyAttachOffset;
        engine::Vector3 weightAttachOffset;
        float carMass = 0.5f;
        float weightMass = 1.0f;
        float frictionCoefficient = 0.0f;
        float maxTravelDistance = 3.9f;
        // Raised once when the cart stops, with its travel time in seconds.
        engine::SceneEvent<float> onReachedEnd;

        float velocity = 0.0f;
        float traveledDistance = 0.0f;
        bool finished = false;
        float elapsedTime = 0.0f;
        engine::Vector3 initialCarLocalPos;
        engine::Vector3 initialWeightLocalPos;
        engine::Vector3 localMoveDirection;
        engine::Vector3 localDownDirection;

        // The acceleration its masses, friction and `gravity` give.
        float Acceleration(float gravity) const;

        static void Describe(engine::Fields<CarSetup>& f);
    };

    std::vector<CarSetup> cars;
    float gravity = 9.81f;
    bool moveOnStart = true;
    engine::SceneEvent<> ResetEvent;
    std::shared_ptr<framework::ObjectiveID> objective;
    bool isRunning = false;

    // Scene-bound: the start and reset controls.
    void StartSimulation();
    void ResetSimulation();

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<NewtonSecondLawCarMover>& f);

  private:
    void Initialize();
    void Advance(CarSetup& setup, float dt);
    void DrawCords(CarSetup& setup);
};

}  // namespace lab::mechanics_pressure_heat
