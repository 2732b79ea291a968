/*
 * Runs the document check over the repository's real files, expecting no faults, and over small
 * made-up trees that each hold one planted fault. The second test gives the first its worth, by
 * showing that such mistakes are reported with file and reason. The app's types are registered
 * before either runs, since a type the registry does not know is itself a fault.
 */
#include "testing/document_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/register_app_types.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"

namespace lab::testing {
namespace {

using engine::testing::WriteFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class DocumentCheckTest : public ::testing::Test {
  protected:
    // The registry is shared by the process, so registration is repeated for each test and has to
    // tolerate that.
    void SetUp() override { RegisterAppTypes(engine::TypeRegistry::Get()); }

    engine::testing::TempDir dir;
};

TEST_F(DocumentCheckTest, EveryDocumentUnderAssetsAndContentLoadsWithTheAppWideRegistration) {
    const auto root = engine::testing::SourceDir();
    EXPECT_THAT(CheckDocuments(root / "assets", root / "content"), IsEmpty());
}

TEST_F(DocumentCheckTest, AFaultyDocumentInAContentFolderOrTheAssetsFailsWithItsFileAndReason) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"an unregistered component in a content scene", "content/Magnets/Magnets.json",
         R"({"objects": [{"id": "bar", "components": [{"type": "MagneticField"}]}]})",
         R"(object "bar", field "components[0].type": unknown type "MagneticField")"},
        {"a misspelt field in a content scene", "content/Magnets/Magnets.json",
         R"({"objects": [{"id": "bar", "components": [{"type": "Rigidbody", "fields": {"mas": 2}}]}]})",
         R"(field "Rigidbody.mas": unknown field)"},
        {"a faulty data asset beside the content scenes", "content/Magnets/settings/Field.json",
         R"({"type": "NoSuchAsset", "fields": {}})", R"(unknown type "NoSuchAsset")"},
        {"a UI template with an unknown component", "assets/templates/Popup_Quiz.json",
         R"({"objects": [{"name": "Popup_Quiz", "components": [{"type": "QuizPopup"}]}]})",
         R"(unknown type "QuizPopup")"},
        {"a document that is not JSON", "content/Magnets/Magnets.json", R"({"objects": [)", "Magnets.json: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree per case keeps an earlier planted file, such as settings/Field.json, from
        // adding a second fault.
        engine::testing::TempDir tree;
        WriteFile(tree / "assets/HttpClientRequestContainer.json",
                  R"({"type": "HttpClientRequestContainer", "fields": {"configs": []}})");
        WriteFile(tree / "content/Magnets/Magnets.json", R"({"objects": [{"name": "Bench"}]})");
        // Written last so that it replaces the valid scene when the case names Magnets.json; in
        // the other cases that scene stays beside the faulty file.
        WriteFile(tree / c.file, c.text);

        const auto faults = CheckDocuments(tree / "assets", tree / "content");

        // Must be an ASSERT, because front() on an empty vector is undefined. It leaves the whole
        // test, so later cases do not run.
        ASSERT_THAT(faults, SizeIs(1));
        EXPECT_THAT(faults.front(), HasSubstr(c.file));
        // The non-JSON case expects just the file name and separator, leaving the parser's wording
        // open.
        EXPECT_THAT(faults.front(), HasSubstr(c.expected));
    }
}

}  // namespace
}  // namespace lab::testing
