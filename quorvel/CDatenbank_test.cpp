/*
 * Tests for opening the database through CDatenbank: the first start, which creates the tables,
 * address indexes that are damaged, missing or foreign and get rebuilt, tables remade when their
 * data file is gone, reading and writing column texts, postcode lookups, and tables that cannot be
 * opened or are damaged. Every test opens the "db" and "plz" directories under the fixture's Path
 * root. It then checks three things: the return value together with Fehler(), the messages
 * collected in Shown(), and the files left on disk. The race test forks two child programs and
 * steps them with one-character signals through TwoProcesses.
 */
#include "quorvel/CDatenbank.h"

#include "dbase/file/EngineFile.h"
#include "dbase/data/Field.h"
#include "testsupport/quorvel/QuorvelTestEnv.h"
#include "testsupport/quorvel/TwoProcesses.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class Datenbank : public QuorvelTest {
protected:
    // Returns 0 when every table opened; the tests below pair a nonzero result with Fehler() being
    // set.
    int Open() { return db.Oeffnen(Path("db"), Path("plz")); }
    // Appends a place through the table's columns.
    void AddPlace(const char* plz, const char* ort, const char* land, long height) {
        // The setters below write into the blank record that the append made current.
        CPlzOrtTab& t = *db.Orte();
        ASSERT_EQ(vx::tableAppendBlank(t.Handle()), 0);
        t.SetText(t.plz, plz);
        t.SetText(t.ort, ort);
        t.SetText(t.land, land);
        t.SetGeoHoehe(height);
    }
    CDatenbank db;
};

// The places table is created too, yet it is the only one reported; the address and remark tables
// appear without a message.
TEST_F(Datenbank, FirstStartCreatesEveryTableAndReportsOnlyTheMissingPlaces) {
    ASSERT_EQ(Open(), 0);
    EXPECT_FALSE(db.Fehler());
    ASSERT_TRUE(db.Orte() && db.Adressen() && db.Bemerkungen());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].text.find("PLZORT"), std::string::npos) << Shown()[0].text;
    for (const char* f : {"db/ADRESSE.DBF", "db/ADRESSE.MDX", "db/ADRESSE.DBT", "db/BEMERKUN.DBF",
                          "db/BEMERKUN.DBT", "plz/PLZORT.DBF", "plz/PLZORT.MDX"})
        EXPECT_TRUE(vx::FileExists(Path(f))) << f;
    // A freshly built index leaves the addresses in record order.
    EXPECT_TRUE(db.Adressen()->IndexRebuilt());
    EXPECT_EQ(vx::tableTagSelected(db.Adressen()->Handle()), nullptr);
    // The places table, unlike the addresses, keeps its postcode tag selected.
    EXPECT_EQ(vx::tableTagSelected(db.Orte()->Handle()), db.Orte()->plzTag.tag());
    // A successful open leaves no engine error in the shared context.
    EXPECT_EQ(db.Context().errorCode, 0);
}

