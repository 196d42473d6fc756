/*
 * Runs CModifyDBStruk against an address table built with an older field list, in the temporary
 * area QuorvelTest provides; its Path, Read, MakeTable and Shown helpers give locations, file
 * bytes, tables and the messages shown. The fixture starts an engine context for each test and
 * counts quit requests. Each test checks the result code, the messages, the backups and the table
 * that a later open or the database start-up finds. Other programs are played by a second engine
 * context, by a blocked temporary folder or swap name, and in one test by a forked process that
 * converts while this one waits for the directory.
 */
#include "quorvel/CModifyDBStruk.h"

#include "dbase/Engine.h"
#include "dbase/file/EngineFile.h"
#include "dbase/data/FieldView.h"
#include "quorvel/CDatenbank.h"
#include "platform/NumText.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "testsupport/quorvel/QuorvelTestEnv.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// ADRESSE as an older version left it: without HANDY.
std::vector<vx::FieldInfo> OldAdresseFields() {
    // Every field of kAdresseFields except HANDY, followed by the empty entry that ends a list for
    // Run.
    std::vector<vx::FieldInfo> fields;
    for (const vx::FieldInfo* f = kAdresseFields; f->name; ++f)
        if (std::strcmp(f->name, "HANDY") != 0) fields.push_back(*f);
    fields.push_back({});
    return fields;
}

// Each row maps field names to values, and the key "*" marks a record deleted. The 700-character
// BEMERKUNG value gives the first row a long memo, and DUMMY gives the third row a value in a
// further field.
const std::vector<QuorvelTest::Row> kRows = {
    {{"MATCH", "MUELLER"}, {"NAME1", "Ofenbau M\xFCller"}, {"NAME1_SOUN", "O191"}, {"ORT", "K\xF6ln"},
     {"BEMERKUNG", std::string(700, 'm') + " Gr\xFC\xDF" "e"}},
    {{"MATCH", "WEG"}, {"NAME1", "Gel\xF6scht"}, {"*", ""}},
    {{"MATCH", "BAUER"}, {"NAME1", "Firma Bauer"}, {"DUMMY", "Rabatt 3"}},
};

