// The address forms and their searches on the display, keys typed through
// the X server, on a database with the sample places.
#include "quorvel/CDlgAdr.h"
#include "quorvel/CDlgAdrSuche.h"
#include "quorvel/CDlgAdrSucheV2.h"
#include "quorvel/CDlgAdrV2.h"
#include "quorvel/CDlgOrte.h"
#include "quorvel/CDlgOrteSearch.h"

#include "dbase/data/Field.h"
#include "dbase/data/Table.h"
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/System.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "testsupport/quorvel/DialogDrive.h"
#include "quorvel/CQuorvelApp.h"
#include "testsupport/quorvel/QuorvelScratch.h"
#include "quorvel/QuorvelTables.h"
#include "quorvel/QuorvelText.h"
#include "quorvel/TableWrite.h"
#include "testsupport/dbase/FailingWrites.h"
#include "testsupport/quorvel/TwoProcesses.h"
#include "quorvel/fields/CMyComboBox.h"
#include "testsupport/quorvel/FieldsTestDialog.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

// The external file check runs only where this interpreter exists and can import dbfread.
const char* const kPython = "/usr/bin/python3";

class AddressForms : public ::testing::Test {
protected:
    // Each case gets its own scratch directory with TMPDIR inside it, the sample places, the
    // string tables, a database opened on db and plz there, and a host frame.
    void SetUp() override {
        dir = scratch_.Path();
        ASSERT_FALSE(dir.empty());
        std::filesystem::create_directories(dir + "/tmp");
        // The old TMPDIR is kept so TearDown can put it back, or unset it when there was none.
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        // VX_SOURCE_DIR must be set so the string file under resources can be loaded.
        const char* src = std::getenv("VX_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        ASSERT_NO_FATAL_FAILURE(CopySamplePlaces(dir + "/plz"));
        QuorvelStrings().Clear();
        ASSERT_TRUE(QuorvelStrings().LoadFile(std::string(src) + "/resources/quorvel/strings.txt"));
        ASSERT_TRUE(LoadFieldStrings(QuorvelFields()));
        ASSERT_EQ(TheDatenbank().Oeffnen(dir + "/db", dir + "/plz"), 0);
        frame_ = ShowHostFrame();
    }
    // The database is closed before the host frame goes.
    void TearDown() override {
        TheDatenbank().Schliessen();
        CloseHostFrame(frame_);
        if (oldTmp_.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    }

    // Types into the field, replacing its text; capitals with the shift key.
    void TypeInto(wxWindow* field, const std::string& text) {
        // SelectAll first, so typing replaces the field's text; an upper-case letter is sent as
        // its lower-case key with shift.
        FocusOn(field);
        if (auto* entry = dynamic_cast<wxTextEntry*>(field)) entry->SelectAll();
        for (char c : text) {
            if (std::isupper((unsigned char)c)) Key(keys_, std::tolower((unsigned char)c), wxMOD_SHIFT);
            else Key(keys_, (unsigned char)c);
        }
    }
    // A text entry gives its value, any other window its label, and a missing window an empty
    // string.
    static std::string Text(wxWindow* dialog, int id) {
        wxWindow* w = dialog->FindWindow(id);
        if (auto* entry = dynamic_cast<wxTextEntry*>(w)) return vx::FromWx(entry->GetValue());
        return w ? vx::FromWx(w->GetLabel()) : std::string();
    }
    static CAdressTab& Tab() { return *TheDatenbank().Adressen(); }
    static std::string Col(const vx::FieldView& col) { return Tab().FeldText(col); }
    // Counts the shown messages whose text is exactly the string with that id.
    size_t Said(unsigned id) const {
        size_t n = 0;
        for (const auto& m : messages_.service.shown) n += m.text == QuorvelString(id);
        return n;
    }

    QuorvelScratch scratch_;
    std::string oldTmp_;
    std::string dir;
    vx::ScopedScriptedMessages messages_;
    KeyUpCounter keys_;
    wxFrame* frame_ = nullptr;
};

// The table starts empty; New disables its own button until the entry is stored.
TEST_F(AddressForms, SchmidtIsAddedFoundEditedAndDeleted) {
    CDlgAdrV2 form(frame_);
    int searches = 0;
    RunModal(form, [&] {
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
        Press(&form, 1052);
        EXPECT_FALSE(form.FindWindow(1052)->IsEnabled());
        TypeInto(form.FindWindow(1042), "Schmidt");
        // A postcode of the sample places fills town and country.
        TypeInto(form.FindWindow(1045), "80331");
        EXPECT_EQ(vx::FromWx(form.TownCombo()->GetValue()), "M\xFCnchen");
        EXPECT_EQ(Text(&form, 1047), "Bayern");
        Press(&form, 1057);
        EXPECT_TRUE(form.FindWindow(1052)->IsEnabled());
        EXPECT_EQ(Col(Tab().name1), "Schmidt");
        // The store also fills name1Soun from name1; 576 shows it unchanged after only name2 was
        // edited.
        EXPECT_EQ(Col(Tab().name1Soun), "S753");
        EXPECT_EQ(Col(Tab().plz), "80331");
        EXPECT_EQ(Col(Tab().ort), "M\xFCnchen");
        EXPECT_EQ(Col(Tab().land), "Bayern");

        // A second address to walk past; the search goes back to Schmidt.
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Anton");
        Press(&form, 1057);
        // Runs when the search dialog appears: a near spelling finds the one record, and so does
        // the end of the town in another letter case.
        WhenShown<CDlgAdrSuche> search([&](CDlgAdrSuche& s) {
            ++searches;
            TypeInto(s.FindWindow(1054), "Schmitt");
            Press(&s, 4);
            ASSERT_EQ(s.List()->GetCount(), 1u);
            EXPECT_EQ(vx::FromWx(s.List()->GetString(0)), "Schmidt");
            // Through the town, in other letter case: the substring pass.
            TypeInto(s.FindWindow(1054), "nchen");
            Press(&s, 4);
            ASSERT_EQ(s.List()->GetCount(), 1u);
            EXPECT_EQ(s.List()->GetSelection(), 0);
            Press(&s, wxID_OK);
        });
        Press(&form, 1056);
        EXPECT_EQ(searches, 1);
        EXPECT_EQ(Text(&form, 1042), "Schmidt");

        TypeInto(form.FindWindow(1043), "Ofenbau");
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().name2), "Ofenbau");
        EXPECT_EQ(Col(Tab().name1Soun), "S753");

        // Schmidt is the last of the two in record order.
        Press(&form, 1055);
        EXPECT_EQ(Said(7), 1u);
        EXPECT_EQ(Text(&form, 1042), "Schmidt");
        // Page Up from a field: one back.
        FocusOn(form.FindWindow(1044));
        Key(keys_, WXK_PAGEUP);
        EXPECT_EQ(Text(&form, 1042), "Anton");
        Key(keys_, WXK_PAGEUP);
        EXPECT_EQ(Said(8), 1u);
        Key(keys_, WXK_PAGEDOWN);
        EXPECT_EQ(Text(&form, 1042), "Schmidt");

        // Deleting the shown record leaves one record and shows the other.
        Press(&form, 1053);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        EXPECT_EQ(Text(&form, 1042), "Anton");
        // Taken as recipient: the caller reads the current record.
        Press(&form, 1058);
    });
    EXPECT_EQ(CDlgAdr::ResultCode(form.GetReturnCode()), 1058);
    EXPECT_EQ(Col(Tab().name1), "Anton");
    EXPECT_EQ(searches, 1);
    // Only the two end-of-table messages were shown.
    EXPECT_EQ(messages_.service.shown.size(), 2u);
}

