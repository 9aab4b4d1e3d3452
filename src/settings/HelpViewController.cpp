/*
 * Shows help topics as a list in which one topic at a time opens to its questions and answers. The
 * topics arrive as JSON, initHelpTopicsData parses them into helpTopicsArray_ and builds
 * helpTopicsData_, the flat list of visible rows that the table methods read. A tap changes that
 * list first and then tells the table which rows came and went, so the two must agree whenever an
 * update starts. openedSubtopicsIndexes_ remembers the question rows now on screen for the next
 * deletion. Phones carry the version and rights text in the table's footer, tablets in labels
 * beside the list.
 */
#include "settings/HelpViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "settings/ReadableColor.h"
#include "shell/AppDelegate.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr const char* kHelpTopicCell = "HelpTopicCell";
constexpr const char* kHelpQuestionCell = "HelpQuestionCell";
constexpr double kHelpFooterHeight = 62;

// Never fails on odd input: a value that is no object, a missing key and an entry that is not a
// string all give an empty text.
std::string helpText(const platform::Value& dict, const char* key) {
  if (!dict.is_object()) return "";
  auto it = dict.find(key);
  return it != dict.end() && it->is_string() ? it->get<std::string>() : "";
}

// The search resumes after the inserted text, so a replacement that contains the placeholder is
// not replaced again and the loop ends. The text searched for must not be empty.
void helpReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Packs a code point into one to four bytes, six bits to each following byte. For example 0x2122
// falls in the three-byte range and gives E2 84 A2. The caller has to rule out surrogates and
// values above 0x10FFFF, which are not checked here.
void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A tag that marks words inside a line: "b" of "<b>", "</b>" or "<a href=...>".
bool isInlineTag(const std::string& inside) {
  // A leading slash is skipped so that a closing tag is judged like its opening one.
  size_t start = inside.starts_with('/') ? 1 : 0, end = start;
  while (end < inside.size() && std::isalnum(static_cast<unsigned char>(inside[end]))) ++end;
  // The name is read up to the first character that is neither letter nor digit, so "br" is not
  // taken for "b" and attributes do not matter. A comment such as "!--" gives an empty name and
  // counts as a block tag.
  std::string name = inside.substr(start, end - start);
  for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const char* kInline[] = {"a", "abbr", "b", "big", "cite", "code", "em", "font", "i", "mark", "q", "s",
                                  "small", "span", "strong", "sub", "sup", "u"};
  for (const char* tag : kInline)
    if (name == tag) return true;
  return false;
}

// A colour the brand does not define becomes transparent, so callers need no test of their own.
ui::Color helpColor(const std::optional<ui::Color>& c) { return c.value_or(ui::Color::clearColor()); }

double helpTabBarHeight() {
  auto app = AppDelegate::shared();
  return app ? app->tabBarHeight() : 0;
}

}  // namespace

// ---- the model ----

Topic Topic::initWithDictionary(const platform::Value& topic) {
  // A malformed entry still gives a topic, with an empty title and no questions. That keeps the
  // parsed topics in step with the entries they came from, which the row indexes rely on.
  Topic t;
  t.topicTitle = helpText(topic, "title");
  if (topic.is_object()) {
    if (auto it = topic.find("topics"); it != topic.end() && it->is_array())
      for (const auto& q : *it) t.questions.push_back({helpText(q, "title"), helpText(q, "description")});
  }
  return t;
}

// ---- the cells ----

HelpSettingsCell::HelpSettingsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  cellLabel_ = std::make_shared<ui::Label>();
  arrow_ = std::make_shared<ui::Label>();
  arrow_->setText("\u203A");  // a chevron pointing right; turned down while the topic is open
  arrow_->setTextAlignment(ui::TextAlignment::Center);
  separatorView_ = std::make_shared<ui::View>();
}

// Cells are built here rather than in the constructor alone: the constructor makes the parts, and
// this adds them to the content view. The table calls it through the class registration in
// viewDidLoad.
std::shared_ptr<ui::TableViewCell> HelpSettingsCell::make(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<HelpSettingsCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  auto content = cell->contentView();
  // A long topic title shrinks a little to show whole on its one line, rather than losing its end.
  cell->cellLabel_->setAdjustsFontSizeToFitWidth(true);
  cell->cellLabel_->setMinimumScaleFactor(0.7);
  content->addSubview(cell->cellLabel_);
  content->addSubview(cell->arrow_);
  content->addSubview(cell->separatorView_);
  return cell;
}

// A quarter turn points the chevron down. The flag lets prepareForReuse know that there is a turn
// to undo.
void HelpSettingsCell::rotateArrow() {
  arrow_->setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 2));
  rotatedArrow_ = true;
}

void HelpSettingsCell::setSelectedAnimated(bool selected, bool animated) {
  // Only cells of type 0, the topics, take the selected look.
  if (cellType_ == 0) ui::TableViewCell::setSelectedAnimated(selected, animated);
}

// A recycled cell may go to any row, so whatever marked its old place is removed: the first or
// last tag, the rounded mask and the turned arrow. A mask left behind would round a row in the
// middle of the list.
void HelpSettingsCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  setTag(0);
  layer()->setMask(nullptr);
  // A full turn draws the same as no turn, so the chevron points right again.
  if (rotatedArrow_) arrow_->setTransform(ui::AffineTransform::makeRotation(2 * std::numbers::pi));
  rotatedArrow_ = false;
}

void HelpSettingsCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  auto b = contentView()->bounds();
  double inset = DeviceUtility::isTablet() ? 33 : 13;
  double arrowSize = 24;
  // On a phone 320 wide the title gets 320 - 26 - 24 = 270 and ends at 283, where the arrow
  // begins.
  cellLabel_->setFrame({inset, 0, std::max(0.0, b.size.width - 2 * inset - arrowSize), b.size.height});
  arrow_->setFrame({b.size.width - inset - arrowSize, (b.size.height - arrowSize) / 2, arrowSize, arrowSize});
  // The separator keeps the width it has, because the controller sets that width when it fills the
  // row; this pass places it on the bottom edge.
  separatorView_->setFrame({0, b.size.height - 1, separatorView_->frame().size.width, 1});
}

QuestionTableViewCell::QuestionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  bool tablet = DeviceUtility::isTablet();
  questionLabel_ = std::make_shared<ui::Label>();
  // Zero lines means no limit, so questions and answers wrap as far as they need. The row height
  // is measured on the same terms.
  questionLabel_->setNumberOfLines(0);
  questionLabel_->setTextColor(helpColor(ZelvorColors::defaultBrandColor()));
  questionLabel_->setFont(ZelvorFonts::settingsQuestionFontWithSize(tablet ? 20 : 15));
  answerLabel_ = std::make_shared<ui::Label>();
  answerLabel_->setNumberOfLines(0);
  // Answers are long text on the white row: the brand's answer colour, made readable there where it is too pale.
  answerLabel_->setTextColor(ReadableColor::on(helpColor(ZelvorColors::settingsAnswerCellFontColor()),
                                               ui::Color::whiteColor()));
  answerLabel_->setFont(ZelvorFonts::settingsAnswerFontWithSize(tablet ? 16 : 13));
}

std::shared_ptr<ui::TableViewCell> QuestionTableViewCell::make(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<QuestionTableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  auto content = cell->contentView();
  content->addSubview(cell->questionLabel_);
  content->addSubview(cell->answerLabel_);
  return cell;
}

void QuestionTableViewCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  setTag(0);
  layer()->setMask(nullptr);
}

namespace {
// The margins are shared by layoutSubviews and heightForWidth. If the two used different values,
// answers would be cut off or rows would gain empty space.
struct HelpQuestionMetrics {
  double side, top;
};
HelpQuestionMetrics questionMetrics() {
  bool tablet = DeviceUtility::isTablet();
  return {tablet ? 33.0 : 13.0, tablet ? 9.0 : 6.0};
}
constexpr double kHelpAnswerGap = 3, kHelpBottomGap = 20;
}  // namespace

void QuestionTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  auto m = questionMetrics();
  double width = std::max(0.0, contentView()->bounds().size.width - 2 * m.side);
  // The height offered is practically unlimited, so the label reports what its wrapped text needs
  // at this width. The answer is then placed beneath the question's measured height.
  double qh = questionLabel_->sizeThatFits({width, 1e6}).height;
  questionLabel_->setFrame({m.side, m.top, width, qh});
  double ah = answerLabel_->sizeThatFits({width, 1e6}).height;
  answerLabel_->setFrame({m.side, m.top + qh + kHelpAnswerGap, width, ah});
}

double QuestionTableViewCell::heightForWidth(double width, const std::string& question, const std::string& answer) {
  // One sizing cell measures every row: the labels' fonts and widths are those the row will show.
  static thread_local std::shared_ptr<QuestionTableViewCell> sizing;
  // The sizing cell outlives the controller, so it is built again when the question font no longer
  // matches the current one; otherwise rows would be measured in a font they are not shown in.
  if (!sizing || sizing->questionLabel_->font() != ZelvorFonts::settingsQuestionFontWithSize(
                                                       DeviceUtility::isTablet() ? 20 : 15))
    sizing = std::static_pointer_cast<QuestionTableViewCell>(QuestionTableViewCell::make(kHelpQuestionCell));
  auto m = questionMetrics();
  double inner = std::max(0.0, width - 2 * m.side);
  sizing->questionLabel_->setText(question);
  // The answer is measured as the row shows it, without its tags, since markup would add lines
  // that never appear.
  sizing->answerLabel_->setText(HelpViewController::stringByStrippingHTML(answer));
  double qh = sizing->questionLabel_->sizeThatFits({inner, 1e6}).height;
  double ah = sizing->answerLabel_->sizeThatFits({inner, 1e6}).height;
  // With a question of 18 and an answer of 32 on a phone this is 6 + 18 + 3 + 32 + 20 = 79.
  // Rounding up keeps a fraction of a point from clipping the last line.
  return std::ceil(m.top + qh + kHelpAnswerGap + ah + kHelpBottomGap);
}

// ---- text ----

