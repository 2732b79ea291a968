#include "experiments/chemistry_biology_earth/register_chemistry_biology_earth_types.h"

#include "experiments/chemistry_biology_earth/agricultural_soil_controller.h"
#include "experiments/chemistry_biology_earth/air_oxygen_controller.h"
#include "experiments/chemistry_biology_earth/anatomy_layer_manager.h"
#include "experiments/chemistry_biology_earth/arm_muscle_controller.h"
#include "experiments/chemistry_biology_earth/balloon_particel_controller.h"
#include "experiments/chemistry_biology_earth/balloon_shader_controller.h"
#include "experiments/chemistry_biology_earth/diaphragm_controller.h"
#include "experiments/chemistry_biology_earth/distillation_controller.h"
#include "experiments/chemistry_biology_earth/distillation_main_controller.h"
#include "experiments/chemistry_biology_earth/experiment2_manager.h"
#include "experiments/chemistry_biology_earth/eye_anatomy_controller.h"
#include "experiments/chemistry_biology_earth/frog_controller.h"
#include "experiments/chemistry_biology_earth/green_layers_manager.h"
#include "experiments/chemistry_biology_earth/hubble_telescope.h"
#include "experiments/chemistry_biology_earth/minerals_controller.h"
#include "experiments/chemistry_biology_earth/mold_and_yeast_controller.h"
#include "experiments/chemistry_biology_earth/moss_controller.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"
#include "experiments/chemistry_biology_earth/powder_blend_shape_controller.h"
#include "experiments/chemistry_biology_earth/powder_pour.h"
#include "experiments/chemistry_biology_earth/ps_confine_to_erlen.h"
#include "experiments/chemistry_biology_earth/rock_excavation_controller.h"
#include "experiments/chemistry_biology_earth/saturated_solution_effects.h"
#include "experiments/chemistry_biology_earth/solar_system_description_panel.h"
#include "experiments/chemistry_biology_earth/solubility_controller.h"
#include "experiments/chemistry_biology_earth/solubility_temperature_controller.h"
#include "experiments/chemistry_biology_earth/solubility_type_controller.h"
#include "experiments/chemistry_biology_earth/stage_scaler.h"
#include "experiments/chemistry_biology_earth/steel_wool_burn_controller.h"
#include "experiments/chemistry_biology_earth/tectonics_controller.h"
#include "experiments/chemistry_biology_earth/water_level_controller.h"
#include "experiments/chemistry_biology_earth/water_protist_controller.h"

#include "experiments/chemistry_biology_earth/carbon_controller.h"

#include "experiments/chemistry_biology_earth/metal_reactivity_controller.h"

#include "experiments/chemistry_biology_earth/molecule_builder.h"

#include "experiments/chemistry_biology_earth/oxid_reactivity_controller.h"

#include "experiments/chemistry_biology_earth/ph_paper.h"

