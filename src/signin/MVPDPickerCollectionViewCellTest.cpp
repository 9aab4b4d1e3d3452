// The picker's tiles against the back end's logos, and the more-providers search.

#include "platform/net/ImageLoader.h"
#include "signin/DistributorDataModel.h"
#include "signin/MVPDPickerCollectionViewCell.h"
#include "signin/MVPDPickerViewController.h"
#include "signin/MoreProvidersViewController.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Gives the tests a back end that serves logos, and helpers for making records and tiles.
class PickerCellTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The image loader is shared by the whole process, so a logo cached by an earlier test could
    // otherwise be answered without a download.
    net::ImageLoader::sharedLoader()->imageCache().removeAllImages();
  }
  std::shared_ptr<DistributorDataModel> record(const std::string& id, const std::string& name, const std::string& tier,
                                               std::optional<std::string> selector) {
    Value entry{{"@id", id}, {"name", name}, {"@tier", tier}};
    // The thumbnail is wrapped in a list because the model ignores a lone object. Without a
    // selector the key is left out altogether, as for a provider that has no logo.
    if (selector) entry["thumbnails"] = Value{{"thumbnail", Value::array({Value{{"@type", "selector"}, {"$", *selector}}})}};
    return DistributorDataModel::initWithDictionary(entry);
  }
  std::shared_ptr<MVPDPickerCollectionViewCell> cell() {
    // Made outside any collection view, so the tests call set-up and reuse themselves, in the
    // order they need.
    auto c = std::make_shared<MVPDPickerCollectionViewCell>(ui::Rect{0, 0, 300, 70});
    c->layoutIfNeeded();
    return c;
  }
  // Also true before any load has begun, so it means something only after set-up has been called.
  bool loadsDone() { return net::ImageLoader::sharedLoader()->activeDownloadCount() == 0; }
};

// Covers both ways to end up with a name: the missing thumbnail and the unusable address are
// settled during set-up without a request, while the missing file is found out only when its load
// ends.
TEST_F(PickerCellTest, LogoOrNameByWhatTheRecordHas) {
  struct Case {
    const char* why;
    std::optional<std::string> selector;
    bool logo;
  } cases[] = {
      {"a served logo", baseUrl() + "/media/providers/NorthCable.png", true},
      {"no selector thumbnail", std::nullopt, false},
      {"an address that is no URL", std::string("not a url"), false},
      {"a logo that is not there", baseUrl() + "/media/providers/Nobody.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh tile for each case, so no picture or text is carried over from the one before.
    auto tile = cell();
    tile->setupCellWithDistributorDataModelAndDistributorLabelFont(record("P", "Lakeshore Cable", "0", c.selector), nullptr);
    ASSERT_TRUE(runUntil([&] { return loadsDone(); }));
    advance(0);
    // These three checks together pin the rule that exactly one of picture and label is visible,
    // and that a tile showing a name holds no image.
    EXPECT_EQ(!tile->distributorImageView()->isHidden(), c.logo);
    EXPECT_EQ(tile->distributorImageView()->image() != nullptr, c.logo);
    EXPECT_EQ(tile->distributorLabel()->isHidden(), c.logo);
    if (!c.logo) {
      // The label is in capitals while the accessibility value below keeps the record's own
      // spelling.
      EXPECT_EQ(tile->distributorLabel()->text(), "LAKESHORE CABLE");
    }
    // Read out as a provider with its name as the value, whether the logo or the name shows.
    EXPECT_EQ(tile->contentView()->accessibilityLabel(), "Provider");
    EXPECT_EQ(tile->contentView()->accessibilityValue(), "Lakeshore Cable");
    EXPECT_EQ(tile->contentView()->accessibilityHint(), "Double tap to sign in");
  }
}

// On a tablet's small tiles a logo takes the width a name takes; a phone's wide tile keeps it at half.
TEST_F(PickerCellTest, LogoWidthOnATabletMatchesAName) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    // The profile has to be set before the tile is filled, because the width factor is chosen when
    // the logo is placed.
    ui::Device::useProfile(tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone(),
                           ui::InterfaceOrientation::Portrait);
    auto tile = cell();
    tile->setFrame(ui::Rect(0, 0, 113, 42));
    tile->setupCellWithDistributorDataModelAndDistributorLabelFont(
        record("P", "North Cable", "0", baseUrl() + "/media/providers/NorthCable.png"), nullptr);
    ASSERT_TRUE(runUntil([&] { return loadsDone(); }));
    advance(0);
    // The logo's constraints are made when the load lands, so another layout pass is needed before
    // its frame can be measured.
    tile->layoutIfNeeded();
    double content = tile->contentView()->bounds().width();
    // With content 113 points wide, a tablet's logo is about 101.7 points and a phone's 56.5, far
    // enough apart that the half-point tolerance cannot confuse them.
    EXPECT_NEAR(tile->distributorImageView()->frame().width(), content * (tablet ? 0.9 : 0.5), 0.5);
  }
  // The device profile is global, so the phone is put back for the tests that follow.
  ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
}

