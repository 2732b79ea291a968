// The gas-laws piston as its benchmarks run it: molecules heated in a cylinder, drawn by instanced
// batches. Shared by the piston's own benchmark and the browser front end's frame benchmark.
#pragma once

#include <memory>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"

namespace lab::bench {

// A heated cylinder of radius 2 with its piston at the lower stop: every molecule bounces and is
// renormalised to a speed that still ramps.
inline lab::mechanics_pressure_heat::MoleculeSystemInstanced& HeatedPiston(int molecules) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    auto& cylinder = engine::GameObject::Create("Cylinder");
    cylinder.SetActive(false);
    auto& piston = cylinder.AddComponent<lab::mechanics_pressure_heat::MoleculeSystemInstanced>();
    piston.mesh = engine::Mesh::CreateCube();
    piston.instancedMaterial =
        std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
    piston.shaderScaleProperty = "_Scale";
    piston.radius = 2;
    piston.scenario = lab::mechanics_pressure_heat::MoleculeSystemInstanced::SimulationScenario::FireHeating;
    piston.moleculeCountS3 = molecules;
    piston.fireOn = true;
    piston.heatRate = 0.01f;
    piston.maxSpeed = 1000;
    auto& stop = engine::GameObject::Create("Stop", cylinder);
    stop.transform().SetLocalPosition({0, 0.5f, 0});
    piston.topLimit = &stop.transform();
    cylinder.SetActive(true);
    engine::Runtime::Get().RunFrames(10, 1.0f / 60.0f);  // steady sizes of the loop's lists and the draw log
    return piston;
}

}  // namespace lab::bench
