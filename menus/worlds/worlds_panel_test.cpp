// The worlds panel in the consumer menu scene: the cards it builds from the stored worlds and the
// profile's access, what a tap on a locked and on an open card does, and a card build overtaken by a
// newer one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "menus/consumer_home/consumer_menu_fixture.h"
#include "services/b2c_user_authentication/authentication_service.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// Shares the start of the tests: a loaded menu whose cards are all filled, and short ways to reach
// a card and the panel's moving part.
class WorldsPanelTest : public testing::ConsumerMenuTest {
  protected:
    // Loads the menu and runs until every card shows its world.
    void LoadWithCards() {
        LoadMenu();
        // Both conditions matter: all_of passes on an empty list, so without the size check the
        // wait could end before a single card was built.
        ASSERT_TRUE(RunUntil([] {
            const auto& cards = Panel().worldItems;
            return cards.size() == Worlds().size() &&
                   std::all_of(cards.begin(), cards.end(),
                               [](const auto& c) { return !c->textTitle->text().empty(); });
        }));
        Advance(0.6);
    }
    // The index is not range-checked, so a test must have the cards loaded before it asks for one.
    static WorldItem& Card(int i) { return *Panel().worldItems[static_cast<std::size_t>(i)]; }
    // The panel slides by moving its first child, so this height tells whether it is open (0) or
    // put away (WorldPresenter::kHiddenY).
    static float BodyY() { return Panel().transform().GetChild(0)->localPosition().y; }
};

TEST_F(WorldsPanelTest, EachWorldHasACardWithItsCoursesDiamondsAndAccess) {
    LoadWithCards();
    ASSERT_EQ(Panel().worldItems.size(), 6u);
    EXPECT_EQ(Card(kMotion).textTitle->text(), "دنیای حرکت");
    // One line per course, each with its experiment count and course name, joined by a line break:
    // 3 for the first course and 1 for the second.
    EXPECT_EQ(Card(kMotion).textDescription->text(), " 3  آزمایش  فیزیک  \n  1  آزمایش  شیمی ");
    EXPECT_EQ(Card(kSchool).textDescription->text(), " 1  آزمایش  فیزیک ") << "one course, one line";
    // The logged count for the course is the same 3 that the card's first line shows.
    EXPECT_TRUE(log().Contains(" keyفیزیک value3"));

    EXPECT_EQ(Card(kMotion).textGem->text(), "رایگان");
    // A free world shows a word in place of a number, and the diamond beside it is hidden.
    EXPECT_FALSE(Card(kMotion).imageDiamond->activeSelf());
    EXPECT_EQ(Card(kMatter).textGem->text(), "8");
    EXPECT_TRUE(Card(kMatter).imageDiamond->activeSelf());

    EXPECT_TRUE(Card(kMatter).LockItem->activeSelf()) << "the profile closes it";
    EXPECT_FALSE(Card(kMatter).unLockItem->activeSelf());
    // These five and kMatter make up the six cards, so each world's lock state is checked.
    for (int open : {kMotion, kGases, kMachines, kLab, kSchool}) {
        EXPECT_FALSE(Card(open).LockItem->activeSelf()) << open << " is not listed, so open";
        EXPECT_TRUE(Card(open).unLockItem->activeSelf()) << open;
    }
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Card(i).DeactiveItem[0]->activeSelf()) << i;

    // The templates alternate, the left one first.
    auto pictureX = [](int i) {
        // The two templates place the picture on opposite sides, so the sign of x tells which
        // template a card came from.
        return engine::RectTransform::Of(Card(i).rawImage->gameObject())->anchoredPosition().x;
    };
    EXPECT_FLOAT_EQ(pictureX(0), 310.0f);
    EXPECT_FLOAT_EQ(pictureX(1), -310.0f);
    EXPECT_FLOAT_EQ(pictureX(2), 310.0f);
    EXPECT_NE(Card(0).rawImage->texture(), nullptr);
}

