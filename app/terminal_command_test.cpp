/*
 * Checks the command parser from outside, through ParseTerminalCommand alone, with no engine scene
 * or driver running. Lines that should parse go through the Parse helper, which unwraps the result
 * and reports a failure if there is no command in it. Lines that should be skipped or refused call
 * the parser directly, because there the empty result or the error is what is being tested. Most
 * cases sit in tables, so a new line of syntax usually needs just one more row.
 */
#include "app/terminal_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lab {
namespace {

using ::testing::HasSubstr;

// ADD_FAILURE does not stop the test, so after a failed parse the caller goes on with a default
// command, whose kind is Snapshot. Mismatches reported after "no command in" or a parse message
// may therefore be mere consequences of it.
TerminalCommand Parse(std::string_view line) {
    auto parsed = ParseTerminalCommand(line);
    // Has to come before the variant is looked at, since dereferencing an empty optional is
    // undefined.
    if (!parsed) {
        ADD_FAILURE() << "no command in: " << line;
        return {};
    }
    if (auto* error = std::get_if<CommandParseError>(&*parsed)) {
        ADD_FAILURE() << error->message << " in: " << line;
        return {};
    }
    return std::get<TerminalCommand>(*parsed);
}

TEST(TerminalCommandTest, ArgumentsAreWordsQuotedTextsOrTheRestOfTheLine) {
    struct Case {
        const char* line;
        TerminalCommandKind kind;
        const char* target;
        const char* text;
    };
    // An empty last column means that the command must leave `text` unset. The rows pair unquoted
    // arguments with quoted ones, and include surrounding blanks, escaped quotes and non-Latin
    // text, which must come through byte for byte.
    const Case cases[] = {
        {"tap Open the sample experiment", TerminalCommandKind::Tap, "Open the sample experiment", ""},
        {"tap \"Canvas/OpenExperiment\"", TerminalCommandKind::Tap, "Canvas/OpenExperiment", ""},
        {"  tap   ورود  ", TerminalCommandKind::Tap, "ورود", ""},
        {"tap \"a \\\"quoted\\\" word\"", TerminalCommandKind::Tap, "a \"quoted\" word", ""},
        {"type Phone 09121234567", TerminalCommandKind::Type, "Phone", "09121234567"},
        {"type \"Sign In/Phone\" \"0912 123\"", TerminalCommandKind::Type, "Sign In/Phone", "0912 123"},
        {"type Name Ali Rezaei", TerminalCommandKind::Type, "Name", "Ali Rezaei"},
        {"expect \"Marker found\"", TerminalCommandKind::Expect, "Marker found", ""},
        {"expect 100%", TerminalCommandKind::Expect, "100%", ""},
        {"sms 24680", TerminalCommandKind::Sms, "24680", ""},
        {"ar show LabMarker", TerminalCommandKind::ArShow, "LabMarker", ""},
        {"ar hide \"Lab Marker\"", TerminalCommandKind::ArHide, "Lab Marker", ""},
        {"back", TerminalCommandKind::Back, "", ""},
        {"snapshot", TerminalCommandKind::Snapshot, "", ""},
        {"quit", TerminalCommandKind::Quit, "", ""},
        {"ar place", TerminalCommandKind::ArPlace, "", ""},
    };
    for (const Case& c : cases) {
        // Adds the line to each failure message; without it a failing row could not be told from
        // the others.
        SCOPED_TRACE(c.line);
        TerminalCommand command = Parse(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.target, c.target);
        EXPECT_EQ(command.text, c.text);
    }
}

TEST(TerminalCommandTest, NumbersIndexesPointsAndStates) {
    // The target has a blank and no quotes, so this holds only if the line is split at its last
    // blank.
    TerminalCommand select = Parse("select Grade list 3");
    EXPECT_EQ(select.kind, TerminalCommandKind::Select);
    EXPECT_EQ(select.target, "Grade list");
    EXPECT_EQ(select.index, 3);
    // 0.25 has an exact binary form, as has the -2.5 below, so comparing with plain equality is
    // sound.
    EXPECT_EQ(Parse("wait 0.25").seconds, 0.25);
    EXPECT_EQ(Parse("ar surface 1 0 -2.5").point, engine::Vector3(1, 0, -2.5f));
    EXPECT_EQ(Parse("ar availability Unsupported").availability, engine::ARSessionState::Unsupported);
}

TEST(TerminalCommandTest, PointerAndWidgetCommands) {
    struct Case {
        const char* line;
        TerminalCommandKind kind;
        const char* target;
        const char* onto;
        engine::Vector2 delta;
        double seconds;
    };
    // A drag row fills either `onto` or `delta`, and the other must stay at its default. The row
    // with "3" in quotes shows that quoting makes a number a name, and the rows without a time
    // expect kDefaultDragSeconds.
    const Case cases[] = {
        {"drag Block Pad", TerminalCommandKind::Drag, "Block", "Pad", {}, kDefaultDragSeconds},
        {"drag Block Pad 1.5", TerminalCommandKind::Drag, "Block", "Pad", {}, 1.5},
        {"drag \"Lab/Beaker 1\" \"Drop Zone\"",
         TerminalCommandKind::Drag,
         "Lab/Beaker 1",
         "Drop Zone",
         {},
         kDefaultDragSeconds},
        {"drag Block 120 -80", TerminalCommandKind::Drag, "Block", "", {120, -80}, kDefaultDragSeconds},
        {"drag Block 120 -80 2", TerminalCommandKind::Drag, "Block", "", {120, -80}, 2},
        {"drag Block \"3\"", TerminalCommandKind::Drag, "Block", "3", {}, kDefaultDragSeconds},
        {"hold Burner switch 2.5", TerminalCommandKind::Hold, "Burner switch", "", {}, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TerminalCommand command = Parse(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.target, c.target);
        EXPECT_EQ(command.text, c.onto);
        EXPECT_EQ(command.delta, c.delta);
        EXPECT_EQ(command.seconds, c.seconds);
    }
    TerminalCommand slide = Parse("slide Heat level 0.75");
    EXPECT_EQ(slide.kind, TerminalCommandKind::Slide);
    EXPECT_EQ(slide.target, "Heat level");
    // The value is narrowed from double to float on the way, so it is compared with a tolerance of
    // a few units in the last place.
    EXPECT_FLOAT_EQ(slide.value, 0.75f);
    TerminalCommand toggle = Parse("toggle Light switch off");
    EXPECT_EQ(toggle.kind, TerminalCommandKind::SetToggle);
    EXPECT_EQ(toggle.target, "Light switch");
    EXPECT_FALSE(toggle.on);
    // `on` is false by default, so the check for `off` above would pass even if the field were not
    // set. This one proves that it is.
    EXPECT_TRUE(Parse("toggle Light on").on);
    EXPECT_EQ(Parse("help").kind, TerminalCommandKind::Help);
}

// An empty optional differs from an error: the caller skips such a line without a message. The
// second case matters because the line becomes empty only after trimming.
TEST(TerminalCommandTest, BlankLinesAndCommentsAreNoCommands) {
    EXPECT_FALSE(ParseTerminalCommand(""));
    EXPECT_FALSE(ParseTerminalCommand("   \t"));
    EXPECT_FALSE(ParseTerminalCommand("# the download"));
}

TEST(TerminalCommandTest, MistakesAreExplained) {
    // Several rows reach one message by different routes. For `hold`, a missing number and a zero
    // both give the usage text; for `drag`, a word, a surplus number and a negative time all fail
    // the same check on the seconds.
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "unknown command \"jump\" (help lists the commands)"},
        {"tap", "what to tap is missing"},
        {"tap \"unclosed", "unclosed quote"},
        {"wait soon", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"select Grade", "select needs a drop-down and an index"},
        {"select Grade 1.5", "index of 0 or more"},
        {"ar dance", "ar needs show, hide"},
        {"ar surface 1 2", "three numbers"},
        {"ar availability Maybe", "unknown AR availability"},
        {"back now", "back takes nothing more"},
        {"expect", "the expected text is missing"},
        {"sms", "what the text message holds is missing"},
        {"drag Block", "drag needs what to drag and where"},
        {"drag Block Pad soon", "at most a number of seconds"},
        {"drag Block 1 2 3 4", "at most a number of seconds"},
        {"drag Block Pad -1", "at most a number of seconds"},
        {"hold Block", "hold needs what to hold and a number of seconds"},
        {"hold Block 0", "hold needs what to hold and a number of seconds"},
        {"slide Heat", "slide needs a slider and a value"},
        {"slide Heat hot", "slide needs a slider and a value"},
        {"toggle Light maybe", "toggle needs a toggle and on or off"},
        {"toggle on", "toggle needs a toggle and on or off"},
        {"help me", "help takes nothing more"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        auto parsed = ParseTerminalCommand(line);
        // ASSERT rather than EXPECT, because the next line dereferences the optional. A failure
        // here also ends the loop, so later rows are not tried.
        ASSERT_TRUE(parsed);
        auto* error = std::get_if<CommandParseError>(&*parsed);
        // The pointer is null if the line parsed as a command after all, and is dereferenced just
        // below.
        ASSERT_NE(error, nullptr);
        // Rows need quote only the telling part of a message, so its wording can change elsewhere
        // without breaking them.
        EXPECT_THAT(error->message, HasSubstr(message));
    }
}

}  // namespace
}  // namespace lab
