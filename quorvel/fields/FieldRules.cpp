/*
 * Holds the window-free rules of the validated input fields. They filter typed characters and
 * check whole texts by input kind, check dates and length limits, and build prompt and message
 * texts. They map function keys and menu commands to actions, lay out the context menu and take
 * the integer spin step. Texts common to every program come from a string table loaded on first
 * use through FieldString, while per-program ids and commands come from the FieldsDeliverable
 * passed in. A key or command becomes an Action through ActionForKey or ActionForCommand, and
 * CommandOfAction turns an Action back into a deliverable's command id.
 */
#include "quorvel/fields/FieldRules.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/NumText.h"
#include "platform/StringTable.h"
#include "quorvel/fields/FieldText.h"
#include "values/CWerte.h"

namespace fields {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Falls back to ',' when the global separator is empty; only its first character is ever compared.
char Separator() { return g_DecimalSeparator.empty() ? ',' : g_DecimalSeparator[0]; }
} // namespace

std::string FieldString(unsigned id) {
    // A function-local static, so the table is read once on the first call and every later call
    // reuses it.
    static const vx::StringTable table = vx::PartTable("quorvel", "fields_common.txt");
    return table.Get(id);
}

// accept decides whether the key reaches the field; marksTyped is set only for digits of the
// signed kinds and for digits or points of the decimal kinds. Backspace is checked before the
// kind, so it passes even for an unknown kind such as 3, which refuses everything else.
CharVerdict FilterChar(uint16_t kind, char c) {
    if (c == '\b') return {true, false};
    const bool digit = IsDigit(c);
    // Both '.' and the local separator count as a point, so with ',' as separator either key is
    // taken in a decimal field.
    const bool point = c == '.' || c == Separator();
    switch (kind) {
    case KindSigned:
        return {digit || c == '-', digit};
    case KindDigits:
        return {digit, false};
    case KindSignedDecimal:
        return {digit || point || c == '-', digit || point};
    case KindDecimal:
        return {digit || point, digit || point};
    case KindAny:
        return {true, false};
    default:
        return {false, false};
    }
}

bool IsTextValid(uint16_t kind, std::string_view text) {
    if (kind == KindAny) return true;
    if (kind == KindSignedDecimal || kind == KindDecimal) {
        // A separator typed last is still being typed ("1,5," passes).
        const char sep = Separator();
        // The loop stops before the last character, so "1,5," counts one separator and passes,
        // while "1,2,3" counts two and fails.
        int separators = 0;
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == sep) ++separators;
        if (separators > 1) return false;
    }
    // Only the signed kinds check the minus, so KindDecimal and KindDigits accept "1-2" here.
    if (kind == KindSigned || kind == KindSignedDecimal) {
        int minus = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '-') continue;
            // Any minus after index 0 fails at once: "1-2" and "--1" are invalid, "-12" passes.
            if (i > 0 || ++minus > 1) return false;
        }
    }
    return true;
}

std::string RefusedKeyText(uint16_t kind) {
    switch (kind) {
    case KindSigned: return FieldString(IDS_FIELD_TAKES_SIGNED);
    case KindDigits: return FieldString(IDS_FIELD_TAKES_DIGITS);
    case KindSignedDecimal: return FieldString(IDS_FIELD_TAKES_SIGNED_DECIMAL);
    case KindDecimal: return FieldString(IDS_FIELD_TAKES_DECIMAL);
    // KindAny and unknown kinds have no refusal text.
    default: return {};
    }
}

std::string NumberTextProblem(const CWerte& value, std::string_view text) {
    const uint16_t kind = value.inputKind;
    const bool numeric = kind == KindSigned || kind == KindDigits || kind == KindSignedDecimal || kind == KindDecimal;
    // A range counts when a range message id is set and minimum differs from maximum, or
    // checkWhenEqual asks for the check anyway.
    const bool ranged = value.rangeMessageId != 0 && (value.minimum != value.maximum || value.checkWhenEqual);
    if (!numeric || !ranged) return {};
    // Any single digit clears the problem. With KindDecimal, id 2000 and range 0..200, the texts
    // "" and "-" get the message, while "12" gets "".
    for (char c : text)
        if (IsDigit(c)) return {};
    return FieldString(IDS_FIELD_NUMBER_EXPECTED);
}

