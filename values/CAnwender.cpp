/*
 * Holds a user's address data and moves it between the "Anwender" section of a settings file (Load
 * and Save) and a one-line tagged record (WriteRecord and ReadRecord). The file path comes from
 * the profile's Global/AnwenderDAT entry, with folder and fileName as the fallback. Load takes
 * version from the profile, not from the file. ReadRecord may replace folder and fileName, which
 * changes where a later Load or Save looks unless the profile sets the path.
 */
#include "values/CAnwender.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "values/CTagReader.h"
#include "values/RecordText.h"

namespace {

// The library writes the file with values of up to 255 characters.
std::string Limited(std::string s) {
    // A 300-character value keeps its first 255 characters; shorter values pass unchanged.
    if (s.size() > 255) s.resize(255);
    return s;
}

// Appends ` NAME="value"`; the leading space separates it from the tag name or the attribute
// before it, and the value goes through QuoteForRecord.
void Attribute(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += QuoteForRecord(value);
    out += '"';
}

} // namespace

// The ERZEUGER attribute of each record is the profile's program name.
std::string RecordCreatorName() { return vx::Profile().ProgramName(); }

CAnwender::CAnwender() : fileName("anwender.dat") {}

std::string CAnwender::DefaultPath() const {
    // With no folder the bare file name is used, so by default the path is "anwender.dat".
    if (folder.empty()) return fileName;
    return vx::JoinPath(vx::NormalizeSlashes(folder), fileName);
}

void CAnwender::Load() {
    const std::string path = vx::Profile().GetPath("Global", "AnwenderDAT", DefaultPath());
    // Default "1.00" when the profile has no Version entry.
    version = vx::Profile().GetString("Global", "Version", "1.00");
    // A missing file reads as empty members.
    vx::IniFile file(vx::ResolveNoCase(vx::NormalizeSlashes(path)));
    // A damaged file reads as empty members; it is replaced only once the user confirmed them.
    if (!vx::ReportOversizedSettings(file)) vx::ReportUnreadableSettings(file, "Anwender");
    // Each key is read with an empty default and clipped to 255 characters.
    auto get = [&file](const char* key) { return Limited(file.GetString("Anwender", key, "")); };
    name1 = get("Name1");
    name2 = get("Name2");
    street = get("Strasse");
    plzOrt = get("PLZOrt");
    fax = get("FAX");
    telephone = get("TEL");
    email = get("eMail");
    web = get("WWW");
    postBox = get("Postfach");
    plzOrtPostBox = get("PlzOrtPostfach");
    mobile = get("HandyNr");
}

bool CAnwender::Save() const {
    std::string path = fileName;
    // Save builds the fallback path itself and adds a slash only if one is missing, so a folder of
    // "daten" or of "daten/" both give "daten/anwender.dat".
    if (!folder.empty()) {
        path = vx::NormalizeSlashes(folder);
        if (path.back() != '/') path += '/';
        path += fileName;
    }
    path = vx::Profile().GetPath("Global", "AnwenderDAT", path);
    vx::IniFile file(vx::ResolveNoCase(vx::NormalizeSlashes(path)));
    // The keys written into a damaged file would stand beside what no one can read.
    if (vx::SettingsUnreadable(file, "Anwender") && !vx::WriteFileAtomic(file.Path(), "")) return false;
    const std::pair<const char*, const std::string*> keys[] = {
        {"Name1", &name1},  {"Name2", &name2},      {"Strasse", &street},      {"PLZOrt", &plzOrt},
        {"FAX", &fax},      {"TEL", &telephone},    {"eMail", &email},         {"WWW", &web},
        {"Postfach", &postBox}, {"PlzOrtPostfach", &plzOrtPostBox}, {"HandyNr", &mobile}};
    bool ok = true;
    // The call comes before `&& ok`, so every key is still written after a failed one, and the
    // result is false if any write failed.
    for (const auto& [key, value] : keys) ok = file.WriteString("Anwender", key, *value) && ok;
    return ok;
}

std::string CAnwender::WriteRecord() const {
    // FORMAT is written unquoted; only the creator name is quoted.
    std::string out = "<ANWENDERDATEN FORMAT=1 ERZEUGER=\"" + QuoteForRecord(RecordCreatorName()) + "\">";
    out += "<DATEN";
    Attribute(out, "NAME1", name1);
    Attribute(out, "NAME2", name2);
    Attribute(out, "STR", street);
    Attribute(out, "PLZORT", plzOrt);
    Attribute(out, "VERSION", version);
    Attribute(out, "POSTFACH", postBox);
    Attribute(out, "PLZORTPOSTFACH", plzOrtPostBox);
    Attribute(out, "TEL", telephone);
    Attribute(out, "FAX", fax);
    Attribute(out, "HANDY", mobile);
    Attribute(out, "EMAIL", email);
    Attribute(out, "WWW", web);
    // Paths in the record's code page, as the library has always read them.
    Attribute(out, "PFAD", vx::PathToStored(folder));
    Attribute(out, "DATEI", vx::PathToStored(fileName));
    out += "></ANWENDERDATEN>";
    return out;
}

void CAnwender::ReadRecord(std::string_view record) {
    CTagReader tag;
    size_t pos = 0;
    // Parsing stops at the first end tag or when ParseNext fails; each DATEN tag before that is
    // applied, and a later one overwrites what an earlier one set.
    while (tag.ParseNext(record, pos) && !tag.IsEndTag()) {
        if (tag.GetName() != "DATEN") continue;
        tag.GetAttribute("NAME1", name1);
        tag.GetAttribute("NAME2", name2);
        tag.GetAttribute("STR", street);
        tag.GetAttribute("PLZORT", plzOrt);
        tag.GetAttribute("VERSION", version);
        tag.GetAttribute("POSTFACH", postBox);
        tag.GetAttribute("PLZORTPOSTFACH", plzOrtPostBox);
        tag.GetAttribute("TEL", telephone);
        tag.GetAttribute("FAX", fax);
        tag.GetAttribute("HANDY", mobile);
        tag.GetAttribute("EMAIL", email);
        tag.GetAttribute("WWW", web);
        // Stored paths are converted back only when the attribute was found, undoing the
        // PathToStored of WriteRecord.
        if (tag.GetAttribute("PFAD", folder)) folder = vx::PathFromStored(folder);
        if (tag.GetAttribute("DATEI", fileName)) fileName = vx::PathFromStored(fileName);
    }
}