// A record written by the second form, then given a telephone number longer than the field and a
// remark, must survive a store from the first form unchanged.
TEST_F(AddressForms, TheFirstFormKeepsWhatItDoesNotShowAndLongStoredValues) {
    const std::string phone30 = "+49 (0) 89 / 123 456 789 - 012";
    ASSERT_EQ(phone30.size(), 30u);
    {
        CDlgAdrV2 form(frame_);
        RunModal(form, [&] {
            Press(&form, 1052);
            TypeInto(form.FindWindow(1061), "SCHMI");
            TypeInto(form.FindWindow(1042), "Schmidt");
            Press(&form, 1057);
        });
    }
    EXPECT_EQ(Col(Tab().match), "SCHMI");
    // Another program stored a longer telephone number than the field takes.
    Tab().SetText(Tab().telefon, phone30);
    Tab().SetText(Tab().bemerkung, "Gr\xFC\xDF" "e an M\xFCller");
    vx::tableFlush(Tab().Handle());

    CDlgAdr form(frame_);
    RunModal(form, [&] {
        EXPECT_EQ(Text(&form, 1048), phone30);
        TypeInto(form.FindWindow(1043), "Kamine");
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().match), "SCHMI");
        EXPECT_EQ(Col(Tab().telefon), phone30);
        EXPECT_EQ(Col(Tab().name2), "Kamine");
        EXPECT_EQ(Col(Tab().bemerkung), "Gr\xFC\xDF" "e an M\xFCller");
        // The longest text typing can produce is still the field's maximum.
        TypeInto(form.FindWindow(1045), "1234567");
        EXPECT_EQ(Text(&form, 1045), "12345");
    });
    // The database is closed first so the file is read as stored, then reopened for the rest of
    // the case.
    if (vx::FileExists(kPython) && vx::RunProgram(kPython, {"-c", "import dbfread"}) == 0) {
        TheDatenbank().Schliessen();
        const char* script = R"PY(
# -*- coding: cp1252 -*-
import sys
from dbfread import DBF
a = list(DBF(sys.argv[1] + '/db/ADRESSE.DBF'))
assert len(a) == 1, a
r = a[0]
assert r['MATCH'] == 'SCHMI' and r['NAME1_SOUN'] == 'S753' and r['NAME2'] == 'Kamine', r
assert r['TELEFON'] == '+49 (0) 89 / 123 456 789 - 012', r
assert r['BEMERKUNG'].startswith('Grüße an Müller'), r
print('ok')
)PY";
        vx::WriteFileAtomic(dir + "/check.py", script);
        EXPECT_EQ(vx::RunProgram(kPython, {dir + "/check.py", dir}), 0);
        ASSERT_EQ(TheDatenbank().Oeffnen(dir + "/db", dir + "/plz"), 0);
    }

    // Deleting the only record leaves an empty table and empty fields.
    CDlgAdr again(frame_);
    RunModal(again, [&] {
        EXPECT_EQ(Text(&again, 1042), "Schmidt");
        Press(&again, 1053);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
        for (int id = 1042; id <= 1051; ++id) EXPECT_EQ(Text(&again, id), "") << id;
        // Nothing to delete now: nothing happens.
        Press(&again, 1053);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
    });
    EXPECT_TRUE(messages_.service.shown.empty());
}

