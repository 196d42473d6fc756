/*
 * Tests the catalogue reader on small files written into a scratch folder, on the sample data
 * folder named by VX_SOURCE_DIR, and on a generated catalogue of 5000 types. Messages go to
 * vx::ScopedScriptedMessages, which records each text with its flags and answers from a scripted
 * list, so tests can count messages and steer the open-operation question. Offsets come from
 * OffsetOfLine on the written text, so they are real byte positions whatever the line ends are.
 * Two helpers check that a catalogue is reachable in full through its index, and that every load
 * point agrees with the fuel table.
 */
#include "velmora/shared/CWrzKatalog.h"

#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/NumText.h"
#include "platform/Profile.h"
#include "testsupport/ScratchDir.h"
#include "platform/StringTable.h"
#include "testsupport/PartStrings.h"
#include "testsupport/SyntheticCatalogue.h"
#include "velmora/shared/SharedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// Each test gets its own scratch folder; SetUp fails the test when none could be made.
class CatalogueTest : public ::testing::Test {
protected:
    ScopedPartStrings strings_{"shared"};
    void SetUp() override {
        dir_ = scratch_.Path();
        ASSERT_FALSE(dir_.empty());
    }
    // An ASSERT in this void helper ends only the helper, but the test is still marked failed.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(vx::WriteFileAtomic(vx::JoinPath(dir_, name), text));
    }
    vx::ScratchDir scratch_{"vxwrz"};
    std::string dir_;
};

// Three lines of one maker: oil (two types), then oil condensing, then a
// second maker's wood stove that can run open.
const char* const kLines[] = {
    "Kesselwerk Almendorf;Oleo 18;1;0;18.0;19.57;91.96;13.0;0.00803;160.0;5.0;0.0;0.13;0",
    "Kesselwerk Almendorf;Oleo 27-2;1;0;27.0;29.19;92.5;13.2;0.01183;170.0;6.0;0.0;0.13;1;17.0;18.28;93.04;12.8;0.00751;130.0;4.0;0.0",
    "Kesselwerk Almendorf;Oleo BW 20;1;1;20.0;20.0;100.0;13.0;0.00805;55.0;0.0;80.0;0.08;0",
    "Tennfeld Öfen;Kaminofen 8;10;0;8.0;10.26;78.0;8.0;0.00780;280.0;12.0;0.0;0.15;0;5.0;20.0;25.0;0.06;120.0;10.0",
};

// Every line, the last one included, ends with eol.
std::string Catalogue(const char* eol) {
    std::string s;
    for (const char* l : kLines) s += std::string(l) + eol;
    return s;
}

// Two CR LF index lines. The first maker has oil at position 1 and oil condensing at position 10,
// and the second maker has wood (fuel 10) at position 6; every other position is -1.
std::string Hst(int64_t oil, int64_t oilCond, int64_t wood) {
    auto pos = [](int64_t v) { return std::to_string(v); };
    return "Kesselwerk Almendorf;-1;" + pos(oil) + ";-1;-1;-1;-1;-1;-1;-1;-1;" + pos(oilCond) +
           ";-1;-1\r\nTennfeld Öfen;-1;-1;-1;-1;-1;-1;" + pos(wood) + ";-1;-1;-1;-1;-1;-1\r\n";
}

int64_t OffsetOfLine(const std::string& text, int line) {
    size_t at = 0;
    for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    return int64_t(at);
}

