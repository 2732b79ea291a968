#include "standin/experiment_catalog.h"

#include <utility>
#include <vector>

#include "standin/stand_in_store.h"
#include "standin/world_routes.h"

namespace standin {
namespace {

struct QuestionSeed {
    const char* text;
    std::vector<const char*> options;
    const char* right;
};

struct ExperimentSeed {
    const char* id;
    const char* slug;
    const char* title;
    const char* description;
    const char* courseId;
    const char* courseName;
    std::vector<std::vector<QuestionSeed>> levels;
};

nlohmann::json Questions(const std::string& prefix, const std::vector<QuestionSeed>& seeds) {
    nlohmann::json questions = nlohmann::json::array();
    int order = 1;
    for (const QuestionSeed& seed : seeds) {
        questions.push_back({{"_id", prefix + "-q" + std::to_string(order)},
                             {"question_text", seed.text},
                             {"options", seed.options},
                             {"correct_answer", seed.right},
                             {"order", order},
                             {"points", 1},
                             {"isActive", true}});
        ++order;
    }
    return questions;
}

nlohmann::json Entry(const ExperimentSeed& seed) {
    const std::string id = seed.id;
    const nlohmann::json missions = {
        {{"type", "3d"}, {"coin", 30}, {"diamond", 1}, {"time", 300}},
        {{"type", "ar"}, {"coin", 40}, {"diamond", 2}, {"time", 300}},
        {{"type", "cube"}, {"coin", 50}, {"diamond", 3}, {"time", 420}},
    };
    nlohmann::json tests = nlohmann::json::array();
    nlohmann::json testRewards = nlohmann::json::array();
    for (std::size_t i = 0; i < seed.levels.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        const std::string testId = id + "-test-" + std::to_string(level);
        const int coin = 10 + 10 * level;
        const int time = 60 + 60 * level;
        tests.push_back({{"_id", testId},
                         {"level", level},
                         {"time", time},
                         {"diamond", level},
                         {"coin", coin},
                         {"questions", Questions(testId, seed.levels[i])}});
        testRewards.push_back({{"level", level}, {"coin", coin}, {"diamond", level}, {"time", time}});
    }
    nlohmann::json missionRewards = nlohmann::json::array();
    for (const auto& mission : missions)
        missionRewards.push_back(
            {{"type", mission["type"]}, {"coin", mission["coin"]}, {"time", mission["time"]}});

    const nlohmann::json record = {
        {"_id", id},
        {"slug", seed.slug},
        {"courseId", seed.courseId},
        {"currentVersion", 1},
        {"isPublished", true},
        {"isActive", true},
        {"preview_image", "/pictures/experiment.png"},
        {"course",
         {{"_id", seed.courseId},
          {"name", seed.courseName},
          {"icon", "/pictures/course.png"},
          {"description", "درس‌های " + std::string(seed.courseName)},
          {"order", 1},
          {"isActive", true}}},
        {"currentVersionData",
         {{"_id", id + "-v1"},
          {"experimentId", id},
          {"version", 1},
          {"title", seed.title},
          {"description", seed.description},
          {"longDescription", std::string(seed.description) +
                                  " در این آزمایش گام به گام پیش می‌روی."},
          {"video", ""},
          {"missionDiamond", 6},
          {"images", {"/pictures/experiment.png"}},
          {"changeLog", "نسخه‌ی نخست"},
          {"isActive", true},
          {"createdAt", "2024-09-01T08:30:00.000Z"},
          {"updatedAt", "2024-10-12T14:05:00.000Z"}}},
        {"versions", nlohmann::json::array({{{"version", 1}, {"label", "نخست"}}})},
        {"rewards",
         {{"missions", missionRewards},
          {"tests", testRewards},
          {"report",
           {{"coin", 5}, {"teacherCoin", 10}, {"teacherDiamond", 2}, {"description", "پاداش گزارش کار"}}}}},
        {"createdAt", "2024-09-01T08:30:00.000Z"},
        {"updatedAt", "2024-10-12T14:05:00.000Z"},
    };
    const nlohmann::json report = {
        {"coin", 5},
        {"questions",
         {{{"id", id + "-r1"}, {"question_text", "هدف این آزمایش را با کلمات خودت بنویس."}},
          {{"id", id + "-r2"}, {"question_text", "در طول آزمایش چه دیدی؟"}},
          {{"id", id + "-r3"},
           {"question_text", "از این آزمایش چه نتیجه‌ای گرفتی؟"}}}},
    };
    return {{"record", record}, {"missions", missions}, {"tests", tests}, {"report", report}};
}

std::vector<ExperimentSeed> Seeds() {
    // The experiments of the road map (course_routes.h), under the same ids.
    return {
        {"A",
         "force-gauge",
         "نیروسنج",
         "اندازه‌گیری نیرو با فنر",
         "course-physics",
         "فیزیک",
         {{{"یکای نیرو در دستگاه SI چیست؟", {"ژول", "وات", "نیوتن", "پاسکال"}, "نیوتن"},
           {"نیروسنج با کدام بخش خود نیرو را نشان می‌دهد؟",
            {"فنر", "قلاب", "بدنه"},
            "فنر"},
           {"اگر نیروی وارد بر فنر دو برابر شود، کشیدگی آن چه "
            "می‌شود؟",
            {"نصف می‌شود", "دو برابر می‌شود", "تغییری نمی‌کند"},
            "دو برابر می‌شود"}},
          {{"وزن جسم ۳ کیلوگرمی روی زمین تقریبا چند نیوتن است؟", {"۳", "۱۰", "۳۰", "۳۰۰"}, "۳۰"},
           {"کدام کمیت برداری است؟", {"جرم", "زمان", "نیرو", "دما"}, "نیرو"},
           {"نیروسنج را پیش از اندازه‌گیری چه باید کرد؟",
            {"صفر کرد", "گرم کرد", "خیس کرد"},
            "صفر کرد"}},
          {{"جرم جسم روی ماه نسبت به زمین چه می‌شود؟",
            {"کم می‌شود", "زیاد می‌شود", "تغییری نمی‌کند"},
            "تغییری نمی‌کند"},
           {"وزن جسم روی ماه نسبت به زمین چه می‌شود؟",
            {"کم می‌شود", "زیاد می‌شود", "تغییری نمی‌کند"},
            "کم می‌شود"}}}},
        {"B",
         "friction",
         "اصطکاک",
         "اصطکاک روی سطح‌های گوناگون",
         "course-physics",
         "فیزیک",
         {{{"نیروی اصطکاک در کدام جهت است؟",
            {"هم‌جهت با حرکت", "خلاف جهت حرکت", "عمود بر حرکت"},
            "خلاف جهت حرکت"},
           {"روی کدام سطح اصطکاک بیشتر است؟", {"یخ", "شیشه", "سنباده"}, "سنباده"}},
          {{"روغن‌کاری اصطکاک را چه می‌کند؟",
            {"کم می‌کند", "زیاد می‌کند", "تغییری نمی‌دهد"},
            "کم می‌کند"},
           {"بدون اصطکاک راه رفتن چگونه است؟",
            {"آسان‌تر", "ناممکن", "بی‌تفاوت"},
            "ناممکن"}}}},
        {"C",
         "solutions",
         "محلول‌ها",
         "ساختن محلول و سنجش غلظت",
         "course-chemistry",
         "شیمی",
         {{{"در محلول آب نمک، حلال کدام است؟", {"آب", "نمک"}, "آب"},
           {"با افزودن حل‌شونده‌ی بیشتر، غلظت چه می‌شود؟",
            {"بیشتر", "کمتر", "ثابت"},
            "بیشتر"}}}},
        {"D",
         "microscope",
         "میکروسکوپ",
         "دیدن یاخته زیر میکروسکوپ",
         "course-biology",
         "زیست‌شناسی",
         {{{"واحد ساختار بدن جانداران چیست؟", {"یاخته", "بافت", "اندام"}, "یاخته"},
           {"کدام بخش میکروسکوپ تصویر را بزرگ می‌کند؟",
            {"عدسی", "پایه", "آینه"},
            "عدسی"}}}},
        // The experiments of the consumer worlds (world_routes.h).
        {NewtonExperimentId,
         "newton-second-law",
         "قانون دوم نیوتن",
         "رابطه‌ی نیرو، جرم و شتاب",
         "course-physics",
         "فیزیک",
         {{{"اگر نیرو دو برابر شود و جرم ثابت بماند، شتاب چه "
            "می‌شود؟",
            {"نصف", "دو برابر", "ثابت"},
            "دو برابر"},
           {"یکای شتاب چیست؟", {"متر بر ثانیه", "متر بر مجذور ثانیه", "نیوتن"}, "متر بر مجذور ثانیه"}},
          {{"نیروی ۱۰ نیوتنی به جسم ۲ کیلوگرمی چه شتابی می‌دهد؟",
            {"۲", "۵", "۲۰"},
            "۵"}}}},
        {PendulumExperimentId,
         "pendulum",
         "آونگ ساده",
         "دوره‌ی تناوب آونگ",
         "course-physics",
         "فیزیک",
         {{{"با بلندتر شدن نخ آونگ، دوره‌ی تناوب چه می‌شود؟",
            {"بیشتر", "کمتر", "ثابت"},
            "بیشتر"},
           {"جرم وزنه بر دوره‌ی تناوب آونگ ساده چه اثری دارد؟",
            {"زیاد می‌کند", "کم می‌کند", "اثری ندارد"},
            "اثری ندارد"}}}},
        {AcidBaseExperimentId,
         "acid-base",
         "اسید و باز",
         "شناساگرها و رنگ محلول‌ها",
         "course-chemistry",
         "شیمی",
         {{{"کاغذ تورنسل در اسید چه رنگی می‌شود؟",
            {"قرمز", "آبی", "سبز"},
            "قرمز"},
           {"pH آب خالص چند است؟", {"۱", "۷", "۱۴"}, "۷"}}}},
        {SchoolLensExperimentId,
         "school-lens",
         "عدسی همگرا",
         "تصویر شمع روی پرده",
         "course-physics",
         "فیزیک",
         {{{"عدسی همگرا پرتوهای موازی را کجا جمع می‌کند؟",
            {"کانون", "مرکز", "لبه"},
            "کانون"}}}},
    };
}

}  // namespace

nlohmann::json DefaultExperiments() {
    nlohmann::json experiments = nlohmann::json::object();
    for (const ExperimentSeed& seed : Seeds()) experiments[seed.id] = Entry(seed);
    return experiments;
}

std::optional<nlohmann::json> FindExperiment(const StandInStore& store, std::string_view id) {
    if (store.Count(ExperimentsTable) > 0) return store.GetJson(ExperimentsTable, id);
    static const nlohmann::json defaults = DefaultExperiments();
    const auto found = defaults.find(std::string(id));
    if (found == defaults.end()) return std::nullopt;
    return *found;
}

void NamePicturesOnHost(nlohmann::json& value, std::string_view host) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.starts_with("/pictures/")) value = "http://" + std::string(host) + text;
        return;
    }
    if (value.is_structured()) {
        for (auto& member : value) NamePicturesOnHost(member, host);
    }
}

std::string UserKey(std::string_view user, std::string_view experimentId) {
    return std::string(user) + "|" + std::string(experimentId);
}

std::string UserKey(std::string_view user, std::string_view experimentId, std::string_view part) {
    return UserKey(user, experimentId) + "|" + std::string(part);
}

}  // namespace standin