// Two programs started at once on a fresh database: the first stops in the
// middle of creating the address table; the second must wait for it, not
// report a half-written table, and both end up with every table.
TEST_F(Datenbank, TwoFirstStartsAtOnceWaitForTheTablesToBeWhole) {
    // The places table already exists, so the two children race only over the address and remark
    // tables.
    MakeTable(Path("plz/PLZORT"), kPlzOrtFields, kPlzOrtTags, {});
    std::filesystem::create_directories(Path("db"));
    TwoProcesses creator, second;
    ASSERT_TRUE(creator.Open() && second.Open());
    // Each child opens its own CDatenbank and reports 'O' when the tables opened without any
    // message, 'M' when they opened with a message and 'F' when they failed; _exit ends the child
    // without running the test framework's teardown.
    auto result = [&](TwoProcesses& talk) {
        CDatenbank own;
        const bool ok = own.Oeffnen(Path("db"), Path("plz")) == 0 && own.Adressen() && own.Bemerkungen();
        const bool quiet = Shown().empty();
        own.Schliessen();
        talk.ChildSays(ok && quiet ? 'O' : ok ? 'M' : 'F');
        ::_exit(0);
    };

    const pid_t first = creator.Fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The first pwrite of the creating child, made while it builds the tables, sends 'P' and
        // then blocks until the parent answers 'G'; if the signal fails, the child exits with
        // status 2.
        struct Pausing : vx::FileSystemCalls {
            TwoProcesses* talk = nullptr;
            bool paused = false;
            ssize_t Pwrite(int fd, const void* buf, size_t len, off_t pos) override {
                if (!paused) {
                    paused = true;
                    if (!talk->ChildSays('P') || !talk->ChildAwaits('G')) ::_exit(2);
                }
                return FileSystemCalls::Pwrite(fd, buf, len, pos);
            }
        };
        // Static, so the hook object stays alive for as long as it is installed; the child never
        // returns from result.
        static Pausing calls;
        calls.talk = &creator;
        vx::setFileSystemCalls(&calls);
        result(creator);
    }
    // From here on, the creator is stopped partway through writing a table.
    creator.Expect('P');

    const pid_t other = second.Fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        bool said = false;
        // The first call of the engine's pump hook shows that the second child is waiting; it
        // reports 'W' and then holds until it is released.
        vx::engineHooks().pump = [&](int) {
            if (said) return;
            said = true;
            if (!second.ChildSays('W') || !second.ChildAwaits('G')) ::_exit(2);
        };
        result(second);
    }
    // Order matters: the second child must already be waiting before the creator resumes, and the
    // creator must finish with 'O' before the second child is let go, so the second child only
    // ever sees whole tables.
    second.Expect('W');
    creator.Say('G');
    creator.Expect('O');
    ASSERT_NO_FATAL_FAILURE(creator.ExpectChildSucceeded());
    second.Say('G');
    second.Expect('O');
    ASSERT_NO_FATAL_FAILURE(second.ExpectChildSucceeded());
}

TEST_F(Datenbank, AnUnreadableOrMissingAddressIndexIsRebuiltWithoutAWord) {
    ASSERT_EQ(Open(), 0);
    CAdressTab& a = *db.Adressen();
    a.SetText(a.name1, "Meyer");
    a.SetText(a.name1Soun, "M600");
    a.SetText(a.match, "MEY");
    db.Schliessen();
    ASSERT_EQ(Open(), 0);
    // An intact index is reused as it is, with tag PRIMARY selected.
    EXPECT_FALSE(db.Adressen()->IndexRebuilt());
    EXPECT_EQ(vx::tableTagSelected(db.Adressen()->Handle()), db.Adressen()->primary.tag());
    db.Schliessen();

    // Two kinds of damage are tried: 1024 bytes of one repeated byte written over the index, and
    // the index file removed.
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "deleted" : "corrupt");
        if (remove) vx::RemoveFile(Path("db/ADRESSE.MDX"));
        else vx::WriteFileAtomic(Path("db/ADRESSE.MDX"), std::string(1024, '\x5A'));
        // Clearing the collected messages leaves only what this open shows; the streamed
        // Shown()[0] is evaluated only when the expectation fails, that is, when a message exists.
        messages.service.shown.clear();
        ASSERT_EQ(Open(), 0);
        EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
        EXPECT_FALSE(db.Fehler());
        EXPECT_TRUE(db.Adressen()->IndexRebuilt());
        EXPECT_EQ(db.Context().errorCode, 0);
        // The rebuilt tags find the record.
        vx::TableHandle* t = db.Adressen()->Handle();
        // Seeking the sound code stored before the damage shows that the rebuilt tags cover the
        // existing records.
        vx::tableTagSelect(t, db.Adressen()->sound.tag());
        EXPECT_EQ(vx::tableSeek(t, "M600"), 0);
        EXPECT_EQ(db.Adressen()->FeldText(db.Adressen()->name1), "Meyer");
        db.Schliessen();
    }
}

