/*
 * Table-driven tests for reading and writing models as JSON, ending with bodies made to strain the
 * reader. Each model lists its wire names in a static Describe, and JsonModel uses that list for
 * matching members, for error paths and for the order of output. The read tests parse a small body
 * and compare fields with defaults chosen to show whether a member was touched; the write tests
 * compare exact text. The last group covers depth, size, member count and copying of deeply nested
 * values.
 */
#include "engine/serial/json_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

// Other is 7 and not 2, so a position in the list of names cannot pass for the numeric value.
enum class Gender { Male = 0, Female = 1, Other = 7 };

// The names listed here are accepted as text in any case. Writing still uses the number:
// Gender::Female comes out as 1.
void Describe(EnumValues<Gender>& e) {
    e.Value("Male", Gender::Male);
    e.Value("Female", Gender::Female);
    e.Value("Other", Gender::Other);
}

// No names listed: read and written as integers only.
enum class Level { Low = 1, High = 2 };

// The defaulted comparison lets whole lists be compared at once. Both strings start empty, so an
// entry read from {} equals {"", ""}.
struct Teacher {
    std::string subjectName;
    std::string name;
    bool operator==(const Teacher&) const = default;

    static void Describe(Fields<Teacher>& f) {
        f.Field("subjectName", &Teacher::subjectName);
        f.Field("name", &Teacher::name);
    }
};

// Several members start with a value that differs from zero or empty, such as "unset", 5 and true.
// A kept default can then be told from a member that the reader cleared.
struct Profile {
    std::string Id;
    std::string name = "unset";
    int totalCoin = 5;
    bool isMale = true;
    float ratio = 0.5f;
    double balance = 0;
    std::int64_t big = 0;
    unsigned small = 0;
    Gender gender = Gender::Other;
    Level level = Level::Low;
    // Starts with one entry, so a list that was replaced, one that was appended to and one that
    // was left alone give different results.
    std::vector<Teacher> teachers = {Teacher{"default", "teacher"}};
    std::vector<std::vector<int>> grid;
    Json ConfigData;
    std::optional<int> avatarId;
    // Starts non-null with both strings filled. A null in the body has something to clear, and a
    // reader that reused this object would leave "m" behind in subjectName.
    std::shared_ptr<Teacher> mentor = std::make_shared<Teacher>(Teacher{"m", "n"});
    std::map<std::string, bool> WorldAccess;

    // The text is the name on the wire and need not follow the C++ naming; its spelling is the one
    // that error paths and output use.
    static void Describe(Fields<Profile>& f) {
        f.Field("Id", &Profile::Id);
        f.Field("name", &Profile::name);
        f.Field("totalCoin", &Profile::totalCoin);
        f.Field("isMale", &Profile::isMale);
        f.Field("ratio", &Profile::ratio);
        f.Field("balance", &Profile::balance);
        f.Field("big", &Profile::big);
        f.Field("small", &Profile::small);
        f.Field("gender", &Profile::gender);
        f.Field("level", &Profile::level);
        f.Field("teachers", &Profile::teachers);
        f.Field("grid", &Profile::grid);
        f.Field("ConfigData", &Profile::ConfigData);
        f.Field("avatarId", &Profile::avatarId);
        f.Field("mentor", &Profile::mentor);
        f.Field("WorldAccess", &Profile::WorldAccess);
    }
};

// `check` receives the parsed profile and holds the expectations; `reason` is printed with a
// failure, so it describes the rule under test.
struct ReadCase {
    const char* reason;
    const char* body;
    std::function<void(const Profile&)> check;
};

