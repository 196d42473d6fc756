// The places and remark dialogs on the display, on tables in a scratch
// folder, driven through their controls and real keys.
#include "quorvel/CDlgBemDBV2.h"
#include "quorvel/CDlgBemerk.h"
#include "quorvel/CDlgMatchCode.h"
#include "quorvel/CDlgOrte.h"
#include "quorvel/CDlgOrteSearch.h"

#include "dbase/data/Table.h"
#include "platform/Files.h"
#include "platform/StringTable.h"
#include "platform/wx/WxText.h"
#include "quorvel/CDatenbank.h"
#include "quorvel/CQuorvelApp.h"
#include "testsupport/quorvel/QuorvelTestEnv.h"
#include "quorvel/RemarkRecords.h"
#include "quorvel/TableWrite.h"
#include "testsupport/dbase/FailingWrites.h"
#include "testsupport/quorvel/DialogDrive.h"
#include "quorvel/fields/CPromptMessage.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

namespace {

// Each test gets a three-record places table in a scratch folder, the loaded library texts and a
// shown host frame. TearDown closes the database before the frame and clears both string tables,
// so no texts carry over to the next test.
class PlacesRemarksGui : public QuorvelTest {
protected:
    void SetUp() override {
        QuorvelTest::SetUp();
        ASSERT_TRUE(LoadLibraryTexts());
        // Insertion order is 66606, 66111, 01067, so in postcode order record 3 comes first.
        // Record 2 carries the height -99.
        MakeTable(Path("plz/PLZORT"), kPlzOrtFields, kPlzOrtTags,
                  {{{"PLZ", "66606"}, {"ORT", "St. Wendel"}, {"LAND", "Saarland"}, {"GEOH", "286"}},
                   {{"PLZ", "66111"}, {"ORT", "Saarbr\xFC" "cken"}, {"LAND", "Saarland"}, {"GEOH", "-99"}},
                   {{"PLZ", "01067"}, {"ORT", "Dresden"}, {"LAND", "Sachsen"}, {"GEOH", "113"}}});
        frame_ = ShowHostFrame();
    }
    void TearDown() override {
        TheDatenbank().Schliessen();
        CloseHostFrame(frame_);
        QuorvelStrings().Clear();
        vx::Strings().Clear();
        QuorvelTest::TearDown();
    }
    // Opening is left to each test, so the failure tests can open broken folders instead.
    void OpenDatabase() { ASSERT_EQ(TheDatenbank().Oeffnen(Path("db"), Path("plz")), 0); }

    // Counts the messages shown so far whose text equals the given string; tests compare the count
    // before and after an action.
    size_t Count(unsigned stringId) const {
        size_t n = 0;
        for (const auto& m : Shown()) n += m.text == QuorvelString(stringId);
        return n;
    }
    // The place of a record number, read from the table directly.
    std::string PlaceAt(long rec) {
        CPlzOrtTab& t = *TheDatenbank().Orte();
        vx::tableGo(t.Handle(), rec);
        const std::string plz = t.FeldText(t.plz);
        const std::string ort = t.FeldText(t.ort);
        // The last field is read as text after the height. The tests expect "T" there for places
        // stored by the editor and nothing for the fixture's records.
        return plz + " " + ort + " " + std::to_string(long(t.geoh)) + " " + t.FeldText(t.hand);
    }

    // Match code and remark text are joined by "|"; an empty match code gives a leading "|".
    std::string RemarkAt(long rec) {
        CBemerkTab& b = *TheDatenbank().Bemerkungen();
        vx::tableGo(b.Handle(), rec);
        const std::string match = b.FeldText(b.match);
        return match + "|" + b.FeldText(b.bemerkung);
    }