std::string HelpViewController::stringByStrippingHTML(const std::string& html) {
  // Every block tag becomes one line break, so paragraphs and breaks keep the answer's lines apart; a tag
  // inside a sentence (bold, italics, a link) just goes, or the sentence would break around the words it marks.
  std::string text;
  text.reserve(html.size());
  // Works in three passes: tags, then entities, then runs of spaces. "<p>One <b>two</b></p>"
  // leaves the first pass as a line break, "One two" and another line break.
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      size_t end = html.find('>', i + 1);
      // A "<" without a closing ">" and an empty "<>" are not tags and stay in the text as
      // written.
      if (end != std::string::npos && end > i + 1) {
        if (!isInlineTag(html.substr(i + 1, end - i - 1))) text += '\n';
        i = end + 1;
        continue;
      }
    }
    text += html[i++];
  }
  // Entities after the tags, so an escaped "&lt;b&gt;" stays visible text and never becomes a tag.
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
      {"&trade;", "\u2122"}, {"&copy;", "\u00A9"}, {"&reg;", "\u00AE"}, {"&amp;", "&"}};
  std::string decoded;
  decoded.reserve(text.size());
  // A single pass that never looks again at what it has written, so "&amp;lt;" ends as the visible
  // text "&lt;" and is not decoded a second time to "<".
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
      // A numeric reference: "&#8482;" or "&#x2122;".
      bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
      // The digits start after "&#", or after "&#x" in the hexadecimal form.
      size_t start = i + (hex ? 3 : 2), end = text.find(';', start);
      // Seven digits are enough for the highest code point, 1114111, and keep the number well
      // within what stoul can hold, so the conversion cannot overflow.
      if (end != std::string::npos && end > start && end - start <= 7) {
        std::string digits = text.substr(start, end - start);
        bool ok = digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
        unsigned long cp = ok ? std::stoul(digits, nullptr, hex ? 16 : 10) : 0;
        // Zero, surrogates and values beyond Unicode have no UTF-8 form. Such a reference is not
        // decoded and shows as it was written.
        if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
          appendUtf8(decoded, cp);
          i = end + 1;
          continue;
        }
      }
    }
    if (text[i] == '&') {
      for (const auto& [entity, value] : kEntities) {
        if (text.compare(i, std::strlen(entity), entity) == 0) {
          decoded += value;
          i += std::strlen(entity);
          matched = true;
          break;
        }
      }
    }
    // An ampersand that starts no known entity is ordinary text, so it is copied and the scan
    // moves on by one character.
    if (!matched) decoded += text[i++];
  }
  // A run of spaces shrinks to a single one: removing it whole would glue the words on either side together.
  std::string out;
  // Non-breaking spaces have become plain ones by now, so "a &nbsp; b" also ends as "a b". Line
  // breaks are not touched.
  out.reserve(decoded.size());
  for (char c : decoded)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// Fills the three placeholders wherever they occur and leaves other text alone. Without a brand
// name in the bundle its placeholder vanishes instead of showing.
std::string HelpViewController::formatStringToBrand(const std::string& text) {
  std::string out = text;
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  helpReplaceAll(out, "$BRAND$", brand.is_string() ? brand.get<std::string>() : "");
  helpReplaceAll(out, "$VERSION$", AppSettings::getAppVersion());
  helpReplaceAll(out, "$BUILD$", AppSettings::getAppBuild());
  return out;
}

