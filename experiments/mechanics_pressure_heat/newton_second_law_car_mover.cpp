/*
 * Moves carts along a table by integrating each one's constant acceleration frame by frame, and
 * lets the hanging weights sink by the same distance. Initialize records start places and
 * directions, Update advances the unfinished carts and ends the run, and DrawCords places the
 * weights and both cord lines. The distance travelled links them: Advance adds to it, and
 * DrawCords derives the weight's place from it. Initialize must therefore come before a run or a
 * reset, which Start and StartSimulation see to.
 */
#include "experiments/mechanics_pressure_heat/newton_second_law_car_mover.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Transform;
using engine::Vector3;

constexpr float kTiny = 0.00001f;
constexpr float kNoMass = 1e-6f;
constexpr float kObjectiveDelay = 5.0f;

// Vectors too short to have a usable direction become zero, so a cart that sits on its pulley
// point gets no direction instead of a NaN.
Vector3 UnitOrZero(Vector3 v) {
    return v.magnitude() > kTiny ? v.normalized() : Vector3::zero();
}

}  // namespace

void NewtonSecondLawCarMover::CarSetup::Describe(engine::Fields<CarSetup>& f) {
    f.Field("label", &CarSetup::label);
    f.Field("car", &CarSetup::car);
    f.Field("hangingWeight", &CarSetup::hangingWeight);
    f.Field("pulleyPoint", &CarSetup::pulleyPoint);
    f.Field("cableToPulley", &CarSetup::cableToPulley);
    f.Field("cableToWeight", &CarSetup::cableToWeight);
    f.Field("carAttachOffset", &CarSetup::carAttachOffset);
    f.Field("pulleyAttachOffset", &CarSetup::pulleyAttachOffset);
    f.Field("weightAttachOffset", &CarSetup::weightAttachOffset);
    f.Field("carMass", &CarSetup::carMass);
    f.Field("weightMass", &CarSetup::weightMass);
    f.Field("frictionCoefficient", &CarSetup::frictionCoefficient);
    f.Field("maxTravelDistance", &CarSetup::maxTravelDistance);
    // The fields after this one are run-time state and are not registered, since Initialize fills
    // them.
    f.Field("onReachedEnd", &CarSetup::onReachedEnd);
}

void NewtonSecondLawCarMover::Describe(engine::Fields<NewtonSecondLawCarMover>& f) {
    using N = NewtonSecondLawCarMover;
    f.Field("cars", &N::cars);
    f.Field("gravity", &N::gravity);
    f.Field("moveOnStart", &N::moveOnStart);
    f.Field("ResetEvent", &N::ResetEvent);
    f.Field("objective", &N::objective);
    f.Operation("StartSimulation", &N::StartSimulation);
    f.Operation("ResetSimulation", &N::ResetSimulation);
}

float NewtonSecondLawCarMover::CarSetup::Acceleration(float g) const {
    const float total = carMass + weightMass;
    // Masses that sum to nothing would give an infinite or undefined acceleration.
    if (total <= kNoMass) return 0.0f;
    // Friction can cancel the pull but not reverse it. With masses 0.5 and 1, friction 0 and g
    // 9.81 the force is 9.81 and the acceleration 9.81 / 1.5 = 6.54; with friction 2 the two terms
    // cancel and the cart stands.
    const float force = std::max(0.0f, weightMass * g - g * frictionCoefficient * carMass);
    return force / total;
}

void NewtonSecondLawCarMover::Start() {
    // Done even when the run does not start by itself, so that the cords are drawn and a reset has
    // places to go back to.
    Initialize();
    if (moveOnStart) isRunning = true;
}

void NewtonSecondLawCarMover::StartSimulation() {
    Initialize();
    isRunning = true;
}

void NewtonSecondLawCarMover::ResetSimulation() {
    isRunning = false;
    for (CarSetup& setup : cars) {
        if (Transform* car = setup.car.Get()) car->SetLocalPosition(setup.initialCarLocalPos);
        if (Transform* weight = setup.hangingWeight.Get())
            weight->SetLocalPosition(setup.initialWeightLocalPos);
        // The distance must be zero before DrawCords runs, because that call places the weight at
        // its start plus the distance travelled.
        setup.elapsedTime = setup.velocity = setup.traveledDistance = 0.0f;
        setup.finished = false;
        DrawCords(setup);
    }
    ResetEvent.Invoke();
}

