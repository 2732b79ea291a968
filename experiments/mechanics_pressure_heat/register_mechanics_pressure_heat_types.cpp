/*
 * Enters this experiment group's types in the engine's type registry, each under a text name.
 * Components go through RegisterComponent, plain data structs through RegisterModel, and the one
 * state machine behaviour through a free engine function. The entries are grouped by experiment,
 * and the includes above supply the class definitions that the templates need.
 */
#include "experiments/mechanics_pressure_heat/register_mechanics_pressure_heat_types.h"

#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"
#include "experiments/mechanics_pressure_heat/barometer_controller.h"
#include "experiments/mechanics_pressure_heat/beam_torque_controller.h"
#include "experiments/mechanics_pressure_heat/bernoli_controller.h"
#include "experiments/mechanics_pressure_heat/bottle_water_arcs.h"
#include "experiments/mechanics_pressure_heat/bubble_pressure_bubbles.h"
#include "experiments/mechanics_pressure_heat/convection_controller.h"
#include "experiments/mechanics_pressure_heat/discrete_range_dispatcher.h"
#include "experiments/mechanics_pressure_heat/dynamometer_controller.h"
#include "experiments/mechanics_pressure_heat/force_gauge_controller.h"
#include "experiments/mechanics_pressure_heat/friction_controller.h"
#include "experiments/mechanics_pressure_heat/gas_water_exchange_controller.h"
#include "experiments/mechanics_pressure_heat/hammer_target.h"
#include "experiments/mechanics_pressure_heat/heat_capacity_controller.h"
#include "experiments/mechanics_pressure_heat/henry_law_simulator.h"
#include "experiments/mechanics_pressure_heat/manometer_controller.h"
#include "experiments/mechanics_pressure_heat/mechanical_energy_controller.h"
#include "experiments/mechanics_pressure_heat/metal_press.h"
#include "experiments/mechanics_pressure_heat/molecule_cylinder_simulator.h"
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"
#include "experiments/mechanics_pressure_heat/newton_second_law_car_mover.h"
#include "experiments/mechanics_pressure_heat/object_vibration.h"
#include "experiments/mechanics_pressure_heat/path_flow.h"
#include "experiments/mechanics_pressure_heat/pipe.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"
#include "experiments/mechanics_pressure_heat/power_experiment_controller.h"
#include "experiments/mechanics_pressure_heat/pressure_color_controller.h"
#include "experiments/mechanics_pressure_heat/pressure_state_manager.h"
#include "experiments/mechanics_pressure_heat/pulley_controller.h"
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"
#include "experiments/mechanics_pressure_heat/rope_components.h"
#include "experiments/mechanics_pressure_heat/stage_playback_ui.h"
#include "experiments/mechanics_pressure_heat/temperature_balance_controller.h"
#include "experiments/mechanics_pressure_heat/timeline_event_scheduler.h"
#include "experiments/mechanics_pressure_heat/torque_controller.h"
#include "experiments/mechanics_pressure_heat/work_experiment_controller.h"