std::string HelpViewController::rightsAndAddress() {
  auto info = [](const char* key) {
    auto v = platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  std::string text = info("SplashCopyright");
  if (auto site = info("MakerWebAddress"); !site.empty()) text += (text.empty() ? "" : "\n") + ("Visit us at " + site);
  return text;
}

std::string HelpViewController::footerText() const {
  if (DeviceUtility::isTablet()) return "";
  // With version 4.2 and build 17 the first line ends in "Version 4.2.17", and the rights and
  // address follow beneath it.
  return formatStringToBrand("$BRAND$ Version $VERSION$.$BUILD$") + "\n" + rightsAndAddress();
}

// The text stands directly on the background picture, so the colour is chosen against that picture
// and the background colour, with the brand colour offered as a second choice. Before the view is
// loaded there is no picture and null is passed.
ui::Color HelpViewController::footerColor() const {
  std::vector<ui::Color> alternatives;
  if (auto brand = ZelvorColors::defaultBrandColor()) alternatives.push_back(*brand);
  return ReadableColor::onImage(helpColor(ZelvorColors::settingsFooterColor()),
                                backgroundImageView_ ? backgroundImageView_->image() : nullptr,
                                helpColor(ZelvorColors::defaultBackgroundColor()), alternatives);
}

void HelpViewController::formatBottomLabel() {
  // The label's own text serves as the template. Once filled it holds no placeholders, so running
  // this again changes nothing.
  iPadLeftSideBrandLabel_->setText(formatStringToBrand(iPadLeftSideBrandLabel_->text()));
  // Read aloud (and found by scripts) as one line each.
  auto oneLine = [](std::string text) {
    for (auto& c : text)
      if (c == '\n') c = ' ';
    return text;
  };
  iPadLeftSideBrandLabel_->setAccessibilityLabel(oneLine(iPadLeftSideBrandLabel_->text()));
  iPadRightSideBrandLabel_->setAccessibilityLabel(oneLine(iPadRightSideBrandLabel_->text()));
  auto color = footerColor();
  auto font = ZelvorFonts::settingsFooterFontWithSize(12);
  iPadLeftSideBrandLabel_->setTextColor(color);
  iPadLeftSideBrandLabel_->setFont(font);
  iPadRightSideBrandLabel_->setTextColor(color);
  iPadRightSideBrandLabel_->setFont(font);
}

// ---- life cycle ----

void HelpViewController::loadView() {
  // Subviews are drawn in the order they are added: the background first, then the list, with the
  // spinner and the message panel above it. The texts are set here, while fonts and colours that
  // depend on the device follow in viewDidLoad.
  auto root = std::make_shared<ui::View>();
  root->setBackgroundColor(helpColor(ZelvorColors::defaultBackgroundColor()));
  backgroundImageView_ = std::make_shared<ui::ImageView>();
  // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
  backgroundImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
  backgroundImageView_->setClipsToBounds(true);
  backgroundImageView_->setImage(ui::Image::imageNamed("BackgroundImage"));
  root->addSubview(backgroundImageView_);
  tableView_ = ui::TableView::initWithFrameStyle({}, ui::TableViewStyle::Plain);
  tableView_->setSeparatorColor(std::nullopt);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  root->addSubview(tableView_);
  // The tablet's side texts; the left one's placeholders are filled in once the view has loaded.
  iPadLeftSideBrandLabel_ = std::make_shared<ui::Label>();
  iPadLeftSideBrandLabel_->setNumberOfLines(0);
  iPadLeftSideBrandLabel_->setTextAlignment(ui::TextAlignment::Center);
  iPadLeftSideBrandLabel_->setText("$BRAND$\nVersion $VERSION$.$BUILD$");
  root->addSubview(iPadLeftSideBrandLabel_);
  iPadRightSideBrandLabel_ = std::make_shared<ui::TextView>();
  iPadRightSideBrandLabel_->setBackgroundColor(ui::Color::clearColor());
  iPadRightSideBrandLabel_->setEditable(false);
  iPadRightSideBrandLabel_->setUserInteractionEnabled(false);
  iPadRightSideBrandLabel_->setTextAlignment(ui::TextAlignment::Center);
  // A text view has an inner margin by default, which a label lacks.
  iPadRightSideBrandLabel_->setTextContainerInset({0, 0, 0, 0});  // level with the label across the list
  iPadRightSideBrandLabel_->setText(rightsAndAddress());
  root->addSubview(iPadRightSideBrandLabel_);
  loadingIndicator_ = ui::ActivityIndicatorView::initWithActivityIndicatorStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
  loadingIndicator_->setColor(helpColor(ZelvorColors::defaultBrandColor()));
  root->addSubview(loadingIndicator_);
  messageLabel_ = std::make_shared<ui::Label>();
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setTextAlignment(ui::TextAlignment::Center);
  messageLabel_->setTextColor(helpColor(ZelvorColors::defaultBrandColor()));
  messageLabel_->setFont(ZelvorFonts::settingsQuestionFontWithSize(DeviceUtility::isTablet() ? 20 : 15));
  messageLabel_->setText(kUnavailableMessage);
  // The message stands on a card of the rows' own colour, so it reads on every background.
  messagePanel_ = std::make_shared<ui::View>();
  messagePanel_->setBackgroundColor(helpColor(ZelvorColors::settingsCellBackgroundColor()));
  messagePanel_->layer()->setCornerRadius(13);
  // Hidden from the start, so the message cannot flash up before the loading state is known;
  // showTopicsState decides from then on.
  messagePanel_->setHidden(true);
  messagePanel_->addSubview(messageLabel_);
  root->addSubview(messagePanel_);
  backButton_ = std::make_shared<ui::Button>();
  backButton_->setTitleForState("Back", ui::ControlStateNormal);
  ReadableColor::styleBackButton(*backButton_, helpColor(ZelvorColors::defaultBrandColor()));
  root->addSubview(backButton_);
  tabletTitleLabel_ = std::make_shared<ui::Label>();
  tabletTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
  tabletTitleLabel_->setHidden(true);
  root->addSubview(tabletTitleLabel_);
  setView(root);
}

// Connects the table, registers both cell kinds, and picks the tablet's or the phone's furniture.
// The cell classes have to be registered before the table first asks for a row.
void HelpViewController::viewDidLoad() {
  SettingsBaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<HelpViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->registerClassForCellReuseIdentifier(&HelpSettingsCell::make, kHelpTopicCell);
  tableView_->registerClassForCellReuseIdentifier(&QuestionTableViewCell::make, kHelpQuestionCell);
  tableView_->setEstimatedRowHeight(0);  // rows are measured exactly: question rows size to their text
  // The controller owns the button and the button owns this handler, so a strong pointer here
  // would keep the controller alive for good.
  std::weak_ptr<HelpViewController> weak = self;
  backButton_->addTargetActionForControlEvents(this, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->onBackButtonPressed();
  }, ui::ControlEventTouchUpInside);
  if (DeviceUtility::isTablet()) {
    backButton_->setHidden(false);
    // Needed on tablets alone, since the phone branch hides both side labels and shows the same
    // text in the table's footer.
    formatBottomLabel();
    std::string title = headerTitle().value_or("");
    for (auto& c : title) c = char(std::toupper(static_cast<unsigned char>(c)));
    tabletTitleLabel_->setText(title);
    tabletTitleLabel_->setHidden(title.empty());
    tabletTitleLabel_->setFont(ZelvorFonts::settingsFeedbackTitleFont());  // as the feedback form titles itself
    tabletTitleLabel_->setTextColor(ReadableColor::onImage(
        helpColor(ZelvorColors::defaultBrandColor()), backgroundImageView_->image(),
        helpColor(ZelvorColors::defaultBackgroundColor()), {ui::Color::whiteColor()}));
  } else {
    backButton_->setHidden(true);  // the navigation bar's own back serves on a phone
    iPadLeftSideBrandLabel_->setHidden(true);
    iPadRightSideBrandLabel_->setHidden(true);
    setIphoneOffsets();
  }
  if (ServiceCallDM::getBrand() == 2 && DeviceUtility::isTablet()) {
    tableView_->layer()->setCornerRadius(13);
    // Without masking, the rows would draw over the rounded corners of the table.
    tableView_->layer()->setMasksToBounds(true);
  }
  // The state may have been set before the view existed; it is applied here, now that there are
  // views to show it.
  showTopicsState();
}