    // Shared key counter passed to Type and Key by the keyboard-driven tests.
    KeyUpCounter keys_;
    wxFrame* frame_ = nullptr;
};

TEST_F(PlacesRemarksGui, PlacesEditorAddsBrowsesAndDeletesAPlace) {
    OpenDatabase();
    CDlgOrte dialog(frame_);
    long added = 0;
    const int rc = RunModal(dialog, [&] {
        // Postcode order: Dresden first; no hint for a known height.
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_PLZ) + " " + Text(&dialog, CDlgOrte::IDC_ORT), "01067 Dresden");
        EXPECT_FALSE(dialog.FindWindow(CDlgOrte::IDC_NO_HEIGHT_HINT)->IsShown());
        // GreyHelpButton leaves Help disabled in this dialog.
        EXPECT_FALSE(dialog.FindWindow(wxID_HELP)->IsEnabled());
        // Previous at the first record only reports it, once.
        Press(&dialog, CDlgOrte::IDC_PREVIOUS);
        EXPECT_EQ(Count(IDS_QV_FIRST_RECORD), 1u);

        Press(&dialog, CDlgOrte::IDC_NEW);
        EXPECT_FALSE(dialog.FindWindow(CDlgOrte::IDC_NEW)->IsEnabled());
        SetText(&dialog, CDlgOrte::IDC_PLZ, "66802");
        SetText(&dialog, CDlgOrte::IDC_ORT, "\xDC" "berherrn");
        SetText(&dialog, CDlgOrte::IDC_LAND, "Saarland");
        SetText(&dialog, CDlgOrte::IDC_HEIGHT, "-99");
        Press(&dialog, CDlgOrte::IDC_SAVE);
        // The pointer stays on the appended record, number 4 after the three fixture records.
        added = vx::tableRecNo(TheDatenbank().Orte()->Handle());
        EXPECT_EQ(added, 4);
        EXPECT_TRUE(dialog.FindWindow(CDlgOrte::IDC_NEW)->IsEnabled());
        // The stored height -99 brings up the unknown-height hint.
        EXPECT_TRUE(dialog.FindWindow(CDlgOrte::IDC_NO_HEIGHT_HINT)->IsShown());
        EXPECT_EQ(PlaceAt(added), "66802 \xDC" "berherrn -99 T");

        // In postcode order the new 66802 is last, so Next only reports the last record and keeps
        // it shown.
        Press(&dialog, CDlgOrte::IDC_NEXT);
        EXPECT_EQ(Count(IDS_QV_LAST_RECORD), 1u);
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "\xDC" "berherrn");

        // Delete packs at once and shows the first place.
        vx::tableGo(TheDatenbank().Orte()->Handle(), 3);
        Press(&dialog, CDlgOrte::IDC_PREVIOUS);
        EXPECT_EQ(Count(IDS_QV_FIRST_RECORD), 2u);
        ASSERT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Dresden");
        Press(&dialog, CDlgOrte::IDC_DELETE);
        // Four records less one: a count of 3 shows the deletion was packed at once. The form then
        // shows 66111, now first in postcode order.
        EXPECT_EQ(vx::tableRecCount(TheDatenbank().Orte()->Handle()), 3);
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_PLZ), "66111");
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(rc, wxID_OK);
    // After OK the accessors return the record shown at the time.
    EXPECT_EQ(dialog.Postcode() + "|" + dialog.Town() + "|" + dialog.Country(), "66111|Saarbr\xFC" "cken|Saarland");
}