// Positions 0, 13 and -1 cover the empty cases: no maker with an offset, and two positions out of
// range. LoadEntry moves off to the next line's start, and no message or problem may appear
// anywhere.
TEST_F(CatalogueTest, ListsManufacturersTypesAndLoadsEveryFieldWithCrLf) {
    std::string wrz = Catalogue("\r\n");
    int64_t l1 = OffsetOfLine(wrz, 1), l2 = OffsetOfLine(wrz, 2), l3 = OffsetOfLine(wrz, 3);
    ASSERT_EQ(l1, 85);  // 83 characters and CR LF
    Write("velmora.wrz", wrz);
    Write("velmora.hst", Hst(0, l2, l3));
    vx::ScopedScriptedMessages msgs;
    CWrzKatalog k(dir_);

    std::vector<WrzManufacturer> oil = k.ReadManufacturers(1);
    ASSERT_EQ(oil.size(), 1u);
    EXPECT_EQ(oil[0].name, "Kesselwerk Almendorf");
    EXPECT_EQ(oil[0].offset, 0);
    EXPECT_TRUE(k.ReadManufacturers(0).empty());  // -1 everywhere: nobody
    EXPECT_TRUE(k.ReadManufacturers(13).empty());
    EXPECT_TRUE(k.ReadManufacturers(-1).empty());
    std::vector<WrzManufacturer> wood = k.ReadManufacturers(6);
    ASSERT_EQ(wood.size(), 1u);
    EXPECT_EQ(wood[0].name, "Tennfeld Öfen");

    // The condensing line differs in field 3 and ends the group.
    std::vector<WrzType> types = k.ReadTypes(0);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].typeDesignation, "Oleo 18");
    EXPECT_EQ(types[0].offset, 0);
    EXPECT_EQ(types[1].typeDesignation, "Oleo 27-2");
    EXPECT_EQ(types[1].offset, l1);
    ASSERT_EQ(k.ReadTypes(l2).size(), 1u);
    ASSERT_EQ(k.ReadTypes(l3).size(), 1u);

    WrzEntry e;
    int64_t off = l1;
    ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
    EXPECT_EQ(off, l2);
    EXPECT_EQ(e.manufacturerName, "Kesselwerk Almendorf");
    EXPECT_EQ(e.typeDesignation, "Oleo 27-2");
    EXPECT_EQ(e.fuel, 1);
    EXPECT_EQ(e.condensing, 0);
    EXPECT_DOUBLE_EQ(e.output, 27.0);
    EXPECT_DOUBLE_EQ(e.heatInput, 29.19);
    EXPECT_DOUBLE_EQ(e.efficiency, 92.5);
    EXPECT_DOUBLE_EQ(e.co2, 13.2);
    EXPECT_DOUBLE_EQ(e.flueMassFlow, 0.01183);
    EXPECT_DOUBLE_EQ(e.gasTemperature, 170.0);
    EXPECT_DOUBLE_EQ(e.requiredDraught, 6.0);
    EXPECT_DOUBLE_EQ(e.positivePressure, 0.0);
    EXPECT_DOUBLE_EQ(e.outletDiameter, 0.13);
    EXPECT_EQ(e.partLoadAvailable, 1);
    EXPECT_DOUBLE_EQ(e.outputPart, 17.0);
    EXPECT_DOUBLE_EQ(e.heatInputPart, 18.28);
    EXPECT_DOUBLE_EQ(e.efficiencyPart, 93.0);  // 93.04 to one decimal
    EXPECT_DOUBLE_EQ(e.co2Part, 12.8);
    EXPECT_DOUBLE_EQ(e.flueMassFlowPart, 0.00751);
    EXPECT_DOUBLE_EQ(e.gasTemperaturePart, 130.0);
    EXPECT_DOUBLE_EQ(e.requiredDraughtPart, 4.0);
    // Exactly 22 fields leave no room for open values.
    EXPECT_EQ(e.openFieldCount, 0);

    off = 0;
    ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
    EXPECT_DOUBLE_EQ(e.efficiency, 92.0);  // 91.96 rounds up
    EXPECT_EQ(e.partLoadAvailable, 0);
    // LoadEntry resets the record, so the previous load's part-load values are gone.
    EXPECT_DOUBLE_EQ(e.outputPart, 0.0);

    off = l2;
    ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
    EXPECT_EQ(e.condensing, 1);
    EXPECT_DOUBLE_EQ(e.positivePressure, 80.0);
    EXPECT_EQ(off, l3);
    // The condensing line has no open values, so nothing was asked.
    EXPECT_TRUE(msgs.service.shown.empty());
    EXPECT_TRUE(k.Problems().empty());
}

// The mixed text leaves its last line without a line end, so afterwards off equals the file size
// and the next load finds nothing. Loading the wood stove with OpenOperation::Closed keeps the
// message list empty.
TEST_F(CatalogueTest, OffsetsAreRealBytePositionsWhateverTheLineEnds) {
    // LF only, and a mixture with a last line without any line end.
    for (std::string wrz : {Catalogue("\n"), std::string(kLines[0]) + "\n" + kLines[1] + "\r\n" + kLines[2] +
                                                 "\n" + kLines[3]}) {
        int64_t l1 = OffsetOfLine(wrz, 1), l2 = OffsetOfLine(wrz, 2), l3 = OffsetOfLine(wrz, 3);
        Write("velmora.wrz", wrz);
        Write("velmora.hst", Hst(0, l2, l3));
        vx::ScopedScriptedMessages msgs;
        CWrzKatalog k(dir_);
        std::vector<WrzType> types = k.ReadTypes(0);
        ASSERT_EQ(types.size(), 2u);
        EXPECT_EQ(types[1].offset, l1);
        WrzEntry e;
        int64_t off = types[1].offset;
        ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
        EXPECT_EQ(e.typeDesignation, "Oleo 27-2");
        EXPECT_EQ(off, l2);
        ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
        EXPECT_EQ(e.typeDesignation, "Oleo BW 20");
        EXPECT_EQ(off, l3);
        // {} is an empty maker name, which turns the name check off.
        ASSERT_EQ(k.LoadEntry(e, off, {}, CWrzKatalog::OpenOperation::Closed), CWrzKatalog::kLoaded);
        EXPECT_EQ(e.typeDesignation, "Kaminofen 8");
        EXPECT_EQ(off, int64_t(wrz.size()));
        EXPECT_EQ(k.LoadEntry(e, off), CWrzKatalog::kNotLoaded);  // end of file
        EXPECT_TRUE(msgs.service.shown.empty());
    }
}