void HelpViewController::setTopicsState(TopicsState state) {
  topicsState_ = state;
  // Before loading, the state is just stored, because touching the spinner or the table would use
  // views that are not there yet.
  if (isViewLoaded()) showTopicsState();
}

void HelpViewController::topicsArrived(platform::Value topics) {
  // The topics are stored in any case. If the view is not on screen, viewWillAppear builds the
  // rows from them later.
  helpTopics_ = std::move(topics);
  setTopicsState(TopicsState::Ready);
  // On screen, the rows follow at once, all topics closed as on an appearance.
  if (isViewLoaded() && view()->window()) {
    // The remembered rows belong to the old list. Kept, they would be deleted from the new one at
    // the next tap.
    openedSubtopicsIndexes_.clear();
    initHelpTopicsData();
    tableView_->reloadData();
    if (DeviceUtility::isTablet()) scrollViewDidScroll();
  }
}

// Shows one of three things: the spinner while loading, the message after a failure, or else the
// list.
void HelpViewController::showTopicsState() {
  bool loading = topicsState_ == TopicsState::Loading, failed = topicsState_ == TopicsState::Failed;
  if (loading) loadingIndicator_->startAnimating();
  else loadingIndicator_->stopAnimating();
  messagePanel_->setHidden(!failed);
  tableView_->setHidden(loading || failed);
}

// The extra 31 at the bottom lets the end of the list scroll clear of the edge: a tab bar of 49
// gives an inset of 80.
void HelpViewController::setIphoneOffsets() {
  double bar = helpTabBarHeight();
  // The first topic starts right under the navigation bar, not partly beneath it.
  tableView_->setContentInset({0, 0, bar + 31, 0});
  tableView_->setScrollIndicatorInsets({6, 0, bar, -30});
}

void HelpViewController::viewDidLayoutSubviews() {
  auto b = view()->bounds();
  backgroundImageView_->setFrame(b);
  auto spin = loadingIndicator_->intrinsicContentSize();
  loadingIndicator_->setFrame({(b.size.width - spin.width) / 2, (b.size.height - spin.height) / 2, spin.width, spin.height});
  // The panel leaves 20 on either side and stops growing at 560. On a width of 375 it is 335 wide
  // and its text 295.
  double panelWidth = std::min(560.0, std::max(0.0, b.size.width - 40));
  double messageWidth = std::max(0.0, panelWidth - 40);
  double messageHeight = messageLabel_->sizeThatFits({messageWidth, 1e6}).height;
  messageLabel_->setFrame({20, 24, messageWidth, messageHeight});
  // The panel is 48 taller than its text, so starting 24 higher keeps it centred with equal space
  // above and below the words.
  messagePanel_->setFrame({(b.size.width - panelWidth) / 2, (b.size.height - messageHeight) / 2 - 24, panelWidth,
                           messageHeight + 48});
  double bottom = helpTabBarHeight();
  if (DeviceUtility::isTablet()) {
    backButton_->setFrame({20, 20, 96, 44});
    // The title starts at 136, which is 20 past the button's right edge, and leaves the same 136
    // free on the right, so it is centred on the screen and not on the space beside the button.
    tabletTitleLabel_->setFrame({136, 20, std::max(0.0, b.size.width - 272), 44});
    // A fifth of the width on either side is left for the brand texts. At 1024 that is 205, which
    // leaves a list 614 wide and side texts 189 wide.
    double side = std::round(b.size.width * 0.2);
    tableView_->setFrame({side, 80, b.size.width - 2 * side, std::max(0.0, b.size.height - 80 - bottom - 20)});
    // The side texts stand in the margins beside the list, near its foot and clear of the tab bar's round logo,
    // which stands above the bar in the left corner.
    double inset = 8, width = std::max(0.0, side - 2 * inset);
    // Both side texts end on this line, 32 above the foot of the list, and grow upwards from it; a
    // text too tall for that starts at the top edge.
    double foot = tableView_->frame().origin.y + tableView_->frame().size.height - 32;
    double lh = iPadLeftSideBrandLabel_->sizeThatFits({width, 1e6}).height;
    iPadLeftSideBrandLabel_->setFrame({inset, std::max(0.0, foot - lh), width, lh});
    double rh = iPadRightSideBrandLabel_->sizeThatFits({width, 1e6}).height;
    iPadRightSideBrandLabel_->setFrame({b.size.width - side + inset, std::max(0.0, foot - rh), width, rh});
  } else {
    tableView_->setFrame({0, 0, b.size.width, std::max(0.0, b.size.height - bottom)});
  }
}