// A disk that refuses the place table's writes: one message names the table
// and the reason, the editor keeps what was typed, and nothing is deleted.
TEST_F(PlacesRemarksGui, AFailedStoreOrDeleteOfAPlaceSaysWhyAndKeepsWhatWasTyped) {
    OpenDatabase();
    CPlzOrtTab& places = *TheDatenbank().Orte();
    CDlgOrte dialog(frame_);
    RunModal(dialog, [&] {
        ASSERT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Dresden");
        SetText(&dialog, CDlgOrte::IDC_ORT, "Dresden-Neustadt");
        {
            // Writes to the places file fail only while this scope lives; Save inside it must give
            // exactly one message.
            vx::test::FailingWrites full("PLZORT.DBF");
            Press(&dialog, CDlgOrte::IDC_SAVE);
        }
        ASSERT_EQ(Shown().size(), 1u);
        // The expected text is built by WriteFailureText from the same string id, table and
        // e4write code.
        EXPECT_EQ(Shown()[0].text, WriteFailureText(IDS_QV_PLACE_NOT_STORED, places, vx::e4write));
        // The typed town survives the failed store.
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Dresden-Neustadt");
        {
            vx::test::FailingWrites full("PLZORT.DBF");
            Press(&dialog, CDlgOrte::IDC_DELETE);
        }
        ASSERT_EQ(Shown().size(), 2u);
        EXPECT_EQ(Shown()[1].text, WriteFailureText(IDS_QV_PLACE_NOT_DELETED, places, vx::e4write));
        EXPECT_EQ(vx::tableRecCount(places.Handle()), 3);
        // The failed delete reloads the record, so the typed change gives way to the stored town.
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Dresden");
        Press(&dialog, wxID_CANCEL);
    });
    // After Cancel the record still holds its original values, and the context has no error code
    // left.
    EXPECT_EQ(PlaceAt(3), "01067 Dresden 113 ");
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(TheDatenbank().Context().errorCode, 0);
}

TEST_F(PlacesRemarksGui, SearchBuildsItsListOncePerFirstCharacterAndWarnsOfAMissingHeight) {
    OpenDatabase();
    CDlgOrteSearch dialog(frame_, true);
    RunModal(dialog, [&] {
        auto* list = dynamic_cast<wxListBox*>(dialog.FindWindow(CDlgOrteSearch::IDC_LIST));
        wxWindow* warning = dialog.FindWindow(CDlgOrteSearch::IDC_NO_HEIGHT);
        FocusOn(dialog.FindWindow(CDlgOrteSearch::IDC_SEARCH));
        // In town order, "s" fills the list with the two fixture towns that start with it.
        Type(keys_, "s");
        ASSERT_EQ(list->GetCount(), 2u);
        // A place added now is not listed until the first character changes.
        CPlzOrtTab& t = *TheDatenbank().Orte();
        // A place added behind the dialog's back with a matching first character. The second key
        // does not rebuild the list, so it stays at two entries.
        ASSERT_EQ(vx::tableAppendBlank(t.Handle()), 0);
        t.SetText(t.plz, "66333");
        t.SetText(t.ort, "Sa V\xF6lklingen");
        ASSERT_EQ(vx::tableFlush(t.Handle()), 0);
        Type(keys_, "a");
        EXPECT_EQ(list->GetCount(), 2u);
        // The typed prefix selects record 2, whose height of -99 shows the warning.
        EXPECT_EQ(vx::FromWx(list->GetStringSelection()).substr(0, 11), "Saarbr\xFC" "cken");
        EXPECT_EQ(dialog.recNo, 2);
        EXPECT_TRUE(warning->IsShown());
        int wendel = 0;
        while (wendel < int(list->GetCount()) && !list->GetString(unsigned(wendel)).StartsWith("St. Wendel")) ++wendel;
        ASSERT_LT(wendel, int(list->GetCount()));
        list->SetSelection(wendel);
        // SetSelection sends no event, so the listbox event is processed by hand; the selected
        // place has a known height, so the warning hides.
        wxCommandEvent select(wxEVT_LISTBOX, CDlgOrteSearch::IDC_LIST);
        select.SetInt(wendel);
        list->GetEventHandler()->ProcessEvent(select);
        EXPECT_FALSE(warning->IsShown());

        // Postcode order: the list empties; "66" lists by postcode.
        auto* byPostcode = dynamic_cast<wxRadioButton*>(dialog.FindWindow(CDlgOrteSearch::IDC_BY_POSTCODE));
        // The radio button's event is also sent by hand; switching the order empties the list.
        byPostcode->SetValue(true);
        wxCommandEvent radio(wxEVT_RADIOBUTTON, CDlgOrteSearch::IDC_BY_POSTCODE);
        byPostcode->GetEventHandler()->ProcessEvent(radio);
        EXPECT_EQ(list->GetCount(), 0u);
        FocusOn(dialog.FindWindow(CDlgOrteSearch::IDC_SEARCH));
        // Two backspaces clear the field, then "66" lists the three postcodes starting so,
        // including the added 66333, in postcode order.
        Type(keys_, "\b\b66");
        ASSERT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(vx::FromWx(list->GetString(0)).substr(0, 16), "66111      Saarb");
        EXPECT_EQ(vx::FromWx(list->GetString(2)).substr(0, 11), "66606      ");
        // "663" selects the added place, record 4. Its height is not -99, so the warning stays
        // hidden.
        Type(keys_, "3");
        EXPECT_EQ(dialog.recNo, 4);
        EXPECT_FALSE(warning->IsShown());
    });
    // The dialog leaves the postcode tag selected on the table.
    EXPECT_EQ(vx::tableTagSelected(TheDatenbank().Orte()->Handle()), TheDatenbank().Orte()->plzTag.tag());
}