// Another table's index file copied over the addresses' one opens well but
// has none of their tags: it is rebuilt like a damaged one, and kept.
TEST_F(Datenbank, AnAddressIndexWithOtherTagsIsRebuiltAndKeptAsBackup) {
    ASSERT_EQ(Open(), 0);
    CAdressTab& a = *db.Adressen();
    a.SetText(a.name1, "Meyer");
    a.SetText(a.name1Soun, "M600");
    db.Schliessen();
    // The places table's index file is copied over the address index.
    const std::string foreign = Read("plz/PLZORT.MDX");
    ASSERT_FALSE(foreign.empty());
    vx::WriteFileAtomic(Path("db/ADRESSE.MDX"), foreign);
    messages.service.shown.clear();
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
    EXPECT_FALSE(db.Fehler());
    ASSERT_NE(db.Bemerkungen(), nullptr);
    EXPECT_TRUE(db.Adressen()->IndexRebuilt());
    // The foreign index is set aside byte for byte as ADRESSE.MDX.OLD.
    EXPECT_EQ(Read("db/ADRESSE.MDX.OLD"), foreign);
    vx::TableHandle* t = db.Adressen()->Handle();
    vx::tableTagSelect(t, db.Adressen()->sound.tag());
    EXPECT_EQ(vx::tableSeek(t, "M600"), 0);
    EXPECT_EQ(db.Adressen()->FeldText(db.Adressen()->name1), "Meyer");
    db.Schliessen();
    // The next start finds the rebuilt index whole.
    ASSERT_EQ(Open(), 0);
    // The file written by the rebuild opens as whole on the next start.
    EXPECT_FALSE(db.Adressen()->IndexRebuilt());
    EXPECT_TRUE(Shown().empty());
}

