// Text input: typing through the first responder, the delegate's veto, secure entry, the return key, the
// keyboard's notifications and frame, and the first responder moving between fields.

#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

class RecordingFieldDelegate : public TextFieldDelegate {
 public:
  bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range range,
                                                               const std::string& text) override {
    changes.push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + ":" + text);
    return text.find_first_of("0123456789") == std::string::npos;  // no digits
  }
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return true;
  }
  std::vector<std::string> changes;
  int returns = 0;
};

class TextFieldTest : public ZelvorTest {
 protected:
  std::shared_ptr<Window> window = Window::initWithFrame(Screen::mainScreen()->bounds());
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(20, 100, 200, 40));
  std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect(20, 200, 200, 40));
  EventInjector input{window};
  std::vector<std::string> notices;
  std::vector<Rect> endFrames;
  platform::ObserverToken tokens[4] = {};

  void SetUp() override {
    ZelvorTest::SetUp();
    window->addSubview(field);
    window->addSubview(other);
    window->makeKeyAndVisible();
    auto center = platform::NotificationCenter::defaultCenter();
    int i = 0;
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                             kKeyboardWillHideNotification, kKeyboardDidHideNotification}) {
      tokens[i++] = center->addObserverForName(name, window, [this](const platform::Notification& n) {
        notices.push_back(n.name);
        if (auto r = Keyboard::rectFromValue(platform::find(n.userInfo, kKeyboardFrameEndUserInfoKey)))
          endFrames.push_back(*r);
      });
    }
  }
  void TearDown() override {
    for (auto t : tokens) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    ZelvorTest::TearDown();
  }
};

TEST_F(TextFieldTest, TypingGoesToTheTappedFieldThroughItsDelegate) {
  EXPECT_FALSE(input.typeText("a"));  // nothing is first responder yet
  auto delegate = std::make_shared<RecordingFieldDelegate>();
  field->setDelegate(delegate);
  input.tapView(field);
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(input.typeText("h\u00e9llo 42!"));
  EXPECT_EQ(field->text(), "h\u00e9llo !");  // the digits were refused
  EXPECT_EQ(delegate->changes.front(), "0+0:h");
  EXPECT_EQ(delegate->changes[1], "1+0:\u00e9");  // whole characters
  input.typeText("\b\b");
  EXPECT_EQ(field->text(), "h\u00e9llo");
  field->setSelectedRange({1, 2});  // the two bytes of the accented letter
  input.typeText("\b");
  EXPECT_EQ(field->text(), "hllo");
  EXPECT_EQ(delegate->changes.back(), "1+2:");

  input.typeText("\n");
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_EQ(field->text(), "hllo");  // the return key inserts nothing

  // Tapping the other field moves the first responder; the keyboard stays up.
  input.tapView(other);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(other->isFirstResponder());
  input.typeText("x");
  EXPECT_EQ(other->text(), "x");
  EXPECT_EQ(field->text(), "hllo");
}

TEST_F(TextFieldTest, SecureEntryDrawsBulletsAndOffersNoCopy) {
  field->setSecureTextEntry(true);
  input.tapView(field);
  input.typeText("p\u00e4ss");
  EXPECT_EQ(field->text(), "p\u00e4ss");
  EXPECT_EQ(field->displayText(), "\u2022\u2022\u2022\u2022");
  field->setSelectedRange({0, field->text().size()});
  EXPECT_FALSE(field->copySelection());
  EXPECT_EQ(field->editMenuActions(), std::vector<std::string>{kActionPaste});
  field->setSecureTextEntry(false);
  EXPECT_EQ(field->copySelection(), "p\u00e4ss");
}

TEST_F(TextFieldTest, KeyboardComesUpWithItsFrameAndGoesWhenTheLastFieldResigns) {
  double h = window->bounds().height();
  input.tapView(field);
  ASSERT_EQ(notices, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
  Rect keys{0, h - 216, window->bounds().width(), 216};
  EXPECT_EQ(endFrames.back(), keys);
  auto panel = Keyboard::keyboardViewInWindow(*window);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame(), keys);

  // A field with an input view shows it in the keys' place, at its height.
  auto wheel = std::make_shared<View>(Rect(0, 0, 320, 180));
  other->setInputView(wheel);
  input.tapView(other);
  EXPECT_EQ(panel->inputView(), wheel);
  EXPECT_EQ(endFrames.back(), (Rect{0, h - 180, window->bounds().width(), 180}));
  window->layoutIfNeeded();  // the input view fills the panel from the next layout pass on
  EXPECT_EQ(wheel->frame(), panel->bounds());

  notices.clear();
  window->endEditing(true);
  EXPECT_EQ(notices, (std::vector<std::string>{kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  EXPECT_EQ(endFrames.back().y(), h);
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window));
  EXPECT_FALSE(wheel->superview());

  // A field leaving the window takes the keyboard with it.
  input.tapView(field);
  field->removeFromSuperview();
  EXPECT_FALSE(window->firstResponder());
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window));
}