// "\xE2\x89\xA5" (greater or equal) pasted into a place or a remark: the tables
// cannot hold it. It is named, and nothing is stored until it is replaced.
TEST_F(PlacesRemarksGui, ACharacterTheTablesCannotHoldIsNamedBeforeAnythingIsStored) {
    OpenDatabase();
    // Puts the character on the clipboard and pastes it with Ctrl+V into whichever field has the
    // focus.
    auto paste = [&] {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("\xE2\x89\xA5")));
        wxTheClipboard->Close();
        Key(keys_, 'v', wxMOD_CONTROL);
    };
    // Counts the shown messages that name the code point, so each refusal adds one.
    auto named = [&] {
        size_t n = 0;
        for (const auto& m : Shown()) n += m.text.find("U+2265") != std::string::npos;
        return n;
    };
    vx::TableHandle* t = TheDatenbank().Orte()->Handle();
    const long places = vx::tableRecCount(t);
    {
        CDlgOrte dialog(frame_);
        RunModal(dialog, [&] {
            Press(&dialog, CDlgOrte::IDC_NEW);
            wxWindow* plz = dialog.FindWindow(CDlgOrte::IDC_PLZ);
            EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == plz; }));
            Type(keys_, "66802");
            FocusOn(dialog.FindWindow(CDlgOrte::IDC_ORT));
            Type(keys_, "bous ");
            paste();
            const size_t before = named();
            // The first save names the character and appends nothing, then gives the town field
            // back the focus.
            Press(&dialog, CDlgOrte::IDC_SAVE);
            EXPECT_GT(named(), before);
            EXPECT_EQ(vx::tableRecCount(t), places);
            EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog.FindWindow(CDlgOrte::IDC_ORT); }));
            Settle();
            // The typed "1" takes the character's place, so the second save appends exactly one
            // record.
            Type(keys_, "1");
            Press(&dialog, CDlgOrte::IDC_SAVE);
            EXPECT_EQ(vx::tableRecCount(t), places + 1);
        });
    }
    CDlgBemerk dialog(frame_, "");
    const int rc = RunModal(dialog, [&] {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDlgBemerk::IDC_TEXT));
        FocusOn(edit);
        Type(keys_, "h ");
        paste();
        Type(keys_, " 3");
        const size_t before = named();
        // OK is refused once with the character named and the dialog stays modal. The typed
        // "mind." replaces the character, so text ends as "h mind. 3".
        Press(&dialog, wxID_OK);
        EXPECT_EQ(named(), before + 1);
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == edit; }));
        Settle();
        Type(keys_, "mind.");
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_EQ(dialog.text, "h mind. 3");
}