class ModifyDBStruk : public QuorvelTest {
protected:
    void SetUp() override {
        QuorvelTest::SetUp();
        ASSERT_EQ(vx::engineInit(&ctx), 0);
        // Counting quit requests lets tests check that only a refusal asks the application to end.
        CModifyDBStruk::QuitHook() = [this] { ++quits; };
    }
    void TearDown() override {
        // The hook is shared by all instances, so it is emptied before the next test.
        CModifyDBStruk::QuitHook() = nullptr;
        ctx.errorCode = 0;
        vx::engineCloseAll(&ctx);
        vx::engineInitUndo(&ctx);
        QuorvelTest::TearDown();
    }
    int Run(const std::string& table = "db/ADRESSE") {
        CModifyDBStruk m(&ctx);
        // Always the current field and tag lists; whether the run was refused is kept for the
        // test.
        int rc = m.Run(Path(table), kAdresseFields, kAdresseTags);
        refused = m.Refused();
        return rc;
    }
    std::string Field(vx::TableHandle* t, const char* name) {
        vx::Field* f = vx::tableField(t, name);
        // A missing field yields a marker that no real value equals.
        if (!f) return "<fehlt>";
        if (f->type == 'M') return std::string(vx::fieldMemoPtr(f), vx::fieldMemoLen(f));
        std::string s(vx::fieldPtr(f), f->len);
        // Trailing blanks are cut; an all-blank value makes find_last_not_of return npos, and npos
        // plus one is zero, so the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    vx::EngineContext ctx;
    int quits = 0;
    bool refused = false;
};

TEST_F(ModifyDBStruk, AnAddressTableWithoutHandyIsConvertedKeepingEverything) {
    auto old = OldAdresseFields();
    // The old table holds all three rows, the long memo and the deleted record among them.
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    const std::string oldDbf = Read("db/ADRESSE.DBF"), oldMdx = Read("db/ADRESSE.MDX"),
                      oldDbt = Read("db/ADRESSE.DBT");

    ASSERT_EQ(Run(), CModifyDBStruk::Converted);
    EXPECT_TRUE(Shown().empty());
    // Each backup must hold the old file's bytes exactly.
    EXPECT_EQ(Read("db/ADRESSE.DBF.OLD"), oldDbf);
    EXPECT_EQ(Read("db/ADRESSE.MDX.OLD"), oldMdx);
    EXPECT_EQ(Read("db/ADRESSE.DBT.OLD"), oldDbt);
    // The temporary table lay in a folder of this process's own inside the
    // private one, which goes with it.
    EXPECT_FALSE(vx::FileExists(Path("tmp/ADRESSE.DBF")));
    // The private folder is named after the user id and stays; the process folder inside it is
    // named after the process id.
    const std::string priv = Path("tmp/quorvel-" + std::to_string(::getuid()));
    EXPECT_TRUE(std::filesystem::is_directory(priv));
    EXPECT_FALSE(std::filesystem::exists(priv + "/" + std::to_string(::getpid())));

    // autoOpen is set here so the index opens with the table for the seek below.
    ctx.autoOpen = 1;
    vx::TableHandle* t = vx::tableOpen(&ctx, Path("db/ADRESSE"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(vx::tableRecCount(t), 3);
    for (long r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(vx::tableGo(t, r), 0);
        const Row& want = kRows[size_t(r - 1)];
        // The deleted flag must follow the row's "*" marker.
        EXPECT_EQ(vx::tableDeleted(t) != 0, want.count("*") != 0);
        for (const char* name : {"MATCH", "NAME1", "NAME1_SOUN", "ORT", "BEMERKUNG", "DUMMY"}) {
            auto it = want.find(name);
            // A field that a row leaves out must come back empty.
            EXPECT_EQ(Field(t, name), it == want.end() ? "" : it->second) << name;
        }
        // HANDY exists after the conversion and starts empty on every record.
        EXPECT_EQ(Field(t, "HANDY"), "");
    }
    // The index of the new table came along.
    vx::tableTagSelect(t, vx::tableTag(t, "PRIMARY"));
    // BAUER is the third row of kRows, so the seek must land on record 3.
    EXPECT_EQ(vx::tableSeek(t, "BAUER"), 0);
    EXPECT_EQ(vx::tableRecNo(t), 3);
    vx::tableClose(t);

    // Now the structure agrees: nothing more happens.
    EXPECT_EQ(Run(), CModifyDBStruk::Unchanged);
}

TEST_F(ModifyDBStruk, ASecondConversionKeepsTheFirstBackups) {
    auto old = OldAdresseFields();
    // One row at first, so this backup differs from the three-row table built next.
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, {kRows[0]});
    ASSERT_EQ(Run(), CModifyDBStruk::Converted);
    const std::string firstBackup = Read("db/ADRESSE.DBF.OLD");
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    ASSERT_EQ(Run(), CModifyDBStruk::Converted);
    // KeepBackup finds the existing backup and leaves it, so the one-row backup remains.
    EXPECT_EQ(Read("db/ADRESSE.DBF.OLD"), firstBackup);
    ctx.autoOpen = 0;
    vx::TableHandle* t = vx::tableOpen(&ctx, Path("db/ADRESSE"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(vx::tableRecCount(t), 3);
    vx::tableClose(t);
}

TEST_F(ModifyDBStruk, WhatTheComparisonDecides) {
    // A longer name field than the old one: converted, texts unchanged.
    std::vector<vx::FieldInfo> shorter(kAdresseFields, kAdresseFields + 17);
    // NAME1 cut to 30 characters; a length difference alone forces the conversion.
    shorter[1].len = 30;
    MakeTable(Path("db/ADRESSE"), shorter.data(), kAdresseTags, {kRows[0]});
    ASSERT_EQ(Run(), CModifyDBStruk::Converted);
    vx::TableHandle* t = vx::tableOpen(&ctx, Path("db/ADRESSE"));
    ASSERT_NE(t, nullptr);
    vx::tableGo(t, 1);
    // The new table takes NAME1's wanted length of 50, and the shorter text keeps its value.
    EXPECT_EQ(vx::tableField(t, "NAME1")->len, 50);
    EXPECT_EQ(Field(t, "NAME1"), "Ofenbau M\xFCller");
    vx::tableClose(t);

    // A field that is not wanted does not count.
    std::vector<vx::FieldInfo> extra(kAdresseFields, kAdresseFields + 16);
    // Every wanted field plus EXTRA, which SameStructure ignores.
    extra.push_back({"EXTRA", 'C', 5, 0});
    extra.push_back({});
    // The first part's backup is removed, so that its absence below shows that no conversion ran.
    vx::RemoveFile(Path("db/ADRESSE.DBF.OLD"));
    MakeTable(Path("db/ADRESSE"), extra.data(), kAdresseTags, {kRows[0]});
    const std::string before = Read("db/ADRESSE.DBF");
    EXPECT_EQ(Run(), CModifyDBStruk::Unchanged);
    EXPECT_EQ(Read("db/ADRESSE.DBF"), before);
    EXPECT_FALSE(vx::FileExists(Path("db/ADRESSE.DBF.OLD")));

    // No table: nothing to do.
    for (const char* ext : {".DBF", ".MDX", ".DBT"}) vx::RemoveFile(Path("db/ADRESSE") + ext);
    // With no files the quiet open fails, and Convert clears the error and returns Unchanged
    // without a message.
    EXPECT_EQ(Run(), CModifyDBStruk::Unchanged);
    EXPECT_EQ(ctx.errorCode, 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ModifyDBStruk, ATableHeldByAnotherProgramIsLeftAloneAndTheApplicationEnds) {
    auto old = OldAdresseFields();
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    const std::string before = Read("db/ADRESSE.DBF");
    vx::EngineContext other;
    ASSERT_EQ(vx::engineInit(&other), 0);
    // A second context holding the table open stands for another program.
    vx::TableHandle* held = vx::tableOpen(&other, Path("db/ADRESSE"));
    ASSERT_NE(held, nullptr);

    // The trial open fails, so the run returns Unchanged with refused set and calls the quit hook
    // once.
    EXPECT_EQ(Run(), CModifyDBStruk::Unchanged);
    EXPECT_TRUE(refused);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(Shown().size(), 1u);
    const std::string path = Path("db/ADRESSE");
    // The in-use text names the table path in both places.
    EXPECT_EQ(Shown()[0].text, "Die Datenbank " + path + " muss konvertiert werden.\nDazu m\xFCssen alle Programme, die auf " +
                                   path + " zugreifen beendet werden.\nStarten Sie danach die Software nochmals.");
    // Only the icon bits are compared, since Run shows the message with the stop icon.
    EXPECT_EQ(Shown()[0].flags & vx::MB_ICONMASK, unsigned(vx::MB_ICONSTOP));
    EXPECT_EQ(Read("db/ADRESSE.DBF"), before);
    // No backup is made, since the check stops before any copy.
    EXPECT_FALSE(vx::FileExists(Path("db/ADRESSE.DBF.OLD")));

    // The database start-up then opens neither ADRESSE nor BEMERKUN with the old structure.
    CDatenbank db;
    // A non-zero result with ConversionRefused and Fehler set shows the start-up treated the
    // refusal as an error.
    EXPECT_NE(db.Oeffnen(Path("db"), Path("plz")), 0);
    EXPECT_TRUE(db.ConversionRefused());
    EXPECT_TRUE(db.Fehler());
    EXPECT_EQ(db.Adressen(), nullptr);
    EXPECT_EQ(db.Bemerkungen(), nullptr);
    db.Schliessen();
    vx::tableClose(held);
    vx::engineInitUndo(&other);
}

// A folder with an umlaut stands in the message as the user named it.
TEST_F(ModifyDBStruk, TheMessageNamesAPathAsTheUserNamedIt) {
    auto old = OldAdresseFields();
    // The folder name is given here in multi-byte form.
    std::filesystem::create_directories(Path("J\xC3\xBCrgen"));
    MakeTable(Path("J\xC3\xBCrgen/ADRESSE"), old.data(), kAdresseTags, kRows);
    vx::EngineContext other;
    ASSERT_EQ(vx::engineInit(&other), 0);
    vx::TableHandle* held = vx::tableOpen(&other, Path("J\xC3\xBCrgen/ADRESSE"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Run("J\xC3\xBCrgen/ADRESSE"), CModifyDBStruk::Unchanged);
    ASSERT_EQ(Shown().size(), 1u);
    // The message must hold the name in single-byte form, and no 0xC3 byte of the multi-byte form
    // may remain.
    EXPECT_NE(Shown()[0].text.find("/J\xFCrgen/ADRESSE muss konvertiert werden"), std::string::npos) << Shown()[0].text;
    EXPECT_EQ(Shown()[0].text.find("\xC3"), std::string::npos) << Shown()[0].text;
    vx::tableClose(held);
    vx::engineInitUndo(&other);
}

TEST_F(ModifyDBStruk, ATemporaryTableThatCannotBeMadeEndsTheConversionWithAMessage) {
    auto old = OldAdresseFields();
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    const std::string before = Read("db/ADRESSE.DBF");
    // Whatever sits in the way of the temporary data file.
    ::setenv("TMPDIR", Path("blocked").c_str(), 1);
    const std::string priv = Path("blocked/quorvel-" + std::to_string(::getuid()));
    const std::string own = priv + "/" + std::to_string(::getpid());
    // A folder named ADRESSE.DBF stands where the temporary data file would be created, so
    // CreateNewTable fails.
    std::filesystem::create_directories(own + "/ADRESSE.DBF");
    std::filesystem::permissions(priv, std::filesystem::perms::owner_all);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    // The failure comes before the old files are touched, so the old DBF stays the same and no
    // error code is left.
    EXPECT_EQ(Run(), CModifyDBStruk::Failed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].text.find("konnte nicht konvertiert werden"), std::string::npos);
    EXPECT_EQ(Read("db/ADRESSE.DBF"), before);
    EXPECT_EQ(ctx.errorCode, 0);

    // The start-up then leaves the old table closed rather than bind a missing field.
    CDatenbank db;
    // A non-zero result with Fehler set, and no engine error code left in the start-up's context.
    EXPECT_NE(db.Oeffnen(Path("db"), Path("plz")), 0);
    EXPECT_TRUE(db.Fehler());
    EXPECT_EQ(db.Adressen(), nullptr);
    EXPECT_EQ(db.Context().errorCode, 0);
    db.Schliessen();
    EXPECT_EQ(Read("db/ADRESSE.DBF"), before);
}

TEST_F(ModifyDBStruk, AFailedReplacementRestoresTheOldTable) {
    auto old = OldAdresseFields();
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    const std::string dbf = Read("db/ADRESSE.DBF"), mdx = Read("db/ADRESSE.MDX"), dbt = Read("db/ADRESSE.DBT");
    // The index's new copy cannot take its place.
    std::filesystem::create_directories(Path("db/ADRESSE.DBT.NEU"));
    std::filesystem::create_directories(Path("db/ADRESSE.DBT.NEU/x"));
    // The run fails with one message naming ADRESSE.DBT, and undo removes the other fresh copies,
    // so every original stays byte for byte.
    EXPECT_EQ(Run(), CModifyDBStruk::Failed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].text.find("ADRESSE.DBT"), std::string::npos) << Shown()[0].text;
    EXPECT_EQ(Read("db/ADRESSE.DBF"), dbf);
    EXPECT_EQ(Read("db/ADRESSE.MDX"), mdx);
    EXPECT_EQ(Read("db/ADRESSE.DBT"), dbt);
    EXPECT_FALSE(vx::FileExists(Path("db/ADRESSE.DBF.NEU")));
}

// A display that answers from a script: what each wait and copy step does.
struct ScriptedDisplay : ConversionDisplay {
    // By default the wait goes on and progress is ignored; each test replaces only what it
    // scripts.
    std::function<bool()> waiting = [] { return true; };
    std::function<void(long, long)> copied = [](long, long) {};
    bool Waiting() override { return waiting(); }
    void Copied(long done, long total) override { copied(done, total); }
};

TEST_F(ModifyDBStruk, AStartDuringAnotherProgramsConversionWaitsForItAndOpensTheConvertedTable) {
    auto old = OldAdresseFields();
    std::vector<Row> rows;
    // 250 records make the copy report progress at 0, 100 and 200.
    for (int i = 0; i < 250; ++i)
        rows.push_back({{"MATCH", "M" + std::to_string(1000 + i)}, {"NAME1", "Firma " + std::to_string(i)}});
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, rows);
    // held tells this process that the converter holds the directory and has started copying; go
    // lets the converter continue.
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t converter = ::fork();
    ASSERT_GE(converter, 0);
    if (converter == 0) {
        // The converting program: it says when it holds the table and copies
        // only once the other start has been told to wait.
        ::close(held[0]);
        ::close(go[1]);
        // In the child, the display blocks on the first progress call, where done is 0, until go
        // arrives; a pipe error ends the child with code 2.
        CModifyDBStruk::DisplayHook() = [&](const std::string&) {
            auto d = std::make_unique<ScriptedDisplay>();
            d->copied = [&](long done, long) {
                char c = 'h';
                if (done == 0 && (::write(held[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1)) ::_exit(2);
            };
            return std::unique_ptr<ConversionDisplay>(std::move(d));
        };
        vx::EngineContext own;
        // Exit codes: 0 only for Converted, 1 for any other result, 3 when the engine cannot
        // start.
        if (vx::engineInit(&own) != 0) ::_exit(3);
        CModifyDBStruk m(&own);
        const int rc = m.Run(Path("db/ADRESSE"), kAdresseFields, kAdresseTags);
        vx::engineInitUndo(&own);
        ::_exit(rc == CModifyDBStruk::Converted ? 0 : 1);
    }
    ::close(held[1]);
    ::close(go[0]);
    char c = 0;
    // Once this byte arrives, the child holds the directory lock and waits at the start of its
    // copy.
    ASSERT_EQ(::read(held[0], &c, 1), 1);

    // This start waits for the directory far longer than it used to (300
    // tries), lets the conversion go on and waits on until it has ended.
    int waits = 0, status = -1;
    CModifyDBStruk::DisplayHook() = [&](const std::string&) {
        auto d = std::make_unique<ScriptedDisplay>();
        // On the 400th try the converter is released and reaped. Returning true keeps the wait
        // going until the lock is free, by which time the structure already matches.
        d->waiting = [&] {
            if (++waits == 400) {
                c = 'g';
                if (::write(go[1], &c, 1) != 1 || ::waitpid(converter, &status, 0) != converter) return false;
            }
            return true;
        };
        return std::unique_ptr<ConversionDisplay>(std::move(d));
    };
    CDatenbank db;
    // The start-up runs the conversion check for ADRESSE and waits on the converter's lock through
    // this display.
    const int rc = db.Oeffnen(Path("db"), Path("plz"));
    CModifyDBStruk::DisplayHook() = nullptr;
    ::close(go[1]);
    ::close(held[0]);
    // go was closed first, so a child still blocked on its read gets end of file and exits with
    // code 2; this wait cannot hang when fewer than 400 tries happened.
    if (waits < 400) ::waitpid(converter, &status, 0);
    EXPECT_GE(waits, 400);
    // The child must have converted the table.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(db.ConversionRefused());
    EXPECT_EQ(quits, 0);
    // No conversion message may appear, neither a refusal nor a failure.
    for (const auto& shown : Shown()) EXPECT_EQ(shown.text.find("konvertiert"), std::string::npos) << shown.text;
    ASSERT_NE(db.Adressen(), nullptr);
    db.Schliessen();

    vx::TableHandle* t = vx::tableOpen(&ctx, Path("db/ADRESSE"));
    ASSERT_NE(t, nullptr);
    // The reopened table has HANDY and every copied record in order.
    ASSERT_NE(vx::tableField(t, "HANDY"), nullptr);
    ASSERT_EQ(vx::tableRecCount(t), long(rows.size()));
    for (long r = 1; r <= long(rows.size()); ++r) {
        ASSERT_EQ(vx::tableGo(t, r), 0);
        for (const char* name : {"MATCH", "NAME1"})
            EXPECT_EQ(Field(t, name), rows[size_t(r - 1)].at(name)) << r << " " << name;
    }
    vx::tableClose(t);
}

TEST_F(ModifyDBStruk, AWaitForALockThatIsNeverLetGoEndsWhenTheUserCancels) {
    auto old = OldAdresseFields();
    MakeTable(Path("db/ADRESSE"), old.data(), kAdresseTags, kRows);
    const std::string before = Read("db/ADRESSE.DBF");
    // Something holds the directory and the table and never lets go.
    const int dir = ::open(Path("db").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // An exclusive non-blocking flock on the db folder, held by this process for the whole test.
    ASSERT_EQ(::flock(dir, LOCK_EX | LOCK_NB), 0);
    vx::EngineContext other;
    ASSERT_EQ(vx::engineInit(&other), 0);
    vx::TableHandle* held = vx::tableOpen(&other, Path("db/ADRESSE"));
    ASSERT_NE(held, nullptr);

    int waits = 0, displays = 0, closed = 0;
    // Counted adds a destructor that counts how often the display is destroyed.
    struct Counted : ScriptedDisplay {
        int* closed;
        ~Counted() override { ++*closed; }
    };
    CModifyDBStruk::DisplayHook() = [&](const std::string&) {
        ++displays;
        auto d = std::make_unique<Counted>();
        d->closed = &closed;
        // The fifth call answers false, which ends the wait; Convert then still runs and finds the
        // table held.
        d->waiting = [&] { return ++waits < 5; };
        return std::unique_ptr<ConversionDisplay>(std::move(d));
    };
    EXPECT_EQ(Run(), CModifyDBStruk::Unchanged);
    CModifyDBStruk::DisplayHook() = nullptr;
    // Exactly five waits and one display show that the wait ended on the cancel and not on
    // kWaitTries.
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(displays, 1);
    // The box is gone again.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(Shown().size(), 1u);
    // The in-use text with the table path in both places.
    EXPECT_EQ(Shown()[0].text, vx::Format(QuorvelString(IDS_QV_CONVERT_IN_USE), Path("db/ADRESSE"), Path("db/ADRESSE")));
    EXPECT_EQ(Read("db/ADRESSE.DBF"), before);
    EXPECT_FALSE(vx::FileExists(Path("db/ADRESSE.DBF.OLD")));
    vx::tableClose(held);
    vx::engineInitUndo(&other);
    ::close(dir);
}

} // namespace
