// Shared by the scripted runs of each variant's clients against the stand-in: the account fixture
// (infrastructure layer, fixed device id, no secret in any log line) with the variant's client
// layer on top, and the steps every run takes the same way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/net/network.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/type_name.h"
#include "services/auth/account_test_fixture.h"
#include "services/experiment_tests/i_experiment_quests_system.h"
#include "services/experiments/retrieve_experiment_service.h"
#include "services/experiments/retrieve_report_service.h"
#include "services/missions/mission_service.h"
#include "services/study_closet/study_closet_service.h"
#include "standin/account_routes.h"

namespace lab::testing {

class ClientFlowTest : public AccountTest {
  protected:
    template <ServiceType TService>
    static TService& Client() {
        auto service = ServiceLocator::FindService<TService>();
        if (!service)
            throw std::logic_error("the client layer did not install " + SimpleTypeName<TService>());
        return *service;
    }

    static void SetOnline(bool online) {
        engine::Network::SetReachability(online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    }

    // True when the task ended with an error.
    template <class T>
    bool Fails(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.IsFaulted();
    }

    std::size_t Sent(const std::string& path) { return server().RequestsTo(path).size(); }

    // The code the stand-in sent to `phone`, as the student reads it off the message.
    std::string CodeSentTo(const std::string& phone) {
        auto code = standin::IssuedCode(server().Store(), phone);
        EXPECT_TRUE(code.has_value()) << "no code was sent to " << phone;
        return Remember(code.value_or(""));
    }

    // The experiment's detail panel: its record, its missions (none done yet) and its test levels.
    std::shared_ptr<IExperimentQuestsSystem::QuestLevelList> OpenExperiment(const std::string& experimentId) {
        auto experiment = Await(Client<RetrieveExperimentService>().GetExperimentById(experimentId));
        EXPECT_TRUE(experiment && experiment->Id == experimentId);
        auto missions = Await(Client<MissionService>().RetrieveMission(experimentId));
        EXPECT_TRUE(missions && missions->Items.size() == 3u && Completed(*missions).empty());
        auto levels = Await(Client<IExperimentQuestsSystem>().GetQuest(experimentId));
        EXPECT_TRUE(levels && !levels->empty() && !levels->front().isCompleted);
        return levels;
    }

    // After the missions: the first test level passed and the lab report sent.
    void PassATestLevelAndReport(const std::string& experimentId,
                                 const IExperimentQuestsSystem::QuestLevelList& levels) {
        auto passed = PassFirstTestLevel(experimentId, levels);
        EXPECT_TRUE(passed && passed->IsCompleted);
        auto report = SubmitLabReport(experimentId);
        EXPECT_TRUE(report && !report->Questions.empty());
        EXPECT_TRUE(Await(Client<RetrieveReportService>().HasReport(experimentId)));
    }

    // Answers every question of the first level of the last GetQuest rightly and sends the level.
    std::shared_ptr<QuestResultModel> PassFirstTestLevel(
        const std::string& experimentId, const IExperimentQuestsSystem::QuestLevelList& levels) {
        EXPECT_FALSE(levels.empty()) << experimentId << " has no test";
        if (levels.empty()) return nullptr;
        const quests::QuestLevelModel& level = levels.front();
        quests::AnswerParentModel answers;
        for (const quests::QuestModel& quest : level.Quests)
            answers.answers.push_back({quest.id, quest.Description, quest.Choices.at(quest.trueAnswer)});
        return Await(Client<IExperimentQuestsSystem>().SendAnswerToServer(answers, experimentId, level.level,
                                                                          level.TestId));
    }

    // Answers every question of the experiment's lab report and submits it.
    std::shared_ptr<report::SubmitResultModel> SubmitLabReport(const std::string& experimentId) {
        auto& reports = Client<RetrieveReportService>();
        auto questionnaire = Await(reports.GetReportContent(experimentId));
        EXPECT_TRUE(questionnaire && !questionnaire->Questions.empty())
            << experimentId << " has no lab report";
        if (!questionnaire) return nullptr;
        report::SubmitReportModel answers;
        for (const auto& question : questionnaire->Questions) {
            answers.Questions.push_back(
                {question.QuestionId, question.QuestionText, "پاسخ من به «" + question.QuestionText + "»"});
        }
        return Await(reports.SendReports(answers, experimentId));
    }

    // The sign-in screen's road: the number is known, a code is sent, the code logs in (through
    // `TLogin`); then the profile.
    template <ServiceType TAccounts, ServiceType TLogin>
    std::shared_ptr<UserProfileData> SignInWith(const std::string& phone) {
        auto& accounts = Client<TAccounts>();
        EXPECT_TRUE(Await(accounts.CheckPhoneNumber(phone)));
        Await(accounts.RequestOtpCode(PhoneNumberDto{phone}));
        auto login = Await(Client<TLogin>().Login(phone, CodeSentTo(phone)));
        EXPECT_TRUE(login && !login->AccessToken.empty());
        if (!login) return nullptr;
        dataManager->SetValue<UserId>(login->User.Id);
        dataManager->SetValue<PhoneNumber>(phone);
        return KeepProfile<TAccounts>(phone);
    }

    // The profile as the menu keeps it: its grade and coin balance go to the store.
    template <ServiceType TAccounts>
    std::shared_ptr<UserProfileData> KeepProfile(const std::string& phone) {
        auto profile = Await(Client<TAccounts>().GetUserInfo(phone));
        EXPECT_TRUE(profile);
        if (!profile) return nullptr;
        dataManager->SetValue<Degree>(profile->degree);
        dataManager->SetValue<CoinAmount>(profile->totalCoin);
        return profile;
    }

    // The closet of the stored grade.
    std::vector<StudyClosetItemModel> Closet() {
        return *Await(
            Client<StudyClosetService>().GetAllItems(dataManager->GetValue<Degree>().Value.value_or("")));
    }

    // Buys the first locked item the coins cover, and sees it owned afterwards.
    std::optional<StudyClosetItemModel> BuyAnAffordableItem(int coins) {
        auto closet = Closet();
        auto affordable = std::find_if(closet.begin(), closet.end(), [&](const StudyClosetItemModel& item) {
            return item.IsLock && item.Cost <= coins;
        });
        EXPECT_NE(affordable, closet.end()) << "nothing in the closet for " << coins << " coins";
        if (affordable == closet.end()) return std::nullopt;
        const StudyClosetItemModel bought = *affordable;
        EXPECT_TRUE(Await(Client<StudyClosetService>().BuyItem(bought)));
        Closet();
        EXPECT_TRUE(Client<StudyClosetService>().HasItem(bought));
        return bought;
    }

    // What the next user of the device sees of the experiment: no mission done, no test level
    // passed, no lab report, and not the item the last user bought.
    void ExpectAFreshStart(const std::string& experimentId, const StudyClosetItemModel& bought) {
        auto missions = Await(Client<MissionService>().RetrieveMission(experimentId));
        ASSERT_TRUE(missions);
        EXPECT_TRUE(Completed(*missions).empty());
        auto levels = Await(Client<IExperimentQuestsSystem>().GetQuest(experimentId));
        ASSERT_TRUE(levels && !levels->empty());
        EXPECT_FALSE(levels->front().isCompleted);
        EXPECT_FALSE(Await(Client<RetrieveReportService>().HasReport(experimentId)));
        Closet();
        EXPECT_FALSE(Client<StudyClosetService>().HasItem(bought));
    }

    // The mission item types the server counts as completed for the signed-in user.
    static std::vector<std::string> Completed(const RetrieveMissionModel& missions) {
        std::vector<std::string> types;
        for (const auto& item : missions.Items)
            if (item.Completed) types.push_back(item.Type);
        return types;
    }
};

}  // namespace lab::testing
