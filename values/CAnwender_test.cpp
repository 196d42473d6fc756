/*
 * Tests the user-data record's three paths: loading from a sectioned key=value file, saving back
 * to one, and converting to and from a tagged record string. The file is the one named by the
 * profile's Global/AnwenderDAT entry, or else the one from folder and fileName. Path() names a
 * file in the fixture's test directory dir_. The tests check that a failed load clears every
 * field. A file that is too big or damaged gives exactly one message and is left untouched until a
 * Save replaces it whole.
 */
#include "values/CAnwender.h"
#include "testsupport/values/ValuesTestEnv.h"

#include "platform/MessageService.h"
#include "testsupport/platform/TestSupport.h"

namespace {

using Anwender = ValuesTest;

// Record expected from a load of a missing file: every data attribute is empty, VERSION comes from
// the profile and DATEI holds the default file name.
const char kEmptyRecord[] =
    "<ANWENDERDATEN FORMAT=1 ERZEUGER=\"Velmora\"><DATEN NAME1=\"\" NAME2=\"\" STR=\"\" PLZORT=\"\" "
    "VERSION=\"2.30\" POSTFACH=\"\" PLZORTPOSTFACH=\"\" TEL=\"\" FAX=\"\" HANDY=\"\" EMAIL=\"\" WWW=\"\" "
    "PFAD=\"\" DATEI=\"anwender.dat\"></ANWENDERDATEN>";

// A load that finds no file must still reset fields set earlier, not leave them as they were.
TEST_F(Anwender, EmptyRecordHasEveryAttribute) {
    // The record's VERSION is taken from this entry; in LoadsTheUserFile, which writes none,
    // version reads back as 1.00.
    vx::Profile().WriteString("Global", "Version", "2.30");
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("missing.dat"));
    CAnwender a;
    a.name1 = "stale";
    a.Load();
    EXPECT_EQ(a.name1, "");
    EXPECT_EQ(a.WriteRecord(), kEmptyRecord);
}

TEST_F(Anwender, LoadsTheUserFile) {
    vx::WriteFileAtomic(Path("anwender.dat"),
                        "[Anwender]\r\nName1=Ofenbau M\xFCller\r\nName2=GmbH\r\nStrasse=Hauptstr. 1\r\n"
                        "PLZOrt=12345 Musterstadt\r\nFAX=0123-2\r\nTEL=0123-1\r\neMail=info@example.de\r\n"
                        "WWW=www.example.de\r\nPostfach=PF 7\r\nPlzOrtPostfach=12346 Musterstadt\r\n"
                        "HandyNr=0170-1\r\n");
    CAnwender a;
    // With no AnwenderDAT entry, DefaultPath joins this folder and the default file name.
    a.folder = dir_.string() + "/";
    EXPECT_EQ(a.DefaultPath(), Path("anwender.dat"));
    a.Load();
    EXPECT_EQ(a.version, "1.00");
    EXPECT_EQ(a.name1, "Ofenbau M\xFCller");
    EXPECT_EQ(a.name2, "GmbH");
    EXPECT_EQ(a.street, "Hauptstr. 1");
    EXPECT_EQ(a.plzOrt, "12345 Musterstadt");
    EXPECT_EQ(a.fax, "0123-2");
    EXPECT_EQ(a.telephone, "0123-1");
    EXPECT_EQ(a.email, "info@example.de");
    EXPECT_EQ(a.web, "www.example.de");
    EXPECT_EQ(a.postBox, "PF 7");
    EXPECT_EQ(a.plzOrtPostBox, "12346 Musterstadt");
    EXPECT_EQ(a.mobile, "0170-1");
}