TEST_F(WorldsPanelTest, ALockedWorldExplainsAndTheHomeKeepsItsWorld) {
    LoadWithCards();
    // Counted before the tap, so the comparison at the end sees only a fetch that the tap itself
    // caused.
    const std::size_t fetches = server().RequestsTo("/world/world-matter/progress").size();
    ASSERT_TRUE(engine::UiDriver::Click(Card(kMatter).gameObject()));
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByText("امتیاز کافی ندارید!") != nullptr; }));
    EXPECT_TRUE(log().Contains("Find World"));
    // Allows the same time as the open-world test gives the panel to slide away; checked at once,
    // the height could still be 0 even if the panel were closing.
    Advance(0.6);
    EXPECT_FLOAT_EQ(BodyY(), 0.0f) << "the panel stays";
    EXPECT_EQ(Home().activeWorld, kMotion);
    // The stored index is still -1, so the locked tap has written no choice.
    EXPECT_EQ(Data().GetValue<ActiveWorldIndex>().Value, -1);
    EXPECT_EQ(server().RequestsTo("/world/world-matter/progress").size(), fetches);
}

TEST_F(WorldsPanelTest, AnOpenWorldSwitchesTheHomeAndTheListShowsAllItsExperiments) {
    LoadWithCards();
    ASSERT_TRUE(engine::UiDriver::Click(Card(kLab).gameObject()));
    ASSERT_TRUE(RunUntil([] { return ShownCards().size() == 31; })) << "past the pool of 30";
    EXPECT_EQ(Home().activeWorld, kLab);
    EXPECT_EQ(Data().GetValue<ActiveWorldIndex>().Value, kLab);
    Advance(0.6);
    EXPECT_FLOAT_EQ(BodyY(), WorldPresenter::kHiddenY);
    EXPECT_TRUE(engine::UiDriver::FindByPath("Canvas/Menu")->activeSelf());
    // Index 30 is the 31st card, the first one past the pool, and its title shows that it was
    // filled with its own experiment.
    EXPECT_EQ(ShownCards()[30]->title->text(), "آزمایش شماره‌ی 31");
    EXPECT_EQ(Home().worldHeader->textTitle->text(), "آزمایشگاه بزرگ");
    EXPECT_TRUE(engine::UiDriver::FindByText("امتیاز کافی ندارید!") == nullptr);
}

TEST_F(WorldsPanelTest, ABuildWhoseProfileComesAfterANewerOnesIsDropped) {
    LoadWithCards();
    // Handles to the first cards are kept, so that IsAlive can later tell whether a rebuild
    // destroyed them.
    std::vector<engine::Ref<WorldItem>> shown(Panel().worldItems.begin(), Panel().worldItems.end());
    // The older build waits on a slow profile answer; the newer one asks afresh and is answered first.
    server().Script("GET", "/user-profile", ScriptedReply::Delay(std::chrono::milliseconds(600)).Times(1));
    // The located service is cast to its concrete class, and the assertion below stops the test if
    // another implementation is registered.
    auto* accounts = dynamic_cast<b2c::AuthenticationService*>(
        ServiceLocator::FindService<b2c::IAuthenticateUserService>().get());
    ASSERT_NE(accounts, nullptr);
    // Must start before the fast request: the delay applies to a single reply, and the first
    // request takes it.
    auto slow = accounts->GetUserInfo(kPhone, true);
    Panel().GenerateWorldItems();
    auto fast = accounts->GetUserInfo(kPhone, true);
    Panel().GenerateWorldItems();
    ASSERT_TRUE(RunUntil([&] { return fast.IsCompleted() && slow.IsCompleted(); }));
    // Lets the work waiting on the finished answers run before the cards are read.
    Step(2);
    ASSERT_EQ(Panel().worldItems.size(), 6u);
    const engine::Ref<WorldItem> newest(*Panel().worldItems[0]);
    for (const auto& card : shown) EXPECT_FALSE(card.IsAlive()) << "the newer build replaced them";
    // Leaves a late build time to appear; it would replace the cards and leave this handle dead.
    Advance(1.0);
    EXPECT_TRUE(newest.IsAlive()) << "the older answer built nothing over them";
    EXPECT_EQ(Panel().worldItems[0].Get(), newest.Get());
}

}  // namespace
}  // namespace lab
