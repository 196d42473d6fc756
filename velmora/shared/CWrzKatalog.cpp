/*
 * Reads a catalogue of heat generators kept in two semicolon-separated text files. The index
 * velmora.hst has one line per manufacturer: a name and one byte offset into velmora.wrz for each
 * of the thirteen fuel-list positions, where a negative offset lists nothing. In velmora.wrz, the
 * lines of one manufacturer with the same fuel and condensing flag follow each other as a group
 * starting at that offset. Callers go from ReadManufacturers to ReadTypes to LoadEntry or
 * WrzLineReader; each opens its file anew, adds bad lines to problems_ and shows the ones it added
 * in one message.
 */
#include "velmora/shared/CWrzKatalog.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "velmora/shared/SharedText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// These file names also name the file in each recorded problem.
const char kHstName[] = "velmora.hst";
const char kWrzName[] = "velmora.wrz";
// Rows of the fuel table that the program fills.
constexpr int kFuelRows = 14;
// How many skipped lines one message lists.
constexpr size_t kReportLines = 10;

// Fuel index and condensing flag of each fuel-list position.
constexpr struct {
    // Positions 0 to 9 are fuels 0 to 3 and 8 to 13 without condensing; positions 10 to 12 are the
    // condensing twins of fuels 1, 2 and 8; fuels 4 to 7 have no position.
    int fuel;
    int condensing;
} kPositions[CWrzKatalog::kFuelPositions] = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {8, 0}, {9, 0}, {10, 0},
    {11, 0}, {12, 0}, {13, 0}, {1, 1}, {2, 1}, {8, 1},
};

// Only space, tab, CR, LF, form feed and vertical tab count as blank; an empty field is blank too.
bool IsBlank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return false;
    return true;
}

// The line's fields; trailing blank fields (a ";" before the line end) are
// not fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
    // Example: "a;;b;" gives "a", "" and "b", because the last empty field is dropped and the
    // middle one stays. Both "" and " ; " give no fields at all.
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t k = line.find(';', start);
        if (k == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, k - start));
        start = k + 1;
    }
    while (!fields.empty() && IsBlank(fields.back())) fields.pop_back();
    return fields;
}

// The field is counted from 0; the {} returned by the readers on success is the passing LineCheck.
LineCheck Bad(int field, std::string text) { return {false, field, std::move(text)}; }

// Messages show at most the first 20 characters of a field, then "...".
std::string Shown(std::string_view field) {
    if (field.size() > 20) return std::string(field.substr(0, 20)) + "...";
    return std::string(field);
}

// The text is kept as it stands, surrounding blanks included; only an all-blank field fails.
LineCheck ReadText(std::string_view field, int n, std::string& out) {
    if (IsBlank(field)) return Bad(n, vx::Format(vx::LoadString(IDS_FELD_LEER), n));
    out.assign(field);
    return {};
}

// The whole field must be the number. The check fails when nothing is parsed, when non-blank text
// follows (as in "24 kW"), or when the value is infinite or NaN.
LineCheck ReadNumber(std::string_view field, int n, double& out) {
    if (IsBlank(field)) return Bad(n, vx::Format(vx::LoadString(IDS_FELD_LEER), n));
    size_t used = 0;
    double v = vx::ParseDouble(field, &used);
    if (used == 0 || !IsBlank(field.substr(used)) || !std::isfinite(v))
        return Bad(n, vx::Format(vx::LoadString(IDS_FELD_KEINE_ZAHL), n, Shown(field)));
    out = v;
    return {};
}

// Same rules as ReadNumber but for integers: "2.5" stops after "2", and ".5" is not blank, so it
// fails.
LineCheck ReadInteger(std::string_view field, int n, int64_t& out) {
    if (IsBlank(field)) return Bad(n, vx::Format(vx::LoadString(IDS_FELD_LEER), n));
    size_t used = 0;
    int64_t v = vx::ParseLong(field, &used);
    if (used == 0 || !IsBlank(field.substr(used)))
        return Bad(n, vx::Format(vx::LoadString(IDS_FELD_KEINE_GANZE_ZAHL), n, Shown(field)));
    out = v;
    return {};
}