// One catalogue object serves every case, because each LoadEntry opens velmora.wrz anew, including
// the file rewritten later in the test.
TEST_F(CatalogueTest, OpenOperationIsAskedAndAppliedOrDeclined) {
    std::string wrz = Catalogue("\r\n");
    int64_t l3 = OffsetOfLine(wrz, 3);
    Write("velmora.wrz", wrz);
    CWrzKatalog k(dir_);
    WrzEntry e;
    {
        vx::ScopedScriptedMessages msgs;
        // A no keeps every closed value, although all six open values were read into the record.
        msgs.service.answers = {vx::IDNO};
        int64_t off = l3;
        ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
        ASSERT_EQ(msgs.service.shown.size(), 1u);
        EXPECT_EQ(msgs.service.shown[0].text, vx::LoadString(IDS_FRAGE_OFFENER_BETRIEB));
        EXPECT_EQ(msgs.service.shown[0].flags, unsigned(vx::MB_YESNO | vx::MB_ICONQUESTION));
        EXPECT_EQ(e.openOperation, 0);
        EXPECT_EQ(e.openFieldCount, 6);
        EXPECT_DOUBLE_EQ(e.output, 8.0);
        EXPECT_DOUBLE_EQ(e.co2, 8.0);  // field 7 stays
        EXPECT_DOUBLE_EQ(e.flueMassFlow, 0.0078);
    }
    {
        vx::ScopedScriptedMessages msgs;
        msgs.service.answers = {vx::IDYES};
        int64_t off = l3;
        ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
        EXPECT_EQ(e.openOperation, 1);
        EXPECT_DOUBLE_EQ(e.output, 5.0);
        EXPECT_DOUBLE_EQ(e.heatInput, 20.0);
        EXPECT_DOUBLE_EQ(e.efficiency, 25.0);
        EXPECT_DOUBLE_EQ(e.co2, 1.0);
        EXPECT_DOUBLE_EQ(e.flueMassFlow, 0.06);
        EXPECT_DOUBLE_EQ(e.gasTemperature, 120.0);
        EXPECT_DOUBLE_EQ(e.requiredDraught, 10.0);
    }
    {
        vx::ScopedScriptedMessages msgs;
        int64_t off = l3;
        ASSERT_EQ(k.LoadEntry(e, off, {}, CWrzKatalog::OpenOperation::Closed), CWrzKatalog::kLoaded);
        EXPECT_TRUE(msgs.service.shown.empty());
        EXPECT_DOUBLE_EQ(e.output, 8.0);
    }
    // Zero open values keep the closed ones; a ";" before the line end is no field 22.
    Write("velmora.wrz",
          "A;B;10;0;8;10;78;8;0.0078;280;12;0;0.15;0;0;0;0;0.07\r\n"
          "A;C;10;0;8;10;78;8;0.0078;280;12;0;0.15;0;\r\n");
    // In the first line, only the fourth open value, 0.07, is non-zero, so only the flue mass flow
    // changes. The gas temperature keeps 280 because no fifth value exists, and CO2 still becomes
    // 1.0. The second line has no open values and asks nothing, so one message is shown in all.
    vx::ScopedScriptedMessages msgs;
    msgs.service.answers = {vx::IDYES};
    int64_t off = 0;
    ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
    EXPECT_EQ(e.openFieldCount, 4);
    EXPECT_DOUBLE_EQ(e.output, 8.0);
    EXPECT_DOUBLE_EQ(e.heatInput, 10.0);
    EXPECT_DOUBLE_EQ(e.co2, 1.0);
    EXPECT_DOUBLE_EQ(e.flueMassFlow, 0.07);
    EXPECT_DOUBLE_EQ(e.gasTemperature, 280.0);
    ASSERT_EQ(k.LoadEntry(e, off), CWrzKatalog::kLoaded);
    EXPECT_EQ(e.openFieldCount, 0);
    EXPECT_EQ(msgs.service.shown.size(), 1u);
}

// T2 to T6 each fail at one field, while their name, fuel and flag stay readable, so ReadTypes
// skips them and still lists T7; N's line ends the group. T4 declares part load but has 16 fields,
// T5 has 9, and T6's first open value sits at index 14 but is numbered 22. Problems keep file
// order with each line's starting byte.
TEST_F(CatalogueTest, BadLinesAreReportedAndSkippedNeverReadHalf) {
    std::string wrz = "M;T1;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0\r\n"
                      "M;T2;2;0;24;26;9x2;9.5;0.0111;150;5;0;0.13;0\r\n"       // field 6 no number
                      "M;T3;2;0;24;;92;9.5;0.0111;150;5;0;0.13;0\r\n"          // field 5 empty
                      "M;T4;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;1;12;13\r\n"  // part load cut short
                      "M;T5;2;0;24;26;92;9.5;0.0111\r\n"                       // whole line cut short
                      "M;T6;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0;inf\r\n"    // field 22 not finite
                      "M;T7;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0\r\n"
                      "N;U1;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0\r\n";
    Write("velmora.wrz", wrz);
    CWrzKatalog k(dir_);
    vx::ScopedScriptedMessages msgs;
    std::vector<WrzType> types = k.ReadTypes(0);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].typeDesignation, "T1");
    EXPECT_EQ(types[1].typeDesignation, "T7");
    EXPECT_EQ(types[1].offset, OffsetOfLine(wrz, 6));
    ASSERT_EQ(k.Problems().size(), 5u);
    const int fields[] = {6, 5, 16, 9, 22};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(k.Problems()[i].file, "velmora.wrz");
        EXPECT_EQ(k.Problems()[i].offset, OffsetOfLine(wrz, i + 1));
        EXPECT_EQ(k.Problems()[i].field, fields[i]) << i;
    }
    // All five problems of the one ReadTypes call share a single message.
    ASSERT_EQ(msgs.service.shown.size(), 1u);
    const std::string& text = msgs.service.shown[0].text;
    EXPECT_EQ(text.rfind("Fehlerhafte Zeilen im W\xE4rmeerzeugerkatalog wurden \xFC" "bersprungen:", 0), 0u);
    EXPECT_NE(text.find(vx::Format("velmora.wrz, Zeile ab Byte %d: Feld 6 ist keine Zahl: \"9x2\"",
                                   int(OffsetOfLine(wrz, 1)))),
              std::string::npos);
    EXPECT_NE(text.find("Feld 5 ist leer"), std::string::npos);
    EXPECT_NE(text.find("Zeile zu kurz: Feld 16 fehlt"), std::string::npos);

    // Loading a bad line leaves a fresh record and moves on past it.
    k.ClearProblems();
    WrzEntry e;
    e.output = 99;
    int64_t off = OffsetOfLine(wrz, 1);
    // The bad line is passed over: kBadLine, off at the following line, and the reader's
    // destructor shows a second message for the one new problem.
    EXPECT_EQ(k.LoadEntry(e, off, "M"), CWrzKatalog::kBadLine);
    EXPECT_EQ(off, OffsetOfLine(wrz, 2));
    EXPECT_EQ(e.output, 0.0);
    EXPECT_EQ(e.typeDesignation, "");
    EXPECT_EQ(k.Problems().size(), 1u);
    EXPECT_EQ(msgs.service.shown.size(), 2u);

    // A quiet catalogue collects without showing.
    k.SetReportProblems(false);
    // Clearing first means only this read's five problems are counted.
    k.ClearProblems();
    EXPECT_EQ(k.ReadTypes(0).size(), 2u);
    EXPECT_EQ(k.Problems().size(), 5u);
    EXPECT_EQ(msgs.service.shown.size(), 2u);
}

