// Every string id a part declares has its text in that part's table, so no
// message turns up empty.
#include "platform/Files.h"
#include "platform/PlatformText.h"
#include "platform/StringTable.h"
#include "testsupport/velmora/SampleDataTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

vx::StringTable PartTable(const char* part) {
    vx::StringTable table;
    EXPECT_TRUE(table.LoadFile(vx::JoinPath(vx::JoinPath(vx::JoinPath(SourceDir(), "resources"), part), "strings.txt")))
        << part;
    return table;
}

TEST(StringIds, EveryDeclaredIdHasItsText) {
    // The shared code names a few texts each program words itself; those
    // stand in a program's table instead of the shared one.
    const struct {
        const char* header;
        std::vector<const char*> parts;
    } kParts[] = {
        {"platform/PlatformText.h", {"platform"}}, {"dbase/util/EngineText.h", {"dbase"}},
        {"values/ValuesText.h", {"values"}},
        {"model/ModelText.h", {"model"}},
        {"velmora/shared/SharedText.h", {"shared", "velmora", "tarsilo"}},
        {"velmora/VelmoraText.h", {"velmora"}},
        {"tarsilo/TarsiloText.h", {"tarsilo"}},
    };
    const std::regex declared(R"((IDS_\w+)\s*=\s*(\d+))");
    for (const auto& p : kParts) {
        std::string header;
        ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(SourceDir(), p.header), header)) << p.header;
        std::vector<vx::StringTable> tables;
        for (const char* part : p.parts) tables.push_back(PartTable(part));
        int ids = 0;
        for (std::sregex_iterator m(header.begin(), header.end(), declared), end; m != end; ++m, ++ids) {
            const unsigned id = unsigned(std::stoul((*m)[2]));
            bool found = false;
            for (const auto& table : tables) found = found || !table.Get(id).empty();
            EXPECT_TRUE(found) << p.header << ": " << (*m)[1];
        }
        EXPECT_GT(ids, 0) << p.header;
    }
}

// The code of the deliverables, tests left out.
std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"platform", "dbase", "values", "model", "velmora", "tarsilo", "quorvel"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(SourceDir()) / folder)) {
            const std::string name = entry.path().filename().string();
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || name.find("_test") != std::string::npos)
                continue;
            files.push_back(entry.path().string());
        }
    }
    return files;
}

// Every text id the code asks for, by number or by name, has a text in a
// table the asking function reads: no message, label or print shows empty.
TEST(StringIds, EveryIdTheCodeAsksForHasItsText) {
    // Names declared in the headers, by the folder that declares them: two
    // programs may declare one name with their own numbers.
    auto folderOf = [](const std::string& rel) {
        return rel.rfind("velmora/shared/", 0) == 0 ? std::string("velmora/shared") : rel.substr(0, rel.find('/'));
    };
    std::map<std::string, std::map<std::string, unsigned>> named;
    const std::regex declared(R"((IDS_\w+)\s*=\s*(\d+))");
    const std::vector<std::string> files = SourceFiles();
    for (const std::string& f : files) {
        if (f.substr(f.size() - 2) != ".h") continue;
        std::string text;
        ASSERT_TRUE(vx::ReadWholeFile(f, text)) << f;
        for (std::sregex_iterator m(text.begin(), text.end(), declared), end; m != end; ++m)
            named[(*m)[1]][folderOf(f.substr(SourceDir().size() + 1))] = unsigned(std::stoul((*m)[2]));
    }
    std::map<std::string, vx::StringTable> tables;
    for (const char* part : {"platform", "dbase", "values", "model", "shared", "velmora", "tarsilo", "quorvel"})
        tables[part] = PartTable(part);
    tables["fields"].LoadFile(vx::JoinPath(vx::JoinPath(vx::JoinPath(SourceDir(), "resources"), "quorvel"), "fields_common.txt"));
    const std::vector<std::string> kVelmora = {"values", "model", "shared", "velmora"};
    const std::vector<std::string> kTarsilo = {"values", "model", "shared", "tarsilo"};
    auto inAny = [&](unsigned id, const std::vector<std::string>& parts) {
        for (const std::string& part : parts)
            if (tables[part].Has(id)) return true;
        return false;
    };
    const std::regex asked(R"(\b(LoadString|EngineText|PlatformText|QuorvelString|QuorvelLabel|FieldString)\(\s*(?:[\w:]*::)?(IDS_\w+|\d+)\s*\))");
    int calls = 0;
    for (const std::string& f : files) {
        std::string text;
        ASSERT_TRUE(vx::ReadWholeFile(f, text)) << f;
        const std::string rel = f.substr(SourceDir().size() + 1);
        for (std::sregex_iterator m(text.begin(), text.end(), asked), end; m != end; ++m, ++calls) {
            const std::string fn = (*m)[1], id = (*m)[2];
            std::set<unsigned> ids;
            if (std::isdigit(static_cast<unsigned char>(id[0]))) {
                ids.insert(unsigned(std::stoul(id)));
            } else if (named.count(id)) {
                // The asking folder's own declaration, else every one.
                const auto& by = named[id];
                if (by.count(folderOf(rel))) ids.insert(by.at(folderOf(rel)));
                else
                    for (const auto& [folder, n] : by) ids.insert(n);
            }
            EXPECT_FALSE(ids.empty()) << rel << ": " << (*m)[0];
            for (unsigned n : ids) {
                bool found = false;
                if (fn == "LoadString") {
                    // A program's code reads its own tables; the shared code a few
                    // texts one program words itself; the layers below need both.
                    const std::string folder = folderOf(rel);
                    found = folder == "velmora"          ? inAny(n, kVelmora)
                            : folder == "tarsilo"        ? inAny(n, kTarsilo)
                            : folder == "velmora/shared" ? (inAny(n, kVelmora) || inAny(n, kTarsilo))
                                                         : (inAny(n, kVelmora) && inAny(n, kTarsilo));
                } else {
                    const char* part = fn == "EngineText"     ? "dbase"
                                       : fn == "PlatformText" ? "platform"
                                       : fn == "FieldString"  ? "fields"
                                                              : "quorvel";
                    found = tables[part].Has(n);
                }
                EXPECT_TRUE(found) << rel << ": " << (*m)[0] << " (" << n << ")";
            }
        }
    }
    EXPECT_GT(calls, 300);
}