// Values outside int's range get their own message instead of being cut to int.
LineCheck ReadFlag(std::string_view field, int n, int& out) {
    int64_t v = 0;
    LineCheck c = ReadInteger(field, n, v);
    if (!c.ok) return c;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Bad(n, vx::Format(vx::LoadString(IDS_FELD_ZU_GROSS), n, Shown(field)));
    out = int(v);
    return {};
}

// Rounded to one decimal, halves away from zero, as the efficiencies are read.
double RoundToTenth(double a) {
    // Half a tenth is added away from zero and the rest truncated: 91.96 gives 920.1, so 92.0;
    // 93.04 gives 930.9, so 93.0; -1.25 gives -13, so -1.3.
    double scaled = a * 10.0 + (a < 0 ? -0.5 : 0.5);
    return std::trunc(scaled) / 10.0;
}

// One catalogue file read line by line from a byte offset. Offsets are the
// real byte positions, whatever the line ends.
class LineFile {
public:
    // ResolveNoCase lets a file written in another letter case be found; if opening fails, f_
    // stays null, and every caller checks IsOpen before reading.
    explicit LineFile(const std::string& path) {
        f_ = std::fopen(vx::ToFsName(vx::ResolveNoCase(path)).c_str(), "rb");
    }
    // buf_ is grown by getline, which allocates with malloc, so free is the matching release.
    ~LineFile() {
        std::free(buf_);
        if (f_) std::fclose(f_);
    }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    bool IsOpen() const { return f_ != nullptr; }

    enum class Start { Line, MidLine, End };
    // Moves to offset and tells whether a line begins there: at the start of
    // the file or just after a line feed. The byte before it is read in the
    // same buffer as the line itself.
    Start SeekLine(int64_t offset) {
        // Seeks one byte early so that the byte before the offset can be read. If that byte is not
        // LF, a second read checks that a byte exists at the offset itself: an offset at or past
        // the end of a file not ending in LF gives End, not MidLine. next_ is set first, so that
        // Next numbers the line after a Line result.
        if (offset < 0 || fseeko(f_, off_t(offset > 0 ? offset - 1 : 0), SEEK_SET) != 0) return Start::End;
        next_ = offset;
        if (offset == 0) return Start::Line;
        int c = std::fgetc(f_);
        if (c == '\n') return Start::Line;
        if (c == EOF || std::fgetc(f_) == EOF) return Start::End;
        return Start::MidLine;
    }
    // The next line without its line end (LF or CR LF); false at the end.
    bool Next(std::string_view& line, int64_t& lineOffset) {
        // getline grows the buffer, so lines of any length are read whole. n includes the line
        // end, so next_ moves by real bytes: 83 characters plus CR LF move it by 85. The view
        // points into buf_ and holds only until the next call.
        ssize_t n = getline(&buf_, &cap_, f_);
        if (n <= 0) return false;
        lineOffset = next_;
        next_ += n;
        size_t len = size_t(n);
        if (len && buf_[len - 1] == '\n') --len;
        if (len && buf_[len - 1] == '\r') --len;
        line = std::string_view(buf_, len);
        return true;
    }
    // After the last line this is the file size.
    int64_t NextOffset() const { return next_; }

private:
    std::FILE* f_ = nullptr;
    char* buf_ = nullptr;
    size_t cap_ = 0;
    int64_t next_ = 0;
};

// The manufacturer, fuel and condensing flag that make a group of lines.
struct GroupKey {
    // Name, fuel and flag must all match for two lines to share a group; the name is compared byte
    // for byte, blanks included.
    std::string name;
    int fuel = 0;
    int condensing = 0;
    bool operator==(const GroupKey&) const = default;
};

// Tells the group of a line that fails the full check: only the name, fuel and condensing flag
// must read, and the fuel is not range-checked here.
bool ReadGroupKey(std::string_view line, GroupKey& key) {
    std::vector<std::string_view> f = SplitFields(line);
    if (f.size() < 4) return false;
    return ReadText(f[0], 0, key.name).ok && ReadFlag(f[2], 2, key.fuel).ok &&
           ReadFlag(f[3], 3, key.condensing).ok;
}

