/*
 * Registers the planet names and the panel's fields with the engine, and answers a tap on a
 * planet. ShowPlanet searches the scene's entries by kind, sends the match to the flag-description
 * event and then sends the clip to the sound event. It keeps no state between taps.
 */
#include "experiments/chemistry_biology_earth/solar_system_description_panel.h"

#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::chemistry_biology_earth {

void Describe(engine::EnumValues<Planet>& e) {
    e.Value("Sun", Planet::Sun)
        .Value("Earth", Planet::Earth)
        .Value("Moon", Planet::Moon)
        .Value("Jupiter", Planet::Jupiter)
        .Value("Mars", Planet::Mars)
        .Value("Mercury", Planet::Mercury)
        .Value("Neptune", Planet::Neptune)
        .Value("Pluto", Planet::Pluto)
        .Value("Saturn", Planet::Saturn)
        .Value("Uranus", Planet::Uranus)
        .Value("Venus", Planet::Venus);
}

void PlanetsDescription::Describe(engine::Fields<PlanetsDescription>& f) {
    f.Field("planetName", &PlanetsDescription::planetName);
    f.Field("planetType", &PlanetsDescription::planetType);
    f.Field("planetDescriptionText", &PlanetsDescription::planetDescriptionText);
}

void SolarSystemDescriptionPanel::Describe(engine::Fields<SolarSystemDescriptionPanel>& f) {
    f.Field("planetDescriptions", &SolarSystemDescriptionPanel::planetDescriptions);
    f.Field("audioClip", &SolarSystemDescriptionPanel::audioClip);
    f.Operation("ShowPlanet", &SolarSystemDescriptionPanel::ShowPlanet);
}

void SolarSystemDescriptionPanel::ShowPlanet(int planet) {
    // A linear search in list order. The kinds are compared as integers, so a number outside the
    // enum simply matches nothing.
    for (const PlanetsDescription& entry : planetDescriptions) {
        if (static_cast<int>(entry.planetType) != planet) continue;
        // The event takes the description before the title.
        framework::EventManager::InvokeShowFlagDescription(nullptr, 0.0f, entry.planetDescriptionText,
                                                           entry.planetName, nullptr);
        break;
    }
    // Placed after the loop so that it runs with or without a match.
    framework::AudioEventManager::InvokeStartSfxAudio(audioClip);
}

}  // namespace lab::chemistry_biology_earth