TEST_F(AddressForms, ThePickListTrimsDeletesOnlyAChosenLineAndPreviews) {
    // Records are added straight to the table, bypassing the form.
    auto add = [](const char* match, const char* name1, const char* plz, const char* ort) {
        ASSERT_EQ(vx::tableAppendBlank(Tab().Handle()), 0);
        Tab().SetText(Tab().match, match);
        Tab().SetText(Tab().name1, name1);
        Tab().SetText(Tab().plz, plz);
        Tab().SetText(Tab().ort, ort);
        vx::tableFlush(Tab().Handle());
    };
    // The first record has no match code and two blanks inside its name.
    add("", "Firma  Bauer", "89073", "Ulm");
    add("ZZZ", "Zimmer", "24103", "Kiel");
    add("AAA", "Anton", "53111", "Bonn");

    CDlgAdrSucheV2 list(frame_);
    RunModal(list, [&] {
        wxComboBox* combo = list.Combo();
        // Three lines in a monospaced font, so the padded columns line up.
        ASSERT_EQ(combo->GetCount(), 3u);
        EXPECT_EQ(combo->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
        // Two blanks after "Firma": the whole name stays.
        EXPECT_EQ(vx::FromWx(combo->GetString(0)).substr(0, 11), "bauer      ");
        EXPECT_EQ(vx::FromWx(combo->GetString(0)).substr(11, 26), "Firma  Bauer              ");
        // No chosen line: "&Löschen" does nothing and the dialog stays.
        Press(&list, 3);
        EXPECT_TRUE(list.IsModal());
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 3);
        int zimmer = -1;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (vx::FromWx(combo->GetString(i)).rfind("ZZZ ", 0) == 0) zimmer = int(i);
        ASSERT_GE(zimmer, 0);
        combo->SetSelection(zimmer);
        // SetSelection sends no event, so the combo event is sent by hand to reach Choose.
        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
        pick.SetEventObject(combo);
        pick.SetInt(zimmer);
        combo->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(Text(&list, 1042), "Zimmer");
        EXPECT_EQ(Text(&list, 1223), "24103 Kiel");
        // The deletion packs the table, the list is rebuilt with two lines, and no line is picked.
        Press(&list, 3);
        EXPECT_TRUE(list.IsModal());
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 2);
        ASSERT_EQ(combo->GetCount(), 2u);
        EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
        // OK with no line picked returns the list's first record.
        Press(&list, wxID_OK);
    });
    // No choice: the first record of the list.
    ASSERT_GT(list.chosen, 0);
    vx::tableGo(Tab().Handle(), list.chosen);
    EXPECT_EQ(Col(Tab().name1), "Firma  Bauer");
    EXPECT_TRUE(messages_.service.shown.empty());
}