// Every appearance starts afresh at the top of the list with all topics closed. The remembered
// question rows are cleared together with the rebuilt list, since the two describe the same rows.
void HelpViewController::viewWillAppear(bool animated) {
  SettingsBaseViewController::viewWillAppear(animated);
  openedSubtopicsIndexes_.clear();
  if (DeviceUtility::isTablet()) addGradientLayer();
  if (auto app = ui::Application::sharedApplication()) app->setStatusBarHidden(false);
  // With a top inset, the resting position lies at minus that inset and not at zero.
  tableView_->setContentOffset({0, -tableView_->contentInset().top});
  initHelpTopicsData();
  tableView_->reloadData();
}

void HelpViewController::viewDidAppear(bool animated) {
  SettingsBaseViewController::viewDidAppear(animated);
  trackPageStart(std::nullopt);
  tableView_->flashScrollIndicators();
}

void HelpViewController::viewWillDisappear(bool animated) {
  SettingsBaseViewController::viewWillDisappear(animated);
  // Undoes viewWillAppear, which showed the status bar for this screen.
  if (auto app = ui::Application::sharedApplication()) app->setStatusBarHidden(true);
}

void HelpViewController::onBackButtonPressed() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Rebuilds both lists from the stored JSON, one closed row for each topic. Anything but an array
// leaves them empty, and the table then has no rows.
void HelpViewController::initHelpTopicsData() {
  helpTopicsArray_.clear();
  helpTopicsData_.clear();
  if (!helpTopics_.is_array()) return;
  long i = 0;
  for (const auto& entry : helpTopics_) {
    helpTopicsArray_.push_back(Topic::initWithDictionary(entry));
    HelpData row;
    row.text = helpTopicsArray_.back().topicTitle;
    row.cellType = 0;
    // The position in the topic list is kept in the row because the row itself moves down while a
    // topic above it is open.
    row.topicsIndex = i++;
    helpTopicsData_.push_back(std::move(row));
  }
}

// ---- the table ----

long HelpViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) { return long(helpTopicsData_.size()); }

// Fills a recycled or new cell for one row. The tags set here, 1 for the first row and 2 for the
// last, are read just before display to choose the corners to round.
std::shared_ptr<ui::TableViewCell> HelpViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath) {
  const auto& data = helpTopicsData_.at(size_t(indexPath.row()));
  bool last = indexPath.row() == long(helpTopicsData_.size()) - 1;
  if (data.cellType == 0) {
    auto cell = std::static_pointer_cast<HelpSettingsCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(kHelpTopicCell, indexPath));
    cell->cellLabel()->setFont(ZelvorFonts::settingsCellFont());
    cell->cellLabel()->setText(platform::Locale::current().uppercase(data.text));
    auto brand = helpColor(ZelvorColors::defaultBrandColor());
    cell->cellLabel()->setTextColor(brand);
    cell->arrow()->setTextColor(brand);
    cell->arrow()->setFont(ZelvorFonts::settingsCellFont());
    // There is no branch that turns the arrow back, because prepareForReuse has already done so.
    // The separator is set in both branches, since reuse does not reset it.
    if (data.isExpanded) {
      cell->rotateArrow();
      // An open topic drops its line, so it reads as one block with the questions beneath it.
      cell->separatorView()->setHidden(true);
    } else {
      cell->separatorView()->setHidden(false);
    }
    cell->setCellType(0);
    auto sep = cell->separatorView()->frame();
    if (last) {
      cell->setTag(2);
      // The last row has nothing below to be parted from, so its line becomes transparent.
      cell->separatorView()->setBackgroundColor(ui::Color::clearColor());
    } else {
      cell->separatorView()->setBackgroundColor(helpColor(ZelvorColors::settingsSeparatorColor()));
      // The line spans the whole table. The cell's own layout keeps this width and sets just the
      // position.
      sep.size.width = table.frame().size.width;
    }
    cell->separatorView()->setFrame(sep);
    if (indexPath.row() == 0) cell->setTag(1);
    return cell;
  }
  auto cell = std::static_pointer_cast<QuestionTableViewCell>(
      table.dequeueReusableCellWithIdentifierForIndexPath(kHelpQuestionCell, indexPath));
  cell->questionLabel()->setText(data.text);
  cell->answerLabel()->setText(stringByStrippingHTML(data.answer));
  // Tapping a question opens nothing, so the row gives no sign of being selected.
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // A recycled cell still has the frames of its former text, and both label heights depend on the
  // new one.
  cell->setNeedsLayout();
  if (last) cell->setTag(2);
  return cell;
}

std::optional<double> HelpViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& indexPath) {
  const auto& data = helpTopicsData_.at(size_t(indexPath.row()));
  if (data.cellType == 0) return DeviceUtility::isTablet() ? 85.0 : 52.0;
  // Topic rows have a fixed height, but a question row depends on its text and the table's width,
  // so it is measured by the same rules the cell is laid out with.
  return QuestionTableViewCell::heightForWidth(table.frame().size.width, data.text, data.answer);
}

