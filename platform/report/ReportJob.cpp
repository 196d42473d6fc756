/*
 * Turns a parsed layout and the caller's variables and fields into recorded pages, then hands them
 * to a PDF export, the printer or a preview. The calls run in a fixed order that state_ guards.
 * PrintStart reads and checks the layout. Print opens a page and draws its objects and the table
 * head. PrintFields adds one table row per call and may answer kPageFull. PrintFieldsEnd drops a
 * pending repeat. PrintEnd delivers the pages. Each failure leaves its text in error_ through
 * Fail; the file also keeps a layout's printer settings in a file beside it and wraps text to a
 * width measured on the canvas.
 */
#include "platform/report/ReportJob.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/PlatformText.h"
#include "platform/Profile.h"
#include "platform/report/CairoCanvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vx::report {
namespace {

// Applied on every side of a table cell; RowHeight and DrawRow must use the same value, or drawn
// text overruns the measured row height.
constexpr int kCellPad = 8;  // 0.8 mm
constexpr Color kHeadingFill{230, 230, 230};

// Letters match in any case, "1" only as the digit; anything else, the empty text and "0"
// included, is false.
bool IsTrue(const std::string& v) {
    return v == "1" || EqualNoCase(v, "true") || EqualNoCase(v, "T") || EqualNoCase(v, "J") || EqualNoCase(v, "Y");
}

// The empty text counts as blank.
bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Text wider than the width gives a start left of `left` for Center and Right. Example: left 100,
// width 200, text 50 gives Center 175 and Right 250.
int AlignedX(Align a, int left, int width, int textWidth) {
    switch (a) {
    case Align::Left: return left;
    case Align::Center: return left + (width - textWidth) / 2;
    case Align::Right: return left + width - textWidth;
    }
    return left;
}

// The last line shown of a text that goes on: words give way to the mark
// until the line fits again.
std::string WithCutMark(Canvas& c, std::string line, int width) {
    // The mark is chosen once from the line as passed, before any shortening.
    const std::string mark = line.empty() ? "\x85" : " \x85";  // ellipsis in code page 1252
    // Each round cuts at the last blank, dropping the last word, or drops only the last character
    // when there is no blank or only a leading one. Example: "Lieferung am Montag" becomes
    // "Lieferung am", then "Lieferung", until the line fits with the mark. When nothing fits, the
    // loop ends on an empty line.
    while (!line.empty() && c.GetTextExtent(line + mark).width > width) {
        const size_t blank = line.rfind(' ');
        line.erase(blank == std::string::npos || blank == 0 ? line.size() - 1 : blank);
    }
    return line + mark;
}

} // namespace

// Same directory and stem as the layout, with the extension replaced by .lsp, or by .LSP when the
// layout's extension starts with an uppercase letter. Example: "forms/Brief.LAY" gives
// "forms/Brief.LSP", and "brief" without a dot gives "brief.lsp".
std::string PrinterFileName(const std::string& layoutFile) {
    std::string base = BaseName(layoutFile);
    size_t dot = base.rfind('.');
    std::string dir = DirName(layoutFile);
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    bool upper = dot != std::string::npos && dot + 1 < base.size() && base[dot + 1] >= 'A' && base[dot + 1] <= 'Z';
    std::string name = stem + (upper ? ".LSP" : ".lsp");
    return dir.empty() ? name : JoinPath(dir, name);
}

// Writes the keys that ReadPrinterFile reads back; Datei is left out when no file is set, and the
// reader then gets an empty path.
bool WritePrinterFile(const std::string& layoutFile, const PrinterSettings& s) {
    std::string text = "[Drucker]\n";
    text += "Name=" + s.printer + "\n";
    text += Format("Querformat=%d\nKopien=%d\nPapier=%d\n", s.landscape ? 1 : 0, s.copies, s.paper);
    if (!s.file.empty()) text += "Datei=" + PathToStored(s.file) + "\n";
    return WriteFileAtomic(PrinterFileName(layoutFile), text);
}