// Each case breaks exactly one field and expects that field's number with a non-empty text. Fuel
// 14 is one past the last row and -1 below the first, and "24 kW" fails on its trailing text.
TEST_F(CatalogueTest, LineFieldsAreCheckedOneByOne) {
    WrzEntry e;
    struct Case {
        const char* line;
        int field;
    } cases[] = {
        {"M;T;14;0;24;26;92;9.5;0.0111;150;5;0;0.13;0", 2},       // no such fuel
        {"M;T;-1;0;24;26;92;9.5;0.0111;150;5;0;0.13;0", 2},
        {"M;T;2.5;0;24;26;92;9.5;0.0111;150;5;0;0.13;0", 2},      // not whole
        {"M;T;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;x", 13},
        {" ;T;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0", 0},        // blank name
        {"M;;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0", 1},
        {"M;T;2;0;24;26;92;9.5;0.0111;150;5;0;0.13", 13},
        {"M;T;2;0;24 kW;26;92;9.5;0.0111;150;5;0;0.13;0", 4},
        {"M;T;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0;1;2;;4", 24},
    };
    for (const Case& c : cases) {
        LineCheck r = ParseWrzLine(c.line, e);
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_EQ(r.field, c.field) << c.line;
        EXPECT_FALSE(r.text.empty());
    }
    // Blanks around numbers and more than 28 fields are accepted.
    LineCheck r = ParseWrzLine("M; T ;13; 0 ; 24 ;26;92;9.5;0.0111;150;5;0;0.13;0;1;2;3;4;5;6;7", e);
    EXPECT_TRUE(r.ok) << r.text;
    // Text fields keep their blanks, and fuel 13 is the last valid row. With part load 0, the
    // seven values after field 13 fill the six open values from index 14, and the seventh is never
    // read.
    EXPECT_EQ(e.typeDesignation, " T ");
    EXPECT_EQ(e.fuel, 13);
    EXPECT_EQ(e.openFieldCount, 6);
    EXPECT_DOUBLE_EQ(e.requiredDraughtOpen, 6.0);

    HstLine h;
    // Index lines take negative offsets as read; a short line, a non-integer and an empty line
    // report fields 13, 4 and 0.
    EXPECT_TRUE(ParseHstLine("A;1;2;3;4;5;6;7;8;9;10;11;12;-13", h).ok);
    EXPECT_EQ(h.offsets[12], -13);
    EXPECT_EQ(ParseHstLine("A;1;2;3;4;5;6;7;8;9;10;11;12", h).field, 13);
    EXPECT_EQ(ParseHstLine("A;1;2;3;x;5;6;7;8;9;10;11;12;13", h).field, 4);
    EXPECT_EQ(ParseHstLine("", h).field, 0);
}

// Line B has four fields and is recorded at byte 41: the 39 characters of line A plus CR LF. The
// empty line is skipped without a problem, and C ends in LF alone yet gives offset 20. D's field
// for position 0 is no integer, so field 1 fails, and both problems share one message.
TEST_F(CatalogueTest, BadManufacturerLinesAreReportedAndSkipped) {
    Write("velmora.hst",
          "A;0;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1\r\n"
          "B;10;-1;-1\r\n"
          "\r\n"
          "C;20;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1\n"
          "D;3O;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1\r\n");
    vx::ScopedScriptedMessages msgs;
    CWrzKatalog k(dir_);
    std::vector<WrzManufacturer> list = k.ReadManufacturers(0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[1].name, "C");
    EXPECT_EQ(list[1].offset, 20);
    ASSERT_EQ(k.Problems().size(), 2u);
    EXPECT_EQ(k.Problems()[0].file, "velmora.hst");
    EXPECT_EQ(k.Problems()[0].offset, 41);
    EXPECT_EQ(k.Problems()[1].field, 1);
    EXPECT_EQ(msgs.service.shown.size(), 1u);
}