TEST(JsonModelRead, TableOfCases) {
    const std::vector<ReadCase> cases = {
        {"exact name", R"({"Id":"a1"})", [](const Profile& p) { EXPECT_EQ(p.Id, "a1"); }},
        {"name in another case", R"({"id":"a2","NAME":"Sara","TotalCoin":9})",
         [](const Profile& p) {
             // The body spells these names id, NAME and TotalCoin. None of them matches exactly,
             // so each is found by the comparison that ignores case.
             EXPECT_EQ(p.Id, "a2");
             EXPECT_EQ(p.name, "Sara");
             EXPECT_EQ(p.totalCoin, 9);
         }},
        {"exact name wins over a case variant wherever it stands",
         R"({"ID":"wrong","Id":"right","id":"wrong"})", [](const Profile& p) { EXPECT_EQ(p.Id, "right"); }},
        {"absent members keep the constructed defaults", R"({})",
         [](const Profile& p) {
             EXPECT_EQ(p.name, "unset");
             EXPECT_EQ(p.totalCoin, 5);
             EXPECT_TRUE(p.isMale);
             EXPECT_EQ(p.gender, Gender::Other);
             // The default entry survives because the body has no teachers member at all; an empty
             // list in the body would replace it.
             EXPECT_EQ(p.teachers, (std::vector<Teacher>{{"default", "teacher"}}));
             ASSERT_NE(p.mentor, nullptr);
         }},
        {"null scalars and lists keep the defaults",
         R"({"name":null,"totalCoin":null,"isMale":null,"gender":null,"teachers":null,"ratio":null})",
         [](const Profile& p) {
             EXPECT_EQ(p.name, "unset");
             EXPECT_EQ(p.totalCoin, 5);
             EXPECT_TRUE(p.isMale);
             EXPECT_EQ(p.gender, Gender::Other);
             // One entry is the default list. Reading null as an empty list would give 0 here.
             EXPECT_EQ(p.teachers.size(), 1u);
             EXPECT_FLOAT_EQ(p.ratio, 0.5f);
         }},
        {"null makes nullable members null", R"({"mentor":null,"avatarId":null,"ConfigData":null})",
         [](const Profile& p) {
             // The same null that leaves a scalar alone is a value for these types. The
             // constructed mentor is non-null, so the null seen here must come from the body.
             EXPECT_EQ(p.mentor, nullptr);
             EXPECT_FALSE(p.avatarId.has_value());
             EXPECT_TRUE(p.ConfigData.is_null());
         }},
        {"unknown members are ignored", R"({"unknown":{"deep":[1,2]},"Id":"x"})",
         [](const Profile& p) { EXPECT_EQ(p.Id, "x"); }},
        {"integer from numeric text and from an integral float",
         R"({"totalCoin":"42","big":3.0,"small":"7"})",
         [](const Profile& p) {
             EXPECT_EQ(p.totalCoin, 42);
             // 3.0 has no fraction and is taken as 3, while 3.5 for an integer is an error in the
             // table of mismatches.
             EXPECT_EQ(p.big, 3);
             EXPECT_EQ(p.small, 7u);
         }},
        {"64-bit integers keep every digit", R"({"big":9007199254740993})",
         [](const Profile& p) { EXPECT_EQ(p.big, 9007199254740993LL); }},
        {"bool from text in any case", R"({"isMale":"False"})",
         [](const Profile& p) { EXPECT_FALSE(p.isMale); }},
        {"floats from numbers and numeric text", R"({"ratio":"1.25","balance":12})",
         [](const Profile& p) {
             EXPECT_FLOAT_EQ(p.ratio, 1.25f);
             EXPECT_DOUBLE_EQ(p.balance, 12.0);
         }},
        {"text from numbers and bools", R"({"Id":12,"name":true})",
         [](const Profile& p) {
             // The number 12 and the bool true become the text a JSON writer would print for them.
             EXPECT_EQ(p.Id, "12");
             EXPECT_EQ(p.name, "true");
         }},
        {"enum by number", R"({"gender":1,"level":2})",
         [](const Profile& p) {
             EXPECT_EQ(p.gender, Gender::Female);
             EXPECT_EQ(p.level, Level::High);
         }},
        {"enum by member name in any case", R"({"gender":"male"})",
         [](const Profile& p) { EXPECT_EQ(p.gender, Gender::Male); }},
        {"enum by numeric text", R"({"gender":"7","level":"1"})",
         [](const Profile& p) {
             // "7" is not one of the listed names, so the text is read as a number. Level lists no
             // names, which leaves the number as its only form.
             EXPECT_EQ(p.gender, Gender::Other);
             EXPECT_EQ(p.level, Level::Low);
         }},
        {"lists replace the default and nest",
         R"({"teachers":[{"subjectName":"physics","NAME":"Reza"},{}],"grid":[[1,2],[],[3]]})",
         [](const Profile& p) {
             // The second entry is {}, which gives a Teacher with empty strings. The default entry
             // is gone, so the list was replaced and not extended.
             EXPECT_EQ(p.teachers, (std::vector<Teacher>{{"physics", "Reza"}, {"", ""}}));
             EXPECT_EQ(p.grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
         }},
        {"raw JSON member keeps any value as is", R"({"ConfigData":{"b":[1,{"c":null}],"a":"x"}})",
         [](const Profile& p) { EXPECT_EQ(p.ConfigData.dump(), R"({"b":[1,{"c":null}],"a":"x"})"); }},
        {"nested nullable model is built fresh", R"({"mentor":{"name":"Ali"}})",
         [](const Profile& p) {
             // ASSERT leaves only this lambda, which is enough to keep the next line from
             // dereferencing null.
             ASSERT_NE(p.mentor, nullptr);
             // subjectName is empty and not "m": the object is built anew and is not read over the
             // mentor from the constructor.
             EXPECT_EQ(*p.mentor, (Teacher{"", "Ali"}));
         }},
        {"optional scalar", R"({"avatarId":"3"})", [](const Profile& p) { EXPECT_EQ(p.avatarId, 3); }},
        {"map of text to bool", R"({"WorldAccess":{"w1":true,"w2":"false"}})",
         [](const Profile& p) {
             // Map values go through the same bool reading as a plain member, so the text "false"
             // is accepted here too.
             EXPECT_EQ(p.WorldAccess, (std::map<std::string, bool>{{"w1", true}, {"w2", false}}));
         }},
        {"Persian text is kept byte for byte", R"({"name":"سارا \u0645"})",
         [](const Profile& p) { EXPECT_EQ(p.name, "سارا م"); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.reason);
        Profile p;
        try {
            // A failed parse is recorded and the loop goes on with the next case. Without the
            // continue, `check` would run on a default profile and add misleading failures.
            p = JsonModel::Parse<Profile>(c.body);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        c.check(p);
    }
}

// `path` is the expected place of the error in wire names with list indices, and is empty when the
// body as a whole has the wrong kind.
struct ErrorCase {
    const char* reason;
    const char* body;
    const char* path;
    const char* message;
};

// Each body breaks one rule, and path and reason are compared separately. In
// {"teachers":[{},{"name":[1]}]} entry 0 is fine and the name of entry 1 is a list, hence
// teachers[1].name. 3000000000 is beyond the 2147483647 that a 32-bit int can hold. TEACHERS in a
// body is reported as teachers, the declared spelling.
TEST(JsonModelRead, MismatchesNameTheMemberPath) {
    const std::vector<ErrorCase> cases = {
        {"object where a list is expected", R"({"teachers":{}})", "teachers",
         "expected a list, got an object"},
        {"list where text is expected, inside a list", R"({"teachers":[{},{"name":[1]}]})",
         "teachers[1].name", "expected text, got a list"},
        {"nested lists", R"({"grid":[[1],[2,{}]]})", "grid[1][1]", "expected an integer, got an object"},
        {"scalar where an object is expected", R"({"mentor":"Ali"})", "mentor",
         "expected an object, got text"},
        {"matched case-insensitively, reported under the wire name", R"({"TEACHERS":[[]]})", "teachers[0]",
         "expected an object, got a list"},
        {"fraction for an integer", R"({"totalCoin":3.5})", "totalCoin", "a fraction is not an integer"},
        {"text that is not a number", R"({"totalCoin":"12abc"})", "totalCoin", "text is not an integer"},
        {"integer out of range", R"({"totalCoin":3000000000})", "totalCoin", "the number is out of range"},
        {"negative for an unsigned", R"({"small":-1})", "small", "the number is out of range"},
        {"text that is not a bool", R"({"isMale":"yes"})", "isMale", "text is not a bool"},
        {"number for a bool", R"({"isMale":1})", "isMale", "expected a bool, got a number"},
        {"unknown enum member", R"({"gender":"robot"})", "gender", "unknown enumeration member"},
        {"map value of the wrong kind", R"({"WorldAccess":{"w1":[]}})", "WorldAccess.w1",
         "expected a bool, got a list"},
        {"whole body of the wrong kind", R"([{"Id":"1"}])", "", "expected an object, got a list"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            JsonModel::Parse<Profile>(c.body);
            // Reached only when Parse returns. It throws nothing itself, so the handler below
            // cannot mistake it for the expected error.
            ADD_FAILURE() << "no error for " << c.body;
        } catch (const JsonParseError& e) {
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.reason(), c.message);
        }
    }
}

TEST(JsonModelRead, ErrorTextNamesPathAndInvalidTextIsAParseError) {
    try {
        JsonModel::Parse<Profile>(R"({"teachers":[{"name":{}}]})");
        FAIL();
    } catch (const JsonParseError& e) {
        // what() joins a fixed opening, the path and the reason; the two parts are also available
        // separately through path() and reason().
        EXPECT_STREQ(e.what(), "JSON parse error at teachers[0].name: expected text, got an object");
    }
    // Text that stops in the middle, empty text and bytes that are not UTF-8 arrive as the same
    // exception type as a wrong member, so a caller needs one handler for all of them.
    EXPECT_THROW(JsonModel::Parse<Profile>("{\"Id\":"), JsonParseError);
    EXPECT_THROW(JsonModel::Parse<Profile>(""), JsonParseError);
    // The byte 0xff occurs nowhere in UTF-8. The hex escape ends at the backslash that follows it,
    // so the closing quote of the JSON string is kept.
    EXPECT_THROW(JsonModel::Parse<Profile>("{\"name\":\"\xff\"}"), JsonParseError) << "invalid UTF-8";
}

TEST(JsonModelRead, WholeBodiesOfAnyShape) {
    // The top level may be a list: Parse takes the type to read and does not need a described
    // model there.
    auto teachers = JsonModel::Parse<std::vector<Teacher>>(R"([{"name":"a"},{"name":"b"}])");
    EXPECT_EQ(teachers, (std::vector<Teacher>{{"", "a"}, {"", "b"}}));
    EXPECT_THROW(JsonModel::Parse<std::vector<Teacher>>(R"({"name":"a"})"), JsonParseError);

    // A scalar body read as text: the referral check answers a bare bool or a quoted string.
    EXPECT_EQ(JsonModel::Parse<std::string>("true"), "true");
    // The quotes belong to the JSON and are dropped, while the bare true above turns into its four
    // letters. Objects and lists have no such text form and are refused.
    EXPECT_EQ(JsonModel::Parse<std::string>("\"ok\""), "ok");
    EXPECT_THROW(JsonModel::Parse<std::string>("{}"), JsonParseError);
    EXPECT_THROW(JsonModel::Parse<std::string>("[]"), JsonParseError);
}

TEST(JsonModelRead, StrictContextRejectsUnknownMembers) {
    JsonReadContext strict;
    strict.rejectUnknownMembers = true;
    Profile p;
    // Calls the codec directly in order to pass its own context. NAME is accepted because
    // strictness is about unknown members, and a case variant of a declared name is known.
    JsonCodec<Profile>::Read(Json::parse(R"({"NAME":"ok","teachers":[{"name":"a"}]})"), p, strict);
    EXPECT_EQ(p.name, "ok");
    try {
        JsonCodec<Profile>::Read(Json::parse(R"({"teachers":[{"nmae":"a"}]})"), p, strict);
        FAIL();
    } catch (const JsonParseError& e) {
        // The strict setting reaches the models inside lists, since the context travels down with
        // the read. The path uses the key from the body, as there is no declared name for it.
        EXPECT_EQ(e.path(), "teachers[0].nmae");
        EXPECT_EQ(e.reason(), "unknown field");
    }
}

// The member is StatusCode and the wire name statusCode, so reading "StatusCode" relies on
// matching without case and writing shows which spelling wins.
struct Reply {
    int StatusCode = 0;
    static void Describe(Fields<Reply>& f) { f.Field("statusCode", &Reply::StatusCode); }
};

// Comes first among the bases of QuestionReply, which moves Reply away from the start of the
// object.
struct Padding {
    double pad[3] = {};
};

// Base subobject not at offset 0: the base's fields must still land in the base.
struct QuestionReply : Padding, Reply {
    std::string question_text;
    std::string _id;
    int __v = 0;
    static void Describe(Fields<QuestionReply>& f) {
        f.Field("_id", &QuestionReply::_id);
        // The position of this call decides where the base's fields are written: after _id and
        // before question_text.
        f.Base<Reply>();
        f.Field("question_text", &QuestionReply::question_text);
        f.Field("__v", &QuestionReply::__v);
    }
};

TEST(JsonModelRead, BaseClassFieldsReadIntoTheBase) {
    auto reply =
        JsonModel::Parse<QuestionReply>(R"({"StatusCode":"404","__v":2,"_id":"q1","question_text":"?"})");
    // A read that took the start of QuestionReply for the start of Reply would write into the
    // padding and leave 0 here.
    EXPECT_EQ(reply.StatusCode, 404);
    EXPECT_EQ(reply.__v, 2);
    EXPECT_EQ(reply._id, "q1");
    EXPECT_EQ(JsonModel::Write(reply), R"({"_id":"q1","statusCode":404,"question_text":"?","__v":2})");
}

// Declared in an order that is not alphabetical, with Zeta before alpha, so sorted output would be
// noticed.
struct Ordered {
    std::string zeta = "z";
    int alpha = 1;
    Gender gender = Gender::Female;
    // Widened to double, this value prints as 0.10000000149011612. The expected 0.1 therefore
    // needs the float written with its own shortest digits.
    float ratio = 0.1f;
    std::shared_ptr<Teacher> mentor;
    std::optional<int> avatarId;
    std::vector<Teacher> teachers = {Teacher{"فیزیک", "رضا"}};
    // The keys stand as y, x, so the order inside a raw JSON member is compared as well.
    Json data = Json::parse(R"({"y":1,"x":[true]})");
    static void Describe(Fields<Ordered>& f) {
        f.Field("Zeta", &Ordered::zeta);
        f.Field("alpha", &Ordered::alpha);
        f.Field("gender", &Ordered::gender);
        f.Field("ratio", &Ordered::ratio);
        f.Field("mentor", &Ordered::mentor);
        f.Field("avatarId", &Ordered::avatarId);
        f.Field("teachers", &Ordered::teachers);
        f.Field("data", &Ordered::data);
    }
};

TEST(JsonModelWrite, DeclaredOrderWireNamesNullsAndUnescapedText) {
    EXPECT_EQ(JsonModel::Write(Ordered{}),
              R"({"Zeta":"z","alpha":1,"gender":1,"ratio":0.1,"mentor":null,"avatarId":null,)"
              R"("teachers":[{"subjectName":"فیزیک","name":"رضا"}],"data":{"y":1,"x":[true]}})");
}

TEST(JsonModelWrite, RoundTripKeepsEveryValue) {
    Profile p;
    p.Id = "u1";
    p.name = "سارا";
    // The magnitude is 2^53 + 1, which a double cannot hold; passing through one would change the
    // last digit.
    p.big = -9007199254740993LL;
    p.gender = Gender::Male;
    p.teachers = {{"شیمی", "Ali"}};
    p.grid = {{1}, {2, 3}};
    p.ConfigData = Json::parse(R"({"k":[1,"2"]})");
    p.avatarId = 4;
    // Differs from the constructed default, so the null has to be written and read back. If it
    // were omitted, `back` would have the default mentor.
    p.mentor = nullptr;
    p.WorldAccess = {{"w", true}};
    std::string text = JsonModel::Write(p);
    Profile back = JsonModel::Parse<Profile>(text);
    // Equal text after a second write covers the members that are not compared one by one below.
    EXPECT_EQ(JsonModel::Write(back), text);
    EXPECT_EQ(back.mentor, nullptr);
    EXPECT_EQ(back.big, p.big);
}

// The request queue stores a method as {"Method":"POST"} and must also read a bare "POST".
struct HttpMethodValue {
    std::string Method = "GET";
};

}  // namespace

// A specialisation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after it. It must also come before
// RequestCacheModel is read or written, since that use would otherwise instantiate the general
// codec.
template <>
struct JsonCodec<HttpMethodValue> {
    static void Read(const Json& j, HttpMethodValue& v, JsonReadContext& context) {
        // Null leaves the present value, "GET" on a new object.
        if (j.is_null()) return;
        if (j.is_string()) {
            v.Method = j.get<std::string>();
            return;
        }
        // A number, a bool or a list ends here. Only an object goes on, and one without Method
        // leaves the value unchanged.
        if (!j.is_object()) json_detail::ThrowMismatch("a method", j);
        if (const Json* method = json_detail::FindMember(j, "Method")) {
            // AtMember puts "Method" into the path of an error thrown inside it, so a list in that
            // place is reported as method.Method from the model above.
            json_detail::AtMember("Method",
                                  [&] { JsonCodec<std::string>::Read(*method, v.Method, context); });
        }
    }
    // Writes the object form whatever was read, so a bare "PUT" is stored as {"Method":"PUT"} the
    // next time.
    static void Write(const HttpMethodValue& v, Json& out) { out = Json{{"Method", v.Method}}; }
};

namespace {

// Lists `method` like any other field; the model needs no knowledge of the special form.
struct RequestCacheModel {
    std::string url;
    Json data;
    HttpMethodValue method;
    static void Describe(Fields<RequestCacheModel>& f) {
        f.Field("url", &RequestCacheModel::url);
        f.Field("data", &RequestCacheModel::data);
        f.Field("method", &RequestCacheModel::method);
    }
};

TEST(JsonModelCodec, AMemberTypeMayBringItsOwnWireForm) {
    auto stored =
        JsonModel::Parse<RequestCacheModel>(R"({"url":"/x","data":{"a":1},"method":{"Method":"POST"}})");
    auto bare = JsonModel::Parse<RequestCacheModel>(R"({"url":"/x","method":"PUT"})");
    EXPECT_EQ(stored.method.Method, "POST");
    EXPECT_EQ(bare.method.Method, "PUT");
    EXPECT_EQ(JsonModel::Write(stored), R"({"url":"/x","data":{"a":1},"method":{"Method":"POST"}})");
    try {
        JsonModel::Parse<RequestCacheModel>(R"({"method":{"method":[]}})");
        FAIL();
    } catch (const JsonParseError& e) {
        // The body spells the inner member "method", yet the path shows "Method", the spelling
        // given to AtMember.
        EXPECT_EQ(e.path(), "method.Method");
    }
}

// Bodies from outside, at sizes well past the limits: each ends in a parse error that names where, never
// what, and costs no more than one pass over the text.
TEST(JsonModelHostile, BodiesPastTheLimitsAreParseErrorsThatQuoteNothing) {
    const std::string secret = "SECRET-7431";
    const std::string deepList = std::string(100000, '[') + std::string(100000, ']');
    // The outer object is level 1 and takes 5 bytes up to its colon. The next 63 brackets reach
    // level 64 at byte 68, so byte 69 is the first one too deep.
    const std::string deepThenMember =
        "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + ",\"code\":\"" + secret + "\"}";
    std::string deepObject;
    // Each level adds 5 bytes, so the brace of level n stands at byte 5 * (n - 1) + 1; for level
    // 65 that is 321.
    for (int i = 0; i < 20000; ++i) deepObject += "{\"k\":";
    deepObject += "1" + std::string(20000, '}');
    // The filler alone is as long as the limit, so the rest of the body pushes the total over it.
    const std::string huge = "{\"code\":\"" + secret + std::string(JsonLimits::kMaxBytes, 'x') + "\"}";
    struct Case {
        const char* what;
        std::string body;
        std::string reason;
    };
    // Byte positions count from 1. In the syntax case the text up to the marker takes 9 bytes, the
    // marker 11 and the quote 1; a blank is byte 22 and the stray word starts at 23. Without
    // quotes the marker itself starts at byte 9, right after the 8 bytes of the member name and
    // colon.
    const std::vector<Case> cases = {
        {"deep lists", deepList, "nesting deeper than 64 levels at byte 65"},
        {"deep value before a member", deepThenMember, "nesting deeper than 64 levels at byte 69"},
        {"deep objects", deepObject, "nesting deeper than 64 levels at byte 321"},
        {"over the size limit", huge,
         "a body of " + std::to_string(huge.size()) + " bytes is over the limit of 8388608 bytes"},
        {"syntax error after a secret", "{\"code\":\"" + secret + "\" oops}",
         "not valid JSON (syntax error at byte 23)"},
        {"a secret that is not a literal", "{\"code\":" + secret + "}",
         "not valid JSON (syntax error at byte 9)"},
        // Well-formed, but no double holds it: still a parse error, never another exception.
        {"a number past a double's range", "{\"coin\":1e999}", "not valid JSON (a number out of range)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            JsonModel::Parse<Profile>(c.body);
            ADD_FAILURE() << "parsed";
        } catch (const JsonParseError& e) {
            EXPECT_EQ(e.reason(), c.reason);
            // The whole message is searched, so a parser's own text that quotes the input would be
            // noticed here.
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
        }
    }
}

TEST(JsonModelHostile, NestingUpToTheLimitAndBracketsInsideTextStillParse) {
    const int depth = JsonLimits::kMaxDepth;
    // Exactly the permitted depth parses; one more opening bracket, as in the last expectation, is
    // refused.
    const Json nested = JsonModel::ParseText(std::string(depth, '[') + std::string(depth, ']'));
    EXPECT_TRUE(nested.is_array());
    // Brackets inside text do not count as nesting. The escaped quote comes before two more
    // braces, so a scan that took it for the end of the text would count those.
    const std::string brackets = "{\"name\":\"" + std::string(1000, '[') + "\\\"{{\"}";
    EXPECT_EQ(JsonModel::Parse<Profile>(brackets).name, std::string(1000, '[') + "\"{{");
    EXPECT_THROW(JsonModel::ParseText(std::string(depth + 1, '{')), JsonParseError);
}

TEST(JsonModelHostile, ManyMembersKeepTheirOrderAndAreFoundByName) {
    const int count = 50000;
    std::string body = "{";
    // Added from m49999 down to m0, which makes the order of the body the reverse of the numeric
    // one.
    for (int i = count - 1; i >= 0; --i) body += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    body += "\"name\":\"last\",\"m7\":\"again\"}";
    const Json parsed = JsonModel::ParseText(body);
    // The count members plus "name" make 50001; the second m7 adds none.
    ASSERT_EQ(parsed.size(), static_cast<std::size_t>(count + 1));
    EXPECT_EQ(parsed.begin().key(), "m49999") << "declared order, not sorted";
    EXPECT_EQ(parsed["m7"], "again") << "a repeated member keeps its place and takes the later value";
    // Member m7 was added as number 49992 counting from 0, which is 50000 - 1 - 7.
    EXPECT_EQ(std::next(parsed.begin(), count - 1 - 7).key(), "m7");
    EXPECT_EQ(JsonModel::Parse<Profile>(body).name, "last");
    EXPECT_EQ(JsonModel::Parse<Profile>(R"({"NAME":"caseless"})").name, "caseless");

    Json edited = parsed;
    // Erasing the first member moves every other one forward by one place. Lookups after it hold
    // only if the stored positions were brought up to date.
    edited.erase("m49999");
    edited.erase("m3");
    EXPECT_EQ(edited.size(), parsed.size() - 2);
    EXPECT_FALSE(edited.contains("m3"));
    EXPECT_EQ(edited["m4"], 4) << "members after an erased one are still found";
    EXPECT_EQ(edited.begin().key(), "m49998");
}

TEST(JsonModelHostile, AnyJsonMemberCopiesWithoutRecursion) {
    Json deep = 1;
    for (int i = 0; i < 50000; ++i) {
        // Each turn wraps the tree in a list and then an object, so 50000 turns make 100000 nested
        // containers. The tree is built in memory, and the depth limit on text does not apply to
        // it.
        Json outer = Json::object();
        outer["d"] = Json::array({std::move(deep)});
        deep = std::move(outer);
    }
    Json body = Json::object();
    body["ConfigData"] = std::move(deep);
    Profile p;
    JsonModel::Read(body, p);
    const Json* walk = &p.ConfigData;
    int levels = 0;
    // Goes down with a loop, so the test itself does not use up the stack at this depth.
    while (walk->is_object()) {
        walk = &(*walk)["d"][0];
        ++levels;
    }
    EXPECT_EQ(levels, 50000);
    EXPECT_EQ(*walk, 1);

    const Json shaped = JsonModel::ParseText(R"({"z":[1,{"b":null,"a":"x"}],"y":{},"x":[]})");
    Profile q;
    // The inner braces are a pair that starts with text, which makes this an object with the
    // single member ConfigData.
    JsonModel::Read(Json{{"ConfigData", shaped}}, q);
    // The copy keeps the order z, y, x as well as the null, the empty object and the empty list.
    EXPECT_EQ(JsonModel::Dump(q.ConfigData), R"({"z":[1,{"b":null,"a":"x"}],"y":{},"x":[]})");
}

}  // namespace
}  // namespace engine