// Returns false only when the file cannot be read, and s is then left as it was. Missing keys take
// defaults (portrait, 1 copy, paper 0), and copies are clamped into 1..999, so "Kopien=0" reads as
// 1.
bool ReadPrinterFile(const std::string& layoutFile, PrinterSettings& s) {
    std::string text;
    if (!ReadWholeFile(PrinterFileName(layoutFile), text)) return false;
    IniFile ini = IniFile::FromText(text);
    s.printer = ini.GetString("Drucker", "Name");
    s.landscape = ini.GetInt("Drucker", "Querformat", 0) != 0;
    s.copies = std::clamp(ini.GetInt("Drucker", "Kopien", 1), 1, 999);
    s.paper = ini.GetInt("Drucker", "Papier", 0);
    s.file = ini.GetPath("Drucker", "Datei");
    return true;
}

// Once the file is gone, ReadPrinterFile returns false for this layout.
void SetPrinterToDefault(const std::string& layoutFile) { RemoveFile(PrinterFileName(layoutFile)); }

// Splits at line feeds into paragraphs, drops carriage returns, then fills each line word by word
// at single blanks. Every paragraph yields at least one line, so "a\n\nb" gives three lines and an
// empty text gives one empty line. Two blanks in a row make an empty word, which adds a blank to
// the line.
std::vector<std::string> WrapText(Canvas& canvas, std::string_view text, int width) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        size_t nl = text.find('\n', pos);
        std::string_view para = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        std::string clean;
        for (char ch : para)
            if (ch != '\r') clean += ch;
        std::string line;
        size_t i = 0;
        while (i < clean.size()) {
            size_t sp = clean.find(' ', i);
            std::string word = clean.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            i = sp == std::string::npos ? clean.size() : sp + 1;
            std::string tryLine = line.empty() ? word : line + " " + word;
            // A word goes onto an empty line even when it is too wide, so no word is lost; the
            // loop below then breaks it.
            if (canvas.GetTextExtent(tryLine).width <= width || line.empty()) {
                line = std::move(tryLine);
            } else {
                lines.push_back(std::move(line));
                line = std::move(word);
            }
            // A word wider than the whole line breaks between characters.
            while (line.size() > 1 && canvas.GetTextExtent(line).width > width) {
                // fit starts at 1, so each piece holds at least one character even when one
                // character alone is too wide; that keeps the loop moving. Example: if six
                // characters of "Donaudampfschiff" fit, "Donaud" becomes a line and the rest is
                // tested again.
                size_t fit = 1;
                while (fit < line.size() && canvas.GetTextExtent(line.substr(0, fit + 1)).width <= width) ++fit;
                lines.push_back(line.substr(0, fit));
                line.erase(0, fit);
            }
        }
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// The measuring canvas lives as long as the job and is handed to each page's recorder in Print.
ReportJob::ReportJob() : measure_(std::make_unique<MeasureCanvas>()) {}
ReportJob::~ReportJob() = default;

void ReportJob::SetNotificationCallback(NotificationCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
}

// Packs both ids into one value, context in the low 16 bits and command in the high 16; higher
// bits of either are dropped. Example: context 0x12, command 3 gives 0x00030012. Without a
// callback the answer is 0.
int ReportJob::RequestHelp(unsigned context, unsigned command) {
    if (!callback_) return 0;
    return callback_(kNotifyHelp, intptr_t((context & 0xFFFF) | ((command & 0xFFFF) << 16)), user_);
}

// Defining a name again replaces its value and type. Variables and fields are kept apart; see
// Substitute for which wins.
void ReportJob::DefineVariable(const std::string& name, const std::string& value, VarType type) {
    variables_[name] = Value{value, type};
}

void ReportJob::DefineField(const std::string& name, const std::string& value, VarType type) {
    fields_[name] = Value{value, type};
}

void ReportJob::SetExport(std::string format, std::string file, std::string path) {
    exportFormat_ = std::move(format);
    exportFile_ = std::move(file);
    exportPath_ = std::move(path);
}