TEST_F(PlacesRemarksGui, RemarksAreStoredWithOrWithoutMatchCodeAndPackedOnceAfterDeleting) {
    OpenDatabase();
    CBemerkTab& b = *TheDatenbank().Bemerkungen();
    // The initial text holds a CR LF break. On focus the cursor must sit at the end, not select
    // everything.
    CDlgBemerk dialog(frame_, "Anfang\r\nEnde");
    const int rc = RunModal(dialog, [&] {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDlgBemerk::IDC_TEXT));
        FocusOn(edit);
        Settle();
        EXPECT_EQ(edit->GetInsertionPoint(), edit->GetLastPosition());
        SetText(&dialog, CDlgBemerk::IDC_TEXT, "Gr\xFC\xDF" "e aus K\xF6ln");
        // WhenShown answers the next CDlgMatchCode that opens; done tells whether it ran.
        WhenShown<CDlgMatchCode> name([&](CDlgMatchCode& m) {
            SetText(&m, CDlgMatchCode::IDC_MATCH, "GR\xDC\xDF");
            Press(&m, wxID_OK);
        });
        Press(&dialog, CDlgBemerk::IDC_TO_DB);
        ASSERT_TRUE(name.done);
        // Cancelling the match code still stores the text.
        SetText(&dialog, CDlgBemerk::IDC_TEXT, "zweiter");
        // The cancelled prompt still stores a record, with an empty match code.
        WhenShown<CDlgMatchCode> cancel([&](CDlgMatchCode& m) { Press(&m, wxID_CANCEL); });
        Press(&dialog, CDlgBemerk::IDC_TO_DB);
        ASSERT_EQ(vx::tableRecCount(b.Handle()), 2);
        EXPECT_EQ(RemarkAt(1), "GR\xDC\xDF|Gr\xFC\xDF" "e aus K\xF6ln");
        EXPECT_EQ(RemarkAt(2), "|zweiter");

        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(rc, wxID_OK);
    // text holds the last value taken from the field, the second text.
    EXPECT_EQ(dialog.text, "zweiter");

    // "&Weiter" without a chosen line takes the first text.
    {
        CDlgBemDBV2 store(frame_);
        // OK with no chosen line yields the first stored text.
        EXPECT_EQ(RunModal(store, [&] { Press(&store, wxID_OK); }), wxID_OK);
        EXPECT_EQ(store.chosen, "Gr\xFC\xDF" "e aus K\xF6ln");
    }
    // "&Löschen" without a chosen line does nothing; two deletions pack once at the close.
    {
        CDlgBemDBV2 store(frame_);
        RunModal(store, [&] {
            auto* list = dynamic_cast<wxComboBox*>(store.FindWindow(CDlgBemDBV2::IDC_LIST));
            // Delete with nothing chosen keeps both entries and leaves deleted false.
            Press(&store, CDlgBemDBV2::IDC_DELETE);
            EXPECT_EQ(list->GetCount(), 2u);
            EXPECT_FALSE(store.deleted);
            // Deleting the first entry twice removes both from the list. The count stays 2 while
            // the store is open, so the deletions are not yet packed.
            for (int i = 0; i < 2; ++i) {
                list->SetSelection(0);
                Press(&store, CDlgBemDBV2::IDC_DELETE);
            }
            EXPECT_EQ(list->GetCount(), 0u);
            EXPECT_TRUE(store.deleted);
            EXPECT_EQ(vx::tableRecCount(TheDatenbank().Bemerkungen()->Handle()), 2);
        });
    }
    // Closing the store packed once: no records remain and no pack is pending.
    EXPECT_EQ(vx::tableRecCount(TheDatenbank().Bemerkungen()->Handle()), 0);
    EXPECT_FALSE(TheDatenbank().Bemerkungen()->PackPending());
}