namespace lab::chemistry_biology_earth {

void RegisterChemistryBiologyEarthTypes(engine::TypeRegistry& registry) {
    // Liquid-air distillation: the molecule pipes, the steps and heat levels, the molecule stages and
    // the column's liquid level.
    registry.RegisterComponent<PipeMoleculeInstancer>("PipeMoleculeInstancer");
    registry.RegisterModel<Distillation::Step>("Distillation.Step");
    registry.RegisterModel<Distillation::AnimStep>("Distillation.AnimStep");
    registry.RegisterModel<Distillation::ExperimentSteps>("Distillation.ExperimentSteps");
    registry.RegisterComponent<Distillation::DistillationController>("Distillation.DistillationController");
    registry.RegisterComponent<DistillationMainController>("DistillationMainController");
    registry.RegisterComponent<WaterLevelController>("WaterLevelController");
    // The balloon on the flask: its molecules, its shader fill and its model swap.
    registry.RegisterComponent<BalloonParticelController>("BalloonParticelController");
    registry.RegisterComponent<BalloonShaderController>("BalloonShaderController");
    registry.RegisterComponent<BalloonController>("BalloonController");
    // The membrane's particle layers, with three species and with one.
    registry.RegisterModel<Experiment2Manager::SpeciesConfig>("Experiment2Manager.SpeciesConfig");
    registry.RegisterComponent<Experiment2Manager>("Experiment2Manager");
    registry.RegisterComponent<ChannelParticle>("ChannelParticle");
    registry.RegisterComponent<GreenLayersManager>("GreenLayersManager");
    registry.RegisterComponent<GreenParticle>("GreenParticle");
    // The solubility benches: the powder heap, the stage scaler, the water and the pouring jar, the
    // flask that keeps its vapour in, and the solutes bench.
    registry.RegisterComponent<PowderBlendShapeController>("PowderBlendShapeController");
    registry.RegisterModel<ScaleStage>("ScaleStage");
    registry.RegisterComponent<StageScaler>("StageScaler");
    registry.RegisterComponent<PowderPour>("PowderPour");
    registry.RegisterComponent<PowderContainer>("PowderContainer");
    registry.RegisterComponent<PS_ConfineToErlenDebug>("PS_ConfineToErlenDebug");
    registry.RegisterModel<EighthGrade::PowderData>("Experiments.EighthGrade.PowderData");
    registry.RegisterComponent<EighthGrade::SolubilityTypeController>(
        "Experiments.EighthGrade.SolubilityTypeController");
    // Solubility and temperature: the thermometer and the heating bench.
    registry.RegisterComponent<Thermometer>("Thermometer");
    registry.RegisterModel<EighthGrade::SolubilityTemperatureSolutionsData>(
        "Experiments.EighthGrade.SolubilityTemperatureSolutionsData");
    registry.RegisterComponent<EighthGrade::SolubilityTemperatureController>(
        "Experiments.EighthGrade.SolubilityTemperatureController");
    // The saturated solution: the bench, its effects and the heap on the spoon.
    registry.RegisterModel<SolubilityController::Powder>("SolubilityController.Powder");
    registry.RegisterComponent<SolubilityController>("SolubilityController");
    registry.RegisterComponent<E_ParticleHandler>("E_ParticleHandler");
    registry.RegisterComponent<PowderBlendShapeAnimator>("PowderBlendShapeAnimator");
    // Earth science: the rock struck down to its zones, the mineral browser, the moving plates and the
    // soil bench.
    registry.RegisterModel<RockZone>("RockZone");
    registry.RegisterComponent<RockExcavationController>("RockExcavationController");
    registry.RegisterComponent<RockZoneHitRelay>("RockZoneHitRelay");
    registry.RegisterModel<EighthGrade::MineralData>("Experiments.EighthGrade.MineralData");
    registry.RegisterComponent<EighthGrade::MineralsController>("Experiments.EighthGrade.MineralsController");
    registry.RegisterComponent<NinthGrade::TectonicsController>("Experiments.NinthGrade.TectonicsController");
    registry.RegisterAsset<SoilCombinationStateSO>("SoilCombinationStateSO");
    registry.RegisterModel<GlassPot>("GlassPot");
    registry.RegisterComponent<AgriculturalSoilController>("AgriculturalSoilController");
    // The body: its layers, the eye, the diaphragm and the arm muscle.
    registry.RegisterModel<AnatomyLayerManager::AnatomyLayer>("AnatomyLayerManager.AnatomyLayer");
    registry.RegisterComponent<AnatomyLayerManager>("AnatomyLayerManager");
    registry.RegisterComponent<EighthGrade::EyeAnatomyController>(
        "Experiments.EighthGrade.EyeAnatomyController");
    registry.RegisterComponent<NinthGrade::DiaphragmController>("Experiments.NinthGrade.DiaphragmController");
    registry.RegisterComponent<EighthGrade::ArmMuscleController>(
        "Experiments.EighthGrade.ArmMuscleController");
    // Combustion: the candle under the jar, and the steel wool burnt by the battery's tip.
    registry.RegisterComponent<EighthGrade::AirOxygenController>(
        "Experiments.EighthGrade.AirOxygenController");
    registry.RegisterComponent<SteelWoolBurnController>("SteelWoolBurnController");
    registry.RegisterComponent<BatteryContactController>("BatteryContactController");
    // The microscope benches: the moss slides, the water samples and the mould and yeast slide.
    registry.RegisterComponent<NinthGradeP::MossController>("Experiments.NinthGradeP.MossController");
    registry.RegisterModel<NinthGrade::WaterSampleGlassData>("Experiments.NinthGrade.WaterSampleGlassData");
    registry.RegisterComponent<NinthGrade::WaterProtistController>(
        "Experiments.NinthGrade.WaterProtistController");
    registry.RegisterComponent<EighthGrade::MoldAndYeastController>(
        "Experiments.EighthGrade.MoldAndYeastController");
    // The showcase models: the frog, the space telescope and the solar system's descriptions.
    registry.RegisterComponent<FrogController>("FrogController");
    registry.RegisterComponent<HubbleTelescope>("HubbleTelescope");
    registry.RegisterModel<PlanetsDescription>("PlanetsDescription");
    registry.RegisterComponent<SolarSystemDescriptionPanel>("SolarSystemDescriptionPanel");
    // Carbon compounds: the hydrocarbon builder and its hydrogen molecule, and the carbon joining.
    registry.RegisterComponent<MoleculeBuilder>("MoleculeBuilder");
    registry.RegisterComponent<DraggableAddMolecule>("DraggableAddMolecule");
    registry.RegisterComponent<NinthGrade::CollisionSequenceAnimator>(
        "Experiments.NinthGrade.CollisionSequenceAnimator");
    registry.RegisterComponent<NinthGrade::CarbonController>("Experiments.NinthGrade.CarbonController");
    // Metals and metal oxides in water, and the pH paper.
    registry.RegisterComponent<PowderPlateAutoPour>("PowderPlateAutoPour");
    registry.RegisterModel<NinthGrade::MetalData>("Experiments.NinthGrade.MetalData");
    registry.RegisterComponent<NinthGrade::MetalReactivityController>(
        "Experiments.NinthGrade.MetalReactivityController");
    registry.RegisterComponent<OxidReactivityController>("OxidReactivityController");
    registry.RegisterComponent<PhPaper>("PhPaper");
    registry.RegisterComponent<PhPaperDetector>("PhPaperDetector");
}

}  // namespace lab::chemistry_biology_earth
