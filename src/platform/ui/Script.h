#pragma once
// A script of taps: one step a line, read by `zelvor --script FILE`, by tests and by the tour. Parsing only;
// ScriptRunner runs the steps against a window as the run loop turns. docs/scripts.md gives the grammar.
//
// A line is a command and its arguments, separated by blanks. A word that starts with '#' outside quotes begins
// a comment that runs to the end of the line. A text argument is either one double-quoted string ("\"" and "\\"
// escape a quote and a backslash) or, unquoted, the rest of the line as written. Only a quoted text can be
// followed by more arguments (`wait-for "Season 2" 5`); unquoted, `wait-for Season 2` waits for "Season 2".

#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class ScriptCommand {
  WaitMainView,  // wait main-view [TIMEOUT]
  Wait,          // wait SECONDS
  WaitFor,       // wait-for TEXT | wait-for "TEXT" TIMEOUT
  WaitForPicture,  // wait-for-picture [TIMEOUT]
  TapText,       // tap TEXT
  TapPoint,      // tap X Y
  Drag,          // drag X1 Y1 X2 Y2 [SECONDS]
  Type,          // type TEXT
  Key,           // key NAME
  OpenUrl,       // open-url URL
  Background,    // background
  Foreground,    // foreground
  Screenshot,    // screenshot FILE.png
  Expect,        // expect TEXT
  ExpectNot,     // expect-not TEXT
  Route,         // route NAME | route off
  Interruption,  // interruption began | interruption ended [resume]
};

struct ScriptStep {
  int line = 0;
  ScriptCommand command = ScriptCommand::Wait;
  std::string text;              // the text, URL or file
  std::vector<double> numbers;   // seconds; x y; x1 y1 x2 y2 [seconds]
  std::optional<double> timeout;  // wait main-view, wait-for and wait-for-picture, when given
  std::string source;            // the line as written (without its comment), for messages
};

class Script {
 public:
  // One line. Returns false with a reason for a line that is not a step; a blank or comment-only line gives
  // true and no step.
  static bool parseLine(const std::string& line, int number, std::optional<ScriptStep>& step, std::string& error);

  struct Parsed {
    std::vector<ScriptStep> steps;
    int errorLine = 0;  // 0 when every line parsed
    std::string error;
    bool ok() const { return errorLine == 0; }
  };
  // A whole script; stops at the first bad line so that nothing of a mistyped script runs.
  static Parsed parse(const std::string& text);
};

}  // namespace ui
