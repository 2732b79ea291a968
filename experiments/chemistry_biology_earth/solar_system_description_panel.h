// The solar-system model's planets: a tap on one shows its name and description on the scene's
// description panel and plays the panel's sound.
//
// Rules it keeps:
// - The first entry of the planet's kind is shown; a planet without an entry shows nothing but
//   still plays the sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

enum class Planet : std::int32_t {
    Sun = 0,
    Earth = 1,
    Moon = 2,
    Jupiter = 3,
    Mars = 4,
    Mercury = 5,
    Neptune = 6,
    Pluto = 7,
    Saturn = 8,
    Uranus = 9,
    Venus = 10,
};
void Describe(engine::EnumValues<Planet>& e);

struct PlanetsDescription {
    std::string planetName;
    Planet planetType = Planet::Sun;
    std::string planetDescriptionText;

    static void Describe(engine::Fields<PlanetsDescription>& f);
};

class SolarSystemDescriptionPanel : public engine::Component {
  public:
    std::vector<PlanetsDescription> planetDescriptions;
    std::shared_ptr<engine::AudioClip> audioClip;

    void ShowPlanet(int planet);

    static void Describe(engine::Fields<SolarSystemDescriptionPanel>& f);
};

}  // namespace lab::chemistry_biology_earth
