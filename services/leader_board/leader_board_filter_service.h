// The two filter lists of the leader-board page: one class filter per course, and the type
// filters (overall, city, school) of the built-in text asset "typeFilters".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct BaseLeaderBoardFilterModel {
    int Id = 0;

    virtual ~BaseLeaderBoardFilterModel() = default;

  protected:
    BaseLeaderBoardFilterModel() = default;
    BaseLeaderBoardFilterModel(const BaseLeaderBoardFilterModel&) = default;
    BaseLeaderBoardFilterModel& operator=(const BaseLeaderBoardFilterModel&) = default;
};

struct ClassLeaderBoardFilterModel : BaseLeaderBoardFilterModel {
    // A course id, or "all"; stands in for the base's number.
    std::string Id;
    // Shown in the class drop-down.
    std::string Name;

    ClassLeaderBoardFilterModel() = default;
    ClassLeaderBoardFilterModel(std::string id, std::string name)
        : Id(std::move(id)), Name(std::move(name)) {}
};

struct LeaderBoardTypeFilterModel : BaseLeaderBoardFilterModel {
    // The label of the type drop-down; the page ranks by city for "شهر", overall for "کلی" and
    // by school for any other.
    std::string Name;

    LeaderBoardTypeFilterModel() = default;
    explicit LeaderBoardTypeFilterModel(std::string name) : Name(std::move(name)) {}

    static void Describe(engine::Fields<LeaderBoardTypeFilterModel>& f) {
        f.Field("Id", static_cast<int LeaderBoardTypeFilterModel::*>(&LeaderBoardTypeFilterModel::Id));
        f.Field("Name", &LeaderBoardTypeFilterModel::Name);
    }
};

// The root of the "typeFilters" text.
struct TypeFilterDeserializer {
    std::vector<LeaderBoardTypeFilterModel> types;

    static void Describe(engine::Fields<TypeFilterDeserializer>& f) {
        f.Field("types", &TypeFilterDeserializer::types);
    }
};

class LeaderBoardFilterService : public Service {
  public:
    // The entry for all courses ("all", "همه") first, then one per course in the course order.
    virtual engine::Task<std::vector<ClassLeaderBoardFilterModel>> GetClassesFilters() = 0;
    // The same list every time, as read when the service was built.
    virtual const std::vector<LeaderBoardTypeFilterModel>& GetTypesFilters() = 0;
};

}  // namespace lab