// An empty export path or an absolute file (leading '/') is used as it stands; otherwise the file
// is joined under the path. Example: path "/out", file "rech.pdf" gives "/out/rech.pdf".
std::string ReportJob::ExportFile() const {
    std::string file = NormalizeSlashes(exportFile_);
    if (exportPath_.empty() || (!file.empty() && file.front() == '/')) return file;
    return JoinPath(exportPath_, file);
}

// Records the message and passes the status through, so `return Fail(...)` does both.
int ReportJob::Fail(int status, std::string message) {
    error_ = std::move(message);
    return status;
}

// No designer exists here: a message is shown, and designer_ makes the next PrintStart go to the
// preview whatever destination it is given.
int ReportJob::DefineLayout(const std::string& layoutFile) {
    ShowMessage(Format(PlatformText(IDS_KEIN_LAYOUT_DESIGNER), PathForDisplay(layoutFile)),
                MB_OK | MB_ICONINFORMATION);
    designer_ = true;
    return kOk;
}

int ReportJob::PrintStart(const std::string& layoutFile, Destination destination) {
    // A start during a running job fails and leaves that job as it is.
    if (state_ == State::Started) return Fail(kErrState, PlatformText(IDS_DRUCK_LAEUFT));
    // Everything from an earlier job is reset before anything can fail, so a failed start leaves
    // state_ Idle and no pages.
    error_.clear();
    state_ = State::Idle;
    pages_ = ReportPages{};
    recorder_.reset();
    layoutFile_ = layoutFile;
    // Kept apart from destination_ so that PrintEnd can tell a forced preview from one the caller
    // asked for.
    requested_ = destination;
    cancelled_ = false;
    destination_ = designer_ ? Destination::Preview : destination;
    // Cleared here, so DefineLayout affects one start only.
    designer_ = false;
    // The export settings are checked before the layout is read; only PDF is accepted, in any
    // case.
    if (destination_ == Destination::Export) {
        if (!EqualNoCase(exportFormat_, "PDF"))
            return Fail(kErrExport,
                        Format(PlatformText(IDS_EXPORTFORMAT_NICHT_UNTERSTUETZT), exportFormat_));
        if (exportFile_.empty()) return Fail(kErrExport, PlatformText(IDS_KEINE_EXPORTDATEI));
    }
    std::string path = ResolveNoCase(layoutFile);
    // ReadLayout writes error_ itself, so the status is returned without Fail.
    if (!ReadLayout(path, layout_, error_)) return kErrLayout;
    // A negative status from CheckNames ends the start with state_ still Idle.
    if (int rc = CheckNames(); rc < 0) return rc;
    pages_.pageSize = {layout_.pageWidth, layout_.pageHeight};
    state_ = State::Started;
    return kOk;
}

// Checks each name the layout uses against what the caller defined and fails on the first bad one,
// with the layout's name and line. A name in a visibility rule must be a variable that is Boolean
// or holds "0" or "1". Any other name may be a variable anywhere, or a field, but a field only in
// table content. A "?name" rule is listed as not in a visibility rule (see Layout::References), so
// it is checked like a name in a text.
int ReportJob::CheckNames() {
    for (const auto& ref : layout_.References()) {
        auto var = variables_.find(ref.name);
        bool isField = fields_.count(ref.name) != 0;
        std::string where =
            Format(PlatformText(IDS_DRUCKVORLAGE_ZEILE), PathForDisplay(layoutFile_), ref.line);
        if (ref.inVisibility) {
            if (var == variables_.end())
                return Fail(kErrUnknownName,
                            where + Format(PlatformText(IDS_UNBEKANNTE_VARIABLE), ref.name));
            // A text "0" or "1" switches as well: the second program defines every variable as text.
            const std::string& v = var->second.text;
            // A Boolean variable passes whatever its text; IsVisible reads it later with IsTrue.
            if (var->second.type != VarType::Boolean && v != "0" && v != "1")
                return Fail(kErrUnknownName,
                            where + Format(PlatformText(IDS_VARIABLE_NICHT_BOOLESCH), ref.name));
        } else if (var == variables_.end()) {
            // A name defined both as variable and field passes anywhere, since the variable is
            // found first.
            if (isField && !ref.inTable)
                return Fail(kErrUnknownName,
                            where + Format(PlatformText(IDS_FELD_AUSSERHALB_TABELLE), ref.name));
            if (!isField)
                return Fail(kErrUnknownName,
                            where + Format(PlatformText(IDS_UNBEKANNTE_VARIABLE), ref.name));
        }
    }
    return kOk;
}