// A table whose data file was removed but whose memo and index files are
// left: the start sets them aside, says where, and makes the table again;
// when they cannot be moved, the message names the file and what to do.
TEST_F(Datenbank, ATableWhoseDataFileIsGoneIsMadeAgainBesideItsLeftFiles) {
    ASSERT_EQ(Open(), 0);
    CAdressTab& a = *db.Adressen();
    a.SetText(a.name1, "Meyer");
    a.SetText(a.bemerkung, "Kunde seit 1990");
    CBemerkTab& b = *db.Bemerkungen();
    b.SetText(b.match, "GRUSS");
    b.SetText(b.bemerkung, "Mit freundlichen Grüßen");
    db.Schliessen();
    // The leftover files are read before the data files go, so they can be compared with the
    // copies set aside as .REST.
    const std::string memo = Read("db/ADRESSE.DBT"), remarks = Read("db/BEMERKUN.DBT");
    const std::string index = Read("db/ADRESSE.MDX");
    for (const char* table : {"db/ADRESSE.DBF", "db/BEMERKUN.DBF"}) ASSERT_TRUE(vx::RemoveFile(Path(table)));
    messages.service.shown.clear();
    ASSERT_EQ(Open(), 0);
    EXPECT_FALSE(db.Fehler());
    ASSERT_TRUE(db.Adressen() && db.Bemerkungen());
    // There is one message per remade table: the addresses name their memo and index files, and
    // the remarks name only their memo file.
    ASSERT_EQ(Shown().size(), 2u);
    for (const auto& [shown, files] :
         {std::pair{Shown()[0].text, std::vector<std::string>{"ADRESSE.DBT", "ADRESSE.MDX"}},
          std::pair{Shown()[1].text, std::vector<std::string>{"BEMERKUN.DBT"}}})
        for (const std::string& f : files) {
            EXPECT_NE(shown.find(f), std::string::npos) << shown;
            EXPECT_NE(shown.find(f + ".REST"), std::string::npos) << shown;
        }
    EXPECT_EQ(Read("db/ADRESSE.DBT.REST"), memo);
    EXPECT_EQ(Read("db/ADRESSE.MDX.REST"), index);
    EXPECT_EQ(Read("db/BEMERKUN.DBT.REST"), remarks);
    // The new address book takes an address with its remark.
    CAdressTab& again = *db.Adressen();
    // The remade address table starts empty.
    EXPECT_EQ(vx::tableRecCount(again.Handle()), 0);
    ASSERT_EQ(again.SetText(again.name1, "Schulz"), 0);
    ASSERT_EQ(again.SetText(again.bemerkung, "neu"), 0);
    db.Schliessen();
    messages.service.shown.clear();
    ASSERT_EQ(Open(), 0);
    EXPECT_TRUE(Shown().empty()) << Shown()[0].text;
    CAdressTab& kept = *db.Adressen();
    // Reading the record back after a reopen shows that the new memo file is the one in use.
    ASSERT_EQ(vx::tableTop(kept.Handle()), 0);
    EXPECT_EQ(kept.FeldText(kept.name1), "Schulz");
    EXPECT_EQ(kept.FeldText(kept.bemerkung), "neu");
    db.Schliessen();

    // Every name to set it aside under is taken: the message names the file.
    ASSERT_TRUE(vx::RemoveFile(Path("db/ADRESSE.DBF")));
    ASSERT_TRUE(vx::RemoveFile(Path("db/ADRESSE.MDX")));
    for (int n = 2; n <= 9; ++n) vx::WriteFileAtomic(Path("db/ADRESSE.DBT.REST" + std::to_string(n)), "");
    const std::string left = Read("db/ADRESSE.DBT");
    messages.service.shown.clear();
    EXPECT_NE(Open(), 0);
    EXPECT_TRUE(db.Fehler());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].text.find("ADRESSE.DBT"), std::string::npos) << Shown()[0].text;
    EXPECT_EQ(Read("db/ADRESSE.DBT"), left);
    EXPECT_FALSE(vx::FileExists(Path("db/ADRESSE.DBF")));
}

TEST_F(Datenbank, TextsOfColumns) {
    ASSERT_EQ(Open(), 0);
    CAdressTab& a = *db.Adressen();
    // Writing into the empty table appends the record rather than losing the text.
    ASSERT_EQ(a.SetText(a.name1, "Ofenbau M\xFCller"), 0);
    EXPECT_EQ(vx::tableRecCount(a.Handle()), 1);
    // A remark of 605 characters must come back whole, both now and after the reopen.
    const std::string memo = std::string(600, 'x') + " Ende";
    ASSERT_EQ(a.SetText(a.bemerkung, memo), 0);
    // A field set to blanks only reads back as empty.
    a.SetText(a.name2, "   ");
    EXPECT_EQ(a.FeldText(a.name1), "Ofenbau M\xFCller");
    EXPECT_EQ(a.FeldText(a.name2), "");
    EXPECT_EQ(a.FeldText(a.bemerkung), memo);
    // Cut to the field's length.
    a.SetText(a.match, "ABCDEFGHIJKLMN");
    EXPECT_EQ(a.FeldText(a.match), "ABCDEFGHIJ");
    db.Schliessen();
    ASSERT_EQ(Open(), 0);
    // After the reopen, record 1 holds both the memo and the cut match code.
    vx::tableGo(db.Adressen()->Handle(), 1);
    EXPECT_EQ(db.Adressen()->FeldText(db.Adressen()->bemerkung), memo);
    EXPECT_EQ(db.Adressen()->FeldText(db.Adressen()->match), "ABCDEFGHIJ");
}

