/*
 * These tests fix the grammar of the script language, without running any step. Two tables give
 * single lines to Script::parseLine: one lists the step each good line must turn into, the other a
 * piece of the message each bad line must cause. A last test gives whole texts to Script::parse
 * and checks the line numbers, the trimmed source and the stop at the first error. A new kind of
 * step or argument normally needs a row in both tables.
 */
#include "platform/ui/Script.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One input line and the parts of the step it must give. Parts that a command does not use are
// expected to be empty, so a value that lands in the wrong field fails the case.
struct GoodLine {
  std::string line;
  ScriptCommand command;
  // The text after quotes, escapes, comments and outer blanks have been dealt with, not the raw
  // argument.
  std::string text;
  // Positional numbers in the order written, such as X1 Y1 X2 Y2 and perhaps a duration for a
  // drag. A time-out is kept apart from them.
  std::vector<double> numbers;
  // Empty when the line gives none: the parser does not fill in a default, so whoever runs the
  // step can tell the two cases apart.
  std::optional<double> timeout;
};

TEST(ScriptTest, GoodLinesGiveTheirStep) {
  // Several rows differ only in form. Two bare numbers after tap are a point, while a single
  // number or a quoted pair is a text. A hash starts a comment after a blank and outside quotes,
  // so Episode#3 stays whole. Unquoted text loses its outer blanks but keeps the inner ones,
  // whereas the words after interruption are joined with a single blank.
  const std::vector<GoodLine> cases = {
      {"wait main-view", ScriptCommand::WaitMainView, "", {}, std::nullopt},
      {"wait main-view 30", ScriptCommand::WaitMainView, "", {}, 30},
      {"wait 1.5", ScriptCommand::Wait, "", {1.5}, std::nullopt},
      {"wait 0", ScriptCommand::Wait, "", {0}, std::nullopt},
      {"wait-for Live TV", ScriptCommand::WaitFor, "Live TV", {}, std::nullopt},
      // Unquoted, a trailing number belongs to the text; quoted, it is the time-out.
      {"wait-for Season 2", ScriptCommand::WaitFor, "Season 2", {}, std::nullopt},
      {"wait-for \"Season 2\" 5", ScriptCommand::WaitFor, "Season 2", {}, 5},
      {"wait-for-picture", ScriptCommand::WaitForPicture, "", {}, std::nullopt},
      {"wait-for-picture 20 # the ad's own", ScriptCommand::WaitForPicture, "", {}, 20},
      {"  tap   Games  ", ScriptCommand::TapText, "Games", {}, std::nullopt},
      {"tap Two  blanks\tkept", ScriptCommand::TapText, "Two  blanks\tkept", {}, std::nullopt},
      {"tap 10 20.5", ScriptCommand::TapPoint, "", {10, 20.5}, std::nullopt},
      {"tap 42", ScriptCommand::TapText, "42", {}, std::nullopt},
      {"tap \"10 20\"", ScriptCommand::TapText, "10 20", {}, std::nullopt},
      {"tap \"Say \\\"hi\\\" \\\\ bye\"", ScriptCommand::TapText, "Say \"hi\" \\ bye", {}, std::nullopt},
      {"tap Episode#3", ScriptCommand::TapText, "Episode#3", {}, std::nullopt},
      {"tap More # the more list", ScriptCommand::TapText, "More", {}, std::nullopt},
      {"tap \"Episode #3\" # quoted keeps the hash", ScriptCommand::TapText, "Episode #3", {}, std::nullopt},
      {"drag 10 200 10 50", ScriptCommand::Drag, "", {10, 200, 10, 50}, std::nullopt},
      {"drag 10 200 10 50 0.8", ScriptCommand::Drag, "", {10, 200, 10, 50, 0.8}, std::nullopt},
      {"type hello world", ScriptCommand::Type, "hello world", {}, std::nullopt},
      {"type \" padded \"", ScriptCommand::Type, " padded ", {}, std::nullopt},
      {"key volume-up", ScriptCommand::Key, "volume-up", {}, std::nullopt},
      {"key \"#\" # a quoted hash is the key", ScriptCommand::Key, "#", {}, std::nullopt},
      {"key \u00e9", ScriptCommand::Key, "\u00e9", {}, std::nullopt},
      {"open-url zelvor://show/12?x=1", ScriptCommand::OpenUrl, "zelvor://show/12?x=1", {}, std::nullopt},
      {"background", ScriptCommand::Background, "", {}, std::nullopt},
      {"foreground # back again", ScriptCommand::Foreground, "", {}, std::nullopt},
      {"screenshot out/004-phone-main.png", ScriptCommand::Screenshot, "out/004-phone-main.png", {}, std::nullopt},
      {"screenshot \"out/with blank.PNG\"", ScriptCommand::Screenshot, "out/with blank.PNG", {}, std::nullopt},
      {"expect Featured", ScriptCommand::Expect, "Featured", {}, std::nullopt},
      {"expect-not Loading…", ScriptCommand::ExpectNot, "Loading…", {}, std::nullopt},
      {"route Living Room TV", ScriptCommand::Route, "Living Room TV", {}, std::nullopt},
      {"route off", ScriptCommand::Route, "off", {}, std::nullopt},
      {"interruption began", ScriptCommand::Interruption, "began", {}, std::nullopt},
      {"interruption ended  resume # the call is over", ScriptCommand::Interruption, "ended resume", {}, std::nullopt},
      {"interruption ended", ScriptCommand::Interruption, "ended", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<ScriptStep> step;
    std::string error;
    // The 7 is a freely chosen line number that has to come back in the step. ASSERT ends the test
    // at the first line that does not parse, since the checks after it need a step.
    ASSERT_TRUE(Script::parseLine(c.line, 7, step, error)) << error;
    // Checked by itself because the lines below dereference the optional.
    ASSERT_TRUE(step);
    EXPECT_EQ(step->line, 7);
    EXPECT_EQ(step->command, c.command);
    EXPECT_EQ(step->text, c.text);
    // Compared exactly, without a tolerance: both sides come from the same decimal text.
    EXPECT_EQ(step->numbers, c.numbers);
    EXPECT_EQ(step->timeout, c.timeout);
  }
}

TEST(ScriptTest, BadLinesSayWhatIsWrong) {
  // The second string is a piece of the expected message, so the wording around it may change
  // freely. Step names are case-sensitive, as "Tap" shows. A time-out of 0 is refused although
  // "wait 0" is a good line, and a drag refuses a negative duration.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"jump Games", "unknown step \"jump\""},
      {"Tap Games", "unknown step \"Tap\""},
      {"wait", "wait takes main-view or a number of seconds"},
      {"wait soon", "wait takes main-view or a number of seconds"},
      {"wait -1", "wait takes main-view or a number of seconds"},
      {"wait 1 2", "wait takes main-view or a number of seconds"},
      {"wait main-view 0", "time-out in seconds"},
      {"wait main-view later", "time-out in seconds"},
      {"wait-for", "wait-for needs a text"},
      {"wait-for \"\"", "not an empty one"},
      {"wait-for \"Live\" soon", "time-out in seconds"},
      {"wait-for \"Live\" 5 6", "time-out in seconds"},
      {"wait-for-picture 0", "wait-for-picture takes only a time-out"},
      {"wait-for-picture soon", "wait-for-picture takes only a time-out"},
      {"wait-for-picture 5 6", "wait-for-picture takes only a time-out"},
      {"tap", "tap needs a text"},
      {"tap \"Live", "a quote is not closed"},
      {"tap \"Live\"TV", "a blank must follow a closing quote"},
      {"tap \"Live\" TV", "tap takes nothing after its text"},
      {"drag 1 2 3", "drag takes X1 Y1 X2 Y2"},
      {"drag 1 2 3 four", "drag takes numbers, found \"four\""},
      {"drag 1 2 3 4 -1", "drag cannot take -1 s"},
      {"type", "type needs a text"},
      {"key", "key takes one key"},
      {"key volume up", "key takes one key"},
      {"key volume-sideways", "key takes one key"},
      {"key ab", "key takes one key"},
      {"key \"\t\"", "key takes one key"},
      {"key \"\xc3\"", "key takes one key"},  // half a character
      {"open-url", "open-url takes one URL"},
      {"route", "route needs a text"},
      {"route \"\"", "route needs a text, not an empty one"},
      {"interruption", "interruption takes began, ended or ended resume"},
      {"interruption began resume", "interruption takes began, ended or ended resume"},
      {"interruption now", "interruption takes began, ended or ended resume"},
      {"open-url two words", "open-url takes one URL"},
      {"open-url nowhere", "absolute URL"},
      {"background now", "background takes no argument"},
      {"screenshot out/main.jpg", "ends with .png"},
      {"screenshot", "screenshot needs a text"},
      {"expect-not", "expect-not needs a text"},
  };
  // Each line must fail in three ways at once: the return value is false, no step is produced and
  // the message contains the wanted piece.
  for (const auto& [line, want] : cases) {
    SCOPED_TRACE(line);
    std::optional<ScriptStep> step;
    std::string error;
    EXPECT_FALSE(Script::parseLine(line, 1, step, error));
    EXPECT_FALSE(step);
    // find returns npos when the piece is missing; the whole message is then printed to show what
    // came instead.
    EXPECT_NE(error.find(want), std::string::npos) << error;
  }
}