// "&Neu" appends nothing until "S&peich": Escape and "Schließen" leave the
// book as it was, and the empty records earlier versions left are gone.
TEST_F(AddressForms, AnAbortedNewStoresNothingAndEmptyAddressesAreGone) {
    // Four records, two of them without a name; opening the second form removes the empty ones.
    for (const char* name : {"Anton", "", "Berta", ""}) {
        ASSERT_EQ(vx::tableAppendBlank(Tab().Handle()), 0);
        if (*name) Tab().SetText(Tab().name1, name);
    }
    ASSERT_EQ(vx::tableFlush(Tab().Handle()), 0);
    // Lists each record's name1 in record order, with "-" before a record marked deleted.
    auto names = [] {
        std::string out;
        for (long n = 1; n <= vx::tableRecCount(Tab().Handle()); ++n) {
            vx::tableGo(Tab().Handle(), n);
            out += (vx::tableDeleted(Tab().Handle()) ? "-" : "") + Col(Tab().name1) + "|";
        }
        return out;
    };
    {
        CDlgAdrV2 form(frame_);
        const int rc = RunModal(form, [&] {
            // Only the two named records remain, none of them marked.
            EXPECT_EQ(names(), "Anton|Berta|");
            WhenShown<CDlgAdrSucheV2> list([&](CDlgAdrSucheV2& l) {
                EXPECT_EQ(l.Combo()->GetCount(), 2u);
                Press(&l, wxID_CANCEL);
            });
            Press(&form, 1539);
            EXPECT_TRUE(list.done);
            // A new entry left by Escape ends with wxID_CANCEL and appends nothing.
            Press(&form, 1052);
            TypeInto(form.FindWindow(1042), "Carl");
            EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 2);
            wxUIActionSimulator().Char(WXK_ESCAPE);
            EXPECT_TRUE(PumpUntil([&] { return !form.IsModal(); }));
        });
        EXPECT_EQ(rc, wxID_CANCEL);
    }
    EXPECT_EQ(names(), "Anton|Berta|");
    {
        CDlgAdrV2 form(frame_);
        RunModal(form, [&] {
            // New followed by Close stores nothing either.
            Press(&form, 1052);
            Press(&form, wxID_CANCEL);
        });
    }
    EXPECT_EQ(names(), "Anton|Berta|");
    {
        // A new entry stores nothing while it is empty; taken as recipient it is stored and current.
        CDlgAdrV2 form(frame_);
        const int rc = RunModal(form, [&] {
            // Storing an empty new entry appends nothing; after a name is typed, Recipient appends
            // it and leaves it as the current record.
            Press(&form, 1052);
            Press(&form, 1057);
            EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 2);
            TypeInto(form.FindWindow(1042), "Dora");
            Press(&form, 1058);
        });
        EXPECT_EQ(CDlgAdr::ResultCode(rc), 1058);
        EXPECT_EQ(Col(Tab().name1), "Dora");
    }
    EXPECT_EQ(names(), "Anton|Berta|Dora|");
    EXPECT_TRUE(messages_.service.shown.empty());
}

// After "&Neu" the keyboard is in the first field, not on the button.
TEST_F(AddressForms, NewPutsTheKeyboardIntoTheFirstField) {
    CDlgAdrV2 form(frame_);
    RunModal(form, [&] {
        Press(&form, 1052);
        EXPECT_FALSE(form.FindWindow(1052)->IsEnabled());
        // The focus moves after the button's event is processed, so the case waits for it.
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form.FindWindow(1042); }));
        Type(keys_, "schmidt");
        Press(&form, 1057);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        EXPECT_EQ(Col(Tab().name1), "schmidt");
    });
    EXPECT_TRUE(messages_.service.shown.empty());
}

// With the database closed, the forms open over no table and must say so once each.
TEST_F(AddressForms, ATableThatFailedToOpenIsReportedOnceAndNeverTouched) {
    TheDatenbank().Schliessen();
    const std::string error = QuorvelString(3);
    ASSERT_FALSE(error.empty());
    {
        CDlgAdrV2 form(frame_);
        RunModal(form, [&] {
            EXPECT_FALSE(form.Usable());
            EXPECT_FALSE(form.FindWindow(1052)->IsEnabled());
            EXPECT_TRUE(form.FindWindow(wxID_CANCEL)->IsEnabled());
            // With the table unusable, each of these calls returns without a message or a change.
            form.OnNeu();
            form.OnNext();
            form.OnPrev();
            form.OnSave();
            form.OnDelete();
            form.OnPostcodeChanged();
            form.OnAddressList();
        });
        EXPECT_EQ(Said(3), 1u);
    }
    CDlgAdrSuche search(frame_);
    search.Search();
    search.Take();
    EXPECT_EQ(search.chosen, -1);
    CDlgAdrSucheV2 list(frame_);
    list.DeleteChosen();
    // One message each for the form, the search and the pick list: three in all.
    EXPECT_EQ(Said(3), 3u);
    EXPECT_EQ(messages_.service.shown.size(), 3u);
}

