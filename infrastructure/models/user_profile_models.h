// The user profile as every screen sees it, shared by both variants, and what it nests.
//
// It lives below the client layer because the data store's field `OfflineUserInfo` names it and
// the store is built before any client service. `UserProfileData`, `Teachers` and the profile's
// course row have no wire names of their own: they are written under their member names exactly as
// declared and read back in any case. `Schools` carries the server's wire names.
//
// The profile's course row is `lab::profile::Course`; `lab::Course` is the experiment's course
// record (experiment_model.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/serial/engine_codecs.h"
#include "engine/serial/json_model.h"

namespace lab {

struct Teachers {
    std::string subjectName;
    std::string name;
    std::string lastName;

    static void Describe(engine::Fields<Teachers>& f) {
        f.Field("subjectName", &Teachers::subjectName);
        f.Field("name", &Teachers::name);
        f.Field("lastName", &Teachers::lastName);
    }
};

namespace profile {

// No operation fills these rows yet; the list stays empty.
struct Course {
    std::string name;
    // Written as {"r", "g", "b", "a"}.
    engine::Color color;
    int experimentCompleted = 0;
    int totalExperiment = 0;
    int score = 0;

    static void Describe(engine::Fields<Course>& f) {
        f.Field("name", &Course::name);
        f.Field("color", &Course::color);
        f.Field("experimentCompleted", &Course::experimentCompleted);
        f.Field("totalExperiment", &Course::totalExperiment);
        f.Field("score", &Course::score);
    }
};

}  // namespace profile

// One school membership.
struct Schools {
    // The server's "_id"; `_Id` would be a reserved name in C++.
    std::string _id;
    std::string ExpiresAt;
    std::string Name;
    bool IsActive = false;
    std::string CreatedAt;
    std::string UpdatedAt;
    int V = 0;
    std::string Id;

    static void Describe(engine::Fields<Schools>& f) {
        f.Field("_id", &Schools::_id);
        f.Field("expiresAt", &Schools::ExpiresAt);
        f.Field("name", &Schools::Name);
        f.Field("isActive", &Schools::IsActive);
        f.Field("createdAt", &Schools::CreatedAt);
        f.Field("updatedAt", &Schools::UpdatedAt);
        f.Field("__v", &Schools::V);
        f.Field("id", &Schools::Id);
    }
};

struct UserProfileData {
    std::string Id;
    std::string name;
    std::string lastName;
    std::string schoolName;
    std::string degree;
    std::vector<std::string> degrees;
    std::string referralCode;
    std::string city;
    bool isMale = false;
    std::vector<Teachers> teachers;
    std::vector<profile::Course> courses;
    int totalCoin = 0;
    int totalPurchasedCoins = 0;
    int totalSpentCoins = 0;
    int totalDiamond = 0;
    std::string SchoolId;
    std::string avatarId;
    // A Persian-calendar date text.
    std::string birthDate;
    // World key to access.
    std::map<std::string, bool> WorldAccess;
    int countReferralCode = 0;
    int referralCoin = 0;
    std::vector<lab::Schools> Schools;

    static void Describe(engine::Fields<UserProfileData>& f) {
        f.Field("Id", &UserProfileData::Id);
        f.Field("name", &UserProfileData::name);
        f.Field("lastName", &UserProfileData::lastName);
        f.Field("schoolName", &UserProfileData::schoolName);
        f.Field("degree", &UserProfileData::degree);
        f.Field("degrees", &UserProfileData::degrees);
        f.Field("referralCode", &UserProfileData::referralCode);
        f.Field("city", &UserProfileData::city);
        f.Field("isMale", &UserProfileData::isMale);
        f.Field("teachers", &UserProfileData::teachers);
        f.Field("courses", &UserProfileData::courses);
        f.Field("totalCoin", &UserProfileData::totalCoin);
        f.Field("totalPurchasedCoins", &UserProfileData::totalPurchasedCoins);
        f.Field("totalSpentCoins", &UserProfileData::totalSpentCoins);
        f.Field("totalDiamond", &UserProfileData::totalDiamond);
        f.Field("SchoolId", &UserProfileData::SchoolId);
        f.Field("avatarId", &UserProfileData::avatarId);
        f.Field("birthDate", &UserProfileData::birthDate);
        f.Field("WorldAccess", &UserProfileData::WorldAccess);
        f.Field("countReferralCode", &UserProfileData::countReferralCode);
        f.Field("referralCoin", &UserProfileData::referralCoin);
        f.Field("Schools", &UserProfileData::Schools);
    }
};

}  // namespace lab