// The line's first field is name, without splitting the whole line; a line
// of blank fields has no first field.
bool FirstFieldIs(std::string_view line, std::string_view name) {
    // Compares the text before the first ';', or the whole line when there is none, exactly; a
    // line of only blanks and semicolons never matches.
    return line.substr(0, line.find(';')) == name && line.find_first_not_of(" \t\r\n\f\v;") != std::string_view::npos;
}

// Moves to offset in "velmora.wrz"; false when no line is to be read there.
// An offset inside a line is a broken reference and goes into problems.
bool SeekWrzLine(LineFile& file, int64_t offset, std::vector<CatalogueProblem>& problems) {
    // A negative offset, a missing file, or an offset at or past the end gives false and records
    // nothing. Only MidLine is recorded, with field -1 because no field applies.
    if (offset < 0 || !file.IsOpen()) return false;
    switch (file.SeekLine(offset)) {
    case LineFile::Start::Line:
        return true;
    case LineFile::Start::MidLine:
        problems.push_back({kWrzName, offset, -1, vx::LoadString(IDS_VERWEIS_MITTEN_IN_ZEILE)});
        return false;
    case LineFile::Start::End:
        break;
    }
    return false;
}

} // namespace

// Gives the file type declared in WrzLineReader the behaviour of LineFile.
class WrzLineReader::File : public LineFile {
public:
    using LineFile::LineFile;
};

// Field 0 is the name and fields 1 to 13 the offsets for positions 0 to 12, negatives included;
// further fields are ignored. A missing field i reports the line as too short at i, so thirteen
// fields report field 13.
LineCheck ParseHstLine(std::string_view line, HstLine& out) {
    std::vector<std::string_view> f = SplitFields(line);
    HstLine h;
    LineCheck c = ReadText(f.empty() ? std::string_view() : f[0], 0, h.name);
    if (!c.ok) return c;
    for (int i = 1; i <= CWrzKatalog::kFuelPositions; ++i) {
        if (size_t(i) >= f.size()) return Bad(i, vx::Format(vx::LoadString(IDS_ZEILE_ZU_KURZ), i));
        c = ReadInteger(f[i], i, h.offsets[i - 1]);
        if (!c.ok) return c;
    }
    out = std::move(h);
    return {};
}

// Fields 0 to 13 are required, and fewer fields report the first one missing. A non-zero part-load
// flag requires fields 14 to 21 too. Up to six open-operation values follow: at 14 without
// part-load data, or at 22 with it. Either way, messages number them 22 to 27, so an empty third
// open value reads as field 24. out is written only when the whole line passes.
LineCheck ParseWrzLine(std::string_view line, WrzEntry& out) {
    std::vector<std::string_view> f = SplitFields(line);
    WrzEntry e;
    auto missing = [](int n) { return Bad(n, vx::Format(vx::LoadString(IDS_ZEILE_ZU_KURZ), n)); };
    if (f.size() < 14) return missing(int(f.size()));

    LineCheck c = ReadText(f[0], 0, e.manufacturerName);
    if (c.ok) c = ReadText(f[1], 1, e.typeDesignation);
    if (c.ok) c = ReadFlag(f[2], 2, e.fuel);
    if (!c.ok) return c;
    if (e.fuel < 0 || e.fuel >= kFuelRows)
        return Bad(2, vx::Format(vx::LoadString(IDS_UNBEKANNTER_BRENNSTOFF), e.fuel));
    if (!(c = ReadFlag(f[3], 3, e.condensing)).ok) return c;

    double* full[] = {&e.output, &e.heatInput, &e.efficiency, &e.co2, &e.flueMassFlow,
                      &e.gasTemperature, &e.requiredDraught, &e.positivePressure, &e.outletDiameter};
    for (int i = 0; i < 9; ++i)
        if (!(c = ReadNumber(f[4 + i], 4 + i, *full[i])).ok) return c;
    if (!(c = ReadFlag(f[13], 13, e.partLoadAvailable)).ok) return c;

    size_t next = 14;
    if (e.partLoadAvailable != 0) {
        if (f.size() < 22) return missing(int(f.size()));
        double* part[] = {&e.outputPart, &e.heatInputPart, &e.efficiencyPart, &e.co2Part,
                          &e.flueMassFlowPart, &e.gasTemperaturePart, &e.requiredDraughtPart,
                          &e.positivePressurePart};
        for (int i = 0; i < 8; ++i)
            if (!(c = ReadNumber(f[14 + i], 14 + i, *part[i])).ok) return c;
        next = 22;
    }
    // Fields 22 to 27 may stop early; what is missing is not used. Fields
    // after 27 are never read.
    double* open[] = {&e.outputOpen, &e.heatInputOpen, &e.efficiencyOpen,
                      &e.flueMassFlowOpen, &e.gasTemperatureOpen, &e.requiredDraughtOpen};
    for (int i = 0; i < 6 && next + i < f.size(); ++i) {
        if (!(c = ReadNumber(f[next + i], 22 + i, *open[i])).ok) return c;
        e.openFieldCount = i + 1;
    }
    // The part-load efficiency is rounded too, even when it was not read and is 0.
    e.efficiency = RoundToTenth(e.efficiency);
    e.efficiencyPart = RoundToTenth(e.efficiencyPart);
    out = std::move(e);
    return {};
}