TEST_F(Datenbank, AMemoColumnThatGrowsKeepsItsContents) {
    ASSERT_EQ(Open(), 0);
    CBemerkTab& b = *db.Bemerkungen();
    ASSERT_EQ(b.SetText(b.bemerkung, "Anfang"), 0);
    // Growing the memo buffer from 6 to 10 bytes keeps its first six bytes.
    ASSERT_EQ(b.bemerkung.setLen(10), 0);
    EXPECT_EQ(std::string(b.bemerkung.ptr(), 6), "Anfang");
    EXPECT_EQ(b.bemerkung.len(), 10u);
}

TEST_F(Datenbank, PlacesOfAPostcodeAndTheirHeight) {
    ASSERT_EQ(Open(), 0);
    AddPlace("12345", "Musterstadt", "Brandenburg", 57);
    AddPlace("1234", "Kurzort", "Sachsen", 301);
    AddPlace("12345", "Musterdorf", "Brandenburg", -5);
    AddPlace("80331", "M\xFCnchen", "Bayern", 519);
    CPlzOrtTab& p = *db.Orte();
    // The height is a right-aligned number.
    vx::tableGo(p.Handle(), 3);
    EXPECT_EQ(std::string(p.geoh.ptr(), 5), "   -5");

    // GeoHoehe gives -99 when no place matches and then empties land. With an empty postcode it
    // leaves land as it was. The postcode must match whole and the town byte for byte, so "1234"
    // does not find Musterstadt and the upper-case town finds nothing.
    struct Case {
        const char* plz;
        const char* ort;
        long height;
        const char* land;
    } cases[] = {
        {"12345", "Musterstadt", 57, "Brandenburg"},
        {"12345", "Musterdorf", -5, "Brandenburg"},
        {"1234", "Kurzort", 301, "Sachsen"},
        {"1234", "Musterstadt", -99, ""},      // the whole postcode counts
        {"80331", "M\xFCnchen", 519, "Bayern"},
        {"80331", "M\xDCNCHEN", -99, ""},      // byte for byte
        {"", "Musterstadt", -99, "unber\xFChrt"},
        {"99999", "Nirgendwo", -99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plz) + " " + c.ort);
        std::string land = "unber\xFChrt";
        EXPECT_EQ(p.GeoHoehe(c.plz, c.ort, &land), c.height);
        EXPECT_EQ(land, c.land);
    }

    std::vector<std::string> towns;
    std::string town;
    // With an empty town, the call returns 1 and sets the town to the first place found. When the
    // town is already one of the places, it returns 0 and keeps the town. A postcode with no
    // places returns 0 and an empty list.
    EXPECT_EQ(p.PlacesOfPostcode("12345", towns, town), 1);
    ASSERT_EQ(towns.size(), 2u);
    EXPECT_EQ(std::set<std::string>(towns.begin(), towns.end()), (std::set<std::string>{"Musterstadt", "Musterdorf"}));
    EXPECT_EQ(town, towns.front());
    town = "Musterdorf";
    EXPECT_EQ(p.PlacesOfPostcode("12345", towns, town), 0);
    EXPECT_EQ(town, "Musterdorf");
    town.clear();
    EXPECT_EQ(p.PlacesOfPostcode("123", towns, town), 0);
    EXPECT_TRUE(towns.empty());
}

// The directory makes the open fail before any table pointer is set, yet the context is left
// without an error code.
TEST_F(Datenbank, ATableThatCannotBeOpenedSetsTheErrorFlag) {
    // A directory where the places table belongs: it neither opens nor can be created.
    std::filesystem::create_directories(Path("plz/PLZORT.DBF"));
    EXPECT_NE(Open(), 0);
    EXPECT_TRUE(db.Fehler());
    EXPECT_EQ(db.Orte(), nullptr);
    EXPECT_EQ(db.Adressen(), nullptr);
    EXPECT_EQ(db.Context().errorCode, 0);
}