// Offset 5 lies inside the first line. ReadTypes and LoadEntry each record it and show their own
// message, and LoadEntry leaves off at 5. With a maker's name set, another maker's line gives
// kNotLoaded but fills the record, and asks no open-operation question.
TEST_F(CatalogueTest, OffsetsOffALineStartAndOtherMakersReadNothing) {
    std::string wrz = Catalogue("\r\n");
    Write("velmora.wrz", wrz);
    vx::ScopedScriptedMessages msgs;
    CWrzKatalog k(dir_);
    EXPECT_TRUE(k.ReadTypes(5).empty());
    WrzEntry e;
    int64_t off = 5;
    EXPECT_EQ(k.LoadEntry(e, off), CWrzKatalog::kNotLoaded);
    EXPECT_EQ(off, 5);
    EXPECT_EQ(k.Problems().size(), 2u);
    EXPECT_EQ(msgs.service.shown.size(), 2u);
    EXPECT_NE(msgs.service.shown[0].text.find("zeigt nicht auf einen Zeilenanfang"), std::string::npos);

    // Beyond the end, negative: nothing and no message.
    EXPECT_TRUE(k.ReadTypes(int64_t(wrz.size()) + 100).empty());
    EXPECT_TRUE(k.ReadTypes(-1).empty());

    // Another maker's line: not loaded, the caller keeps what was read.
    off = OffsetOfLine(wrz, 3);
    EXPECT_EQ(k.LoadEntry(e, off, "Kesselwerk Almendorf"), CWrzKatalog::kNotLoaded);
    EXPECT_EQ(e.typeDesignation, "Kaminofen 8");
    EXPECT_EQ(msgs.service.shown.size(), 2u);  // no open-operation question either
    off = OffsetOfLine(wrz, 1);
    EXPECT_EQ(k.LoadEntry(e, off, "Kesselwerk Almendorf"), CWrzKatalog::kLoaded);
}

// A missing folder gives empty results and no message, because a file that cannot be opened is not
// recorded as a problem; HstPath still joins folder and name.
TEST_F(CatalogueTest, MissingFilesGiveEmptyListsWithoutMessages) {
    vx::ScopedScriptedMessages msgs;
    CWrzKatalog k(dir_ + "/fehlt");
    EXPECT_TRUE(k.ReadManufacturers(1).empty());
    EXPECT_TRUE(k.ReadTypes(0).empty());
    WrzEntry e;
    int64_t off = 0;
    EXPECT_EQ(k.LoadEntry(e, off), CWrzKatalog::kNotLoaded);
    EXPECT_TRUE(msgs.service.shown.empty());
    EXPECT_EQ(k.HstPath(), dir_ + "/fehlt/velmora.hst");

    // The folder named in the message reads as the user named it.
    CWrzKatalog umlaut(dir_ + "/J\xC3\xBCrgen");
    const std::string text = umlaut.UnreadableMessage();
    // The message must hold the folder in the form vx::PathForDisplay gives, and none of the bytes
    // of the form passed to the constructor.
    EXPECT_NE(text.find("/J\xFCrgen"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC3"), std::string::npos) << text;
}

// The catalogue exists only as VELMORA.WRZ and must still be found. The 300-character type name
// has to come back whole, and the second offset starts right after it.
TEST_F(CatalogueTest, FileNamesAndLongLines) {
    // Files from a Windows data directory may be in upper case.
    std::string type(300, 'x');
    std::string wrz = "M;" + type + ";2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0\r\n"
                      "M;kurz;2;0;24;26;92;9.5;0.0111;150;5;0;0.13;0\r\n";
    Write("VELMORA.WRZ", wrz);
    CWrzKatalog k(dir_);
    vx::ScopedScriptedMessages msgs;
    std::vector<WrzType> types = k.ReadTypes(0);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].typeDesignation, type);
    EXPECT_EQ(types[1].offset, int64_t(wrz.find('\n') + 1));
}

// Positions 10 to 12 are the condensing ones, and every position maps back to itself. Position 13
// is out of range, fuel 3 answers its only position, and fuels 5 and 14 have none.
TEST(CatalogueFuel, PositionsMapToFuelAndCondensing) {
    const int fuels[] = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 1, 2, 8};
    for (int p = 0; p < CWrzKatalog::kFuelPositions; ++p) {
        int fuel = -1, cond = -1;
        ASSERT_TRUE(CWrzKatalog::FuelOfPosition(p, fuel, cond));
        EXPECT_EQ(fuel, fuels[p]);
        EXPECT_EQ(cond, p >= 10 ? 1 : 0);
        EXPECT_EQ(CWrzKatalog::PositionOfFuel(fuel, cond), p);
    }
    int fuel = 0, cond = 0;
    EXPECT_FALSE(CWrzKatalog::FuelOfPosition(13, fuel, cond));
    EXPECT_EQ(CWrzKatalog::PositionOfFuel(3, 1), 3);  // no condensing twin
    EXPECT_EQ(CWrzKatalog::PositionOfFuel(5, 0), -1);
    EXPECT_EQ(CWrzKatalog::PositionOfFuel(14, 0), -1);
}