TEST(ScriptTest, AWholeScriptKeepsLineNumbersAndStopsAtTheFirstBadLine) {
  // The text mixes a comment line, an empty line, a line of blanks, a comment after a step and a
  // carriage return, and it has no newline at its end. None of these gives a step, yet each line
  // counts.
  auto good = Script::parse("# the tour\n\nwait main-view   # up\r\n   \ntap Games\n# end");
  ASSERT_TRUE(good.ok()) << good.error;
  ASSERT_EQ(good.steps.size(), 2u);
  EXPECT_EQ(good.steps[0].line, 3);
  // The source is the step alone: the trailing comment, the blanks before it and the carriage
  // return are gone.
  EXPECT_EQ(good.steps[0].source, "wait main-view");
  EXPECT_EQ(good.steps[1].line, 5);
  EXPECT_EQ(good.steps[1].source, "tap Games");

  auto bad = Script::parse("wait main-view\ntap Games\nwiat 2\nbogus too\n");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.errorLine, 3);
  EXPECT_NE(bad.error.find("\"wiat\""), std::string::npos);
  EXPECT_TRUE(bad.steps.empty());  // nothing of a mistyped script runs

  // A script without steps is valid and simply has nothing to do.
  EXPECT_TRUE(Script::parse("").ok());
  EXPECT_TRUE(Script::parse("").steps.empty());
}

}  // namespace