// After "&Löschen" the store's field is empty and "&Weiter" inserts nothing;
// a chosen line is what "&Weiter" inserts.
TEST_F(PlacesRemarksGui, TheRemarkStoreInsertsWhatItsFieldShows) {
    OpenDatabase();
    CBemerkTab& b = *TheDatenbank().Bemerkungen();
    // Two remarks, each stored under the first five characters of its text as match code.
    for (const char* text : {"erster Text", "zweiter Text"}) {
        ASSERT_EQ(vx::tableAppendBlank(b.Handle()), 0);
        const std::string match = std::string(text, 5);
        ASSERT_EQ(WriteRemark(b, &match, text), 0);
    }
    CDlgBemerk dialog(frame_, "Anfang ");
    int stores = 0;
    const int rc = RunModal(dialog, [&] {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDlgBemerk::IDC_TEXT));
        // Selects the first entry beginning with the given text and sends the combobox event by
        // hand, as SetSelection sends none; a missing entry fails the test.
        auto choose = [](CDlgBemDBV2& store, const std::string& begin) {
            auto* list = dynamic_cast<wxComboBox*>(store.FindWindow(CDlgBemDBV2::IDC_LIST));
            for (unsigned i = 0; i < list->GetCount(); ++i)
                if (vx::FromWx(list->GetString(i)).rfind(begin, 0) == 0) {
                    list->SetSelection(int(i));
                    wxCommandEvent pick(wxEVT_COMBOBOX, CDlgBemDBV2::IDC_LIST);
                    pick.SetEventObject(list);
                    pick.SetInt(int(i));
                    list->GetEventHandler()->ProcessEvent(pick);
                    return;
                }
            ADD_FAILURE() << begin;
        };
        WhenShown<CDlgBemDBV2> deleting([&](CDlgBemDBV2& store) {
            ++stores;
            auto* list = dynamic_cast<wxComboBox*>(store.FindWindow(CDlgBemDBV2::IDC_LIST));
            choose(store, "zweit");
            // The entry shows the padded match code in a fixed column before the text.
            EXPECT_EQ(vx::FromWx(list->GetValue()).substr(0, 22), "zweit      zweiter Tex");
            Press(&store, CDlgBemDBV2::IDC_DELETE);
            EXPECT_EQ(list->GetCount(), 1u);
            // After Delete the field is empty, and the following OK inserts nothing into the
            // remark.
            EXPECT_EQ(vx::FromWx(list->GetValue()), "");
            Press(&store, wxID_OK);
        });
        Press(&dialog, CDlgBemerk::IDC_FROM_DB);
        ASSERT_TRUE(deleting.done);
        EXPECT_EQ(vx::FromWx(edit->GetValue()), "Anfang ");

        WhenShown<CDlgBemDBV2> taking([&](CDlgBemDBV2& store) {
            ++stores;
            choose(store, "erste");
            Press(&store, wxID_OK);
        });
        Press(&dialog, CDlgBemerk::IDC_FROM_DB);
        ASSERT_TRUE(taking.done);
        // The chosen text is inserted at the cursor, which sits after the initial text.
        EXPECT_EQ(vx::FromWx(edit->GetValue()), "Anfang erster Text");
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(dialog.text, "Anfang erster Text");
    // The deleted text was packed away when its store closed.
    ASSERT_EQ(vx::tableRecCount(b.Handle()), 1);
    EXPECT_EQ(RemarkAt(1), "erste|erster Text");
}