// A non-zero open value replaces its closed one, and a zero keeps it; CO2 becomes 1.0 whatever was
// read. Example: open values 0, 0, 0 and 0.07 keep output, heat input and efficiency, and set the
// flue mass flow to 0.07.
void ApplyOpenOperation(WrzEntry& e) {
    if (e.outputOpen != 0) e.output = e.outputOpen;
    e.openOperation = 1;
    e.co2 = 1.0;
    if (e.heatInputOpen != 0) e.heatInput = e.heatInputOpen;
    if (e.efficiencyOpen != 0) e.efficiency = e.efficiencyOpen;
    if (e.flueMassFlowOpen != 0) e.flueMassFlow = e.flueMassFlowOpen;
    if (e.gasTemperatureOpen != 0) e.gasTemperature = e.gasTemperatureOpen;
    if (e.requiredDraughtOpen != 0) e.requiredDraught = e.requiredDraughtOpen;
}

// Only the paths are fixed here; the files are opened when read.
CWrzKatalog::CWrzKatalog(std::string_view dataDir)
    : hstPath_(vx::JoinPath(dataDir, kHstName)), wrzPath_(vx::JoinPath(dataDir, kWrzName)) {}

// Both files must open and give at least one byte, so an empty file counts as unreadable like a
// missing one.
bool CWrzKatalog::IsReadable() const {
    for (const std::string* path : {&hstPath_, &wrzPath_}) {
        std::FILE* f = std::fopen(vx::ToFsName(vx::ResolveNoCase(*path)).c_str(), "rb");
        if (!f) return false;
        // A directory opens too; only a read tells.
        const int c = std::fgetc(f);
        std::fclose(f);
        if (c == EOF) return false;
    }
    return true;
}

// Names both files and the folder of velmora.hst in the form vx::PathForDisplay gives.
std::string CWrzKatalog::UnreadableMessage() const {
    return vx::Format(vx::LoadString(IDS_KATALOG_FEHLT), kHstName, kWrzName, vx::PathForDisplay(vx::DirName(hstPath_)).c_str());
}

// An out-of-range position returns false and leaves fuel and condensing untouched.
bool CWrzKatalog::FuelOfPosition(int position, int& fuel, int& condensing) {
    if (position < 0 || position >= kFuelPositions) return false;
    fuel = kPositions[position].fuel;
    condensing = kPositions[position].condensing;
    return true;
}

// For fuels 1, 2 and 8 the flag picks the position. Any other fuel gets its one position whatever
// the flag, so fuel 3 with flag 1 gives 3. A fuel without a position, such as 5, gives -1.
int CWrzKatalog::PositionOfFuel(int fuel, int condensing) {
    bool cond = condensing != 0;
    for (int p = 0; p < kFuelPositions; ++p) {
        if (kPositions[p].fuel != fuel) continue;
        // Only oil, gas with blower and liquid gas with blower have a condensing position.
        bool hasTwin = fuel == 1 || fuel == 2 || fuel == 8;
        if (!hasTwin || (kPositions[p].condensing != 0) == cond) return p;
    }
    return -1;
}

void CWrzKatalog::AddProblem(const std::string& file, int64_t offset, const LineCheck& check) {
    problems_.push_back({file, offset, check.field, check.text});
}