// A user file beyond any sane size is refused with a message: the record
// stays empty, and saving fails without touching the file.
TEST_F(Anwender, OversizedUserFileIsRefusedAndKept) {
    // Messages are captured in shown instead of being put on the screen, so the test can count and
    // read them.
    vx::ScopedScriptedMessages messages;
    const std::string head = "[Anwender]\nName1=Ofenbau\n";
    // The file begins with a valid header and a Name1, so the refusal can only come from its size,
    // one byte over the limit.
    ASSERT_TRUE(vx::MakeSparseFile(Path("gross.dat"), int64_t(vx::kSettingsFileLimit) + 1, head));
    std::string before;
    ASSERT_TRUE(vx::ReadWholeFile(Path("gross.dat"), before));
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("gross.dat"));
    CAnwender a;
    a.name1 = "alt";
    a.Load();
    // Nothing is read from the head either: a refused file yields no partial data.
    EXPECT_EQ(a.name1, "");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(Path("gross.dat")), std::string::npos);
    a.name1 = "Neu";
    // Unlike a damaged file, a refused one also blocks Save, so new data can never overwrite it.
    EXPECT_FALSE(a.Save());
    std::string after;
    ASSERT_TRUE(vx::ReadWholeFile(Path("gross.dat"), after));
    EXPECT_TRUE(after == before);
}

// A damaged user file (its header changed, UTF-16, CR line ends) is said to
// be unreadable, not taken as missing; it stays as it is until the user
// confirms new data, which then replace it whole.
TEST_F(Anwender, DamagedUserFileIsReportedAndKeptUntilSaved) {
    // The length is given because the bytes hold zeros; a string built from the bare pointer would
    // stop at the first one.
    const std::string utf16 = std::string("\xFF\xFE[\0A\0n\0w\0e\0n\0d\0e\0r\0]\0\r\0\n\0N\0", 28);
    const struct {
        const char* name;
        std::string text;
    } kFiles[] = {
        {"gedreht.dat", "[rednewnA]\r\nName1=Ofenbau M\xFCller\r\nTEL=0123-1\r\n"},
        {"utf16.dat", utf16},
        {"cr.dat", "[Anwender]\rName1=Ofenbau M\xFCller\rTEL=0123-1\r"},
    };
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        // A fresh capture for each file, so the count of one is checked per file.
        vx::ScopedScriptedMessages messages;
        ASSERT_TRUE(vx::WriteFileAtomic(Path(f.name), f.text));
        vx::Profile().WriteString("Global", "AnwenderDAT", Path(f.name));
        CAnwender a;
        a.Load();
        EXPECT_EQ(a.name1, "");
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_NE(messages.service.shown[0].text.find(Path(f.name) + " kann nicht gelesen werden"), std::string::npos)
            << messages.service.shown[0].text;
        std::string after;
        ASSERT_TRUE(vx::ReadWholeFile(Path(f.name), after));
        EXPECT_TRUE(after == f.text);

        a.name1 = "Neu";
        // After a damaged load, Save is allowed and writes the new data in place of the old file.
        ASSERT_TRUE(a.Save());
        CAnwender b;
        b.Load();
        EXPECT_EQ(b.name1, "Neu");
        // TEL was in the old file but not in the new data; its absence shows that the file was
        // replaced, not merged.
        EXPECT_EQ(b.telephone, "");
        // Reading the rewritten file adds no message.
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
    // A file of the right kind that holds no keys yet is no damage.
    vx::ScopedScriptedMessages messages;
    ASSERT_TRUE(vx::WriteFileAtomic(Path("leer.dat"), "[Anwender]\r\n"));
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("leer.dat"));
    CAnwender a;
    a.Load();
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(Anwender, LongValuesAreCut) {
    // 300 characters, 45 more than the cut.
    vx::WriteFileAtomic(Path("u.dat"), "[Anwender]\nName1=" + std::string(300, 'x') + "\n");
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("u.dat"));
    CAnwender a;
    a.Load();
    EXPECT_EQ(a.name1, std::string(255, 'x'));
}