// Phones only; a tablet shows this text beside the list and gives the footer no height. The text
// takes no touches, so it does not get in the way of scrolling.
std::shared_ptr<ui::View> HelpViewController::tableViewViewForFooterInSection(ui::TableView& table, long) {
  if (DeviceUtility::isTablet()) return nullptr;
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, table.frame().size.width, kHelpFooterHeight});
  footer->setBackgroundColor(ui::Color::clearColor());
  auto text = std::make_shared<ui::TextView>(
      ui::Rect{20, 10, std::max(0.0, table.frame().size.width - 40), kHelpFooterHeight});
  text->setBackgroundColor(ui::Color::clearColor());
  text->setEditable(false);
  text->setUserInteractionEnabled(false);
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setTextColor(footerColor());
  text->setFont(ZelvorFonts::settingsFooterFontWithSize(10));
  text->setText(footerText());
  footer->addSubview(text);
  return footer;
}

std::optional<double> HelpViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
  return DeviceUtility::isTablet() ? 0.0 : kHelpFooterHeight;
}

void HelpViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                   const ui::IndexPath&) {
  cell.setBackgroundColor(helpColor(ZelvorColors::settingsCellBackgroundColor()));
  // One brand draws the list as a single rounded panel: the first row's top corners, the last row's bottom.
  if (ServiceCallDM::getBrand() != 2) return;
  // The mask is applied before each display because prepareForReuse takes it off. The tag has to
  // be set by then, which happens while the cell is filled.
  if (cell.tag() == 2) CompositeRoundCorners::roundCornersWithRadius(cell, 2, 13);
  else if (cell.tag() == 1) CompositeRoundCorners::roundCornersWithRadius(cell, 0, 13);
}

// Closes the open topic in the row list alone and returns its row, or nothing if none is open. The
// caller still has to remove the rows from the table. With one topic open at a time, all rows
// above it are topics, so the returned row is also its place in the topic list.
std::optional<long> HelpViewController::collapseExpandedCell() {
  for (size_t i = 0; i < helpTopicsData_.size(); ++i) {
    auto& row = helpTopicsData_[i];
    if (row.cellType != 0 || !row.isExpanded) continue;
    auto first = helpTopicsData_.begin() + long(i) + 1;
    // The count is limited to the rows that really follow, so the erase cannot run past the end of
    // the list.
    helpTopicsData_.erase(first, first + std::min<long>(row.subMenuCellCount, long(helpTopicsData_.size() - i - 1)));
    helpTopicsData_[i].isExpanded = false;
    helpTopicsData_[i].subMenuCellCount = 0;
    return long(i);
  }
  return std::nullopt;
}

void HelpViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  if (indexPath.row() < 0 || size_t(indexPath.row()) >= helpTopicsData_.size()) return;
  // A copy, because the list is changed below and a reference into it would no longer be
  // dependable.
  auto tapped = helpTopicsData_[size_t(indexPath.row())];
  std::optional<std::string> link;
  // The title goes to tracking in lower case. A row without text sends no link, and then no click
  // is reported either.
  if (!tapped.text.empty()) link = platform::Locale::current().lowercase(tapped.text);
  trackPageStart(link);

  // A question has nothing further to open; the tap has been tracked and ends here.
  if (tapped.cellType == 1) {
    table.deselectRowAtIndexPathAnimated(indexPath, false);
    return;
  }
  std::weak_ptr<HelpViewController> weak = std::static_pointer_cast<HelpViewController>(shared_from_this());
  long topicRow = tapped.topicsIndex;  // the open topic's row always equals its place in the topic list
  if (tapped.isExpanded) {
    // This reference stays good through the erase below, because the rows removed all come after
    // it.
    auto& row = helpTopicsData_[size_t(indexPath.row())];
    row.isExpanded = false;
    auto first = helpTopicsData_.begin() + indexPath.row() + 1;
    helpTopicsData_.erase(first, first + std::min<long>(row.subMenuCellCount,
                                                        long(helpTopicsData_.size()) - indexPath.row() - 1));
    row.subMenuCellCount = 0;
    // The list is copied before it is cleared, since the deletion in the update still needs the
    // old rows.
    auto removed = openedSubtopicsIndexes_;
    openedSubtopicsIndexes_.clear();
    // The row list already has its new length, as the table compares its count with the deletions.
    // The first block refers to local variables and must run during this call; the second may run
    // later, so it keeps copies and a weak pointer.
    table.performBatchUpdatesCompletion(
        [&] { table.deleteRowsAtIndexPathsWithRowAnimation(removed, ui::TableViewRowAnimation::Automatic); },
        [weak, indexPath, topicRow](bool) {
          auto s = weak.lock();
          if (!s) return;
          // The list may have been rebuilt while the rows were closing, so the row is checked
          // before scrolling to it.
          if (indexPath.row() < s->tableView_->numberOfRowsInSection(0))
            s->tableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, ui::TableViewScrollPosition::None, true);
          // Drawing the topic's row again brings back the closed arrow and the separator.
          s->tableView_->reloadRowsAtIndexPathsWithRowAnimation({{0, topicRow}}, ui::TableViewRowAnimation::None);
          s->scrollViewDidScroll();
        });
    return;
  }

  // Closing comes first, so that the tapped topic moves to topicRow. With topics A, B, C and B
  // open on three questions, C stands in row 5; the closing removes rows 2 to 4 and C is then in
  // row 2, its topicsIndex.
  auto closed = collapseExpandedCell();
  const auto& topic = helpTopicsArray_.at(size_t(topicRow));
  std::vector<ui::IndexPath> inserted;
  long i = 1;
  // New rows go directly beneath the topic in their given order: C in row 2 with two questions
  // gets rows 3 and 4. A topic without questions still opens, with a count of 0, and the next tap
  // closes it.
  for (const auto& q : topic.questions) {
    HelpData row;
    row.text = q.question;
    row.answer = q.answer;
    row.cellType = 1;
    helpTopicsData_.insert(helpTopicsData_.begin() + topicRow + i, row);
    inserted.push_back({indexPath.section, topicRow + i});
    ++i;
  }
  // Fetched after the insertions, because growing the list may move its elements and leave an
  // earlier reference dangling.
  auto& row = helpTopicsData_[size_t(topicRow)];
  row.isExpanded = true;
  row.subMenuCellCount = long(topic.questions.size());
  // Deletions name rows before the update and insertions rows after it.
  auto removed = openedSubtopicsIndexes_;
  openedSubtopicsIndexes_ = inserted;
  ui::IndexPath topicPath{0, topicRow};
  table.performBatchUpdatesCompletion(
      [&] {
        // In the example above, rows 3 and 4 are inserted and rows 2 to 4 deleted. The numbers
        // overlap without conflict because they count in different lists.
        table.insertRowsAtIndexPathsWithRowAnimation(inserted, ui::TableViewRowAnimation::None);
        table.deleteRowsAtIndexPathsWithRowAnimation(removed, ui::TableViewRowAnimation::Automatic);
      },
      [weak, topicPath, closed](bool) {
        auto s = weak.lock();
        if (!s) return;
        // Closing a long topic above can shift the tapped one far from where it was, so it is
        // brought to the middle at once.
        s->tableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(topicPath, ui::TableViewScrollPosition::Middle, false);
        // The topic that closed shows its closed arrow and separator again, as the opened one shows its open state.
        std::vector<ui::IndexPath> reload{topicPath};
        if (closed && *closed != topicPath.row()) reload.push_back({0, *closed});
        s->tableView_->reloadRowsAtIndexPathsWithRowAnimation(reload, ui::TableViewRowAnimation::None);
        s->scrollViewDidScroll();
        s->tableView_->flashScrollIndicators();
      });
}