TEST_F(TextFieldTest, TheKeyboardsKeysShowTheirLettersAndTypeWhenTapped) {
  auto delegate = std::make_shared<RecordingFieldDelegate>();
  field->setDelegate(delegate);
  input.tapView(field);
  auto panel = Keyboard::keyboardViewInWindow(*window);
  ASSERT_TRUE(panel);
  auto key = [&](const std::string& title) {
    for (const auto& k : panel->keys())
      if (k.title == title) return panel->convertPointToView(k.frame.center(), nullptr);
    ADD_FAILURE() << "no key " << title;
    return Point{};
  };

  // Each letter key shows its letter: dark pixels on the white face (a blank face has none).
  auto bitmap = Renderer::renderView(*panel, 2);
  ASSERT_TRUE(bitmap);
  for (const char* letter : {"q", "m"}) {
    SCOPED_TRACE(letter);
    Point c = panel->convertPointFromView(key(letter), nullptr);
    int dark = 0;
    for (int y = int((c.y - 8) * 2); y < int((c.y + 8) * 2); ++y)
      for (int x = int((c.x - 8) * 2); x < int((c.x + 8) * 2); ++x)
        if (((bitmap->pixel(x, y) >> 8) & 0xff) < 100) ++dark;
    EXPECT_GT(dark, 20);
  }

  for (const char* title : {"h", "i", "space", "t", "delete"}) input.tap(key(title));
  EXPECT_EQ(field->text(), "hi ");
  EXPECT_EQ(delegate->changes.front(), "0+0:h");  // through the delegate, as typed keys are
  input.drag(key("a"), key("s"));  // a touch that leaves its key types nothing
  EXPECT_EQ(field->text(), "hi ");
  input.tap(key("return"));
  EXPECT_EQ(delegate->returns, 1);

  // Under an input view there are no keys to tap.
  auto wheel = std::make_shared<View>(Rect(0, 0, 320, 180));
  other->setInputView(wheel);
  input.tapView(other);
  EXPECT_TRUE(panel->keys().empty());
}

TEST_F(TextFieldTest, TheKeyboardsLayersTypeCapitalsDigitsAndSymbols) {
  input.tapView(field);
  auto panel = Keyboard::keyboardViewInWindow(*window);
  ASSERT_TRUE(panel);
  auto tapKey = [&](const std::string& title) {
    for (const auto& k : panel->keys())
      if (k.title == title) {
        input.tap(panel->convertPointToView(k.frame.center(), nullptr));
        return;
      }
    ADD_FAILURE() << "no key " << title << " on this layer";
  };
  // An e-mail address and a password as a viewer with a mouse alone types them: shift gives one capital, "123"
  // the digits and the punctuation, "#+=" the rest, "ABC" the letters again.
  for (const char* title : {"shift", "M", "a", "x", "123", "@", "ABC", "m", "a", "i", "l", "123", ".", "-", "#+=",
                            "_", "123", "ABC", "i", "o"})
    tapKey(title);
  EXPECT_EQ(field->text(), "Max@mail.-_io");
  EXPECT_EQ(panel->layer(), KeyboardLayer::Letters);
  tapKey("123");
  EXPECT_EQ(panel->layer(), KeyboardLayer::Digits);
  // Every key of every layer lies inside the panel and none overlaps another.
  for (auto layer : {KeyboardLayer::Letters, KeyboardLayer::Capitals, KeyboardLayer::Digits, KeyboardLayer::Symbols}) {
    panel->setLayer(layer);
    auto keys = panel->keys();
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_TRUE(panel->bounds().containsRect(keys[i].frame.insetBy(0.01, 0.01)))
          << keys[i].title;
      for (size_t j = i + 1; j < keys.size(); ++j)
        EXPECT_FALSE(keys[i].frame.insetBy(0.01, 0.01).intersects(keys[j].frame))
            << keys[i].title << " / " << keys[j].title;
    }
  }
}

TEST_F(TextFieldTest, ThePanelStaysDownWhileTheDesktopsKeyboardTypes) {
  input.tapView(field);
  ASSERT_TRUE(Keyboard::keyboardViewInWindow(*window));
  notices.clear();
  Keyboard::physicalKeyTyped(*window);
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window));
  // Screens give back the room they made for it.
  EXPECT_EQ(notices, (std::vector<std::string>{kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  EXPECT_TRUE(field->isFirstResponder());
  // The next field does not bring it up either...
  input.tapView(other);
  ASSERT_TRUE(other->isFirstResponder());
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window));
  // ...but a field with a wheel for its input shows the wheel.
  auto wheel = std::make_shared<View>(Rect(0, 0, 320, 180));
  field->setInputView(wheel);
  input.tapView(field);
  ASSERT_TRUE(Keyboard::keyboardViewInWindow(*window));
  EXPECT_EQ(Keyboard::keyboardViewInWindow(*window)->inputView(), wheel);
  field->setInputView(nullptr);
  input.tapView(other);
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window));
  // A tap on the field being edited asks for the keys again.
  input.tapView(other);
  ASSERT_TRUE(Keyboard::keyboardViewInWindow(*window));
  EXPECT_FALSE(Keyboard::keyboardViewInWindow(*window)->keys().empty());
  EXPECT_FALSE(Keyboard::isPhysicalKeyboardInUse());
}

