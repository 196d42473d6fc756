#include "quorvel/AddressRecords.h"

#include "dbase/data/Table.h"
#include "platform/NumText.h"
#include "quorvel/AddressSearch.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/TableWrite.h"
#include "testsupport/dbase/FailingWrites.h"
#include "testsupport/dbase/TestWorkers.h"
#include "testsupport/quorvel/QuorvelTestEnv.h"
#include "testsupport/quorvel/TwoProcesses.h"

#include <algorithm>
#include <map>

namespace {

using vx::test::TestWorkers;

class AddressRecords : public QuorvelTest {
protected:
    void SetUp() override {
        QuorvelTest::SetUp();
        ASSERT_EQ(db.Oeffnen(Path("db"), Path("plz")), 0);
        messages.service.shown.clear();
    }
    CAdressTab& Tab() { return *db.Adressen(); }
    static AddressTexts Texts(std::initializer_list<std::pair<const char*, std::string>> values) {
        AddressTexts texts(AddressBookColumns().size());
        for (const auto& [field, text] : values)
            texts.at(AddressBookColumnIndex(field)) = text;
        return texts;
    }
    // NAME1 of every live record, and of the deleted ones after a "*".
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        vx::TableHandle* t = Tab().Handle();
        for (long n = 1; n <= vx::tableRecCount(t); ++n) {
            EXPECT_EQ(vx::tableGo(t, n), 0);
            out.push_back((vx::tableDeleted(t) ? "*" : "") + Tab().FeldText(Tab().name1));
        }
        return out;
    }
    CDatenbank db;
};

// Each column of the one table, the only one filled: the record is an
// address, the search finds it by that text (a memo by what it says), and
// the clean-up keeps it; the form's columns are stored and read back by it.
TEST_F(AddressRecords, EveryColumnOfTheTableKeepsItsRecordAndIsFound) {
    const auto columns = AddressBookColumns();
    ASSERT_EQ(AddressBookColumnIndex("NAME1_SOUN"), columns.size());
    for (const AddressBookColumn& column : columns) {
        const std::string text = std::string("xq") + column.field;
        ASSERT_EQ(AppendAddress(Tab(), Texts({{column.field, text}})), 0) << column.field;
        EXPECT_FALSE(IsBlankAddress(Tab())) << column.field;
        std::vector<long> found;
        SubstringPass(Tab(), text, [&](const std::string&, long recNo) {
            found.push_back(recNo);
            return true;
        });
        EXPECT_EQ(found, std::vector<long>{vx::tableRecCount(Tab().Handle())}) << column.field;
    }
    ASSERT_EQ(AppendAddress(Tab(), Texts({})), 0);
    EXPECT_TRUE(IsBlankAddress(Tab()));
    EXPECT_EQ(MarkBlankAddresses(Tab()), 1);
    EXPECT_EQ(long(Names().size()), long(columns.size()) + 1);
    EXPECT_EQ(Names().back(), "*");

    // What a form stores is what it reads back; the first form leaves the
    // second's columns as they are, and the phonetic code follows the name.
    AddressTexts all;
    for (const AddressBookColumn& column : columns)
        all.push_back(std::string("v") + column.field);
    ASSERT_EQ(vx::tableGo(Tab().Handle(), 1), 0);
    ASSERT_EQ(StoreAddress(Tab(), all, true), 0);
    EXPECT_EQ(ReadAddress(Tab()), all);
    AddressTexts first = all;
    for (size_t i = 0; i < columns.size(); ++i)
        first[i] = OnForm(columns[i], false) ? "Schmidt" : "";
    ASSERT_EQ(StoreAddress(Tab(), first, false), 0);
    ASSERT_EQ(vx::tableGo(Tab().Handle(), 1), 0);
    const AddressTexts back = ReadAddress(Tab());
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(back[i], OnForm(columns[i], false) ? "Schmidt" : all[i]) << columns[i].field;
    EXPECT_EQ(Tab().FeldText(Tab().name1Soun), "S753");
    EXPECT_TRUE(Shown().empty());
}

// A remark is stored with CR LF, as the remark store keeps it, and read
// with either line end as the form's edit shows it.
TEST_F(AddressRecords, ARemarkIsStoredWithCrLfAndReadWithEither) {
    ASSERT_EQ(AppendAddress(Tab(), Texts({{"NAME1", "Anton"}, {"BEMERKUNG", "oben\nunten"}})), 0);
    EXPECT_EQ(Tab().FeldText(Tab().bemerkung), "oben\r\nunten");
    const size_t remark = AddressBookColumnIndex("BEMERKUNG");
    EXPECT_EQ(ReadAddress(Tab())[remark], "oben\nunten");
    ASSERT_EQ(Tab().SetText(Tab().bemerkung, "links\nrechts"), 0);
    ASSERT_EQ(vx::tableFlush(Tab().Handle()), 0);
    EXPECT_EQ(ReadAddress(Tab())[remark], "links\nrechts");
    AddressTexts texts = ReadAddress(Tab());
    ASSERT_EQ(StoreAddress(Tab(), texts, true), 0);
    EXPECT_EQ(Tab().FeldText(Tab().bemerkung), "links\r\nrechts");
}