// Every field of the second form stops typing where its column ends, so what
// is stored is what the field shows; a longer text that reaches a field some
// other way is named at "S&peich" and "&Empfänger", and nothing is stored.
TEST_F(AddressForms, EveryFieldTakesNoMoreThanItsColumnHolds) {
    using Column = CCharCol CAdressTab::*;
    // Each control id with the column it is stored in.
    const std::pair<int, Column> fields[] = {
        {1061, &CAdressTab::match},   {1042, &CAdressTab::name1},   {1043, &CAdressTab::name2},
        {1044, &CAdressTab::strasse}, {1045, &CAdressTab::plz},     {1543, &CAdressTab::ort},
        {1047, &CAdressTab::land},    {1048, &CAdressTab::telefon}, {1049, &CAdressTab::telefax},
        {1063, &CAdressTab::handy},   {1050, &CAdressTab::ansprech}, {1059, &CAdressTab::email},
        {1060, &CAdressTab::url}};
    const std::string mail60(60, 'm');
    CDlgAdrV2 form(frame_);
    RunModal(form, [&] {
        auto entry = [&](int id) {
            wxWindow* w = form.FindWindow(id);
            return std::pair{w, dynamic_cast<wxTextEntry*>(w)};
        };
        Press(&form, 1052);
        for (const auto& [id, column] : fields) {
            // One character short of the column, then two typed at the end.
            const auto [w, text] = entry(id);
            ASSERT_NE(text, nullptr) << id;
            // One character short of the column, then "bc" typed at the end: only "b" fits.
            text->ChangeValue(wxString('a', (Tab().*column).len() - 1));
            FocusOn(w);
            text->SetInsertionPointEnd();
            Type(keys_, "bc");
        }
        Press(&form, 1057);
        ASSERT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        for (const auto& [id, column] : fields) {
            const std::string shown = Text(&form, id);
            // Every field shows no more than its column holds, and the stored text equals what is
            // shown.
            EXPECT_LE(shown.size(), (Tab().*column).len()) << id;
            EXPECT_EQ(Col(Tab().*column), shown) << id;
        }
        EXPECT_TRUE(messages_.service.shown.empty());

        const std::string mail = Col(Tab().email);
        // ChangeValue bypasses the typing limit: 60 characters into a 50-character column.
        entry(1059).second->ChangeValue(vx::ToWx(mail60));
        Press(&form, 1057);
        ASSERT_EQ(messages_.service.shown.size(), 1u);
        const std::string tooLong = QuorvelString(IDS_QV_ADDRESS_TOO_LONG);
        // The message names the field, the column's length of 50 and the 10 characters that would
        // be cut.
        EXPECT_EQ(messages_.service.shown[0].text,
                  vx::Format(tooLong, "eMail", 50, std::string(10, 'm')));
        // Nothing is stored, and the keyboard goes back to the field named.
        EXPECT_EQ(Col(Tab().email), mail);
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form.FindWindow(1059); }));
        // A new entry taken as recipient is refused the same way.
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Zeller");
        entry(1060).second->ChangeValue(vx::ToWx(mail60));
        Press(&form, 1058);
        EXPECT_TRUE(form.IsModal());
        EXPECT_EQ(messages_.service.shown.size(), 2u);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 1);
    });
    vx::tableGo(Tab().Handle(), 1);
    // The stored e-mail is 49 "a" and one "b" from the first round.
    EXPECT_EQ(Col(Tab().email), std::string(50, 'a').replace(49, 1, "b"));
}