void NewtonSecondLawCarMover::Initialize() {
    for (CarSetup& setup : cars) {
        Transform* car = setup.car.Get();
        Transform* weight = setup.hangingWeight.Get();
        if (car != nullptr) setup.initialCarLocalPos = car->localPosition();
        setup.initialWeightLocalPos = weight != nullptr ? weight->localPosition() : Vector3::zero();
        setup.velocity = setup.traveledDistance = setup.elapsedTime = 0.0f;
        setup.finished = false;

        if (car != nullptr) {
            // With a pulley the cart heads straight for its point on all three axes, so a
            // difference in height tilts the path. The direction is taken once per start and not
            // corrected on the way.
            Vector3 direction = car->forward();
            if (const Transform* pulley = setup.pulleyPoint.Get())
                direction = UnitOrZero(pulley->position() - car->position());
            if (const Transform* parent = car->parent())
                direction = parent->InverseTransformDirection(direction);
            setup.localMoveDirection = direction;
        }
        if (weight != nullptr) {
            const Vector3 down = Vector3::down();
            const Transform* parent = weight->parent();
            setup.localDownDirection = parent != nullptr ? parent->InverseTransformDirection(down) : down;
        }
        DrawCords(setup);
    }
}

void NewtonSecondLawCarMover::Update() {
    if (isRunning) {
        // Tested before the carts move, so the last arrival and the objective fall in different
        // frames.
        const bool allFinished =
            std::all_of(cars.begin(), cars.end(), [](const CarSetup& s) { return s.finished; });
        if (allFinished) {
            isRunning = false;
            framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(objective, kObjectiveDelay);
        } else {
            const float dt = engine::Time::deltaTime();
            for (CarSetup& setup : cars)
                if (!setup.finished) Advance(setup, dt);
        }
    }
    // Outside the run check, so the cords also follow a table that is moved while nothing runs.
    for (CarSetup& setup : cars) DrawCords(setup);
}

void NewtonSecondLawCarMover::Advance(CarSetup& setup, float dt) {
    setup.elapsedTime += dt;
    // The velocity grows before it is used, so even the first frame moves the cart: at 6.54 and
    // 0.01 s by 0.0654 x 0.01 = 0.00065.
    setup.velocity += setup.Acceleration(gravity) * dt;
    float step = setup.velocity * dt;
    if (setup.traveledDistance + step >= setup.maxTravelDistance)
        step = setup.maxTravelDistance - setup.traveledDistance;
    setup.traveledDistance += step;

    // Only the transform is optional here. Without a car the distance and time still count, so the
    // entry finishes and does not hold up the run.
    if (Transform* car = setup.car.Get()) {
        const Transform* parent = car->parent();
        // Brought to unit length again after the change of space, so that the step is a distance
        // in world units.
        const Vector3 direction =
            UnitOrZero(parent != nullptr ? parent->TransformDirection(setup.localMoveDirection)
                                         : setup.localMoveDirection);
        car->SetPosition(car->position() + direction * step);
    }
    if (setup.traveledDistance >= setup.maxTravelDistance && !setup.finished) {
        setup.velocity = 0.0f;
        setup.finished = true;
        setup.onReachedEnd.Invoke(setup.elapsedTime);
    }
}

// Moves the weight as well as drawing the lines. The weight is placed from its start and the total
// distance, not shifted from its present place, so calling this more than once in a frame changes
// nothing.
void NewtonSecondLawCarMover::DrawCords(CarSetup& setup) {
    const Transform* car = setup.car.Get();
    const Transform* pulley = setup.pulleyPoint.Get();
    Transform* weight = setup.hangingWeight.Get();
    if (pulley == nullptr) return;
    const Vector3 pulleyEnd = pulley->TransformPoint(setup.pulleyAttachOffset);
    if (engine::LineRenderer* cord = setup.cableToPulley.Get(); cord != nullptr && car != nullptr) {
        cord->useWorldSpace = true;
        cord->SetPositionCount(2);
        cord->SetPosition(0, car->TransformPoint(setup.carAttachOffset));
        cord->SetPosition(1, pulleyEnd);
    }
    engine::LineRenderer* cord = setup.cableToWeight.Get();
    if (cord == nullptr || weight == nullptr) return;
    const Transform* parent = weight->parent();
    Vector3 drop = setup.localDownDirection;
    if (parent != nullptr) {
        // The drop is a world distance, and InverseTransformVector takes the parent's scale into
        // account: under a parent scaled by 2, a travel of 1 becomes a local drop of 0.5.
        drop = parent->InverseTransformVector(UnitOrZero(parent->TransformDirection(drop)) *
                                              setup.traveledDistance);
    } else {
        drop = UnitOrZero(drop) * setup.traveledDistance;
    }
    weight->SetLocalPosition(setup.initialWeightLocalPos + drop);
    cord->useWorldSpace = true;
    cord->SetPositionCount(2);
    // Set after the weight has been moved; earlier, the cord's lower end would trail one frame
    // behind.
    cord->SetPosition(0, pulleyEnd);
    cord->SetPosition(1, weight->TransformPoint(setup.weightAttachOffset));
}

}  // namespace lab::mechanics_pressure_heat