// Only reports whether a job is started; the name is ignored and no dialog is shown.
int ReportJob::PrintOptionsDialog(const std::string&) { return state_ == State::Started ? kOk : kErrState; }

namespace {

// Blanks and punctuation only: what stands between two values as a separator.
bool IsSeparator(const std::string& text) {
    // Bytes from 0xC0 up count as letters, so accented text is never taken for a separator; the
    // empty text counts as one.
    for (unsigned char c : text)
        if (std::isalnum(c) || c >= 0xC0) return false;
    return true;
}

} // namespace

// Variables that are undefined or blank are skipped with nothing written. Example: "<Strasse> ·
// <Ort>" with Strasse empty gives just the town; with both filled, "Hauptstr. · Bonn". A literal
// that is not such a separator writes any pending one first and resets valueWritten, so the next
// value has no separator before it.
std::string ReportJob::Substitute(const TemplateText& t, bool withFields) const {
    std::string out;
    // A separator between two values is written only between two that are
    // filled, so an empty street leaves no " · · " in the sender line.
    std::string pendingSeparator;
    bool valueWritten = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto& p = t[i];
        if (!p.variable) {
            // Only a literal with variables on both sides can be held back; one at the start or
            // the end is always written.
            const bool between = i > 0 && t[i - 1].variable && i + 1 < t.size() && t[i + 1].variable;
            if (between && IsSeparator(p.text)) {
                pendingSeparator = p.text;
                continue;
            }
            out += pendingSeparator + p.text;
            pendingSeparator.clear();
            valueWritten = false;
            continue;
        }
        const std::string* value = nullptr;
        // Table rows look up a field first and fall back to a variable; headings and free texts
        // see variables only.
        if (withFields) {
            if (auto f = fields_.find(p.text); f != fields_.end()) value = &f->second.text;
        }
        if (!value) {
            if (auto v = variables_.find(p.text); v != variables_.end()) value = &v->second.text;
        }
        if (!value || IsBlank(*value)) continue;
        if (valueWritten) out += pendingSeparator;
        pendingSeparator.clear();
        out += *value;
        valueWritten = true;
    }
    return out;
}

// A constant wins. "?name" shows when the variable is defined and not blank. Otherwise IsTrue
// decides and "!" inverts it, so an undefined variable is off and "!name" then shows.
bool ReportJob::IsVisible(const Visibility& v) const {
    if (v.constant) return *v.constant;
    auto it = variables_.find(v.variable);
    if (v.whenFilled) return it != variables_.end() && !IsBlank(it->second.text);
    bool on = it != variables_.end() && IsTrue(it->second.text);
    return v.negate ? !on : on;
}

// Print calls this after the new page has been added.
bool ReportJob::OnPage(PageRule rule, int number) const { return PageRuleMatches(rule, number, CurrentPage()); }

FontSpec ReportJob::Font(const TextStyle& s, bool bold) const {
    FontSpec f;
    f.face = s.font;
    // Points to layout units, at least 1. Example: at tenths of a millimetre (254 per inch), 10 pt
    // gives 35.28, rounded to 35.
    f.pixelHeight = std::max(1, int(std::lround(s.points * kUnitsPerInch / 72.0)));
    // The flag forces bold for table headings whatever the style says.
    f.bold = s.bold || bold;
    f.italic = s.italic;
    f.underline = s.underline;
    return f;
}

// Valid only between Print, which makes the recorder, and PrintEnd, which drops it.
Canvas& ReportJob::PageCanvas() { return *recorder_; }

