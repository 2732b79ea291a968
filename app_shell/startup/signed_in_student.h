// For tests of the start-up and of the screens after it: a student who signed in on this device
// earlier. The stand-in holds a live session for the seeded account of the variant, and the app's
// data folder holds its tokens and the rest the sign-in stores, as the next start reads them.
#pragma once

#include <chrono>
#include <string>

#include "engine/device/system_info.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/register_data_fields.h"
#include "standin/account_routes.h"
#include "standin/stand_in_server.h"

namespace lab::testing {

struct SignedInStudent {
    bool school = true;
    std::string accessToken = "AT-stored";
    std::string refreshToken = "RT-stored";
    // IsUserRegisterCompleted as the sign-in left it.
    int registered = 1;
    std::string userId;

    std::string Subject() const { return school ? "u-school-1" : "u-consumer-1"; }
    std::string Degree() const { return school ? "هفتم" : "هشتم"; }

    void Put(standin::StandInServer& server) const {
        server.AddToken(accessToken, Subject());
        const auto expires = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(24))
                                 .count();
        server.Store().PutJson(standin::SessionsTable, refreshToken,
                               {{"subject", Subject()},
                                {"deviceUuid", engine::SystemInfo::deviceUniqueIdentifier()},
                                {"accessToken", accessToken},
                                {"expiresAt", expires}});
        DataManager store(RegisterDataFields().GetData());
        store.SetValue<lab::RefreshToken>(refreshToken);
        store.SetValue<lab::AccessToken>(accessToken);
        store.SetValue<IsUserRegisterCompleted>(registered);
        store.SetValue<UserId>(userId);
        store.SetValue<lab::Degree>(Degree());
    }
};

// A value as the app's data folder holds it now.
template <class TField>
auto StoredValue() {
    DataManager store(RegisterDataFields().GetData());
    return store.GetValue<TField>().Value;
}

}  // namespace lab::testing