// june2000 is built like IsDataOld's own start, at local midnight on the first, so the 400-day
// limit holds to the second. A non-zero anzeigeW, a date after now, a missing slash, and
// impossible years or months are all not old.
TEST(CatalogueAge, OldFromFourHundredDaysAfterTheFirstOfTheMonth) {
    std::tm tm{};
    tm.tm_year = 100;
    tm.tm_mon = 5;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    std::time_t june2000 = std::mktime(&tm);
    std::time_t day400 = june2000 + 400 * 86400;
    EXPECT_TRUE(CWrzKatalog::IsDataOld("2000/06", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("2000/06", 0, day400 - 1));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("2000/06", 1, day400 + 86400 * 1000));
    EXPECT_TRUE(CWrzKatalog::IsDataOld("2000/6", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("2001/07", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("200006", 0, day400));
    // No date at all is not old (the original ended the command here).
    EXPECT_FALSE(CWrzKatalog::IsDataOld("1899/06", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("2000/13", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("2000/0", 0, day400));
    EXPECT_FALSE(CWrzKatalog::IsDataOld("/", 0, day400));
}

// The profile uses a file in the scratch folder and is set back with UseFile("") at the end. With
// no entries the default date counts as old; Anzeige_W 1 turns the check off, and 9999/12 lies in
// the future.
TEST_F(CatalogueTest, AgeComesFromTheProfile) {
    std::string ini = vx::JoinPath(dir_, "Velmora.ini");
    vx::Profile().UseFile(ini);
    CWrzKatalog k(dir_);
    EXPECT_TRUE(k.IsDataOld());  // default "2000/06"
    vx::Profile().WriteInt("Datenbank", "Anzeige_W", 1);
    EXPECT_FALSE(k.IsDataOld());
    vx::Profile().WriteInt("Datenbank", "Anzeige_W", 0);
    vx::Profile().WriteString("Datenbank", "Stand_W", "9999/12");
    EXPECT_FALSE(k.IsDataOld());
    vx::Profile().UseFile("");
}

// Every line of the catalogue is reached through the manufacturer index:
// each manufacturer's offset is its first line for the position, and the
// groups from there cover every line exactly once.
void CheckCatalogueReadsBackCompletely(const std::string& dir, size_t expectedLines) {
    // First the file is scanned alone: each line must end in CR LF and parse, and the first offset
    // of each maker and position is kept. Then the makers of each position are followed through
    // the index. Each type offset may be reached only once, and each type loads with its maker's
    // name and OpenOperation::Closed, so no question stops the run. Equal counts of groups and
    // lines mean nothing was missed.
    std::string wrz;
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir, "velmora.wrz"), wrz));
    // First line of each (maker, position), by scanning the file.
    std::map<std::pair<std::string, int>, int64_t> first;
    size_t lines = 0;
    for (size_t at = 0; at < wrz.size(); ++lines) {
        // With no '\n', find returns npos, and npos + 1 wraps to 0, which the next assertion
        // catches.
        size_t next = wrz.find('\n', at) + 1;
        ASSERT_NE(next, 0u) << "line without CR LF at " << at;
        ASSERT_EQ(wrz[next - 2], '\r') << at;
        WrzEntry e;
        LineCheck c = ParseWrzLine(std::string_view(wrz).substr(at, next - 2 - at), e);
        ASSERT_TRUE(c.ok) << at << ": " << c.text;
        int p = CWrzKatalog::PositionOfFuel(e.fuel, e.condensing);
        ASSERT_GE(p, 0);
        // try_emplace keeps the first offset seen for each maker and position.
        first.try_emplace({e.manufacturerName, p}, int64_t(at));
        at = next;
    }
    EXPECT_EQ(lines, expectedLines);

    vx::ScopedScriptedMessages msgs;
    CWrzKatalog k(dir);
    std::set<int64_t> reached;
    size_t groups = 0;
    for (int p = 0; p < CWrzKatalog::kFuelPositions; ++p) {
        for (const WrzManufacturer& m : k.ReadManufacturers(p)) {
            ++groups;
            auto it = first.find({m.name, p});
            ASSERT_NE(it, first.end()) << m.name << " " << p;
            EXPECT_EQ(m.offset, it->second) << m.name << " " << p;
            for (const WrzType& t : k.ReadTypes(m.offset)) {
                EXPECT_TRUE(reached.insert(t.offset).second) << t.offset;
                WrzEntry e;
                int64_t off = t.offset;
                ASSERT_EQ(k.LoadEntry(e, off, m.name, CWrzKatalog::OpenOperation::Closed),
                          CWrzKatalog::kLoaded);
                EXPECT_EQ(e.typeDesignation, t.typeDesignation);
                EXPECT_EQ(CWrzKatalog::PositionOfFuel(e.fuel, e.condensing), p);
            }
        }
    }
    EXPECT_EQ(groups, first.size());
    EXPECT_EQ(reached.size(), lines);
    EXPECT_TRUE(k.Problems().empty());
    EXPECT_TRUE(msgs.service.shown.empty());
}

// Fuel-table values the catalogue must agree with: largest CO2 and the
// mass-flow coefficients f_m1, f_m2, by fuel index.
struct FuelLimits {
    // co2Max bounds the CO2 of every load point, and fm1 and fm2 feed the mass-flow formula in
    // CheckPlausible.
    double co2Max, fm1, fm2;
};
// Fuels 4 to 7 have no entry, so a line with one of them makes kFuels.at throw, which fails the
// test.
const std::map<int, FuelLimits> kFuels = {
    {0, {20.6, 7.06, 0.033}},  {1, {15.4, 4.94, 0.046}},  {2, {12, 3.75, 0.053}},
    {3, {12, 3.75, 0.053}},    {8, {13.8, 4.2, 0.049}},   {9, {13.8, 4.2, 0.049}},
    {10, {20.5, 6.89, 0.076}}, {11, {19.05, 6.23, 0.036}}, {12, {19.48, 6.61, 0.055}},
    {13, {20.31, 6.66, 0.06}},
};

// Every fuel-list position is served, some types with and some without
// part-load data, and every load point is physically sound: heat input =
// output / efficiency, mass flow = (f_m1 / CO2 + f_m2) x heat input / 1000,
// CO2 below the fuel's largest, part load below full load, condensing
// boilers cool and under positive pressure.
void CheckPlausible(const std::string& dir) {
    std::string wrz;
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir, "velmora.wrz"), wrz));
    std::set<int> positions;
    int withPart = 0, withoutPart = 0, open = 0;
    // Lines are cut at CR LF, which the catalogues checked here put after every line.
    for (size_t at = 0; at < wrz.size();) {
        size_t end = wrz.find("\r\n", at);
        WrzEntry e;
        ASSERT_TRUE(ParseWrzLine(std::string_view(wrz).substr(at, end - at), e).ok);
        at = end + 2;
        SCOPED_TRACE(e.manufacturerName + " " + e.typeDesignation);
        positions.insert(CWrzKatalog::PositionOfFuel(e.fuel, e.condensing));
        const FuelLimits& f = kFuels.at(e.fuel);
        // For the mass flow, fuel 2 (f_m1 3.75, f_m2 0.053) at CO2 9.5 and heat input 26 gives
        // (3.75 / 9.5 + 0.053) x 26 / 1000, about 0.01164. The line may differ from that by 2e-5
        // plus 0.2 %, about 4.3e-5. For the heat input, output 24 at efficiency 92 needs 24 x 100
        // / 92, about 26.09.
        auto checkLoad = [&](double q, double qf, double eta, double co2, double m, double t) {
            EXPECT_GT(q, 1.0);
            EXPECT_LE(q, 150.0);
            EXPECT_NEAR(qf, q * 100 / eta, 0.01 + qf * 0.001);
            EXPECT_NEAR(m, (f.fm1 / co2 + f.fm2) * qf / 1000, 2e-5 + m * 0.002);
            EXPECT_GE(co2, 3.5);
            EXPECT_LT(co2, f.co2Max);
            EXPECT_GE(eta, 70.0);
            EXPECT_LE(eta, 110.0);
            EXPECT_GE(t, 25.0);
            EXPECT_LE(t, 320.0);
        };
        checkLoad(e.output, e.heatInput, e.efficiency, e.co2, e.flueMassFlow, e.gasTemperature);
        EXPECT_GE(e.outletDiameter, 0.05);
        EXPECT_LE(e.outletDiameter, 0.3);
        if (e.condensing) {
            EXPECT_LT(e.gasTemperature, 80.0);
            EXPECT_GT(e.positivePressure, 0.0);
            EXPECT_EQ(e.requiredDraught, 0.0);
        } else {
            EXPECT_GT(e.gasTemperature, 80.0);
            EXPECT_GT(e.requiredDraught, 0.0);
            EXPECT_EQ(e.positivePressure, 0.0);
        }
        if (e.partLoadAvailable) {
            ++withPart;
            checkLoad(e.outputPart, e.heatInputPart, e.efficiencyPart, e.co2Part, e.flueMassFlowPart,
                      e.gasTemperaturePart);
            EXPECT_LT(e.outputPart, e.output);
            EXPECT_LT(e.flueMassFlowPart, e.flueMassFlow);
            EXPECT_LT(e.gasTemperaturePart, e.gasTemperature);
            EXPECT_LE(e.requiredDraughtPart, e.requiredDraught);
            EXPECT_LE(e.positivePressurePart, e.positivePressure);
        } else {
            ++withoutPart;
        }
        // Only fuel 10 may carry open values, and then all six of them, with more flue gas and a
        // cooler gas than in closed operation.
        if (e.HasOpenOperation()) {
            ++open;
            EXPECT_EQ(e.openFieldCount, 6);
            EXPECT_TRUE(e.fuel == 10);
            EXPECT_GT(e.flueMassFlowOpen, e.flueMassFlow);  // much more air through the open front
            EXPECT_LT(e.gasTemperatureOpen, e.gasTemperature);
        }
    }
    // All 13 positions must occur, and since the smallest is 0, PositionOfFuel never gave -1.
    EXPECT_EQ(positions.size(), size_t(CWrzKatalog::kFuelPositions));
    EXPECT_EQ(*positions.begin(), 0);
    EXPECT_GT(withPart, 0);
    EXPECT_GT(withoutPart, 0);
    EXPECT_GT(open, 0);
}