// Only problems from firstNew on are listed, at most kReportLines of them, then a count of the
// rest: 13 new problems give 10 lines and a note of 3 more. problems_ keeps them whether or not a
// message is shown.
void CWrzKatalog::Report(size_t firstNew) {
    if (!report_ || problems_.size() <= firstNew) return;
    std::string text = vx::LoadString(IDS_KATALOG_ZEILEN_UEBERSPRUNGEN);
    size_t count = problems_.size() - firstNew;
    for (size_t i = 0; i < count && i < kReportLines; ++i) {
        const CatalogueProblem& p = problems_[firstNew + i];
        text += vx::Format(vx::LoadString(IDS_KATALOG_ZEILE), vx::PathForDisplay(p.file), (long long)p.offset, p.text);
    }
    if (count > kReportLines) text += vx::Format(vx::LoadString(IDS_KATALOG_WEITERE), int(count - kReportLines));
    vx::ShowMessage(text, vx::MB_OK | vx::MB_ICONEXCLAMATION);
}

// Blank lines are skipped silently, while a bad line is recorded at its byte offset and skipped,
// so one bad line hides no other maker. A maker is listed only with an offset of 0 or more. A
// missing index gives an empty list and no message.
std::vector<WrzManufacturer> CWrzKatalog::ReadManufacturers(int fuelPosition) {
    std::vector<WrzManufacturer> list;
    if (fuelPosition < 0 || fuelPosition >= kFuelPositions) return list;
    LineFile file(hstPath_);
    if (!file.IsOpen()) return list;
    size_t firstNew = problems_.size();
    std::string_view line;
    int64_t at = 0;
    while (file.Next(line, at)) {
        if (IsBlank(line)) continue;
        HstLine h;
        LineCheck c = ParseHstLine(line, h);
        if (!c.ok) {
            AddProblem(kHstName, at, c);
            continue;
        }
        int64_t offset = h.offsets[fuelPosition];
        if (offset >= 0) list.push_back({std::move(h.name), offset});
    }
    Report(firstNew);
    return list;
}

// The first readable line fixes the group key, and the first line with another key ends the list.
// A bad line whose key still matches is recorded and skipped. A bad line whose key cannot be read
// is skipped within a group, but ends the read when it comes first. Each type carries its own
// line's offset for LoadEntry.
std::vector<WrzType> CWrzKatalog::ReadTypes(int64_t offset) {
    std::vector<WrzType> list;
    if (offset < 0) return list;
    LineFile file(wrzPath_);
    size_t firstNew = problems_.size();
    if (!SeekWrzLine(file, offset, problems_)) {
        Report(firstNew);
        return list;
    }
    bool haveKey = false;
    GroupKey group;
    std::string_view line;
    int64_t at = 0;
    while (file.Next(line, at)) {
        if (IsBlank(line)) continue;
        WrzEntry e;
        LineCheck c = ParseWrzLine(line, e);
        GroupKey key;
        // On a good line, the comma operator assigns the parsed key and then yields true;
        // otherwise ReadGroupKey tries to read the key.
        bool keyKnown = c.ok ? (key = {e.manufacturerName, e.fuel, e.condensing}, true)
                             : ReadGroupKey(line, key);
        if (!keyKnown) {
            // Whose line it is cannot be told: it is skipped, and a group
            // cannot start with it.
            AddProblem(kWrzName, at, c);
            if (!haveKey) break;
            continue;
        }
        if (!haveKey) {
            group = key;
            haveKey = true;
        } else if (!(key == group)) {
            break;
        }
        if (!c.ok) {
            AddProblem(kWrzName, at, c);
            continue;
        }
        list.push_back({std::move(e.typeDesignation), at});
    }
    Report(firstNew);
    return list;
}

// entry is reset first, so every failure leaves an empty record. offset ends at the next line's
// start when a line was read, and stays as given when none was, as for a mid-line offset. The
// reader's destructor shows this call's problems.
int CWrzKatalog::LoadEntry(WrzEntry& entry, int64_t& offset, std::string_view expectedName,
                           OpenOperation open) {
    entry = WrzEntry{};
    if (offset < 0) return kNotLoaded;
    WrzLineReader reader(*this);
    reader.Start(offset, expectedName);
    const int rc = reader.Next(entry, open);
    offset = reader.Offset();
    return rc;
}