TEST_F(Datenbank, TheRelationFiltersTheAddresses) {
    ASSERT_EQ(Open(), 0);
    CAdressTab& a = *db.Adressen();
    for (const char* code : {"M600", "B653", "M670", "M600"}) {
        ASSERT_EQ(vx::tableAppendBlank(a.Handle()), 0);
        a.SetText(a.name1Soun, code);
    }
    ASSERT_EQ(vx::tableFlush(a.Handle()), 0);
    // Of the four records, only 1 and 4 carry M600; with the empty sort, the relation walks them
    // in record order.
    ASSERT_EQ(a.SetQuery("NAME1_SOUN='M600'"), 0);
    ASSERT_EQ(a.SetSort(""), 0);
    std::vector<long> found;
    for (int rc = vx::relateTop(a.Relation()); rc == 0; rc = vx::relateSkip(a.Relation(), 1))
        found.push_back(vx::tableRecNo(a.Handle()));
    EXPECT_EQ(found, (std::vector<long>{1, 4}));
}

TEST_F(Datenbank, ADamagedAddressTableIsReportedOnce) {
    // The data file is replaced by 40 copies of one byte.
    vx::WriteFileAtomic(Path("db/ADRESSE.DBF"), std::string(40, '\x8B'));
    EXPECT_NE(Open(), 0);
    EXPECT_TRUE(db.Fehler());
    ASSERT_EQ(Shown().size(), 2u);  // PLZORT missing, ADRESSE damaged
    EXPECT_NE(Shown()[1].text.find("ADRESSE"), std::string::npos) << Shown()[1].text;
    EXPECT_EQ(db.Adressen(), nullptr);
}

// A copy that took the address table's files but not the side file of a
// pack cut short: the message names the table and offers the repair; "Nein"
// changes nothing, "Ja" keeps every address and opens the table.
TEST_F(Datenbank, AnAddressTableWhosePackLostItsSideFileIsRepairedWhenTheUserAgrees) {
    ASSERT_EQ(Open(), 0);
    db.Schliessen();
    {
        // A separate engine context appends three blank records straight into the table, without
        // going through CDatenbank.
        vx::EngineContext ctx;
        ASSERT_EQ(vx::engineInit(&ctx), 0);
        vx::TableHandle* t = vx::tableOpen(&ctx, Path("db/ADRESSE"));
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(vx::tableAppendBlank(t), 0);
        ASSERT_EQ(vx::tableClose(t), 0);
    }
    std::string dbf = Read("db/ADRESSE.DBF");
    // This overwrites six header bytes from offset 14; dbf keeps the changed image, so the test
    // can show that "Nein" leaves the file as it was.
    dbf.replace(14, 6, std::string("P\0\x11\x22\x33\x44", 6));
    vx::WriteFileAtomic(Path("db/ADRESSE.DBF"), dbf);
    const size_t before = Shown().size();
    // The answers are used in order: OK for the engine's report, then the reply to the repair
    // question.
    messages.service.answers = {vx::IDOK, vx::IDNO};  // the engine's report, then the question
    EXPECT_NE(Open(), 0);
    db.Schliessen();
    ASSERT_GT(Shown().size(), before);
    const std::string& asked = Shown().back().text;
    EXPECT_NE(asked.find("ADRESSE"), std::string::npos) << asked;
    EXPECT_NE(asked.find("repariert"), std::string::npos) << asked;
    EXPECT_TRUE(Read("db/ADRESSE.DBF") == dbf);
    messages.service.answers = {vx::IDOK, vx::IDYES};
    // After "Ja", the open succeeds with all three records, and the last message says how many
    // were kept.
    ASSERT_EQ(Open(), 0);
    ASSERT_NE(db.Adressen(), nullptr);
    EXPECT_EQ(vx::tableRecCount(db.Adressen()->Handle()), 3);
    EXPECT_NE(Shown().back().text.find("ADRESSE"), std::string::npos) << Shown().back().text;
    EXPECT_NE(Shown().back().text.find("3 Datensätze erhalten"), std::string::npos) << Shown().back().text;
}

} // namespace