// The sample data directory holds this many heat generators.
constexpr size_t kShippedTypes = 59;

// Needs VX_SOURCE_DIR set to the source tree, whose data folder holds kShippedTypes lines.
TEST(ShippedData, SampleCatalogueReadsBackCompletely) {
    const char* src = std::getenv("VX_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::string dir = vx::JoinPath(src, "data");
    CheckCatalogueReadsBackCompletely(dir, kShippedTypes);
    CheckPlausible(dir);
}

TEST_F(CatalogueTest, GeneratedCatalogueReadsBackCompletely) {
    // 5000 entries from seed 42 are written and then read back like the sample data.
    std::vector<WrzEntry> entries = catalogue::MakeSyntheticEntries(5000, 42);
    ASSERT_EQ(entries.size(), 5000u);
    ASSERT_TRUE(catalogue::WriteCatalogue(dir_, entries));
    CheckCatalogueReadsBackCompletely(dir_, 5000);
    CheckPlausible(dir_);

    // The same seed gives the same catalogue, another seed another one.
    std::string first, again;
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir_, "velmora.wrz"), first));
    // Writing the same seed over the same folder must give the same bytes, and seed 43 must give
    // different ones.
    ASSERT_TRUE(catalogue::WriteCatalogue(dir_, catalogue::MakeSyntheticEntries(5000, 42)));
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir_, "velmora.wrz"), again));
    EXPECT_EQ(first, again);
    ASSERT_TRUE(catalogue::WriteCatalogue(dir_, catalogue::MakeSyntheticEntries(5000, 43)));
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir_, "velmora.wrz"), again));
    EXPECT_NE(first, again);
}

