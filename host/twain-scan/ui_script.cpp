/*
 * Parses a line-based UI script into a list of UIAction records, or into an error that names the
 * line refused. parseUIScript cuts the text into lines, drops blank lines and # comments, splits
 * off the verb and hands the remaining words to parseAction, which picks the reader for that verb.
 * A reader fills the action it is given and returns nothing on success or a reason on refusal. The
 * first refusal ends the parse and empties the list, so a caller gets the whole script or none of
 * it. Parsing works on views into the caller's text; what an action keeps is copied into its own
 * strings.
 */
#include "host/twain-scan/ui_script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace twain_scan {

namespace {

// Counted in bytes before trimming, so indentation and a trailing \r count towards it.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxActions = 10000;

// Dropping \r here is what lets scripts with CRLF line ends parse like those with LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The first word and the rest.
std::pair<std::string_view, std::string_view> split(std::string_view s) {
    // The input is expected to be trimmed already: a leading blank would give an empty first word.
    // Runs of blanks after the word vanish, as "tag   7" gives "tag" and "7", while blanks further
    // inside the rest are kept.
    const auto space = s.find_first_of(" \t");
    if (space == std::string_view::npos) return {s, {}};
    return {s.substr(0, space), trim(s.substr(space))};
}

// Every word.
std::vector<std::string_view> wordsOf(std::string_view s) {
    std::vector<std::string_view> words;
    while (!s.empty()) {
        const auto [word, more] = split(s);
        words.push_back(word);
        s = more;
    }
    return words;
}

// The whole view must be a decimal int. from_chars skips no blanks and takes no leading plus, so
// "12x", "+5", an empty view and a value too large for int all give nullopt.
std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Same whole-view rule as number(). from_chars also reads "nan" and "inf" as doubles, so a caller
// that needs a bounded value must check the range itself.
std::optional<double> real(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// "\r", "\n" and "\\" stand for what a script line cannot hold.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash. A backslash that ends the text, or one
        // before any other letter, refuses the whole text rather than passing through.
        if (++i >= s.size()) return std::nullopt;
        if (s[i] == 'r')
            out += '\r';
        else if (s[i] == 'n')
            out += '\n';
        else if (s[i] == '\\')
            out += '\\';
        else
            return std::nullopt;
    }
    return out;
}

bool hasControl(std::string_view s) {
    // The unsigned type matters: where char is signed, UTF-8 bytes of 0x80 and up would be
    // negative, compare below 0x20 and refuse accented titles.
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t') return true;
    return false;
}

// Each verb's reader takes the words after the verb into the action; it answers why they are
// refused, or nothing.
using Refusal = std::optional<std::string>;

Refusal parseClick(std::string_view rest, UIAction& a) {
    // Just the first word is split off, so the value may hold blanks: "title Scan Now" looks for
    // "Scan Now".
    const auto [how, what] = split(rest);
    if (what.empty()) return "click needs title, tag, tooltip, id or tab and a value";
    if (how == "title") {
        a.kind = UIAction::Kind::ClickTitle;
    } else if (how == "tooltip") {
        a.kind = UIAction::Kind::ClickToolTip;
    } else if (how == "tab") {
        a.kind = UIAction::Kind::ClickTab;
    } else if (how == "id") {
        a.kind = UIAction::Kind::ClickId;
    } else if (how == "tag") {
        a.kind = UIAction::Kind::ClickTag;
        // The number is checked here, but the digits are also kept in a.text like the other
        // values.
        const auto n = number(what);
        if (!n) return "click tag needs a number";
        a.number = *n;
    } else {
        return "click by " + std::string(how) + "?";
    }
    a.text = std::string(what);
    return std::nullopt;
}

Refusal parseChoose(std::string_view rest, UIAction& a) {
    // The index is the last word and the title is all before it, so titles may hold blanks: "Paper
    // Size 2" gives the title "Paper Size" and index 2. A single word has no blank to split at and
    // is refused.
    const auto space = rest.find_last_of(" \t");
    const auto n = space == std::string_view::npos ? std::nullopt : number(rest.substr(space + 1));
    if (!n || *n < 0) return "choose needs a pop-up title and an item index";
    a.kind = UIAction::Kind::Choose;
    a.text = std::string(trim(rest.substr(0, space)));
    a.number = *n;
    if (a.text.empty()) return "choose needs a pop-up title";
    return std::nullopt;
}

Refusal parseType(std::string_view rest, UIAction& a) {
    // "\\r" types Return, which ends an entry as the user's key does.
    if (rest.empty()) return "type needs a text";
    // Blanks around the text were already trimmed with the line, so they are not typed; blanks
    // inside it are.
    const auto typed = unescape(rest);
    if (!typed) return "type: the escapes are \\r \\n \\\\";
    a.kind = UIAction::Kind::Type;
    a.text = *typed;
    return std::nullopt;
}

