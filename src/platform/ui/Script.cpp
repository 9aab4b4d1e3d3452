/*
 * Turns script text into a list of steps, or into the line number and reason of the first mistake.
 * Each line is cut into tokens that remember their offsets; the first token then picks a branch
 * that checks the count, order and range of the others and fills one step. Nothing is kept from
 * one line to the next. ScriptRunner relies on these checks: it indexes the numbers and looks up
 * the key without testing them again.
 */
#include "platform/ui/Script.h"

#include "platform/ui/KeyPress.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ui {

namespace {

// The text has its quotes and escapes removed, so it can be shorter than end - begin. The quoted
// flag survives because "5" in quotes is a text while a bare 5 can be a number.
struct Token {
  std::string text;
  bool quoted = false;
  size_t begin = 0;  // offsets in the line, the quotes included
  size_t end = 0;
};

// Counting '\r' as a blank lets files with CRLF line ends parse like those with LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words and quoted strings; stops at a comment.
bool tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    // Tested only where a token begins: `tap a#b` keeps the '#', while `tap a #b` ends after "a".
    if (line[i] == '#') break;
    Token t;
    t.begin = i;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        t.text += c;
      }
      if (!closed) {
        error = "a quote is not closed";
        return false;
      }
      if (i < line.size() && !isBlank(line[i])) {
        error = "a blank must follow a closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !isBlank(line[i])) t.text += line[i++];
    }
    t.end = i;
    tokens.push_back(std::move(t));
  }
  return true;
}

// The whole word must be a number, so "5s" fails, and the finite test turns away "inf", "nan" and
// overflows such as 1e999. `out` may be written even when the result is false.
bool toNumber(const Token& t, double& out) {
  if (t.quoted || t.text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.text.c_str(), &end);
  return *end == '\0' && std::isfinite(out);
}