// firstProblem_ marks the problems already present, so the reader reports only its own.
WrzLineReader::WrzLineReader(CWrzKatalog& catalogue)
    : catalogue_(catalogue), file_(std::make_unique<File>(catalogue.WrzPath())),
      firstProblem_(catalogue.problems_.size()) {}

WrzLineReader::~WrzLineReader() { ReportSkipped(); }

// Moving the mark after each report keeps every problem in one message only.
void WrzLineReader::ReportSkipped() {
    catalogue_.Report(firstProblem_);
    firstProblem_ = catalogue_.problems_.size();
}

// Earlier problems are reported first, so each run has its own message. An empty name admits any
// maker's lines, and a failed seek ends the run at once.
void WrzLineReader::Start(int64_t offset, std::string_view name) {
    ReportSkipped();
    name_.assign(name);
    offset_ = offset;
    ended_ = !SeekWrzLine(*file_, offset, catalogue_.problems_);
}

// offset_ passes the line before it is checked, so a bad or foreign line is behind the next call.
// A foreign maker's line ends the run with kNotLoaded, yet leaves its parsed record in entry, and
// asks no question. A bad line gives kBadLine, an empty entry and a problem, and the run goes on.
// Only OpenOperation::Ask asks, and only a yes applies the open values.
int WrzLineReader::Next(WrzEntry& entry, CWrzKatalog::OpenOperation open) {
    entry = WrzEntry{};
    std::string_view line;
    int64_t at = 0;
    if (ended_ || !file_->Next(line, at)) {
        ended_ = true;
        return CWrzKatalog::kNotLoaded;
    }
    offset_ = file_->NextOffset();

    WrzEntry e;
    if (!name_.empty() && !FirstFieldIs(line, name_)) {
        // Another manufacturer's line ends the caller's run; it keeps what was read.
        ended_ = true;
        if (ParseWrzLine(line, e).ok) entry = std::move(e);
        return CWrzKatalog::kNotLoaded;
    }
    const LineCheck c = ParseWrzLine(line, e);
    if (!c.ok) {
        catalogue_.AddProblem(kWrzName, at, c);
        return CWrzKatalog::kBadLine;
    }
    if (e.HasOpenOperation() && open == CWrzKatalog::OpenOperation::Ask &&
        vx::ShowMessage(vx::LoadString(IDS_FRAGE_OFFENER_BETRIEB), vx::MB_YESNO | vx::MB_ICONQUESTION) == vx::IDYES)
        ApplyOpenOperation(e);
    entry = std::move(e);
    return CWrzKatalog::kLoaded;
}

// Section "Datenbank": Anzeige_W defaults to 0 and Stand_W to "2000/06".
bool CWrzKatalog::IsDataOld() const {
    int anzeige = vx::Profile().GetInt("Datenbank", "Anzeige_W", 0);
    std::string stand = vx::Profile().GetString("Datenbank", "Stand_W", "2000/06");
    return IsDataOld(stand, anzeige, std::time(nullptr));
}

// A non-zero anzeigeW is never old. standW must be year/month, with a year from 1900 to 9999 and a
// month from 1 to 12; anything else is not old. Days are counted, truncated, from local midnight
// on the first of that month. So "2000/06" turns old exactly 400 days later and not a second
// earlier, and a future date gives negative days.
bool CWrzKatalog::IsDataOld(std::string_view standW, int anzeigeW, std::time_t now) {
    if (anzeigeW != 0) return false;
    size_t slash = standW.find('/');
    if (slash == std::string_view::npos) return false;
    int64_t year = vx::ParseLong(standW.substr(0, slash));
    int64_t month = vx::ParseLong(standW.substr(slash + 1));
    // A date that is none cannot be old.
    if (year < 1900 || year > 9999 || month < 1 || month > 12) return false;
    std::tm tm{};
    tm.tm_year = int(year - 1900);
    tm.tm_mon = int(month - 1);
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    std::time_t then = std::mktime(&tm);
    if (then == std::time_t(-1)) return false;
    int64_t days = (int64_t(now) - int64_t(then)) / 86400;
    return days >= 400;
}