TEST_F(Anwender, RecordRoundTripWithQuotes) {
    CAnwender a;
    // Attribute values in the record are delimited by double quotes, so inner double quotes are
    // written as apostrophes and do not come back.
    a.name1 = "Firma \"Kamin\"";
    a.telephone = "0123";
    a.folder = "/home/x";
    a.version = "2.30";
    std::string rec = a.WriteRecord();
    EXPECT_NE(rec.find("NAME1=\"Firma 'Kamin'\""), std::string::npos);
    CAnwender b;
    b.ReadRecord(rec);
    EXPECT_EQ(b.name1, "Firma 'Kamin'");
    EXPECT_EQ(b.telephone, "0123");
    EXPECT_EQ(b.folder, "/home/x");
    EXPECT_EQ(b.version, "2.30");
    // fileName was never set on a, so the record carries the default name and b takes it over.
    EXPECT_EQ(b.fileName, "anwender.dat");
}

TEST_F(Anwender, ReadRecordKeepsWhatIsAbsentAndStopsAtBadTags) {
    CAnwender a;
    a.telephone = "alt";
    a.fax = "alt";
    // Tag and attribute names match in any case. The unknown tag X is skipped, and nothing after
    // the closing root tag is read.
    a.ReadRecord("<ANWENDERDATEN FORMAT=1><X NAME1=\"no\"><daten name1=\"Neu\" fax=\"9\"></ANWENDERDATEN>"
                 "<DATEN NAME2=\"after end\">");
    EXPECT_EQ(a.name1, "Neu");
    EXPECT_EQ(a.fax, "9");
    // An attribute missing from the record keeps the value the object already had.
    EXPECT_EQ(a.telephone, "alt");
    EXPECT_EQ(a.name2, "");

    CAnwender b;
    // A self-closed root ends the record, so the DATEN tag after it is ignored.
    b.ReadRecord("<ANWENDERDATEN/><DATEN NAME1=\"x\">");
    EXPECT_EQ(b.name1, "");
    EXPECT_EQ(b.GetName(), "");
    std::string msg;
    // With every field empty, CheckInputs returns 1; it is called here with a null second
    // argument.
    EXPECT_EQ(b.CheckInputs(msg, nullptr), 1);
}

TEST_F(Anwender, SaveWritesTheElevenKeysInOrder) {
    CAnwender a;
    // Save still produces dir_/firma.dat, so the separator between folder and file is added when
    // it is missing.
    a.folder = dir_.string();  // without the trailing separator
    a.fileName = "firma.dat";
    a.name1 = "Ofenbau M\xFCller";
    a.name2 = "GmbH";
    a.street = "Hauptstr. 1";
    a.plzOrt = "12345 Musterstadt";
    a.fax = "0123-2";
    a.telephone = "0123-1";
    a.email = "info@example.de";
    a.web = "www.example.de";
    a.postBox = "PF 7";
    a.plzOrtPostBox = "12346 Musterstadt";
    a.mobile = "0170-1";
    ASSERT_TRUE(a.Save());
    vx::IniFile file(Path("firma.dat"));
    // The key order is fixed, whatever order the fields were set in.
    EXPECT_EQ(file.Keys("Anwender"),
              (std::vector<std::string>{"Name1", "Name2", "Strasse", "PLZOrt", "FAX", "TEL", "eMail", "WWW",
                                        "Postfach", "PlzOrtPostfach", "HandyNr"}));
    // What Save writes, Load reads back.
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("firma.dat"));
    CAnwender b;
    b.Load();
    EXPECT_EQ(b.name1, a.name1);
    EXPECT_EQ(b.plzOrtPostBox, a.plzOrtPostBox);
    EXPECT_EQ(b.mobile, a.mobile);
}

// The profile's file name takes precedence over the default name under folder.
TEST_F(Anwender, SaveFollowsTheProfilesFileName) {
    vx::Profile().WriteString("Global", "AnwenderDAT", Path("other.dat"));
    CAnwender a;
    a.folder = dir_.string() + "/";
    a.name1 = "Nord";
    ASSERT_TRUE(a.Save());
    EXPECT_FALSE(vx::FileExists(Path("anwender.dat")));
    EXPECT_EQ(vx::IniFile(Path("other.dat")).GetString("Anwender", "Name1"), "Nord");
}

} // namespace
