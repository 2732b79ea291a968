// The two popups of a tap on a locked study-closet item: the confirmation that spends the coins,
// and the notice that the coins do not cover the item, with a way to the coin wallet.
#pragma once

#include <functional>
#include <string>

#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_BuyStudyClosetItem : public BasePopup {
  public:
    engine::Ref<engine::Text> studyClosetNameText;
    engine::Ref<engine::Text> studyClosetDescriptionText;
    // The confirm button; its template binds it to DownloadExperiment.
    engine::Ref<engine::Button> DownloadExperimentButton;

    StudyClosetItemModel _studyClosetItem;

    void Setup(StudyClosetItemModel studyClosetName, std::function<void()> doneAction);
    // Runs the confirmation once, however often it is tapped while the popup closes.
    void DownloadExperiment();

    static void Describe(engine::Fields<Popup_BuyStudyClosetItem>& f);

  private:
    engine::Callback<> _doneAction;
};

class Popup_CanNotBuyStudyClosetItem : public BasePopup {
  public:
    engine::Ref<engine::Text> studyClosetNameText;
    engine::Ref<engine::Text> studyClosetDescriptionText;
    // Its template binds it to AddMoreCoin_OnClick.
    engine::Ref<engine::Button> addCoinButton;

    void Setup(const std::string& studyClosetName, const std::string& description);
    // Opens the coin wallet with the student's statistics, then closes.
    void AddMoreCoin_OnClick();

    static void Describe(engine::Fields<Popup_CanNotBuyStudyClosetItem>& f);

  private:
    engine::Task<> OpenWallet();
};

}  // namespace lab