// FormatWrzLine writes a fixed number of decimals per field, then CR LF. Outputs, heat inputs and
// CO2 get two, efficiencies, temperatures, draughts and pressures one, mass flows five, and the
// diameter three. The line parses and formats back to the same text. With part load off and
// openFieldCount 2, just two open values follow field 13.
TEST_F(CatalogueTest, WrittenLinesReadBackFieldByField) {
    WrzEntry e;
    e.manufacturerName = "Haldrich Heiztechnik";
    e.typeDesignation = "Pelletto 15";
    e.fuel = 13;
    e.output = 15;
    e.heatInput = 16.3;
    e.efficiency = 92.0;
    e.co2 = 12.5;
    e.flueMassFlow = 0.00972;
    e.gasTemperature = 140;
    e.requiredDraught = 8;
    e.outletDiameter = 0.13;
    e.partLoadAvailable = 1;
    e.outputPart = 4.5;
    e.heatInputPart = 4.95;
    e.efficiencyPart = 90.9;
    e.co2Part = 11.5;
    e.flueMassFlowPart = 0.00316;
    e.gasTemperaturePart = 95;
    e.requiredDraughtPart = 5;
    std::string line = catalogue::FormatWrzLine(e);
    EXPECT_EQ(line,
              "Haldrich Heiztechnik;Pelletto 15;13;0;15.00;16.30;92.0;12.50;0.00972;140.0;8.0;0.0;0.130;1;"
              "4.50;4.95;90.9;11.50;0.00316;95.0;5.0;0.0\r\n");
    WrzEntry back;
    // The CR LF is cut before parsing, as LineFile does.
    ASSERT_TRUE(ParseWrzLine(line.substr(0, line.size() - 2), back).ok);
    EXPECT_EQ(catalogue::FormatWrzLine(back), line);
    e.partLoadAvailable = 0;
    e.openFieldCount = 2;
    e.outputOpen = 5;
    e.heatInputOpen = 20;
    line = catalogue::FormatWrzLine(e);
    EXPECT_EQ(line.substr(line.find(";0.130;")), ";0.130;0;5.00;20.00\r\n");
}

} // namespace

namespace {

// The cross-section tables of the sample data, as the table reader and the
// table editor take them: a header line, CR LF, no blank line inside, keys
// numbered from 1 without gaps, sizes in metres with "." ascending within
// the editor's limits.
TEST(ShippedData, CrossSectionTablesAndCodePage) {
    // The table file must start with its section header, contain no empty line, end in CR LF, and
    // pair every LF with a CR (lf equals crlf). R and Q keys are read from 1 until the first
    // missing one. Each value must be all number, from 0.05 to 2.0, and greater than the one
    // before.
    const char* src = std::getenv("VX_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::string dir = vx::JoinPath(src, "data");
    std::string text;
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir, "INNENTAB.INI"), text));
    EXPECT_EQ(text.rfind("[INNENTAB]\r\n", 0), 0u);
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') ++lf, crlf += i > 0 && text[i - 1] == '\r';
    EXPECT_EQ(lf, crlf);

    vx::IniFile ini(vx::JoinPath(dir, "INNENTAB.INI"));
    std::map<std::string, std::vector<double>> tables;
    for (const char* prefix : {"R", "Q"}) {
        for (int n = 1;; ++n) {
            std::string v = ini.GetString("INNENTAB", vx::Format("%s%d", prefix, n));
            if (v.empty()) break;
            size_t used = 0;
            double d = vx::ParseDouble(v, &used);
            ASSERT_EQ(used, v.size()) << v;
            EXPECT_GE(d, 0.05);
            EXPECT_LE(d, 2.0);
            if (!tables[prefix].empty()) {
                EXPECT_GT(d, tables[prefix].back()) << prefix << n;
            }
            tables[prefix].push_back(d);
        }
    }
    // Nine keys lie outside the R and Q series, so a key after a gap in a series raises the count
    // and fails here.
    EXPECT_EQ(ini.Keys("INNENTAB").size(), tables["R"].size() + tables["Q"].size() + 9);
    EXPECT_GE(tables["R"].size(), 20u);
    EXPECT_GE(tables["Q"].size(), 10u);
    auto has = [](const std::vector<double>& t, double v) {
        for (double d : t)
            if (std::abs(d - v) < 1e-9) return true;
        return false;
    };
    EXPECT_TRUE(has(tables["R"], 0.2) && has(tables["R"], 0.3) && has(tables["Q"], 0.2));
    EXPECT_EQ(ini.GetString("INNENTAB", "O1"), "0.12x0.18");

    // Catalogue names are code page 1252, not UTF-8.
    std::string hst;
    ASSERT_TRUE(vx::ReadWholeFile(vx::JoinPath(dir, "velmora.hst"), hst));
    EXPECT_NE(hst.find("Tennfeld \xD6" "fen & Herde;"), std::string::npos);
    EXPECT_NE(hst.find("Quellmann W\xE4rmesysteme;"), std::string::npos);
}

} // namespace