TEST_F(TextFieldTest, EditableTextViewTakesLinesAndAReadOnlyOneNothing) {
  auto text = std::make_shared<TextView>(Rect(0, 300, 300, 100));
  window->addSubview(text);
  input.tapView(text);
  ASSERT_TRUE(text->isFirstResponder());
  input.typeText("Dear team\nthanks");
  EXPECT_EQ(text->text(), "Dear team\nthanks");
  text->setEditable(false);
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_FALSE(input.typeText("!"));
  input.tapView(text);
  EXPECT_FALSE(text->isFirstResponder());
}

TEST_F(TextFieldTest, TheCaretFollowsTheTextOntoTheLineWrappingPutsItOn) {
  auto text = std::make_shared<TextView>(Rect(0, 300, 200, 200));
  window->addSubview(text);
  input.tapView(text);
  ASSERT_TRUE(text->isFirstResponder());
  Rect empty = text->caretRect();
  EXPECT_GT(empty.height(), 0);
  // A line too long for the width wraps by itself: the caret stands after "tail" on the second line, not at
  // the right edge of the first.
  input.typeText("one two three four five six seven eight nine ten tail");
  Rect wrapped = text->caretRect();
  EXPECT_GT(wrapped.y(), empty.y() + empty.height() / 2);
  EXPECT_LT(wrapped.x(), 175);  // the right edge is at 195
  EXPECT_GT(wrapped.x(), empty.x());
  // After a newline it stands at the start of the new line.
  input.typeText("\n");
  Rect fresh = text->caretRect();
  EXPECT_NEAR(fresh.x(), empty.x(), 1);
  EXPECT_GT(fresh.y(), wrapped.y());
}

TEST_F(TextFieldTest, PastedTextEntersAsValidUtf8WithinTheLimit) {
  const std::string kReplacement = "\xef\xbf\xbd";
  struct Case {
    const char* name;
    size_t limit;
    std::string before;
    Range range;  // replaced by the paste
    std::string pasted, after;
  } cases[] = {
      {"a stray byte is mended", 0, "", {0, 0}, "a\xff" "b", "a" + kReplacement + "b"},
      {"a sequence cut short at the end", 0, "x", {1, 0}, "y\xe2\x82", "xy" + kReplacement + kReplacement},
      {"a surrogate written as UTF-8", 0, "", {0, 0}, "\xed\xa0\x80", kReplacement + kReplacement + kReplacement},
      {"valid text of every width as is", 0, "", {0, 0}, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"a paste is cut to the room left, at a character", 5, "abc", {3, 0}, "\xc3\xa9\xc3\xa9\xc3\xa9",
       "abc\xc3\xa9\xc3\xa9"},
      {"a full text takes nothing more", 3, "abc", {3, 0}, "d", "abc"},
      {"a replaced selection gives its room back", 3, "abc", {1, 2}, "xyz", "axy"},
      {"a full text can still be shortened", 3, "abc", {2, 1}, "", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = std::make_shared<TextView>(Rect(0, 300, 300, 100));
    text->setMaximumLength(c.limit);
    text->setText(c.before);
    text->setSelectedRange(c.range);
    text->insertText(c.pasted);
    EXPECT_EQ(text->text(), c.after);
  }
}

TEST_F(TextFieldTest, ATextTallerThanItsBoxIsDrawnInsideTheBoxAndShowsTheCaretsLine) {
  // The box sits at the top of a red panel: nothing of the text may land on the red below it.
  auto panel = std::make_shared<View>(Rect(0, 0, 200, 300));
  panel->setBackgroundColor(Color::fromRgb(0xff0000));
  auto text = std::make_shared<TextView>(Rect(0, 0, 200, 100));
  panel->addSubview(text);
  window->addSubview(panel);
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\n";
  text->setText(lines + "last");
  auto redBelowBox = [&] {
    auto bitmap = Renderer::renderView(*panel, 1);
    int other = 0;
    for (int y = 101; y < 300; ++y)
      for (int x = 0; x < 200; ++x)
        if ((bitmap->pixel(x, y) & 0xffffff) != 0xff0000) ++other;
    return other;
  };
  EXPECT_EQ(redBelowBox(), 0);
  EXPECT_EQ(text->textScrollOffset(), 0);
  // Editing at the end, the box shows the last line: the caret stands inside the box.
  input.tapView(text);
  ASSERT_TRUE(text->isFirstResponder());
  EXPECT_GT(text->textScrollOffset(), 0);
  Rect caret = text->caretRect();
  EXPECT_GE(caret.y(), 0);
  EXPECT_LE(caret.maxY(), 100);
  EXPECT_EQ(redBelowBox(), 0);
}

}  // namespace