// "&Neu" appends nothing until "&Speich": Escape, "Abbrechen", "&Weiter",
// "&Lösch" and browsing on leave the table as it was.
TEST_F(PlacesRemarksGui, AnAbortedNewInThePlacesEditorStoresNothing) {
    OpenDatabase();
    vx::TableHandle* t = TheDatenbank().Orte()->Handle();
    // Joins every record in record-number order into one string, for comparing the table before
    // and after.
    auto places = [&] {
        std::string out;
        for (long n = 1; n <= vx::tableRecCount(t); ++n) out += PlaceAt(n) + "|";
        return out;
    };
    const std::string before = places();
    ASSERT_EQ(before, "66606 St. Wendel 286 |66111 Saarbr\xFC" "cken -99 |01067 Dresden 113 |");
    // Starts a new entry, waits for the postcode field to take the focus, types the postcode and
    // sets the town.
    auto startNew = [&](CDlgOrte& dialog) {
        Press(&dialog, CDlgOrte::IDC_NEW);
        wxWindow* plz = dialog.FindWindow(CDlgOrte::IDC_PLZ);
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == plz; }));
        Type(keys_, "66802");
        SetText(&dialog, CDlgOrte::IDC_ORT, "Bous");
    };
    {
        CDlgOrte dialog(frame_);
        const int rc = RunModal(dialog, [&] {
            startNew(dialog);
            // Escape during a new entry cancels the dialog and appends nothing.
            wxUIActionSimulator().Char(WXK_ESCAPE);
            EXPECT_TRUE(PumpUntil([&] { return !dialog.IsModal(); }));
        });
        EXPECT_EQ(rc, wxID_CANCEL);
    }
    EXPECT_EQ(places(), before);
    {
        CDlgOrte dialog(frame_);
        RunModal(dialog, [&] {
            startNew(dialog);
            // Delete on a new entry only leaves it and shows the first place in postcode order.
            // Next also leaves it, moving on to the next place.
            Press(&dialog, CDlgOrte::IDC_DELETE);
            EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Dresden");
            EXPECT_TRUE(dialog.FindWindow(CDlgOrte::IDC_NEW)->IsEnabled());
            startNew(dialog);
            Press(&dialog, CDlgOrte::IDC_NEXT);
            EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_ORT), "Saarbr\xFC" "cken");
            startNew(dialog);
            Press(&dialog, wxID_CANCEL);
        });
    }
    EXPECT_EQ(places(), before);
    {
        // "&Weiter" hands the typed place to the caller without storing it.
        CDlgOrte dialog(frame_);
        const int rc = RunModal(dialog, [&] {
            startNew(dialog);
            // OK returns the typed values to the caller without appending a record.
            Press(&dialog, wxID_OK);
        });
        EXPECT_EQ(rc, wxID_OK);
        EXPECT_EQ(dialog.Postcode() + " " + dialog.Town(), "66802 Bous");
    }
    EXPECT_EQ(places(), before);
    {
        CDlgOrte dialog(frame_);
        RunModal(dialog, [&] {
            startNew(dialog);
            Press(&dialog, CDlgOrte::IDC_SAVE);
            Press(&dialog, wxID_CANCEL);
        });
    }
    // Only the saved entry is appended, with the default height 0 and "T" in the last field.
    EXPECT_EQ(places(), before + "66802 Bous 0 T|");
}