// Tiles of one picker read out as providers and apart by the names their records carry (the value); a record
// without a name is read as a provider alone. A reused tile keeps no earlier value.
TEST_F(PickerCellTest, EachTileIsReadOutAsAProviderWithItsNameAsTheValue) {
  struct Case {
    Value entry;
    const char* value;
  } cases[] = {
      {Value{{"@id", "North"}, {"name", "North Cable"}, {"@tier", "1"}}, "North Cable"},
      {Value{{"@id", "Hill"}, {"name", "Hilltop Communications"}, {"@tier", "1"}}, "Hilltop Communications"},
      {Value{{"@id", "Nameless"}, {"@tier", "1"}}, ""},
      {Value{{"@id", "Blank"}, {"name", ""}, {"@tier", "1"}}, ""},
  };
  // One tile serves all cases on purpose: the nameless record comes right after "Hilltop
  // Communications", so a value left over from that record would show up as a failure.
  auto tile = cell();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    tile->prepareForReuse();
    // None of these records has a thumbnail, so no load starts and the checks can follow at once.
    tile->setupCellWithDistributorDataModelAndDistributorLabelFont(DistributorDataModel::initWithDictionary(c.entry), nullptr);
    EXPECT_EQ(tile->contentView()->accessibilityLabel(), "Provider");
    EXPECT_EQ(tile->contentView()->accessibilityValue(), c.value);
    EXPECT_EQ(tile->contentView()->accessibilityHint(), "Double tap to sign in");
    EXPECT_TRUE(tile->contentView()->isAccessibilityElement());
  }
}

// A tile reused while its logo is on the way shows only its new record: the late logo is dropped.
TEST_F(PickerCellTest, LateLogoOfAReusedTileIsDropped) {
  auto tile = cell();
  tile->setupCellWithDistributorDataModelAndDistributorLabelFont(
      record("SkyLink", "SkyLink TV", "0", baseUrl() + "/media/providers/SkyLink.png"), nullptr);
  // Reused before the test waits for anything, so the first load is still open when the tile moves
  // on to its next record.
  tile->prepareForReuse();
  tile->setupCellWithDistributorDataModelAndDistributorLabelFont(
      record("CedarValley", "Cedar Valley TV", "0", std::nullopt), nullptr);
  ASSERT_TRUE(runUntil([&] { return loadsDone(); }));
  advance(0);
  // The second record has no logo of its own, so a picture here could only be the late one of the
  // first.
  EXPECT_FALSE(tile->distributorImageView()->image());
  EXPECT_TRUE(tile->distributorImageView()->isHidden());
  EXPECT_EQ(tile->distributorLabel()->text(), "CEDAR VALLEY TV");
  EXPECT_EQ(tile->shownProviderId(), std::optional<std::string>("CedarValley"));

  // The special tiles: fixed texts and read-outs, no picture.
  tile->prepareForReuse();
  // The same tile turns into a special one, which shows that fixed texts replace the provider's
  // name and read-outs.
  tile->setupCellWithDistributorDataModelAndDistributorLabelFont(MVPDPickerViewController::pseudoRecord("moreproviders"), nullptr);
  EXPECT_EQ(tile->distributorLabel()->text(), "MORE PROVIDERS");
  EXPECT_EQ(tile->contentView()->accessibilityLabel(), "More Providers");
  EXPECT_EQ(tile->contentView()->accessibilityValue(), "") << "nothing of the provider shown before";
  EXPECT_EQ(tile->contentView()->accessibilityHint(), "Double tap to browse from an additional list of providers.");
  EXPECT_TRUE(tile->distributorImageView()->isHidden());
}

// Needs no back end: the filter is a static function over a list made here.
TEST(MoreProvidersSearchTest, FiltersByNameIgnoringLetterCaseInListOrder) {
  std::vector<std::shared_ptr<DistributorDataModel>> list;
  for (const char* name : {"North Cable", "Bluewater Cable", "Évora TV", "évora Kids", "PrairieTel"})
    list.push_back(DistributorDataModel::initWithDictionary(Value{{"@id", name}, {"name", name}}));
  // A record without a name matches no typed text, yet must stay in the list when the search is
  // empty.
  list.push_back(DistributorDataModel::initWithDictionary(Value{{"@id", "Nameless"}}));
  auto names = [&](const std::string& text) {
    std::vector<std::string> out;
    // The placeholder makes a nameless record visible in the result instead of looking like an
    // empty name.
    for (const auto& d : MoreProvidersViewController::filter(list, text)) out.push_back(d->name.value_or("<none>"));
    return out;
  };
  struct Case {
    std::string text;
    std::vector<std::string> found;
  } cases[] = {
      {"CABLE", {"North Cable", "Bluewater Cable"}},
      {"r ca", {"Bluewater Cable"}},         // anywhere in the name, across words
      {"TEL", {"PrairieTel"}},
      {"évora", {"évora Kids"}},             // letters beyond ASCII are matched as typed
      {"ÉVORA", {"Évora TV"}},
      {"zzz", {}},
      {"", {"North Cable", "Bluewater Cable", "Évora TV", "évora Kids", "PrairieTel", "<none>"}},
  };
  // Whole lists are compared, so a result in the wrong order fails as surely as a missing name.
  for (const auto& c : cases) EXPECT_EQ(names(c.text), c.found) << '"' << c.text << '"';
}

}  // namespace