// A message is a text of a table: no code hands the user a sentence of its own.
TEST(StringIds, NoMessageIsWrittenInTheCode) {
    const std::regex literal(R"(\b(ShowMessage|wxMessageBox|MessageBox)\(\s*")");
    for (const std::string& f : SourceFiles()) {
        std::string text;
        ASSERT_TRUE(vx::ReadWholeFile(f, text)) << f;
        std::smatch m;
        EXPECT_FALSE(std::regex_search(text, m, literal)) << f << ": " << m.str();
    }
}

// A text both programs show stands once, in the shared table: a program's
// own table keeps no copy that nothing reads.
TEST(StringIds, NoProgramCopiesASharedText) {
    const vx::StringTable shared = PartTable("shared");
    std::set<std::string> texts;
    shared.ForEach([&](unsigned, const std::string& text) { texts.insert(text); });
    for (const char* part : {"velmora", "tarsilo"})
        PartTable(part).ForEach([&](unsigned id, const std::string& text) {
            EXPECT_EQ(texts.count(text), 0u) << part << ": " << id << " " << text;
        });
}

// Every part's ids stand in its one header: no other header of the part declares a string id.
TEST(StringIds, EachPartDeclaresItsIdsInOneHeader) {
    const char* const kHeaders[] = {"values/CMEinheitListe.h", "velmora/shared/CommandIds.h",
                                    "velmora/shared/DialogRules.h", "velmora/shared/FlueSystem.h",
                                    "velmora/shared/PrintTexts.h", "velmora/shared/CWrzKatalog.h",
                                    "velmora/CommandIds.h", "velmora/FormLists.h", "velmora/HeightRangeRules.h",
                                    "velmora/CVelmoraDocCore.h", "tarsilo/TarsiloCommandIds.h",
                                    "tarsilo/CTarsiloDocCore.h"};
    const std::regex declared(R"(IDS_\w+\s*=\s*\d+)");
    for (const char* h : kHeaders) {
        std::string header;
        ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(SourceDir(), h), header)) << h;
        EXPECT_FALSE(std::regex_search(header, declared)) << h;
    }
}

// The table file is UTF-8; in memory the texts are code page 1252, byte for
// byte as the literals they replace.
TEST(StringIds, PlatformTextsAreCodePage1252) {
    EXPECT_EQ(vx::PlatformText(vx::IDS_DATEI_NICHT_GEOEFFNET), "Die Datei %s kann nicht ge\xF6" "ffnet werden.");
    EXPECT_EQ(vx::PlatformText(vx::IDS_EINSTELLUNGSDATEI_ZU_GROSS),
              "Die Datei %s ist gr\xF6\xDF" "er als %d MB und damit keine Einstellungsdatei. Sie wird weder gelesen "
              "noch ge\xE4ndert; bis sie kleiner ist, gelten die Vorgaben.");
    EXPECT_EQ(vx::PlatformText(0), "");
}

} // namespace