int ReportJob::Print() {
    if (state_ != State::Started) return Fail(kErrState, PlatformText(IDS_PRINT_OHNE_START));
    // Each call opens a new page, even when the last one holds nothing.
    pages_.pages.emplace_back();
    // The recorder writes into the page just added; the one for the previous page is replaced
    // here.
    recorder_ = std::make_unique<RecordingCanvas>(pages_.pages.back(), *measure_);
    // Names of texts cut short are collected per page.
    cutTexts_.clear();
    place_ = layout_.Place();
    Canvas& c = PageCanvas();
    // Objects are drawn in layout order, so later ones paint over earlier ones.
    for (const auto& o : layout_.objects)
        if (OnPage(o.page, o.pageNumber) && IsVisible(o.visible)) DrawObject(o, c);
    // Reset before StartTable, so on a page without a table PrintFields finds tableOnPage_ false.
    rowsOnPage_ = 0;
    tableOnPage_ = false;
    if (layout_.table && OnPage(layout_.table->page, layout_.table->pageNumber) && IsVisible(layout_.table->visible))
        StartTable(c);
    return kOk;
}

void ReportJob::DrawObject(const LayoutObject& o, Canvas& c) {
    const Rect r = place_.PageRect(o.rect);
    switch (o.kind) {
    case LayoutObject::Kind::Text:
        DrawText(o, c);
        break;
    case LayoutObject::Kind::Line:
        c.SetPen(o.penColor, o.pen);
        // The line runs corner to corner of its rect; ParseRect allows one negative extent, which
        // makes the line run up or to the left.
        c.DrawLine({r.left, r.top}, {r.right, r.bottom});
        break;
    case LayoutObject::Kind::Rect:
        // Fill first, then the caller's drawing clipped to the rect, then the border, so the
        // border stays on top.
        if (o.fill) {
            c.SetNoPen();
            c.SetBrush(*o.fill);
            c.DrawRectangle(r);
        }
        if (callback_) {
            // The notification lives on the stack and goes to the callback as a pointer in the
            // intptr_t; it is valid only during the call.
            ObjectNotification n{o.name, &c, r, true};
            c.SetClipRect(r);
            callback_(kNotifyObject, reinterpret_cast<intptr_t>(&n), user_);
            c.ResetClip();
        }
        if (o.pen > 0) {
            c.SetPen(o.penColor, o.pen);
            c.SetNoBrush();
            c.DrawRectangle(r);
        }
        break;
    }
}

void ReportJob::DrawText(const LayoutObject& o, Canvas& c) {
    const Rect r = place_.PageRect(o.rect);
    c.SetFont(Font(o.style, false));
    c.SetTextColor(o.style.color);
    c.SetTextBackground(std::nullopt);
    // Line height comes from "Ag" in the text's font and is used for every line.
    int lineHeight = c.GetTextExtent("Ag").height;
    // A rect of height 0 lets the text grow downward with no clipping.
    bool clip = o.rect.Height() > 0;
    std::vector<std::string> lines;
    for (const auto& para : o.paragraphs) {
        // A line whose variables are all empty (a missing second name line, an
        // e-mail address not given) is left out with its label.
        bool hasVariable = false, allEmpty = true;
        for (const auto& piece : para) {
            if (!piece.variable) continue;
            hasVariable = true;
            auto v = variables_.find(piece.text);
            if (v != variables_.end() && !IsBlank(v->second.text)) allEmpty = false;
        }
        // A paragraph without variables is always kept. One with variables is dropped when every
        // variable in it is undefined or blank; fields are not looked at.
        if (hasVariable && allEmpty) continue;
        for (auto& line : WrapText(c, Substitute(para, false), r.Width())) lines.push_back(std::move(line));
    }
    // A clipped text shows whole lines only, the first whatever its height;
    // what does not fit ends visibly on the last line shown.
    if (clip && lineHeight > 0) {
        // At least one line is kept. Example: height 100 and line height 35 give 2 lines, so a
        // third is dropped and the second gets the cut mark.
        const size_t fit = size_t(std::max(1, r.Height() / lineHeight));
        if (lines.size() > fit) {
            lines.resize(fit);
            lines.back() = WithCutMark(c, lines.back(), r.Width());
            cutTexts_.insert(o.name);
        }
        c.SetClipRect(r);
    }
    int y = r.top;
    for (const auto& line : lines) {
        int w = c.GetTextExtent(line).width;
        c.DrawText(line, {AlignedX(o.style.align, r.left, r.Width(), w), y});
        y += lineHeight;
    }
    if (clip) c.ResetClip();
    if (o.frame > 0) {
        c.SetPen(kBlack, o.frame);
        c.SetNoBrush();
        // Unclipped text is framed down to just below its last line; with no lines the frame has
        // no height.
        c.DrawRectangle(clip ? r : Rect{r.left, r.top, r.right, y});
    }
}