bool IsDateText(std::string_view text) {
    if (text.empty()) return true;
    int parts[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
    size_t part = 0;
    // Each dot moves to the next part, and a third dot fails. A fifth digit in any part fails
    // through the else branch, because a part stops taking digits after four.
    for (char c : text) {
        if (c == '.') {
            if (++part > 2) return false;
        } else if (IsDigit(c) && digits[part] < 4) {
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits[part];
        } else {
            return false;
        }
    }
    // Needs exactly two dots, one or two digits for day and month, and two or four for the year:
    // "1.2.24" passes the shape check, "1.2.245" does not.
    if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 ||
        (digits[2] != 2 && digits[2] != 4))
        return false;
    const int day = parts[0], month = parts[1];
    // A two-digit year is read as 20xx, so "29.2.23" means 2023 and fails, while "29.02.2024"
    // passes.
    const int year = digits[2] == 2 ? 2000 + parts[2] : parts[2];
    // February is listed with 29 days; the leap test below then rejects 29 February outside leap
    // years, so 1900 fails and 2000 passes.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

bool FitsLimit(size_t length, size_t selected, size_t inserted, size_t limit) {
    if (limit == 0) return true;
    // A selection longer than the text clamps kept to 0 instead of wrapping the unsigned
    // subtraction. For length 30, selected 12, inserted 1 and limit 20, kept is 18 and 18 + 1
    // fits. For selected 1 the sum is 30 and fails, so an over-long stored text can only shrink.
    const size_t kept = selected > length ? 0 : length - selected;
    return kept + inserted <= limit;
}

bool IsSetByProgram(const CWerte& value) { return value.marker != CWerte::MarkerPlain; }

std::string PromptText(const CWerte& value, const FieldsDeliverable& d) {
    // A zero prompt id, or one that loads empty, falls back to the deliverable's help prompt.
    std::string text = value.promptId ? d.Load(value.promptId) : std::string();
    if (text.empty()) text = d.Load(d.idsHelpPrompt);
    // A program-set value appends ", " and the deliverable's set-by-program text after whichever
    // prompt was chosen.
    if (IsSetByProgram(value)) text += ", " + d.Load(d.idsSetByProgram);
    return text;
}

std::string OneLineText(std::string text) {
    // CR LF turns into two blanks, since each character is replaced separately: "a\tb\r\nc"
    // becomes "a b  c".
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string StatusBarText(std::string text) {
    for (char& c : text)
        if (c == '\t') c = ' ';
    return text;
}

bool IsGroupHeader(std::string_view item) { return !item.empty() && item[0] == '@'; }
// Strips exactly one leading '@'; other items are returned unchanged.
std::string_view ItemLabel(std::string_view item) { return IsGroupHeader(item) ? item.substr(1) : item; }

Action ActionForKey(int fn, bool shiftDown, bool shiftMark, uint16_t flags, bool canUndo) {
    // F1 is decided before the Shift mark, so Shift+F1 still gives Help while the mark is set.
    // Without Shift, or without FlagHelp, F1 gives nothing.
    if (fn == 1) return shiftDown && (flags & FlagHelp) ? Action::Help : Action::None;
    if (shiftMark) return Action::None;
    switch (fn) {
    case 2:
        return flags & FlagPreset ? Action::Preset : Action::None;
    case 3:
        return flags & FlagProposal ? Action::Proposal : Action::None;
    case 4:
        return flags & FlagChoice ? Action::Choice : Action::None;
    case 5:
        return flags & FlagUnit ? Action::Unit : Action::None;
    case 6:
        return flags & FlagInput ? Action::Input : Action::None;
    case 7:
        // F7 depends only on canUndo, not on any flag, so it works with flags 0 and fails with all
        // flags set but nothing to undo.
        return canUndo ? Action::History : Action::None;
    case 8:
        // F8 needs no flag; only the Shift mark above can silence it.
        return Action::NextWrong;
    default:
        return Action::None;
    }
}

int CommandOfAction(Action action, const FieldsDeliverable& d) {
    switch (action) {
    case Action::Preset: return d.cmdPreset;
    case Action::Proposal: return d.cmdProposal;
    case Action::Choice: return d.cmdChoice;
    case Action::Unit: return d.cmdUnit;
    case Action::Input: return d.cmdInput;
    case Action::Help: return d.cmdHelp;
    case Action::History: return d.cmdHistory;
    // None and NextWrong have no menu command and give 0.
    default: return 0;
    }
}

Action ActionForCommand(int command, const FieldsDeliverable& d) {
    // Tries the seven actions in this fixed order and returns the first whose command matches. If
    // a deliverable gave two actions the same id, the earlier one would win. The same number can
    // therefore map to different actions per deliverable.
    for (Action a : {Action::Preset, Action::Proposal, Action::Choice, Action::Unit, Action::Input, Action::Help,
                     Action::History})
        if (CommandOfAction(a, d) == command) return a;
    return Action::None;
}

std::vector<MenuEntry> ContextMenu(uint16_t flags, bool valueCanUndo, const EditState* edit,
                                   const FieldsDeliverable& d) {
    // Flags 0 give an empty menu even when the value could undo or an edit state is given.
    if (flags == 0) return {};
    // Each entry pairs the library's id, which names the menu item, with the deliverable's
    // command, which is what gets sent.
    const FieldsDeliverable& lib = QuorvelFields();
    std::vector<MenuEntry> raw;
    auto action = [&](uint16_t flag, Action a) {
        if (flags & flag) raw.push_back({CommandOfAction(a, lib), CommandOfAction(a, d), true});
    };
    // The default MenuEntry has libraryId 0, which IsSeparator treats as a separator.
    const MenuEntry separator{};
    action(FlagPreset, Action::Preset);
    action(FlagProposal, Action::Proposal);
    action(FlagChoice, Action::Choice);
    action(FlagUnit, Action::Unit);
    action(FlagInput, Action::Input);
    raw.push_back(separator);
    action(FlagHelp, Action::Help);
    raw.push_back(separator);
    // The history item depends on valueCanUndo alone, not on any flag.
    if (valueCanUndo) raw.push_back({lib.cmdHistory, d.cmdHistory, true});
    if (edit) {
        raw.push_back(separator);
        // Paste is always enabled; the other edit items follow the edit state.
        raw.push_back({CmdEditUndo, CmdEditUndo, edit->canUndo});
        raw.push_back(separator);
        raw.push_back({CmdCut, CmdCut, edit->hasSelection});
        raw.push_back({CmdCopy, CmdCopy, edit->hasSelection});
        raw.push_back({CmdPaste, CmdPaste, true});
        raw.push_back({CmdClear, CmdClear, edit->hasSelection});
        raw.push_back(separator);
        raw.push_back({CmdSelectAll, CmdSelectAll, edit->notEmpty});
    }
    std::vector<MenuEntry> menu;
    for (const MenuEntry& e : raw) {
        // Drops a separator at the start or right after another. With FlagHelp and undo, raw is
        // [separator, Help, separator, History] and becomes [Help, separator, History].
        if (e.IsSeparator() && (menu.empty() || menu.back().IsSeparator())) continue;
        menu.push_back(e);
    }
    // A trailing separator is removed last, so no separator stands at either end.
    if (!menu.empty() && menu.back().IsSeparator()) menu.pop_back();
    return menu;
}

bool FindUnstorableChar(std::string_view utf8, size_t& place, char32_t& codePoint) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the number of continuation bytes and the payload mask. A stray
        // continuation byte (0x80..0xBF) is taken as a one-byte character.
        const size_t more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = more == 0 ? c : more == 1 ? (c & 0x1F) : more == 2 ? (c & 0x0F) : (c & 0x07);
        // Each continuation byte adds six bits. The bound stops at the end of a truncated
        // sequence, and i still jumps past the end, which ends the loop.
        for (size_t k = 1; k <= more && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += more + 1;
        // count is a character index, not a byte offset: "Kessel " followed by one three-byte
        // sequence gives place 7. ASCII is never reported; only code points from 0x80 up for which
        // UnicodeToCp1252 returns 0 are reported.
        if (cp >= 0x80 && vx::UnicodeToCp1252(cp) == 0) {
            place = count;
            codePoint = cp;
            return true;
        }
    }
    return false;
}

std::string UnstorableCharText(const std::string& label, size_t place, char32_t codePoint) {
    // The code point is shown as U+ with at least four hex digits, and the 0-based place is shown
    // 1-based.
    const std::string code = vx::Format("U+%04X", unsigned(codePoint));
    const int position = int(place) + 1;
    return label.empty() ? vx::Format(FieldString(IDS_FIELD_CHAR_NOT_STORABLE), position, code)
                         : vx::Format(FieldString(IDS_FIELD_CHAR_NOT_STORABLE_IN), label, position, code);
}

bool SpinStep(std::string_view text, int delta, double minimum, double maximum, std::string& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    const std::string_view number = text.substr(begin, end - begin);
    size_t used = 0;
    const int64_t n = vx::ParseLong(number, &used);
    // The whole trimmed text must parse, so "", "abc" and "1,5" all fail, because used stops short
    // of the end or is 0.
    if (used == 0 || used != number.size() || n < -2147483647 || n > 2147483647) return false;
    const int64_t next = n + delta;
    // The limits are inclusive: "9" with +1 in 0..10 gives "10", while "10" with +1 fails. out is
    // left untouched on every failure.
    if (double(next) < minimum || double(next) > maximum) return false;
    out = vx::Format("%d", next);
    return true;
}

} // namespace fields