// ---- the tablet's fades ----

void HelpViewController::addGradientLayer() {
  // The fade is built once and kept; later appearances just bring its colours and position up to
  // date.
  if (!gradientMask_) {
    auto size = tableView_->frame().size;
    gradientView_ = std::make_shared<ui::View>(ui::Rect{0, 0, size.width, size.height});
    // The fade lies over the rows, so it must let taps through to them.
    gradientView_->setUserInteractionEnabled(false);
    tableView_->addSubview(gradientView_);
    gradientMask_ = std::make_shared<ui::GradientLayer>();
    gradientMask_->setFrame({0, 0, size.width, size.height});
    // The four stops match the four colours set while scrolling: the upper fade covers the first
    // quarter, the lower one the last, and the half between stays clear. At a height of 600 each
    // fade is 150 tall.
    gradientMask_->setLocations({0, 0.25, 0.75, 1});
    gradientView_->layer()->addSublayer(gradientMask_);
  }
  scrollViewDidScroll();
}

// Fades the edge beyond which there is more to see. With 600 visible of 1000, offset 0 fades the
// bottom, 200 both edges and 400 the top alone. The update completions call it too, because
// opening and closing change the content height without a scroll.
void HelpViewController::scrollViewDidScroll() {
  if (!DeviceUtility::isTablet() || !gradientMask_) return;
  auto white = ui::Color::whiteColor();
  // White without opacity, so that along the fade the strength changes and not the tint.
  auto clear = ui::Color{1, 1, 1, 0};
  double y = tableView_->contentOffset().y;
  if (y + tableView_->contentInset().top <= 0)
    gradientMask_->setColors({clear, clear, clear, white});
  else if (y + tableView_->frame().size.height >= tableView_->contentSize().height)
    gradientMask_->setColors({white, clear, clear, clear});
  else
    gradientMask_->setColors({white, clear, clear, white});
  // Keep the fades over the visible part of the list.
  gradientView_->setFrame({0, y, gradientView_->frame().size.width, gradientView_->frame().size.height});
}

// ---- tracking ----

void HelpViewController::trackPageStart(const std::optional<std::string>& link) {
  // Called with no link when the page appears and with the row's text on a tap. A tap is thus
  // reported twice, as a page start that names the link and as a click.
  auto trackable = std::make_shared<Trackable>();
  platform::Value context{{"pagetype", "settings"}, {"subpage", "help"}};
  if (link) context["helplink"] = *link;
  trackable->setContextData(context);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
  trackClick(link);
}

void HelpViewController::trackClick(const std::optional<std::string>& link) {
  // A plain appearance has no link, so there is no click to report.
  if (!link) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "settings"}, {"subpage", "help"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", *link, trackable);
}