Refusal parseWait(std::string_view rest, UIAction& a) {
    const auto [what, title] = split(rest);
    // Trailing words are not ignored: "idle now" matches no branch and ends in the usage message.
    if (what == "idle" && title.empty()) {
        a.kind = UIAction::Kind::WaitIdle;
    } else if (what == "done" && title.empty()) {
        a.kind = UIAction::Kind::WaitDone;
    } else if (what == "window" && !title.empty()) {
        a.kind = UIAction::Kind::WaitWindow;
        a.text = std::string(title);
    } else if (what == "seconds") {
        // A missing count reaches number() as an empty view and is refused there, with the same
        // message as one out of range.
        const auto n = number(title);
        if (!n || *n < 1 || *n > 600) return "wait seconds needs 1 to 600";
        a.kind = UIAction::Kind::WaitSeconds;
        a.number = *n;
    } else {
        return "wait idle, wait done, wait window TITLE or wait seconds N";
    }
    return std::nullopt;
}

Refusal parseExpectText(std::string_view rest, UIAction& a) {
    const auto text = unescape(rest);
    // Emptiness is tested on the raw words, because unescape accepts an empty text and returns an
    // empty string.
    if (rest.empty() || !text) return "expect-text needs a text (escapes \\r \\n \\\\)";
    a.kind = UIAction::Kind::ExpectText;
    a.text = *text;
    return std::nullopt;
}

Refusal parseWaitValue(std::string_view rest, UIAction& a) {
    // The last ">=" is the divider, so a title may itself contain one. Blanks around it are
    // optional: "tag 7>=0.5" gives how "tag", what "7" and a threshold of 0.5.
    const auto at = rest.rfind(">=");
    const auto value = at == std::string_view::npos ? std::nullopt : real(trim(rest.substr(at + 2)));
    // Without a ">=" this split has no use beyond keeping the bindings valid; value is then empty
    // and the next line refuses.
    const auto [how, what] = split(at == std::string_view::npos ? rest : trim(rest.substr(0, at)));
    if (!value || what.empty()) return "wait-value needs title, tag or tooltip, a value and >= N";
    a.kind = UIAction::Kind::WaitValue;
    a.threshold = *value;
    a.text = std::string(what);
    if (how == "title") {
        a.by = UIAction::By::Title;
    } else if (how == "tooltip") {
        a.by = UIAction::By::ToolTip;
    } else if (how == "tag") {
        const auto n = number(what);
        if (!n) return "wait-value tag needs a number";
        a.by = UIAction::By::Tag;
        a.number = *n;
    } else {
        return "wait-value by " + std::string(how) + "?";
    }
    return std::nullopt;
}

Refusal parseDragTitle(std::string_view rest, UIAction& a) {
    const auto [first, second] = split(rest);
    // second holds all that follows the first word, so a third word, as in "5 6 7", makes
    // number("6 7") fail.
    const auto dx = number(first), dy = number(second);
    constexpr int kMaxDrag = 2000;
    if (!dx || !dy || std::abs(*dx) > kMaxDrag || std::abs(*dy) > kMaxDrag)
        return "drag-title needs DX and DY, each -2000 to 2000";
    a.kind = UIAction::Kind::DragTitle;
    // DX travels in the shared number field, and dy has a field of its own.
    a.number = *dx;
    a.dy = *dy;
    return std::nullopt;
}

// drag and move: VIEW, then the numbers, then for drag an optional key.
Refusal parseDragOrMove(std::string_view verb, std::string_view rest, UIAction& a) {
    // VIEW is a single word here, since the count of words decides the form: 3 for move, 5 for
    // drag, 6 for drag with a key.
    const std::vector<std::string_view> words = wordsOf(rest);
    const std::size_t points = verb == "drag" ? 4 : 2;
    const bool key = verb == "drag" && words.size() == points + 2;
    if (words.size() != points + 1 && !key)
        return verb == "drag" ? "drag needs VIEW X1 Y1 X2 Y2 [cmd|opt]" : "move needs VIEW X Y";
    constexpr double kMaxPoint = 100000;
    // The order matches the order of the words. A move fills just the first two and leaves x2 and
    // y2 as they were.
    double* to[] = {&a.x1, &a.y1, &a.x2, &a.y2};
    for (std::size_t i = 0; i < points; ++i) {
        const auto v = real(words[i + 1]);
        // Written as "not within the limit" because a comparison with NaN is false; testing for
        // "greater than" would let "nan" through.
        if (!v || !(std::abs(*v) <= kMaxPoint)) return std::string(verb) + ": points are numbers of -100000 to 100000";
        *to[i] = *v;
    }
    // Without a key word, a.modifiers keeps the value it came with.
    if (key) {
        if (words.back() == "cmd")
            a.modifiers = 0x100000;
        else if (words.back() == "opt")
            a.modifiers = 0x80000;
        else
            return "drag: the key is cmd or opt";
    }
    a.kind = verb == "drag" ? UIAction::Kind::Drag : UIAction::Kind::Move;
    a.text = std::string(words[0]);
    return std::nullopt;
}