namespace lab::mechanics_pressure_heat {

// A name is a plain string that the compiler does not compare with the class. Renaming a class
// leaves the registered name as it was, while editing the string changes what the registry knows
// the type by. A new type needs its include above and one entry here, of the kind that fits it: a
// struct such as System1Refs is a model, a class derived from engine::Component is a component.
void RegisterMechanicsPressureHeatTypes(engine::TypeRegistry& registry) {
    // Gas-laws piston.
    registry.RegisterModel<scenariosLockedObjects>("scenariosLockedObjects");
    registry.RegisterComponent<MoleculeSystemInstanced>("MoleculeSystemInstanced");
    registry.RegisterComponent<PressureColorController>("PressureColorController");
    // Gas solubility: the vessel with its bubbles and compressor, and the two-cylinder form.
    registry.RegisterComponent<HenryLawSimulator>("HenryLawSimulator");
    // A nested type is registered with its outer class in front, joined by a dot where C++ writes
    // a double colon. This is the only nested type here that is a component; the others are
    // models.
    registry.RegisterComponent<HenryLawSimulator::Molecule>("HenryLawSimulator.Molecule");
    registry.RegisterComponent<DiscreteRangeDispatcher>("DiscreteRangeDispatcher");
    registry.RegisterComponent<PressureStateManager>("PressureStateManager");
    registry.RegisterComponent<BubblePressureBubbles>("BubblePressureBubbles");
    registry.RegisterComponent<ObjectVibration>("ObjectVibration");
    registry.RegisterComponent<MoleculeCylinderSimulator>("MoleculeCylinderSimulator");
    // A different class from HenryLawSimulator::Molecule above. The prefix there is what keeps the
    // two names apart, so neither may be shortened or merged with the other.
    registry.RegisterComponent<Molecule>("Molecule");
    registry.RegisterComponent<GasWaterExchangeController>("GasWaterExchangeController");
    // Pulleys, ropes and wheels.
    registry.RegisterModel<System1Refs>("System1Refs");
    // System2Refs adds no fields to System1Refs but is a type of its own with its own Describe, so
    // it gets its own entry beside its base.
    registry.RegisterModel<System2Refs>("System2Refs");
    registry.RegisterModel<System3Refs>("System3Refs");
    // Holds one of each of the three structs above by value, as sys1, sys2 and sys3. Its
    // systemType is an enum, described by a free Describe function in its header and not entered
    // here.
    registry.RegisterComponent<PulleySystemController>("PulleySystemController");
    registry.RegisterComponent<PulleyController>("PulleyController");
    registry.RegisterComponent<RopeAngle>("RopeAngle");
    registry.RegisterComponent<RopePointParent>("RopePointParent");
    registry.RegisterComponent<RopeScaleCheck>("RopeScaleCheck");
    registry.RegisterComponent<RopeWheel>("RopeWheel");
    registry.RegisterComponent<WheelRotation>("WheelRotation");
    // Work and power.
    registry.RegisterModel<ForceData>("ForceData");
    // ForceData and AngleData are top-level structs, so their names carry no prefix, unlike the
    // nested models further down.
    registry.RegisterModel<AngleData>("AngleData");
    registry.RegisterComponent<WorkExperimentController>("WorkExperimentController");
    registry.RegisterComponent<PowerExperimentController>("PowerExperimentController");
    // The only entry that does not go through the `registry` argument: a state machine behaviour
    // is registered by a free function that is given just the name. Passing another registry to
    // this function therefore does not redirect this line.
    engine::RegisterStateMachineBehaviour<StateSpeedChanger>("StateSpeedChanger");
    // Friction and energy: the force gauge.
    registry.RegisterModel<FrictionProfile>("FrictionProfile");
    // The three follower types are separate models, each with its own entry; registering one does
    // not cover the others.
    registry.RegisterModel<PullFollower>("PullFollower");
    registry.RegisterModel<ThresholdFollower>("ThresholdFollower");
    registry.RegisterModel<SpringScaleFollower>("SpringScaleFollower");
    registry.RegisterComponent<ForceGaugeController>("ForceGaugeController");
    // Friction and energy: the sliding bodies, the force zone and the two forms of the energy run.
    registry.RegisterComponent<FrictionController>("FrictionController");
    registry.RegisterComponent<AddForceZone>("AddForceZone");
    registry.RegisterComponent<MechanicalEnergyControllerAnimation>("MechanicalEnergyControllerAnimation");
    // The class name really ends in "n", and the string repeats it. Correcting the spelling in the
    // string alone would change the registered name.
    registry.RegisterComponent<MechanicalEnergyControllern>("MechanicalEnergyControllern");
    // Heat: the heat capacity of metals on wax.
    registry.RegisterComponent<HeatCapacityController>("HeatCapacityController");
    // Heat: convection in a vessel and conduction along a rod.
    registry.RegisterComponent<ConvectionController>("ConvectionController");
    registry.RegisterComponent<Pipe>("Pipe");
    // Heat: thermal equilibrium of ice in water.
    registry.RegisterModel<TemperatureBalanceController::TempBalanceExpMode>(
        "TemperatureBalanceController.TempBalanceExpMode");
    // The model above is nested in this class, so its name starts with this one. Renaming the
    // class means deciding about both strings.
    registry.RegisterComponent<TemperatureBalanceController>("TemperatureBalanceController");
    // Liquid pressure: the manometer and the bottle's jets.
    registry.RegisterModel<ManoMeterObjects>("ManoMeterObjects");
    registry.RegisterComponent<ManometerController>("ManometerController");
    // WaterJet is nested in BottleWaterArcs and takes its prefix, while ManoMeterObjects, with its
    // capital M in the middle, stands at the top level and is registered just as it is spelled.
    registry.RegisterModel<BottleWaterArcs::WaterJet>("BottleWaterArcs.WaterJet");
    registry.RegisterComponent<BottleWaterArcs>("BottleWaterArcs");
    registry.RegisterComponent<WaterPressureController>("WaterPressureController");
    // The Bernoulli pipe and its trembling needles.
    registry.RegisterComponent<Oscillator>("Oscillator");
    registry.RegisterComponent<BernoliController>("BernoliController");
    // Air pressure and altitude: the barometer and its air scope.
    registry.RegisterModel<AirBarometerController::Preset>("AirBarometerController.Preset");
    registry.RegisterComponent<AirBarometerController>("AirBarometerController");
    // A top-level model, so it has no prefix; Preset above has one because it is declared inside
    // AirBarometerController.
    registry.RegisterModel<SliderObjectList>("SliderObjectList");
    registry.RegisterComponent<BarometerController>("BarometerController");
    // The engine cycle: its hand-driven playback and stage player, the fuel and smoke flows and
    // the timed messages that start them.
    registry.RegisterComponent<PlaybackController>("PlaybackController");
    // "Stage" alone would say little and could easily collide with another type; the outer class's
    // name makes it distinct.
    registry.RegisterModel<StagePlaybackUI::Stage>("StagePlaybackUI.Stage");
    registry.RegisterComponent<StagePlaybackUI>("StagePlaybackUI");
    registry.RegisterComponent<FuelPathFlow>("FuelPathFlow");
    registry.RegisterComponent<SmokePathOutflow>("SmokePathOutflow");
    // TimedEvent is the data struct and TimelineEventScheduler the component that declares it, so
    // they need different calls, though one name contains the other.
    registry.RegisterModel<TimelineEventScheduler::TimedEvent>("TimelineEventScheduler.TimedEvent");
    registry.RegisterComponent<TimelineEventScheduler>("TimelineEventScheduler");
    // Balance and weight: the lever and its torques.
    registry.RegisterModel<BeamTorqueController::WeightPoint>("BeamTorqueController.WeightPoint");
    registry.RegisterComponent<BeamTorqueController>("BeamTorqueController");
    registry.RegisterComponent<TorqueController>("TorqueController");
    // Balance and weight: Newton's second-law carts.
    registry.RegisterModel<NewtonSecondLawCarMover::CarSetup>("NewtonSecondLawCarMover.CarSetup");
    // CarSetup above is the nested data and this is the component, again as two entries.
    registry.RegisterComponent<NewtonSecondLawCarMover>("NewtonSecondLawCarMover");
    // Balance and weight: the spring scale on the planets and the metal press.
    registry.RegisterModel<DynamometerController::DynanometerExpMode>(
        "DynamometerController.DynanometerExpMode");
    // The nested model above is spelled "Dynanometer" and this class "Dynamometer". Both strings
    // follow their C++ names letter for letter, so the difference has to be kept.
    registry.RegisterComponent<DynamometerController>("DynamometerController");
    registry.RegisterComponent<HammerTarget>("HammerTarget");
    registry.RegisterComponent<MetalPress>("MetalPress");
}

}  // namespace lab::mechanics_pressure_heat
