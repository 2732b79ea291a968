// The experiment open road: what a tap on an experiment in a menu list does. Behind a blocking
// loading popup it probes the API server, asks the size of the experiment's content, and then
// opens the experiment, offers its download, or shows that it cannot be downloaded; the choice is
// stored for the screens after it. One algorithm; the school road-map card and the consumer home
// page are its two adapters and differ only where OpenRoadTwin says.
//
// Rules it keeps:
// - The probe is a HEAD of the API's "/health" with a 2 s time-out; any failure shows the
//   connection dialog (closable) whose retry starts a new run with a new loading popup, and stores
//   nothing.
// - Content on the device opens even when its size query answers 0 or fails (the school card
//   opens it only while the entry may be downloaded). For content not on the device a size of 0
//   means it cannot be downloaded, while a failed size query shows the connection dialog with a
//   retry and stores nothing.
// - After every outcome the choice is stored (SelectedExperiment, SelectedExperimentId), the
//   unavailable one included.
// - One run per host at a time: a tap while its road runs starts nothing. A run whose host goes
//   away ends there and takes its loading popup with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "infrastructure/models/course_models.h"
#include "menus/menu_popups.h"

namespace lab {

enum class OpenRoadTwin { SchoolCard, ConsumerPage };

struct OpenRoadRequest {
    OpenRoadTwin twin = OpenRoadTwin::SchoolCard;
    // Handed to the popups and to the open step.
    RoadmapModel model;
    // Looked up in DownloadedExperiment.
    std::string downloadedId;
    // Sized in the catalogue.
    std::string contentKey;
    std::string selectedExperiment;
    std::string selectedExperimentId;
};

// The host's outcome steps.
struct OpenRoadOutcomes {
    engine::Callback<std::int64_t> downloadExperiment;
    engine::Callback<> showUnableDownloadImage;
    engine::Callback<> open;
    // Starts the road again for the same experiment (the connection dialog's retry).
    engine::Callback<> retry;
};

// One road at a time on a host component.
class ExperimentOpenRoad {
  public:
    // Starts a run as a routine of `host`; false (nothing started) while a run is going on.
    bool Start(engine::Component& host, OpenRoadRequest request, OpenRoadOutcomes outcomes);
    bool IsRunning() const { return _run.IsRunning(); }

    static engine::Routine Run(OpenRoadRequest request, OpenRoadOutcomes outcomes);

  private:
    engine::RoutineHandle _run;
};

// The outcomes of a host with the steps DownloadExperiment and ShowUnableDownloadImage, its `open`
// step, and `retry` (which starts the host's road again), each called only while the host lives.
template <class Host>
OpenRoadOutcomes OutcomesOf(Host& host, void (Host::*open)(), std::function<void(Host&)> retry) {
    engine::Ref<Host> self(host);
    OpenRoadOutcomes outcomes;
    outcomes.downloadExperiment = [self](std::int64_t size) {
        if (auto* me = self.Get()) me->DownloadExperiment(size);
    };
    outcomes.showUnableDownloadImage = [self] {
        if (auto* me = self.Get()) me->ShowUnableDownloadImage();
    };
    outcomes.open = [self, open] {
        if (auto* me = self.Get()) (me->*open)();
    };
    outcomes.retry = [self, retry = std::move(retry)] {
        if (auto* me = self.Get()) retry(*me);
    };
    return outcomes;
}

// The offer and unavailable outcomes of a host whose completion step is FinishDownloadExperiment: the
// download offer for `model`, completed into the host while it lives.
template <class Host>
void OfferDownload(Host& host, const RoadmapModel& model, std::int64_t size, bool canDownload) {
    engine::Ref<Host> self(host);
    menu_popups::OpenDownloadOffer(
        model, size,
        [self] {
            if (auto* me = self.Get()) me->FinishDownloadExperiment();
        },
        canDownload);
}

}  // namespace lab