// A places table that is there but damaged: the dialog says so, refuses to
// edit, and Escape closes it.
TEST_F(PlacesRemarksGui, EscapeClosesThePlacesEditorOverADamagedTable) {
    // A file of 600 identical bytes replaces the places table, so opening reports an error.
    vx::WriteFileAtomic(Path("plz/PLZORT.DBF"), std::string(600, '\x7F'));
    TheDatenbank().Oeffnen(Path("db"), Path("plz"));
    ASSERT_TRUE(TheDatenbank().Fehler());
    CDlgOrte places(frame_);
    bool closed = false;
    const int rc = RunModal(places, [&] {
        // New and OK are disabled. Escape still closes the dialog because Cancel holds the focus.
        EXPECT_FALSE(places.FindWindow(CDlgOrte::IDC_NEW)->IsEnabled());
        EXPECT_FALSE(places.FindWindow(wxID_OK)->IsEnabled());
        wxUIActionSimulator().Char(WXK_ESCAPE);
        closed = PumpUntil([&] { return !places.IsModal(); });
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(rc, wxID_CANCEL);
    // Exactly one open-error message is shown.
    EXPECT_EQ(Count(IDS_QV_DB_OPEN_ERROR), 1u);
}

TEST_F(PlacesRemarksGui, WithoutItsTableEveryDialogSaysSoOnceAndRefusesToEdit) {
    // A places folder that is a file: nothing opens.
    vx::WriteFileAtomic(Path("noplz"), "x");
    TheDatenbank().Oeffnen(Path("db"), Path("noplz"));
    ASSERT_TRUE(TheDatenbank().Fehler());
    {
        CDlgOrte places(frame_);
        RunModal(places, [&] {
            // The postcode field, every editing button and OK are disabled.
            for (int id : {int(CDlgOrte::IDC_PLZ), int(CDlgOrte::IDC_NEW), int(CDlgOrte::IDC_SAVE),
                           int(CDlgOrte::IDC_DELETE), int(CDlgOrte::IDC_SEARCH), int(wxID_OK)})
                EXPECT_FALSE(places.FindWindow(id)->IsEnabled()) << id;
        });
        EXPECT_EQ(Count(IDS_QV_DB_OPEN_ERROR), 1u);
    }
    {
        CDlgBemerk remark(frame_, "Text");
        // Constructing the remark dialog already adds the second open-error message; each dialog
        // built over the missing table adds one more.
        EXPECT_EQ(Count(IDS_QV_DB_OPEN_ERROR), 2u);
        EXPECT_FALSE(remark.FindWindow(CDlgBemerk::IDC_FROM_DB)->IsEnabled());
        EXPECT_FALSE(remark.FindWindow(CDlgBemerk::IDC_TO_DB)->IsEnabled());
        CDlgBemDBV2 store(frame_);
        EXPECT_EQ(Count(IDS_QV_DB_OPEN_ERROR), 3u);
        EXPECT_FALSE(store.FindWindow(CDlgBemDBV2::IDC_DELETE)->IsEnabled());
        CDlgOrteSearch search(frame_);
        // The search dialog adds its message only once it is run.
        RunModal(search, [] {});
        EXPECT_EQ(Count(IDS_QV_DB_OPEN_ERROR), 4u);
    }
}

} // namespace

TEST_F(PlacesRemarksGui, AHeightOfWholeMetresOnly) {
    OpenDatabase();
    CDlgOrte dialog(frame_);
    RunModal(dialog, [&] {
        Press(&dialog, CDlgOrte::IDC_NEW);
        SetText(&dialog, CDlgOrte::IDC_PLZ, "66802");
        SetText(&dialog, CDlgOrte::IDC_ORT, "Bous");
        // Typed, the comma is refused, and the message strip says so, naming the field.
        auto* height = dynamic_cast<CParsedEdit*>(dialog.FindWindow(CDlgOrte::IDC_HEIGHT));
        FocusOn(height);
        height->SelectAll();
        // The typed comma is refused by the field, which keeps "125" and names the field in the
        // message strip.
        Type(keys_, "12,5");
        EXPECT_EQ(Text(&dialog, CDlgOrte::IDC_HEIGHT), "125");
        ASSERT_NE(dialog.MessageWindow(), nullptr);
        EXPECT_EQ(dialog.MessageWindow()->Text(),
                  "Geodätische Höhe (m): Erlaubt sind Ziffern und ein Minuszeichen davor.");
        // Pasted, it is refused at "Speich", and the field takes the keyboard.
        SetText(&dialog, CDlgOrte::IDC_HEIGHT, "12,5");
        const size_t shown = Shown().size();
        Press(&dialog, CDlgOrte::IDC_SAVE);
        ASSERT_EQ(Shown().size(), shown + 1);
        EXPECT_EQ(Shown().back().text, "Geodätische Höhe: Erlaubt sind ganze Meter, zum Beispiel 125.");
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == height; }));
        EXPECT_EQ(vx::tableRecCount(TheDatenbank().Orte()->Handle()), 3);
        SetText(&dialog, CDlgOrte::IDC_HEIGHT, "-12");
        Press(&dialog, CDlgOrte::IDC_SAVE);
        // A leading minus passes the check, and the height is stored as -12.
        EXPECT_EQ(PlaceAt(4), "66802 Bous -12 T");
        Press(&dialog, wxID_OK);
    });
}