// An address table that is there but damaged: the form says so, refuses to
// edit, Escape closes it, and the file is left as it was.
TEST_F(AddressForms, EscapeClosesTheFormOverADamagedTable) {
    TheDatenbank().Schliessen();
    // 600 bytes that are no valid table file.
    const std::string damaged(600, '\x7F');
    vx::WriteFileAtomic(dir + "/db/ADRESSE.DBF", damaged);
    TheDatenbank().Oeffnen(dir + "/db", dir + "/plz");
    ASSERT_TRUE(TheDatenbank().Fehler());
    CDlgAdrV2 form(frame_);
    bool closed = false;
    const int rc = RunModal(form, [&] {
        // New is disabled, Escape still ends the dialog with wxID_CANCEL, message 3 is shown once,
        // and the file's bytes are unchanged.
        EXPECT_FALSE(form.FindWindow(1052)->IsEnabled());
        wxUIActionSimulator().Char(WXK_ESCAPE);
        closed = PumpUntil([&] { return !form.IsModal(); });
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(rc, wxID_CANCEL);
    EXPECT_EQ(Said(3), 1u);
    std::string now;
    ASSERT_TRUE(vx::ReadWholeFile(dir + "/db/ADRESSE.DBF", now));
    EXPECT_EQ(now, damaged);
}

TEST_F(AddressForms, PlaceAndAddressLookUpsFillTheSecondForm) {
    CDlgAdrV2 form(frame_);
    int placeSearches = 0, editors = 0, lists = 0;
    RunModal(form, [&] {
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Schmidt");
        // F4 on the postcode: the place search, in town order at first.
        WhenShown<CDlgOrteSearch> search([&](CDlgOrteSearch& s) {
            ++placeSearches;
            EXPECT_FALSE(s.byPostcode);
            TypeInto(s.FindWindow(CDlgOrteSearch::IDC_SEARCH), "Berl");
            EXPECT_GT(s.recNo, 0);
            if (s.IsModal()) s.EndModal(wxID_OK);
        });
        FocusOn(form.FindWindow(1045));
        Key(keys_, WXK_F4);
        EXPECT_TRUE(PumpUntil([&] { return placeSearches == 1 && !search.IsRunning(); }));
        Settle();
        EXPECT_EQ(vx::FromWx(form.TownCombo()->GetValue()), "Berlin");
        const std::string berlinPlz = Text(&form, 1045);
        std::string land;
        // The country shown is the one the place table holds for the postcode and town taken.
        EXPECT_NE(TheDatenbank().Orte()->GeoHoehe(berlinPlz, "Berlin", &land), -99) << berlinPlz;
        EXPECT_EQ(Text(&form, 1047), land);
        EXPECT_EQ(Text(&form, 1042), "Schmidt");

        // "..." beside the town: the places editor, whose shown place comes back.
        WhenShown<CDlgOrte> editor([&](CDlgOrte& e) {
            ++editors;
            e.EndModal(wxID_OK);
        });
        Press(&form, 1538);
        EXPECT_EQ(editors, 1);
        CPlzOrtTab& places = *TheDatenbank().Orte();
        // The editor's shown place is read back here as the top record in postcode order.
        vx::tableTagSelect(places.Handle(), places.plzTag.tag());
        vx::tableTop(places.Handle());
        EXPECT_EQ(Text(&form, 1045), places.FeldText(places.plz));
        EXPECT_EQ(Text(&form, 1047), places.FeldText(places.land));
        Press(&form, 1057);

        // F4 on the match code: the address list; the chosen record is shown.
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Anton");
        Press(&form, 1057);
        WhenShown<CDlgAdrSucheV2> list([&](CDlgAdrSucheV2& l) {
            ++lists;
            EXPECT_EQ(l.Combo()->GetCount(), 2u);
            // chosen is reset so that only the picked line decides the result.
            l.chosen = 0;
            for (unsigned i = 0; i < l.Combo()->GetCount(); ++i)
                if (vx::FromWx(l.Combo()->GetString(i)).find("Schmidt") != std::string::npos) l.Combo()->SetSelection(int(i));
            Press(&l, wxID_OK);
        });
        FocusOn(form.FindWindow(1061));
        Key(keys_, WXK_F4);
        EXPECT_TRUE(PumpUntil([&] { return lists == 1 && !list.IsRunning(); }));
        Settle();
        EXPECT_EQ(Text(&form, 1042), "Schmidt");
    });
    EXPECT_EQ(placeSearches, 1);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(lists, 1);
}

TEST_F(AddressForms, ChoosingATownTakesItsCountryAndEveryButtonHasItsTip) {
    CPlzOrtTab& places = *TheDatenbank().Orte();
    // Two places share one postcode, each with its own country and a height above -99, so both
    // count as found.
    for (const char* town : {"Zweidorf", "Anderdorf"}) {
        ASSERT_EQ(vx::tableAppendBlank(places.Handle()), 0);
        places.SetText(places.plz, "99999");
        places.SetText(places.ort, town);
        places.SetText(places.land, std::string("Land ") + town);
        places.SetGeoHoehe(town[0] == 'Z' ? 120 : 240);
    }
    vx::tableFlush(places.Handle());
    CDlgAdrV2 form(frame_);
    const int result = RunModal(form, [&] {
        EXPECT_EQ(vx::FromWx(form.FindWindow(1539)->GetToolTipText()), "Liste aller erfassten Adressen.");
        EXPECT_EQ(vx::FromWx(form.FindWindow(4)->GetToolTipText()), "Adresse nach Standort \xFC" "bernehmen.");
        EXPECT_EQ(vx::FromWx(form.FindWindow(wxID_CANCEL)->GetToolTipText()),
                  "Eingabemaske verlassen, \xC4nderungen werden nicht \xFC" "bernommen.");
        // The help button is there, greyed.
        EXPECT_FALSE(form.FindWindow(wxID_HELP)->IsEnabled());
        Press(&form, 1052);
        TypeInto(form.FindWindow(1045), "99999");
        CMyComboBox* combo = form.TownCombo();
        ASSERT_EQ(combo->GetCount(), 2u);
        // The first place of the postcode, with its country.
        const std::string first = vx::FromWx(combo->GetString(0)), second = vx::FromWx(combo->GetString(1));
        // Typing the postcode fills the list with both places and takes the first, with its
        // country.
        EXPECT_EQ(vx::FromWx(combo->GetValue()), first);
        EXPECT_EQ(Text(&form, 1047), "Land " + first);
        combo->SetSelection(1);
        // The combo event is sent by hand, so the second town's country replaces the first's.
        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
        pick.SetEventObject(combo);
        pick.SetInt(1);
        combo->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(Text(&form, 1047), "Land " + second);
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().ort), second);
        EXPECT_EQ(Col(Tab().land), "Land " + second);
        // Site ends the form with result 4.
        Press(&form, 4);
    });
    EXPECT_EQ(CDlgAdr::ResultCode(result), 4);
}