std::string show(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

bool Script::parseLine(const std::string& line, int number, std::optional<ScriptStep>& step, std::string& error) {
  step.reset();
  std::vector<Token> tokens;
  if (!tokenize(line, tokens, error)) return false;
  if (tokens.empty()) return true;

  ScriptStep s;
  s.line = number;
  // Cut between the first and last token: `  tap OK  # go` gives "tap OK".
  s.source = line.substr(tokens.front().begin, tokens.back().end - tokens.front().begin);
  // A quoted command keeps its quotes here, so `"tap" OK` matches no command and ends as an
  // unknown step.
  const std::string cmd = tokens[0].quoted ? "\"" + tokens[0].text + "\"" : tokens[0].text;
  std::vector<Token> args(tokens.begin() + 1, tokens.end());

  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  // Comes last in each && chain, so a failed argument check leaves `step` empty.
  auto done = [&] {
    step = std::move(s);
    return true;
  };
  // The text argument: a quoted string (more arguments may follow, left in `args`) or the rest of the line.
  auto takeText = [&]() -> bool {
    if (args.empty()) return fail(cmd + " needs a text");
    if (args[0].quoted) {
      s.text = args[0].text;
      args.erase(args.begin());
    } else {
      // Copied from the line, not joined from tokens, so `type a   b` keeps its three blanks and
      // quotes in later words stay as written.
      s.text = line.substr(args.front().begin, args.back().end - args.front().begin);
      args.clear();
    }
    if (s.text.empty()) return fail(cmd + " needs a text, not an empty one");
    return true;
  };
  auto noMore = [&]() -> bool {
    if (!args.empty()) return fail(cmd + " takes nothing after its text, found \"" + args[0].text + "\"");
    return true;
  };
  auto takeTimeout = [&]() -> bool {
    if (args.empty()) return true;
    double t = 0;
    if (args.size() > 1 || !toNumber(args[0], t) || t <= 0)
      return fail(cmd + " takes a time-out in seconds (above 0) after the text, found \"" + args[0].text + "\"");
    s.timeout = t;
    return true;
  };
  auto nothing = [&]() -> bool {
    if (!args.empty()) return fail(cmd + " takes no argument");
    return true;
  };

  if (cmd == "wait") {
    if (!args.empty() && !args[0].quoted && args[0].text == "main-view") {
      s.command = ScriptCommand::WaitMainView;
      args.erase(args.begin());
      return takeTimeout() && done();
    }
    double seconds = 0;
    if (args.size() != 1 || !toNumber(args[0], seconds) || seconds < 0)
      return fail("wait takes main-view or a number of seconds");
    s.command = ScriptCommand::Wait;
    s.numbers = {seconds};
    return done();
  }
  if (cmd == "wait-for") {
    s.command = ScriptCommand::WaitFor;
    return takeText() && takeTimeout() && done();
  }
  if (cmd == "wait-for-picture") {
    s.command = ScriptCommand::WaitForPicture;
    if (args.empty()) return done();
    double t = 0;
    if (args.size() > 1 || !toNumber(args[0], t) || t <= 0)
      return fail("wait-for-picture takes only a time-out in seconds (above 0), found \"" + args[0].text + "\"");
    s.timeout = t;
    return done();
  }
  if (cmd == "tap") {
    double x = 0, y = 0;
    // Two bare numbers are a point. A label that reads "10 20" has to be quoted to be tapped as
    // text; `tap 10` is a text already.
    if (args.size() == 2 && toNumber(args[0], x) && toNumber(args[1], y)) {
      s.command = ScriptCommand::TapPoint;
      s.numbers = {x, y};
      return done();
    }
    s.command = ScriptCommand::TapText;
    return takeText() && noMore() && done();
  }
  if (cmd == "drag") {
    s.command = ScriptCommand::Drag;
    if (args.size() != 4 && args.size() != 5) return fail("drag takes X1 Y1 X2 Y2 and optional seconds");
    for (const auto& a : args) {
      double v = 0;
      if (!toNumber(a, v)) return fail("drag takes numbers, found \"" + a.text + "\"");
      s.numbers.push_back(v);
    }
    // Zero seconds is allowed and makes the whole drag at once. Coordinates are not limited here,
    // since the window's bounds are known only when the step runs.
    if (s.numbers.size() == 5 && s.numbers[4] < 0) return fail("drag cannot take " + show(s.numbers[4]) + " s");
    return done();
  }
  if (cmd == "type") {
    s.command = ScriptCommand::Type;
    return takeText() && noMore() && done();
  }
  if (cmd == "key") {
    s.command = ScriptCommand::Key;
    if (args.size() != 1 || !KeyPress::named(args[0].text))
      return fail("key takes one key: volume-up, volume-down, delete, return, space or one character");
    s.text = args[0].text;
    return done();
  }
  if (cmd == "open-url") {
    s.command = ScriptCommand::OpenUrl;
    if (args.size() != 1) return fail("open-url takes one URL (quote it when it holds blanks)");
    s.text = args[0].text;
    // The search comes first, so front() is not called on an empty text. Only a scheme and a colon
    // are asked for; "//" is not.
    if (s.text.find(':') == std::string::npos || s.text.front() == ':')
      return fail("open-url needs an absolute URL (scheme:...), found \"" + s.text + "\"");
    return done();
  }
  if (cmd == "route") {
    s.command = ScriptCommand::Route;
    return takeText() && noMore() && done();
  }
  if (cmd == "interruption") {
    s.command = ScriptCommand::Interruption;
    std::string words;
    // Joined with single blanks, because the runner compares the text with "began" and "ended
    // resume" exactly.
    for (const auto& a : args) words += (words.empty() ? "" : " ") + a.text;
    if (words != "began" && words != "ended" && words != "ended resume")
      return fail("interruption takes began, ended or ended resume");
    s.text = words;
    return done();
  }
  if (cmd == "background" || cmd == "foreground") {
    s.command = cmd == "background" ? ScriptCommand::Background : ScriptCommand::Foreground;
    return nothing() && done();
  }
  if (cmd == "screenshot") {
    s.command = ScriptCommand::Screenshot;
    if (!takeText() || !noMore()) return false;
    // A bare ".png" is too short and fails. The case is folded only in this copy: "a.PNG" passes
    // and keeps its spelling.
    std::string ext = s.text.size() > 4 ? s.text.substr(s.text.size() - 4) : "";
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".png") return fail("screenshot writes a PNG: its file name ends with .png");
    return done();
  }
  if (cmd == "expect" || cmd == "expect-not") {
    s.command = cmd == "expect" ? ScriptCommand::Expect : ScriptCommand::ExpectNot;
    return takeText() && noMore() && done();
  }
  return fail("unknown step \"" + cmd + "\"");
}

Script::Parsed Script::parse(const std::string& text) {
  Parsed out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number matches the line in the file.
    ++number;
    std::optional<ScriptStep> step;
    std::string error;
    if (!parseLine(line, number, step, error)) {
      out.steps.clear();
      out.errorLine = number;
      out.error = error;
      return out;
    }
    if (step) out.steps.push_back(std::move(*step));
  }
  return out;
}

}  // namespace ui