// A write the disk refuses: nothing is shown by the engine, its error state
// is cleared, the table is as it was, and the library's text names the table
// and the reason.
TEST_F(AddressRecords, AFailedWriteChangesNothingAndSaysWhichTableAndWhy) {
    ASSERT_EQ(AppendAddress(Tab(), Texts({{"NAME1", "Anton"}})), 0);
    const std::string before = Read("db/ADRESSE.DBF");
    struct Case {
        const char* what;
        std::function<int()> write;
    } cases[] = {
        {"append",
         [&] {
             return AppendAddress(Tab(), Texts({{"NAME1", "Berta"}}));
         }},
        {"store",
         [&] {
             vx::tableGo(Tab().Handle(), 1);
             return StoreAddress(Tab(), Texts({{"NAME1", "Carl"}}), true);
         }},
        {"delete",
         [&] {
             vx::tableGo(Tab().Handle(), 1);
             return DeleteAddress(Tab());
         }},
    };
    for (const Case& c : cases) {
        int rc = 0;
        {
            vx::test::FailingWrites full("ADRESSE.DBF");
            rc = c.write();
            EXPECT_GT(full.writes, 0) << c.what;
        }
        EXPECT_EQ(rc, vx::e4write) << c.what;
        EXPECT_EQ(db.Context().errorCode, 0) << c.what;
        // Only the end-of-file byte may be missing, which the failed append
        // could not write again after taking its record back.
        const std::string after = Read("db/ADRESSE.DBF");
        EXPECT_EQ(after.substr(0, before.size() - 1), before.substr(0, before.size() - 1))
            << c.what;
        EXPECT_EQ(Names(), std::vector<std::string>{"Anton"}) << c.what;
    }
    EXPECT_TRUE(Shown().empty());
    const std::string text = WriteFailureText(IDS_QV_ADDRESS_NOT_STORED, Tab(), vx::e4write);
    EXPECT_NE(text.find("ADRESSE"), std::string::npos) << text;
    EXPECT_NE(text.find(vx::engineErrorText(vx::e4write)), std::string::npos) << text;
    EXPECT_NE(WriteFailureReason(vx::r4locked), WriteFailureReason(vx::e4write));
    // And the table takes the next write as usual.
    ASSERT_EQ(AppendAddress(Tab(), Texts({{"NAME1", "Berta"}})), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anton", "Berta"}));
}

// A record another program holds is neither changed nor deleted, and the
// form is told so after a few tries instead of waiting without end.
TEST_F(AddressRecords, ARecordAnotherProgramHoldsIsNamedNotWaitedFor) {
    ASSERT_EQ(AppendAddress(Tab(), Texts({{"NAME1", "Anton"}})), 0);
    CDatenbank other;
    ASSERT_EQ(other.Oeffnen(Path("db"), Path("plz")), 0);
    vx::TableHandle* theirs = other.Adressen()->Handle();
    ASSERT_EQ(vx::tableLock(theirs, 1), 0);
    ASSERT_EQ(vx::tableGo(Tab().Handle(), 1), 0);
    EXPECT_EQ(StoreAddress(Tab(), Texts({{"NAME1", "Berta"}}), true), vx::r4locked);
    EXPECT_EQ(DeleteAddress(Tab()), vx::r4locked);
    EXPECT_EQ(Names(), std::vector<std::string>{"Anton"});
    EXPECT_EQ(WriteFailureReason(vx::r4locked), QuorvelString(IDS_QV_RECORD_IN_USE));
    ASSERT_EQ(vx::tableUnlock(theirs), 0);
    ASSERT_EQ(vx::tableGo(Tab().Handle(), 1), 0);
    EXPECT_EQ(StoreAddress(Tab(), Texts({{"NAME1", "Berta"}}), true), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Berta"});
    other.Schliessen();
    EXPECT_TRUE(Shown().empty());
}

// An older program appends a blank record and fills it under its lock; the
// clean-up reads the record while it is blank, and the other program fills
// it just before the clean-up would write. The address stays.
TEST_F(AddressRecords, TheCleanUpLeavesARecordAnotherProgramIsFilling) {
    ASSERT_EQ(AppendAddress(Tab(), Texts({{"NAME1", "Anton"}})), 0);
    TwoProcesses talk;
    ASSERT_TRUE(talk.Open());
    const std::string dbDir = Path("db"), plzDir = Path("plz");
    const pid_t pid = talk.Fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CDatenbank other;
        bool ok = other.Oeffnen(dbDir, plzDir) == 0;
        CAdressTab& a = *other.Adressen();
        ok = ok && vx::tableAppendBlank(a.Handle()) == 0;
        if (!talk.ChildSays(ok ? 'A' : 'F') || !talk.ChildAwaits('W')) ::_exit(2);
        ok = ok && a.SetText(a.name1, "Berta") == 0 && vx::tableFlush(a.Handle()) == 0;
        if (!talk.ChildSays(ok ? 'D' : 'F') || !talk.ChildAwaits('Q')) ::_exit(3);
        other.Schliessen();
        ::_exit(ok ? 0 : 1);
    }
    talk.Expect('A');
    // As a program that starts now: the other's record is in the count it reads.
    db.Schliessen();
    ASSERT_EQ(db.Oeffnen(dbDir, plzDir), 0);
    bool filled = false;
    {
        vx::test::FailingWrites seam("ADRESSE.DBF");
        seam.beforeWrite = [&] {
            if (filled) return;
            filled = true;
            talk.Say('W');
            talk.Expect('D');
        };
        MarkBlankAddresses(Tab());
    }
    if (!filled) {
        talk.Say('W');
        talk.Expect('D');
    }
    talk.Say('Q');
    ASSERT_NO_FATAL_FAILURE(talk.ExpectChildSucceeded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anton", "Berta"}));
}

// Two programs append 300 addresses each, one whole as the library does, one
// blank and filled under its lock as older programs did, while a third runs
// the clean-up of the forms in a loop: every address is there, once.
TEST_F(AddressRecords, TwoProgramsAppendingAndAThirdCleaningUpKeepEveryAddress) {
    db.Schliessen();
    const std::string dbDir = Path("db"), plzDir = Path("plz");
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    TestWorkers workers;
    const int cleaner = workers.Start([&] {
        ::close(started[0]);
        CDatenbank own;
        if (own.Oeffnen(dbDir, plzDir) != 0) return 1;
        for (bool first = true; !TestWorkers::Stopping(); first = false) {
            if (CleanUpAddresses(*own.Adressen()) < 0) return 2;
            // The appenders begin once the clean-up is at work.
            if (first && ::write(started[1], "go", 2) != 2) return 3;
            TestWorkers::Tick();
        }
        own.Schliessen();
        return 0;
    });
    ::close(started[1]);
    std::vector<int> appenders;
    for (const char who : {'W', 'B'}) {
        appenders.push_back(workers.Start([&, who] {
            char c = 0;
            if (::read(started[0], &c, 1) != 1) return 1;
            CDatenbank own;
            if (own.Oeffnen(dbDir, plzDir) != 0) return 2;
            CAdressTab& a = *own.Adressen();
            for (int i = 0; i < 300; ++i) {
                const std::string name = vx::Format("%c%03d", who, i);
                if (who == 'W') {
                    if (AppendAddress(a, Texts({{"NAME1", name}, {"ORT", "Ulm"}})) != 0) return 3;
                } else if (vx::tableAppendBlank(a.Handle()) != 0 || a.SetText(a.name1, name) != 0 ||
                           a.SetText(a.ort, "Ulm") != 0 || vx::tableFlush(a.Handle()) != 0) {
                    return 4;
                }
                TestWorkers::Tick();
            }
            own.Schliessen();
            return 0;
        }));
    }
    ::close(started[0]);
    ASSERT_TRUE(workers.Wait(appenders));
    workers.Stop();
    ASSERT_TRUE(workers.Wait({cleaner}));
    EXPECT_EQ(workers.Result(cleaner), 0);
    for (int id : appenders)
        EXPECT_EQ(workers.Result(id), 0);

    ASSERT_EQ(db.Oeffnen(dbDir, plzDir), 0);
    std::map<std::string, int> live;
    for (const std::string& name : Names())
        if (name.empty() || name[0] != '*') ++live[name];
    for (const char who : {'W', 'B'})
        for (int i = 0; i < 300; ++i) {
            const std::string name = vx::Format("%c%03d", who, i);
            EXPECT_EQ(live[name], 1) << name;
            live.erase(name);
        }
    EXPECT_TRUE(live.empty()) << live.size() << " more, the first " << live.begin()->first;
}

} // namespace
