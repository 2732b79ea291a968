// The outcome of sending a test level's answers, as the exam screens hand it on.
//
// It lives below the client layer because the data store's field `QuestCompleteData` names it and
// the store is built before any client service. It has no wire names of its own: its JSON form
// uses the member names exactly as declared.
#pragma once

#include "engine/serial/json_model.h"

namespace lab {

struct QuestResultModel {
    // The level was submitted as finished.
    bool IsCompleted = false;
    float CoinAmount = 0.0f;
    float DiamondAmount = 0.0f;

    static void Describe(engine::Fields<QuestResultModel>& f) {
        f.Field("IsCompleted", &QuestResultModel::IsCompleted);
        f.Field("CoinAmount", &QuestResultModel::CoinAmount);
        f.Field("DiamondAmount", &QuestResultModel::DiamondAmount);
    }
};

}  // namespace lab
