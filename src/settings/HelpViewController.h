#pragma once
// The help screen: the help topics of the support document as an accordion. A tap on a topic shows its
// questions, each with its answer, directly below it; a tap on the open topic closes it, and opening another
// topic closes the open one, so at most one topic is open. Answers arrive as HTML and are shown as plain text.
// Phones show a footer with the brand, version and rights notice; tablets fade the list's edges instead.
//
//   auto help = std::make_shared<HelpViewController>();
//   help->setHeaderTitle("Help");
//   help->setHelpTopics(model->helpTopics());   // the "HelpTopics" list of the support document
//   navigation->pushViewControllerAnimated(help, true);

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "settings/SettingsBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class Button;
class GradientLayer;
class ImageView;
class Label;
class TextView;
}  // namespace ui

struct Question {
  std::string question;
  std::string answer;
};

struct Topic {
  std::string topicTitle;
  std::vector<Question> questions;
  static Topic initWithDictionary(const platform::Value& topic);
};

// One row of the list: a topic (cellType 0) or one of the open topic's questions (cellType 1).
struct HelpData {
  bool isExpanded = false;
  std::string text;
  std::string answer;
  unsigned long cellType = 0;
  long subMenuCellCount = 0;
  long topicsIndex = 0;
};

// The topic row: its title in capitals, an arrow turned a quarter while the topic is open, a thin separator.
class HelpSettingsCell : public ui::TableViewCell {
 public:
  HelpSettingsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  // A cell with its subviews (they are added once the cell is owned, so that they know their superview).
  static std::shared_ptr<ui::TableViewCell> make(const std::string& reuseIdentifier);
  std::string className() const override { return "HelpSettingsCell"; }
  std::shared_ptr<ui::Label> cellLabel() const { return cellLabel_; }
  std::shared_ptr<ui::Label> arrow() const { return arrow_; }
  std::shared_ptr<ui::View> separatorView() const { return separatorView_; }
  unsigned long cellType() const { return cellType_; }
  void setCellType(unsigned long t) { cellType_ = t; }
  bool rotatedArrow() const { return rotatedArrow_; }
  void rotateArrow();
  // Only a topic row takes the selection look.
  void setSelectedAnimated(bool selected, bool animated) override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> cellLabel_;
  std::shared_ptr<ui::Label> arrow_;
  std::shared_ptr<ui::View> separatorView_;
  unsigned long cellType_ = 0;
  bool rotatedArrow_ = false;
};

// A question row: the question above its answer, both wrapping.
class QuestionTableViewCell : public ui::TableViewCell {
 public:
  QuestionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  static std::shared_ptr<ui::TableViewCell> make(const std::string& reuseIdentifier);
  std::string className() const override { return "QuestionTableViewCell"; }
  std::shared_ptr<ui::Label> questionLabel() const { return questionLabel_; }
  std::shared_ptr<ui::Label> answerLabel() const { return answerLabel_; }
  void prepareForReuse() override;
  void layoutSubviews() override;
  // The row height that shows both labels whole at the given width.
  static double heightForWidth(double width, const std::string& question, const std::string& answer);

 private:
  std::shared_ptr<ui::Label> questionLabel_;
  std::shared_ptr<ui::Label> answerLabel_;
};

class HelpViewController : public SettingsBaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
 public:
  HelpViewController() = default;
  std::string className() const override { return "HelpViewController"; }

  const platform::Value& helpTopics() const { return helpTopics_; }
  void setHelpTopics(platform::Value topics) { helpTopics_ = std::move(topics); }
  // Where the topics stand: still on their way (the loading look), here, or not to be had (a message in the
  // list's place; the back button leads back). Topics that arrive while the screen shows replace its rows.
  enum class TopicsState { Loading, Ready, Failed };
  TopicsState topicsState() const { return topicsState_; }
  void setTopicsState(TopicsState state);
  void topicsArrived(platform::Value topics);
  static constexpr const char* kUnavailableMessage = "Help is not available right now. Please try again later.";
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator() const { return loadingIndicator_; }
  std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_; }

  // Plain text of an answer: every block tag becomes a line break and inline tags go, the common entities are decoded, and a run of
  // spaces shrinks to one.
  static std::string stringByStrippingHTML(const std::string& html);
  // "$BRAND$", "$VERSION$" and "$BUILD$" replaced by the brand's name, the version and the build.
  static std::string formatStringToBrand(const std::string& text);

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Button> backButton() const { return backButton_; }
  const std::vector<Topic>& helpTopicsArray() const { return helpTopicsArray_; }
  const std::vector<HelpData>& helpTopicsData() const { return helpTopicsData_; }
  const std::vector<ui::IndexPath>& openedSubtopicsIndexes() const { return openedSubtopicsIndexes_; }
  std::shared_ptr<ui::GradientLayer> gradientMask() const { return gradientMask_; }
  // The phone footer's text (empty on a tablet).
  std::string footerText() const;
  // The footers' colour: the brand's footer colour where it reads on the background artwork, else the brand's
  // colour, else one made readable there.
  ui::Color footerColor() const;
  std::shared_ptr<ui::Label> tabletTitleLabel() const { return tabletTitleLabel_; }
  // The tablet's two texts beside the list: the brand with its version and build on the left, the rights
  // notice and the channel's web address on the right (hidden on a phone, whose footer says the same).
  std::shared_ptr<ui::Label> iPadLeftSideBrandLabel() const { return iPadLeftSideBrandLabel_; }
  std::shared_ptr<ui::TextView> iPadRightSideBrandLabel() const { return iPadRightSideBrandLabel_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void onBackButtonPressed();
  void initHelpTopicsData();

  // The table's data source and delegate.
  long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, long section) override;
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, long section) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 0.0; }
  void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  // Recomputes the tablet's edge fades for the list's scroll position.
  void scrollViewDidScroll();
  void scrollViewDidScroll(ui::ScrollView&) override { scrollViewDidScroll(); }

 private:
  void trackPageStart(const std::optional<std::string>& link);
  void trackClick(const std::optional<std::string>& link);
  // Closes the open topic, if any; the row of the topic it closed.
  std::optional<long> collapseExpandedCell();
  void addGradientLayer();
  void setIphoneOffsets();
  void formatBottomLabel();
  // The rights notice and the channel's web address, one a line; what a bundle lacks is left out.
  static std::string rightsAndAddress();

  void showTopicsState();

  platform::Value helpTopics_;
  TopicsState topicsState_ = TopicsState::Ready;
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
  std::shared_ptr<ui::View> messagePanel_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::vector<Topic> helpTopicsArray_;
  std::vector<HelpData> helpTopicsData_;
  std::vector<ui::IndexPath> openedSubtopicsIndexes_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  // A tablet shows no navigation bar: the screen's title stands beside its own Back instead.
  std::shared_ptr<ui::Label> tabletTitleLabel_;
  std::shared_ptr<ui::Label> iPadLeftSideBrandLabel_;
  std::shared_ptr<ui::TextView> iPadRightSideBrandLabel_;
  std::shared_ptr<ui::View> gradientView_;
  std::shared_ptr<ui::GradientLayer> gradientMask_;
};
