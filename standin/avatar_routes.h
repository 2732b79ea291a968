// Avatars.
//
//   GET  "/avatar?gender=male|female" (bearer): [{"id","gender","imageUrl"}] of that gender; any
//        other gender has none.
//   POST "/avatar" (bearer) {"avatarId"}: 200 {"success":true} and the choice is kept per user in
//        the table "chosenAvatars"; 404 for an unknown avatar, 400 without an id.
#pragma once

namespace standin {

class StandInServer;

inline constexpr const char* ChosenAvatarsTable = "chosenAvatars";

void RegisterAvatarRoutes(StandInServer& server);

}  // namespace standin