// A town typed over the place table's proposal is stored as typed, without
// the proposal's country; a town typed before the postcode stays too.
TEST_F(AddressForms, ATownTypedOverTheProposalIsStoredAsTyped) {
    CDlgAdrV2 form(frame_);
    RunModal(form, [&] {
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Schmidt");
        TypeInto(form.FindWindow(1045), "70173");
        CMyComboBox* combo = form.TownCombo();
        EXPECT_EQ(vx::FromWx(combo->GetValue()), "Stuttgart");
        EXPECT_EQ(Text(&form, 1047), "Baden-W\xFCrttemberg");
        // Typing over the proposed town clears the country the place table had set, and both are
        // stored that way.
        TypeInto(combo, "Musterdorf-Sued");
        FocusOn(form.FindWindow(1047));
        EXPECT_EQ(vx::FromWx(combo->GetValue()), "Musterdorf-Sued");
        EXPECT_EQ(Text(&form, 1047), "");
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().ort), "Musterdorf-Sued");
        EXPECT_EQ(Col(Tab().land), "");
        EXPECT_EQ(vx::FromWx(combo->GetValue()), "Musterdorf-Sued");

        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Anton");
        // A town typed before the postcode is kept; the postcode does not replace it.
        TypeInto(combo, "Vorort");
        TypeInto(form.FindWindow(1045), "70173");
        EXPECT_EQ(vx::FromWx(combo->GetValue()), "Vorort");
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().ort), "Vorort");
        EXPECT_EQ(Col(Tab().plz), "70173");
    });
}

// "\xE2\x89\xA5" (greater or equal) pasted from a data sheet: the table cannot
// hold it. "S&peich" names it, with the character selected, and stores
// nothing until it is replaced.
// The remark is stored with CR LF, as the remark store keeps it.
TEST_F(AddressForms, ACharacterTheTableCannotHoldIsNamedAndNothingIsStored) {
    CDlgAdrV2 form(frame_);
    // Counts messages that name the code point, the field and the character's position 8.
    auto said = [&] {
        size_t n = 0;
        for (const auto& m : messages_.service.shown)
            n += m.text.find("U+2265") != std::string::npos && m.text.find("Name 2") != std::string::npos &&
                 m.text.find(" 8. ") != std::string::npos;
        return n;
    };
    RunModal(form, [&] {
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Schmidt");
        // Return in the remark field starts a new line; the remark is stored with CR LF.
        TypeInto(form.FindWindow(1051), "oben");
        Key(keys_, WXK_RETURN);
        Type(keys_, "unten");
        auto* name2 = dynamic_cast<wxTextEntry*>(form.FindWindow(1043));
        TypeInto(form.FindWindow(1043), "Kessel ");
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("\xE2\x89\xA5")));
        wxTheClipboard->Close();
        // The character arrives by paste, not by typing.
        Key(keys_, 'v', wxMOD_CONTROL);
        Type(keys_, " 5");
        const wxString typed = wxString::FromUTF8("Kessel \xE2\x89\xA5 5");
        ASSERT_EQ(name2->GetValue(), typed);
        // Leaving the field keeps the character; "S&peich" names it.
        Key(keys_, WXK_TAB);
        EXPECT_EQ(said(), 0u);
        EXPECT_EQ(name2->GetValue(), typed);
        // Store names it once, appends nothing, puts the keyboard back in name 2 and selects the
        // character, positions 7 to 8.
        Press(&form, 1057);
        EXPECT_EQ(said(), 1u);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
        EXPECT_EQ(name2->GetValue(), typed);
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form.FindWindow(1043); }));
        Settle();
        long from = 0, to = 0;
        name2->GetSelection(&from, &to);
        EXPECT_EQ(from, 7);
        EXPECT_EQ(to, 8);
        // Typed over, the address is stored as it reads.
        Type(keys_, "etwa");
        Press(&form, 1057);
        ASSERT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        EXPECT_EQ(Col(Tab().name2), "Kessel etwa 5");
        EXPECT_EQ(Col(Tab().bemerkung), "oben\r\nunten");
    });
}