// From page 2 on, NextTop replaces the rect's top when set. The bottom is the rect's top plus its
// unscaled height, or, for height 0, the page height less the bottom margin.
void ReportJob::StartTable(Canvas& c) {
    const LayoutTable& t = *layout_.table;
    const Point origin = place_.origin;
    int top = CurrentPage() > 1 && t.nextTop ? *t.nextTop : t.rect.top;
    tableY_ = place_.Lowered(top) + origin.y;
    tableBottom_ = t.rect.Height() > 0 ? place_.Lowered(t.rect.top) + origin.y + t.rect.Height()
                                       : layout_.pageHeight - layout_.bottom;
    tableOnPage_ = true;
    if (t.header) {
        // Measured before drawing because DrawRow draws at tableY_ and does not move it.
        int h = RowHeight(c, true);
        DrawRow(c, true, tableBottom_);
        tableY_ += h;
    }
}

// Height of the tallest column in wrapped lines, times the line height, plus padding above and
// below; at least one line even when all cells are empty. Example: 3 lines at 35 give 3*35+16 =
// 121. It sets the font on the canvas, which DrawRow relies on.
int ReportJob::RowHeight(Canvas& c, bool heading) {
    const LayoutTable& t = *layout_.table;
    c.SetFont(Font(t.style, heading));
    int lineHeight = c.GetTextExtent("Ag").height;
    size_t lines = 1;
    int left = t.rect.left;
    for (const auto& col : t.columns) {
        // Each width is the difference of two narrowed edges, so the rounded widths add up to the
        // narrowed table width with no drift.
        const int width = place_.Narrowed(left + col.width) - place_.Narrowed(left);
        left += col.width;
        std::string text = Substitute(heading ? col.heading : col.content, !heading);
        lines = std::max(lines, WrapText(c, text, width - 2 * kCellPad).size());
    }
    return int(lines) * lineHeight + 2 * kCellPad;
}

void ReportJob::DrawRow(Canvas& c, bool heading, int clipBottom) {
    const LayoutTable& t = *layout_.table;
    int h = RowHeight(c, heading);  // sets the font
    int lineHeight = c.GetTextExtent("Ag").height;
    const int originX = place_.origin.x;
    int left = t.rect.left;  // of the column, from the margin point
    const int x0 = originX + place_.Narrowed(left);
    // The clip stops at the lower of the row's bottom and clipBottom, so a row that does not fit
    // is cut at the table's bottom. The +1 keeps a grid line on the edge visible.
    int bottom = std::min(tableY_ + h, clipBottom);
    c.SetClipRect(Rect{x0, tableY_, originX + place_.Narrowed(t.rect.right) + 1, bottom + 1});
    c.SetTextColor(t.style.color);
    c.SetTextBackground(std::nullopt);
    for (const auto& col : t.columns) {
        const int x = originX + place_.Narrowed(left);
        const int width = originX + place_.Narrowed(left + col.width) - x;
        left += col.width;
        Rect cell{x, tableY_, x + width, tableY_ + h};
        // The heading fill comes before the grid so the grid stays visible.
        if (heading) {
            c.SetNoPen();
            c.SetBrush(kHeadingFill);
            c.DrawRectangle(cell);
        }
        if (t.grid > 0) {
            c.SetPen(kBlack, t.grid);
            c.SetNoBrush();
            c.DrawRectangle(cell);
        }
        std::string text = Substitute(heading ? col.heading : col.content, !heading);
        // Text starts one pad below the row top; it is cut only by the row's clip, not per cell.
        int y = tableY_ + kCellPad;
        for (const auto& line : WrapText(c, text, width - 2 * kCellPad)) {
            int w = c.GetTextExtent(line).width;
            c.DrawText(line, {AlignedX(col.align, x + kCellPad, width - 2 * kCellPad, w), y});
            y += lineHeight;
        }
    }
    c.ResetClip();
}

