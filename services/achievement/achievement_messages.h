// The requests of badges and records, and the records reply. The badge replies are the offline
// copies' own models (infrastructure/models/achievement_models.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/models/achievement_models.h"

namespace lab {

// kPath is public because the service also names it in the exception thrown when no answer comes.
class FetchAchievementRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/badges";
    FetchAchievementRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

class GetMyAchievementRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/badges/my-badges";
    GetMyAchievementRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

// Carries no student id or filter, so GetUserRecords itself finds the student's records by
// comparing ids in the reply.
class GetAllRecordRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/user-records";
    GetAllRecordRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

namespace get_all_recoards {

struct Metadata {
    std::string ExperimentName;
    std::string ReportId;
    // Optional, so that a missing level can be told from level 0.
    std::optional<int> TestLevel;

    // The strings are the reply's JSON keys: a member can be renamed freely, but a changed key no
    // longer matches what the server sends.
    static void Describe(engine::Fields<Metadata>& f) {
        f.Field("experimentName", &Metadata::ExperimentName);
        f.Field("reportId", &Metadata::ReportId);
        f.Field("testLevel", &Metadata::TestLevel);
    }
};

// The holder of a record.
struct User {
    // Not used to decide whose record it is; the service compares Record::UserId.
    std::string Id;
    std::string FirstName;
    std::string LastName;
    std::string PhoneNumber;

    static void Describe(engine::Fields<User>& f) {
        f.Field("id", &User::Id);
        f.Field("firstName", &User::FirstName);
        f.Field("lastName", &User::LastName);
        f.Field("phoneNumber", &User::PhoneNumber);
    }
};

// Date-times keep the server's text.
struct Record {
    std::string Id;
    std::string UserId;
    std::string CourseName;
    std::string RecordType;
    std::string Period;
    // A null value stays distinct from 0; GetUserRecords shows it as empty text when the record
    // has a holder.
    std::optional<int> Value;
    std::optional<std::string> AchievedAt;
    std::string PeriodStart;
    std::string PeriodEnd;
    // Not the source of UserRecordModel::isActive, which the service works out by comparing UserId
    // with the asking student's id.
    bool IsActive = false;
    // GetUserRecords goes by the presence of User, not by this flag.
    bool HasHolder = false;
    // The type is written with its namespace because the member takes over the same name inside
    // this struct.
    get_all_recoards::Metadata Metadata;
    // Absent when nobody holds the record.
    std::optional<get_all_recoards::User> User;
    std::string BadgeId;
    std::string DisplayName;
    std::string Description;
    std::string ImageUrl;

    static void Describe(engine::Fields<Record>& f) {
        f.Field("id", &Record::Id);
        f.Field("userId", &Record::UserId);
        f.Field("courseName", &Record::CourseName);
        f.Field("recordType", &Record::RecordType);
        f.Field("period", &Record::Period);
        f.Field("value", &Record::Value);
        f.Field("achievedAt", &Record::AchievedAt);
        f.Field("periodStart", &Record::PeriodStart);
        f.Field("periodEnd", &Record::PeriodEnd);
        f.Field("isActive", &Record::IsActive);
        f.Field("hasHolder", &Record::HasHolder);
        f.Field("metadata", &Record::Metadata);
        f.Field("user", &Record::User);
        f.Field("badgeId", &Record::BadgeId);
        f.Field("displayName", &Record::DisplayName);
        f.Field("description", &Record::Description);
        f.Field("imageUrl", &Record::ImageUrl);
    }
};

struct AllRecords {
    // Stays empty when the reply carries no list, as with an error body that holds only a message.
    std::vector<Record> Records;
    // The service sizes its result by the list itself and does not read this count.
    int Total = 0;

    static void Describe(engine::Fields<AllRecords>& f) {
        f.Field("records", &AllRecords::Records);
        f.Field("total", &AllRecords::Total);
    }
};

}  // namespace get_all_recoards

}  // namespace lab