// Another program holds ADRESSE and edits in it while the form deletes: the
// record stays marked and out of sight, nothing is shown, and the pack runs
// at the next opportunity once the other program is gone. Each step waits
// for the other process's word through a pipe.
TEST_F(AddressForms, ADeleteWhileAnotherProgramEditsPacksLater) {
    // Three records with a one-letter match code each, before the other process opens the same
    // files.
    for (const char* name : {"Anton", "Berta", "Cäsar"}) {
        ASSERT_EQ(vx::tableAppendBlank(Tab().Handle()), 0);
        Tab().SetText(Tab().name1, name);
        Tab().SetText(Tab().match, std::string(name, 1));
    }
    vx::tableFlush(Tab().Handle());
    TwoProcesses talk;
    ASSERT_TRUE(talk.Open());
    const std::string dbDir = dir + "/db", plzDir = dir + "/plz";
    const pid_t pid = talk.Fork();
    ASSERT_GE(pid, 0);
    // The child opens its own database, edits record 3 after 'G', reports 'E', and waits for 'Q';
    // each exit code marks the step that failed.
    if (pid == 0) {
        auto say = [&](char c) { return talk.ChildSays(c); };
        auto wait = [&](char want) { return talk.ChildAwaits(want); };
        CDatenbank other;
        bool ok = other.Oeffnen(dbDir, plzDir) == 0;
        if (!say(ok ? 'R' : 'F') || !wait('G')) ::_exit(2);
        CAdressTab& a = *other.Adressen();
        ok = ok && vx::tableGo(a.Handle(), 3) == 0 && a.SetText(a.name2, "vom Nachbarn") == 0;
        ok = ok && vx::tableFlush(a.Handle()) == 0;
        if (!say(ok ? 'E' : 'F') || !wait('Q')) ::_exit(3);
        other.Schliessen();
        ::_exit(ok ? 0 : 1);
    }
    auto say = [&](char c) { talk.Say(c); };
    auto expect = [&](char want) { talk.Expect(want); };
    expect('R');
    {
        CDlgAdr form(frame_);
        RunModal(form, [&] {
            // Berta is deleted while the other process holds the table: the record count stays 3,
            // the record is only marked, and Anton is shown.
            Press(&form, 1055);
            EXPECT_EQ(Text(&form, 1042), "Berta");
            Press(&form, 1053);
            EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 3);
            EXPECT_EQ(Text(&form, 1042), "Anton");
            say('G');
            expect('E');
            // The marked record is passed over both ways.
            Press(&form, 1055);
            EXPECT_EQ(Text(&form, 1042), "C\xE4sar");
            Press(&form, 1054);
            EXPECT_EQ(Text(&form, 1042), "Anton");
        });
    }
    say('Q');
    ASSERT_NO_FATAL_FAILURE(talk.ExpectChildSucceeded());
    // The pack is still owed after the child has gone.
    EXPECT_TRUE(Tab().PackPending());
    {
        // The next form packs on opening.
        CDlgAdr form(frame_);
        RunModal(form, [&] {
            // The next form packs on opening: two records, and the child's edit to Cäsar is kept.
            EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 2);
            Press(&form, 1055);
            EXPECT_EQ(Text(&form, 1042), "C\xE4sar");
            EXPECT_EQ(Text(&form, 1043), "vom Nachbarn");
        });
    }
    EXPECT_FALSE(Tab().PackPending());
    EXPECT_EQ(Said(7), 0u);
    EXPECT_TRUE(messages_.service.shown.empty());
}

// A store or a delete the disk refuses: one message names the table and the
// reason, the form keeps what was typed, and the next try goes through.
TEST_F(AddressForms, AFailedStoreOrDeleteSaysWhyAndKeepsWhatWasTyped) {
    // FailingWrites makes writes to ADRESSE.DBF fail only while it exists, so each failure covers
    // exactly one press.
    const auto& shown = messages_.service.shown;
    const std::string notStored = WriteFailureText(IDS_QV_ADDRESS_NOT_STORED, Tab(), vx::e4write);
    CDlgAdrV2 form(frame_);
    RunModal(form, [&] {
        Press(&form, 1052);
        TypeInto(form.FindWindow(1042), "Schmidt");
        TypeInto(form.FindWindow(1043), "Ofenbau");
        {
            vx::test::FailingWrites full("ADRESSE.DBF");
            // The failed store shows one message, appends nothing, keeps the texts and stays a new
            // entry, so the next store appends it once.
            Press(&form, 1057);
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, notStored);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
        EXPECT_EQ(Text(&form, 1042), "Schmidt");
        EXPECT_EQ(Text(&form, 1043), "Ofenbau");
        // Still a new entry: the next "S&peich" appends it, once.
        EXPECT_FALSE(form.FindWindow(1052)->IsEnabled());
        Press(&form, 1057);
        ASSERT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        EXPECT_EQ(Col(Tab().name1), "Schmidt");

        TypeInto(form.FindWindow(1043), "Kamine");
        {
            vx::test::FailingWrites full("ADRESSE.DBF");
            // A failed edit keeps the old stored value and the new typed one; the retry stores it.
            Press(&form, 1057);
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, notStored);
        EXPECT_EQ(Text(&form, 1043), "Kamine");
        EXPECT_EQ(Col(Tab().name2), "Ofenbau");
        Press(&form, 1057);
        EXPECT_EQ(Col(Tab().name2), "Kamine");

        {
            vx::test::FailingWrites full("ADRESSE.DBF");
            // A failed delete leaves the record unmarked and shown; the retry deletes it.
            Press(&form, 1053);
        }
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[2].text, WriteFailureText(IDS_QV_ADDRESS_NOT_DELETED, Tab(), vx::e4write));
        ASSERT_EQ(vx::tableRecCount(Tab().Handle()), 1);
        EXPECT_FALSE(vx::tableDeleted(Tab().Handle()));
        EXPECT_EQ(Text(&form, 1042), "Schmidt");
        Press(&form, 1053);
        EXPECT_EQ(vx::tableRecCount(Tab().Handle()), 0);
    });
    EXPECT_EQ(shown.size(), 3u);
    // No error code is left behind after the failures.
    EXPECT_EQ(TheDatenbank().Context().errorCode, 0);
}

} // namespace