// Draws one row from the current fields, opening the first page itself when Print was never
// called. A row that does not fit is refused once with kPageFull. The next call draws it on
// whatever page it finds, clipped if it still does not fit.
int ReportJob::PrintFields() {
    if (state_ != State::Started) return Fail(kErrState, PlatformText(IDS_PRINTFIELDS_OHNE_START));
    if (pages_.pages.empty()) Print();
    bool repeated = repeatRow_;
    repeatRow_ = false;
    lastRowClipped_ = false;
    // repeatRow_ is already cleared here, so a page without a table uses up a pending repeat.
    if (!tableOnPage_) return kOk;  // no table on this page: the row shows nowhere
    Canvas& c = PageCanvas();
    int h = RowHeight(c, false);
    if (tableY_ + h > tableBottom_ && !repeated) {
        repeatRow_ = true;
        return kPageFull;
    }
    // A row that never fits is printed clipped the second time, not refused again.
    lastRowClipped_ = tableY_ + h > tableBottom_;
    DrawRow(c, false, tableBottom_);
    // Capped at the bottom, so after a clipped row the table is full and the next row gets
    // kPageFull.
    tableY_ = std::min(tableY_ + h, tableBottom_);
    ++rowsOnPage_;
    return kOk;
}

int ReportJob::PrintFieldsEnd() {
    if (state_ != State::Started)
        return Fail(kErrState, PlatformText(IDS_PRINTFIELDSEND_OHNE_START));
    // Clears a pending repeat, so a later row is not forced onto a page it does not fit.
    repeatRow_ = false;
    return kOk;
}

// A job with no page yet still gets one. The state becomes Ended before cancelling or delivery can
// fail, so the job cannot be ended twice.
int ReportJob::PrintEnd() {
    if (state_ != State::Started) return Fail(kErrState, PlatformText(IDS_PRINTEND_OHNE_START));
    if (pages_.pages.empty()) Print();
    recorder_.reset();
    state_ = State::Ended;
    if (cancelled_) return Fail(kErrUserAborted, PlatformText(IDS_DRUCK_ABGEBROCHEN));
    int rc = kOk;
    // destination_ may be the preview that DefineLayout forced, whatever the caller asked for.
    switch (destination_) {
    case Destination::Export:
        if (!WritePdf(pages_, ExportFile(), error_)) rc = kErrExport;
        break;
    case Destination::Printer:
        rc = SendToPrinter(pages_);
        break;
    case Destination::Preview:
        // A preview the caller did not ask for (the designer's stand-in, the
        // options dialog's choice) is shown here; its own the caller shows.
        if (requested_ != Destination::Preview) rc = PreviewDisplay();
        break;
    }
    return rc;
}

// Allowed only after PrintEnd; with no screen it always fails with kErrDevice.
int ReportJob::PreviewDisplay() {
    if (state_ != State::Ended) return Fail(kErrState, PlatformText(IDS_VORSCHAU_OHNE_DRUCKENDE));
    return Fail(kErrDevice, PlatformText(IDS_VORSCHAU_OHNE_BILDSCHIRM));
}

// Always fails with kErrDevice; the pages are not used.
int ReportJob::SendToPrinter(const ReportPages&) {
    return Fail(kErrDevice, PlatformText(IDS_DRUCKEN_OHNE_BILDSCHIRM));
}

} // namespace vx::report