// drag-fraction, move-fraction, click-fraction: VIEW, then shares of its bounds: two points for a
// drag, one for the others.
Refusal parseFractionAction(std::string_view verb, std::string_view rest, UIAction& a) {
    const std::vector<std::string_view> words = wordsOf(rest);
    const bool drag = verb == "drag-fraction";
    const std::size_t shares = drag ? 4 : 2;
    if (words.size() != shares + 1)
        return std::string(verb) + (drag ? " needs VIEW FX1 FY1 FX2 FY2" : " needs VIEW FX FY");
    double* to[] = {&a.x1, &a.y1, &a.x2, &a.y2};
    for (std::size_t i = 0; i < shares; ++i) {
        const auto v = real(words[i + 1]);
        // Both ends are allowed, so 0 and 1 name the edges of the view. The negated form refuses
        // NaN as well.
        if (!v || !(*v >= 0 && *v <= 1)) return std::string(verb) + ": shares are numbers of 0 to 1";
        *to[i] = *v;
    }
    a.kind = drag                      ? UIAction::Kind::DragFraction
             : verb == "move-fraction" ? UIAction::Kind::MoveFraction
                                       : UIAction::Kind::ClickFraction;
    a.text = std::string(words[0]);
    return std::nullopt;
}

Refusal parseViewRect(std::string_view rest, UIAction& a) {
    // VIEW ends at the first blank, while the file name takes the rest and may hold blanks.
    const auto [view, file] = split(rest);
    if (view.empty() || file.empty()) return "view-rect needs VIEW FILE";
    a.kind = UIAction::Kind::ViewRect;
    a.text = std::string(view);
    a.file = std::string(file);
    return std::nullopt;
}

// expect-window, snapshot and dump: the rest of the line is the action's text.
Refusal parseTextAction(std::string_view rest, UIAction::Kind kind, const char* needs, UIAction& a) {
    if (rest.empty()) return std::string(needs);
    a.kind = kind;
    a.text = std::string(rest);
    return std::nullopt;
}

// Verbs are compared whole and case-sensitively, so "drag" does not catch "drag-title" and the
// order of the tests does not matter. A new verb needs its test before the final refusal. On
// refusal the action may be partly filled and must be dropped.
Refusal parseAction(std::string_view verb, std::string_view rest, UIAction& a) {
    if (verb == "click") return parseClick(rest, a);
    if (verb == "choose") return parseChoose(rest, a);
    if (verb == "type") return parseType(rest, a);
    if (verb == "wait") return parseWait(rest, a);
    if (verb == "expect-window")
        return parseTextAction(rest, UIAction::Kind::ExpectWindow, "expect-window needs a title", a);
    if (verb == "expect-text") return parseExpectText(rest, a);
    if (verb == "wait-value") return parseWaitValue(rest, a);
    if (verb == "drag-title") return parseDragTitle(rest, a);
    if (verb == "drag" || verb == "move") return parseDragOrMove(verb, rest, a);
    if (verb == "snapshot") return parseTextAction(rest, UIAction::Kind::Snapshot, "snapshot needs a file", a);
    if (verb == "dump") return parseTextAction(rest, UIAction::Kind::Dump, "dump needs a file", a);
    if (verb == "select-all") {
        if (!rest.empty()) return "select-all takes nothing";
        a.kind = UIAction::Kind::SelectAll;
        return std::nullopt;
    }
    if (verb == "drag-fraction" || verb == "move-fraction" || verb == "click-fraction")
        return parseFractionAction(verb, rest, a);
    if (verb == "view-rect") return parseViewRect(rest, a);
    return "unknown action " + std::string(verb);
}

}  // namespace

UIScript parseUIScript(std::string_view text) {
    UIScript script;
    int lineNumber = 0;
    // Captures by reference, so the message carries the line being read at the time of the call.
    // Actions gathered so far are cleared, which keeps a caller from running the first half of a
    // bad script.
    const auto refuse = [&](const std::string& why) {
        script.actions.clear();
        script.error = "line " + std::to_string(lineNumber) + ": " + why;
        return script;
    };
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so numbers match what an editor
        // shows.
        ++lineNumber;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; text then becomes empty and the loop ends. A final
        // newline adds no extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() > kMaxLine) return refuse("longer than " + std::to_string(kMaxLine) + " bytes");
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        // Runs after trimming, so the \r of a CRLF end passes but one inside the line is refused.
        // It also runs before any unescaping, so a written \r or \n is still accepted.
        if (hasControl(line)) return refuse("a control character");
        // Tested before adding, so exactly 10000 actions pass and the next one is refused. Blank
        // and comment lines do not count.
        if (script.actions.size() >= kMaxActions)
            return refuse("more than " + std::to_string(kMaxActions) + " actions");
        UIAction a;
        a.line = lineNumber;
        const auto [verb, rest] = split(line);
        if (const Refusal why = parseAction(verb, rest, a)) return refuse(*why);
        script.actions.push_back(std::move(a));
    }
    return script;
}

}  // namespace twain_scan
