// The shared star rating on a popup built in code: five star buttons with images, taps, the clamp,
// the hover preview and rewiring that never doubles a listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "menus/star_rating/star_rating_popup.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// Adds nothing: the tests only need a concrete component type to attach, and all behaviour comes
// from the base.
class RatingPopup final : public StarRatingPopup {};

class StarRatingTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        engine::GameObject& root = engine::CreateUiObject("Rating");
        root.AddComponent<engine::Canvas>();
        popup = &root.AddComponent<RatingPopup>();
        popup->filledStarSprite = filled;
        popup->emptyStarSprite = empty;
        // The list starts with five null references. Without clearing it the new buttons would
        // land at indexes 5 to 9 and the rating could go up to 10.
        popup->stars.clear();
        for (int i = 0; i < 5; ++i) {
            engine::GameObject& star = engine::CreateUiObject("Star" + std::to_string(i + 1), root);
            star.AddComponent<engine::Image>();
            popup->stars.emplace_back(star.AddComponent<engine::Button>());
        }
        // Has to follow the loop, since only buttons already in the list get a listener.
        popup->InitializeStars();
        Step();
    }

    // 'x' for a filled star, 'o' for an empty one, '-' for one showing neither.
    std::string Shown() const {
        std::string shown;
        for (const auto& star : popup->stars) {
            const auto& sprite = star->gameObject().GetComponent<engine::Image>()->sprite();
            // Sprites are compared by pointer, so what counts is which object was assigned, not
            // what it pictures.
            shown += sprite == filled ? 'x' : sprite == empty ? 'o' : '-';
        }
        return shown;
    }
    // Stars count from 1 here as ratings do: `Tap(3)` clicks `stars[2]`.
    bool Tap(int star) {
        return static_cast<bool>(engine::UiDriver::Click(popup->stars[star - 1]->gameObject()));
    }

    // Two separate objects, although they are built alike; sharing one would make filled and empty
    // look the same to `Shown`.
    std::shared_ptr<engine::Sprite> filled = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> empty = std::make_shared<engine::Sprite>();
    RatingPopup* popup = nullptr;
};

TEST_F(StarRatingTest, TheThirdStarFillsThreeAndLogsTheRatingOncePerTap) {
    popup->InitializeStars();  // wired twice: still one listener per star
    ASSERT_TRUE(Tap(3));
    EXPECT_EQ(popup->currentRating, 3);
    EXPECT_EQ(Shown(), "xxxoo");
    // A doubled listener would still give the rating 3, so the log count is what exposes it: two
    // listeners would log twice for one tap.
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "Star rating set to: 3"), 1u);
    ASSERT_TRUE(Tap(3));
    EXPECT_EQ(popup->currentRating, 3) << "the same star again keeps the rating";
    // `SetRating` does not skip an unchanged rating, so the second tap logs again.
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "Star rating set to: 3"), 2u);
    ASSERT_TRUE(Tap(1));
    EXPECT_EQ(Shown(), "xoooo");
}

TEST_F(StarRatingTest, RatingsAreClampedToTheStarsAndAHoverOnlyPreviews) {
    // Covers a value past each end and two within the range. The 4 comes last on purpose: the
    // hover check below relies on it as the kept rating.
    const struct {
        int asked;
        int kept;
        const char* shown;
    } cases[] = {{9, 5, "xxxxx"}, {-2, 0, "ooooo"}, {0, 0, "ooooo"}, {4, 4, "xxxxo"}};
    for (const auto& c : cases) {
        popup->SetRating(c.asked);
        EXPECT_EQ(popup->currentRating, c.kept) << c.asked;
        EXPECT_EQ(Shown(), c.shown) << c.asked;
        EXPECT_TRUE(log().Contains("Star rating set to: " + std::to_string(c.kept))) << c.asked;
    }
    popup->OnStarHover(2);
    EXPECT_EQ(Shown(), "xxooo");
    EXPECT_EQ(popup->currentRating, 4) << "a hover changes no rating";
    // Redraws from the stored 4, which wipes out the two-star preview.
    popup->UpdateStarDisplay();
    EXPECT_EQ(Shown(), "xxxxo");
}

TEST_F(StarRatingTest, AStarWithoutAnImageIsPassedOver) {
    // Two ways for a star to have no image: a button whose object lacks one, at index 1, and a
    // null reference, at index 3. The loop must pass both and still reach the last star.
    engine::GameObject& bare = engine::CreateUiObject("Bare", popup->gameObject());
    popup->stars[1] = engine::Ref<engine::Button>(bare.AddComponent<engine::Button>());
    popup->stars[3] = nullptr;
    popup->SetRating(5);
    // The passed-over stars still count in the clamp, so 5 is kept as 5.
    EXPECT_EQ(popup->currentRating, 5);
    EXPECT_EQ(popup->stars[0]->gameObject().GetComponent<engine::Image>()->sprite(), filled);
    EXPECT_EQ(popup->stars[4]->gameObject().GetComponent<engine::Image>()->sprite(), filled);
}

}  // namespace
}  // namespace lab
