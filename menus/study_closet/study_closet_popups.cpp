/*
 * Fills two popups and carries out the tap on each one's button. The buying popup redeems nothing
 * itself: it runs the callback given to its Setup and closes, so the purchase and its outcome
 * belong to the caller. The other popup opens the wallet first, then waits for the user's
 * statistics to fill it, and closes itself last. Setup has to run before the popup is of use,
 * since the labels and the callback come from it.
 */
#include "menus/study_closet/study_closet_popups.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/coin_wallet/popup_shop.h"
#include "services/karname/karname_service.h"

namespace lab {

void Popup_BuyStudyClosetItem::Setup(StudyClosetItemModel studyClosetName, std::function<void()> doneAction) {
    _studyClosetItem = std::move(studyClosetName);
    _doneAction = std::move(doneAction);
    // Reads the member, because the parameter was moved from above.
    if (auto* text = studyClosetNameText.Get()) text->SetText(_studyClosetItem.Name);
    if (auto* text = studyClosetDescriptionText.Get()) text->SetText(_studyClosetItem.brief);
}

void Popup_BuyStudyClosetItem::DownloadExperiment() {
    // A second tap during the closing slide would spend the coins again.
    if (isClosing()) return;
    // The action is called before the close begins; with an empty callback the tap only closes the
    // popup.
    if (_doneAction) _doneAction();
    ClosePopup();
}

void Popup_BuyStudyClosetItem::Describe(engine::Fields<Popup_BuyStudyClosetItem>& f) {
    f.Base<BasePopup>();
    f.Field("studyClosetNameText", &Popup_BuyStudyClosetItem::studyClosetNameText);
    f.Field("studyClosetDescriptionText", &Popup_BuyStudyClosetItem::studyClosetDescriptionText);
    f.Field("DownloadExperimentButton", &Popup_BuyStudyClosetItem::DownloadExperimentButton);
    f.Operation("DownloadExperiment", &Popup_BuyStudyClosetItem::DownloadExperiment);
}

void Popup_CanNotBuyStudyClosetItem::Setup(const std::string& studyClosetName,
                                           const std::string& description) {
    if (auto* text = studyClosetNameText.Get()) text->SetText(studyClosetName);
    if (auto* text = studyClosetDescriptionText.Get()) text->SetText(description);
}

void Popup_CanNotBuyStudyClosetItem::AddMoreCoin_OnClick() {
    OpenWallet().Forget();
}

engine::Task<> Popup_CanNotBuyStudyClosetItem::OpenWallet() {
    auto self = engine::WeakSelf(this);
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) co_return;
    // Held as a reference that can go empty: the wallet may be gone by the time the statistics
    // arrive, and they are then dropped.
    engine::Ref<Popup_Shop> wallet(popups->OpenPopup<Popup_Shop>(true));
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    std::shared_ptr<KarnameService> karname = ServiceLocator::FindService<KarnameService>();
    if (karname && dataManager) {
        try {
            auto fetch = karname->FetchUserStats(dataManager->GetValue<Degree>().Text());
            UserStatModel stats = co_await fetch;
            if (auto* open = wallet.Get()) open->Setup(std::move(stats)).Forget();
        } catch (const std::exception& error) {
            // The wallet stays open without its Setup having been called, and the notice still
            // closes below.
            engine::Log::Warning(std::string("the wallet has no statistics: ") + error.what());
        }
    }
    // Reached after success, after a failed fetch and when a service is missing; only a missing
    // popup manager, which returns earlier, leaves the notice open.
    if (auto* me = self.Lock()) me->ClosePopup();
}

void Popup_CanNotBuyStudyClosetItem::Describe(engine::Fields<Popup_CanNotBuyStudyClosetItem>& f) {
    f.Base<BasePopup>();
    f.Field("studyClosetNameText", &Popup_CanNotBuyStudyClosetItem::studyClosetNameText);
    f.Field("studyClosetDescriptionText", &Popup_CanNotBuyStudyClosetItem::studyClosetDescriptionText);
    f.Field("addCoinButton", &Popup_CanNotBuyStudyClosetItem::addCoinButton);
    f.Operation("AddMoreCoin_OnClick", &Popup_CanNotBuyStudyClosetItem::AddMoreCoin_OnClick);
}

}  // namespace lab
