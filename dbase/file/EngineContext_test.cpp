/*
 * Runs the engine context through the EngineTest fixture, which hands over an initialised ctx,
 * records every message box in Shown() with its caption, text and flags, and records every fatal
 * exit code in fatal, so that the error path can be checked without a display. Most tests raise an
 * error and then set ctx.errorCode back to 0, because a context whose code is negative refuses
 * further work. Text files, message service and hooks are swapped inside a test and put back
 * before it ends.
 */
#include "dbase/Engine.h"

#include "dbase/file/EngineFile.h"
#include "testsupport/dbase/EngineTestSupport.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::EngineTest;

// Each expected value differs from the struct's zero default, so every check proves that the
// fixture's engineInit set it; errDefaultUnique 25 is r4uniqueContinue.
TEST_F(EngineTest, InitSetsTheDefaults) {
    EXPECT_EQ(ctx.autoOpen, 1);
    EXPECT_EQ(ctx.safety, 1);
    EXPECT_EQ(ctx.accessMode, 0);
    EXPECT_EQ(ctx.errGo, 1);
    EXPECT_EQ(ctx.errDefaultUnique, 25);
    EXPECT_EQ(ctx.lockAttempts, -1);
    EXPECT_EQ(ctx.lockDelay, 100);
    EXPECT_EQ(ctx.unlockAuto, 1);
    EXPECT_EQ(ctx.memSizeBlock, 512);
    EXPECT_EQ(ctx.packBufferSize, 32768);
    EXPECT_STREQ(engineDateFormat(&ctx), "DD.MM.YY");
    EXPECT_EQ(engineIndexFormat(&ctx), 201);
}

// The version passed is 6000 against kEngineVersion 6100; both are printed right-aligned in ten
// columns, six blanks and four digits.
TEST_F(EngineTest, WrongLibraryVersionReportsBothNumbersAndSetsNoDefaults) {
    EngineContext other;
    EXPECT_EQ(engineInit(&other, 6000), -1095);
    EXPECT_EQ(other.errorCode, -1095);
    // lockDelay still 0 shows that the refused init set no defaults.
    EXPECT_EQ(other.lockDelay, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, "DATENBANK FEHLER");
    EXPECT_NE(Shown()[0].text.find("      6000"), std::string::npos);
    EXPECT_NE(Shown()[0].text.find("      6100"), std::string::npos);
    // -1095 is not among kFatalErrors, so the program is not ended.
    EXPECT_TRUE(fatal.empty());
}

TEST_F(EngineTest, BoxTextLinesFollowTheLayout) {
    std::string text = engineErrorBoxText(-920, L4fileOpen, "A.DBF", nullptr, nullptr);
    // A four-character code stands one blank after the colon, a five-character one right after it.
    EXPECT_EQ(text.substr(0, 31), "Fehler #: -920" + std::string(17, ' '));
    EXPECT_EQ(engineErrorBoxText(-1095, 0, nullptr, nullptr, nullptr).substr(0, 14), "Fehler #:-1095");
    // After the code line come the code's text, the location's name and then each description,
    // separated by CR LF.
    EXPECT_NE(text.find("\r\nKein Speicher mehr verfügbar\r\nfileOpen\r\nA.DBF"), std::string::npos);
    // A description that would overflow 256 characters is dropped with those after it.
    std::string longText(240, 'x');
    std::string cut = engineErrorBoxText(-60, L4fileOpen, "kurz", longText.c_str(), "danach");
    EXPECT_NE(cut.find("kurz"), std::string::npos);
    EXPECT_EQ(cut.find("danach"), std::string::npos);
    // The cut keeps the whole text below 256 characters.
    EXPECT_LE(cut.size(), 255u);
}

// Without its text file, or with a damaged one, the box still comes up and
// names the file; the usual file brings the texts back.
TEST_F(EngineTest, AMissingOrDamagedTextFileIsNamedInTheBox) {
    // The destructor reloads the usual texts even when an ASSERT leaves the test early.
    struct RestoreTexts {
        ~RestoreTexts() { ReloadEngineTexts(""); }
    } restore;
    // Writes a short file that the text loader cannot use.
    Write("kaputt.txt", std::string("\xFF\xFE[\0A\0", 6));
    // One path lies in a folder that does not exist, the other is the damaged file.
    for (const std::string& file : {Path("fehlt/strings.txt"), Path("kaputt.txt")}) {
        SCOPED_TRACE(file);
        ReloadEngineTexts(file);
        EXPECT_STREQ(EngineTextFileProblem(), file.c_str());
        // Starts each pass outside error state.
        ctx.errorCode = 0;
        engineError(&ctx, -60, L4fileOpen, "A.DBF");
        ASSERT_FALSE(Shown().empty());
        EXPECT_NE(Shown().back().text.find("-60"), std::string::npos) << Shown().back().text;
        EXPECT_NE(Shown().back().text.find("A.DBF"), std::string::npos);
        // The literal is split after the hex escape so that the following letters are not read as
        // further hex digits.
        EXPECT_NE(Shown().back().text.find("Die Textdatei " + file + " fehlt oder ist besch\xE4" "digt"), std::string::npos)
            << Shown().back().text;
    }
    // An empty name brings back the usual text file, which clears the recorded problem.
    ReloadEngineTexts("");
    EXPECT_STREQ(EngineTextFileProblem(), "");
    EXPECT_STREQ(EngineText(IDS_DATENBANK_FEHLER), "DATENBANK FEHLER");
}

// An unknown code and an unknown location share one text; an unknown location is shown with the
// number 0, a known one with its own number.
TEST_F(EngineTest, UnknownCodesAndLocations) {
    EXPECT_STREQ(engineErrorText(-12345), "Ungültige oder unbekannte Fehlernummer");
    EXPECT_STREQ(engineErrorText(-64), "Dateisuchfehler beim Öffnen einer Datei");
    int shown = -1;
    EXPECT_STREQ(engineLocationName(9999, &shown), "Ungültige oder unbekannte Fehlernummer");
    EXPECT_EQ(shown, 0);
    EXPECT_STREQ(engineLocationName(99999, &shown), "Ungültige oder unbekannte Fehlernummer");
    EXPECT_STREQ(engineLocationName(L4fileRead, &shown), "fileRead");
    EXPECT_EQ(shown, L4fileRead);
}

TEST_F(EngineTest, ErrorOffStoresTheCodeWithoutABoxAndTheContextRefusesWork) {
    ctx.errOff = 1;
    EXPECT_EQ(engineError(&ctx, -60, L4fileOpen, "X"), -60);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ctx.errorCode, -60);
    EngineFile f;
    // The stored -60 makes the context refuse the open with e4codeBase.
    EXPECT_EQ(fileOpen(&f, &ctx, Path("x.dbf")), -1410);
    ctx.errorCode = 0;
    // Now the open reaches the file system and fails with -64 rather than r4noOpen, which shows
    // that the fixture runs with errOpen set.
    EXPECT_EQ(fileOpen(&f, &ctx, Path("x.dbf")), -64);
}

TEST_F(EngineTest, FatalCodesEndTheProgram) {
    // -930 is e4parm, one of the fatal codes, so the fatal hook gets it once; -60 below leaves the
    // count at one.
    engineError(&ctx, -930, L4utilNcpy);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0], -930);
    ctx.errorCode = 0;
    engineError(&ctx, -60, L4fileOpen);
    EXPECT_EQ(fatal.size(), 1u);
    // Memory exhaustion is shown system-modal.
    ctx.errorCode = 0;
    engineError(&ctx, -920, L4utilAlloc);
    EXPECT_TRUE(Shown().back().flags & 0x1000);
    EXPECT_TRUE(Shown().back().flags & MB_ICONSTOP);
    // Exactly these six of all codes.
    const std::vector<int> fatalCodes = {-910, -920, -930, -935, -950, -970};
    // Checks every code from -1500 to 0, so no other code may answer fatal.
    for (int code = -1500; code <= 0; ++code)
        EXPECT_EQ(engineErrorIsFatal(code), std::count(fatalCodes.begin(), fatalCodes.end(), code) == 1) << code;
}

// An error whose box cannot be shown, because the system answers 0 or the
// memory runs out while it is built, ends the program with the memory message.
TEST_F(EngineTest, AnErrorWhoseBoxCannotBeShownEndsTheProgram) {
    std::vector<std::string> ended;
    // Records the text instead of ending the test program.
    engineHooks().boxFailedExit = [&](const char* text) { ended.push_back(text); };
    engineError(&ctx, -60, L4fileOpen, "X");
    EXPECT_TRUE(ended.empty());
    ctx.errorCode = 0;
    // The message service answers 0 once, which counts as a box that could not be shown.
    messages.service.answers.push_back(0);
    engineError(&ctx, -60, L4fileOpen, "X");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Speicherverwaltungs-Fehler");
    // A service that runs out of memory while showing; the error path catches the exception and
    // still ends through boxFailedExit.
    struct NoMemory : MessageService {
        int Show(const std::string&, const std::string&, unsigned) override { throw std::bad_alloc(); }
        void Beep(unsigned) override {}
    } noMemory;
    SetMessageService(&noMemory);
    ctx.errorCode = 0;
    engineError(&ctx, -920, L4utilAlloc);
    // Restored before the ASSERT so that an early return cannot leave the stack object installed.
    SetMessageService(&messages.service);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], "Speicherverwaltungs-Fehler");
}

// errOff suppresses the box but not the log entry.
TEST_F(EngineTest, ErrorLogGetsEachEntryInCodePage437) {
    auto* log = new EngineFile;
    ASSERT_EQ(fileCreate(log, &ctx, Path("ERR.LOG")), 0);
    ctx.errorLog = log;
    ctx.errOff = 1;
    engineError(&ctx, -64, L4fileOpen, "A.DBF");
    std::string text = Read("ERR.LOG");
    // "Ö" is 0x99 in code page 437.
    EXPECT_EQ(text, "       -64Dateisuchfehler beim \x99" "ffnen einer Datei\r\n     90004fileOpen\r\nA.DBF\r\n\r\n\r\n");
}

TEST_F(EngineTest, UtilNcpyAndEnviron) {
    char buf[4];
    // Room for three characters and the terminator; the return is the copied length.
    EXPECT_EQ(utilNcpy(&ctx, buf, "abcdef", sizeof buf), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(utilNcpy(&ctx, buf, "", sizeof buf), 0);
    // Size 0 leaves no room even for the terminator and is a parameter error.
    EXPECT_EQ(utilNcpy(&ctx, buf, "x", 0), -930);
    ::setenv("VX_DBASE_TEST", "1", 1);
    EXPECT_STREQ(utilEnviron(&ctx, "VX_DBASE_TEST", true), "1");
    ctx.errorCode = 0;
    EXPECT_EQ(utilEnviron(&ctx, "VX_DBASE_MISSING", true), nullptr);
    EXPECT_EQ(ctx.errorCode, -910);
}

TEST_F(EngineTest, DatePictureIsLimitedTo19Characters) {
    // 18 characters are accepted; the 21 below are refused and the old picture stays.
    EXPECT_EQ(engineDateFormatSet(&ctx, "DD. MMMMMMMMM CCYY"), 0);
    EXPECT_STREQ(engineDateFormat(&ctx), "DD. MMMMMMMMM CCYY");
    EXPECT_EQ(engineDateFormatSet(&ctx, "DD.MM.CCYY DD.MM.CCYY"), -930);
    EXPECT_STREQ(engineDateFormat(&ctx), "DD. MMMMMMMMM CCYY");
}

TEST_F(EngineTest, RawAllocationChecks) {
    // A zero size is a parameter error and yields no block.
    EXPECT_EQ(utilAllocErDefault(&ctx, 0), nullptr);
    EXPECT_EQ(ctx.errorCode, -930);
    ctx.errorCode = 0;
    void* p = utilAllocErDefault(&ctx, 10);
    size_t len = 10;
    static_cast<char*>(p)[9] = 'z';
    EXPECT_EQ(utilAllocAgainDefault(&ctx, &p, &len, 100), 0);
    EXPECT_EQ(len, 100u);
    EXPECT_EQ(static_cast<char*>(p)[9], 'z');
    // The grown block keeps its old bytes, and byte 99 shows that the added ones come back zeroed.
    EXPECT_EQ(static_cast<char*>(p)[99], 0);
    utilFreeDefault(p);
}

TEST_F(EngineTest, TheWaitHookIsNeverEnteredTwice) {
    int entered = 0, deepest = 0, depth = 0;
    // A nested enginePump from inside the hook must not reach the hook again, so depth never
    // passes 1.
    engineHooks().pump = [&](int h) {
        ++entered;
        deepest = std::max(deepest, ++depth);
        // A repaint that waits again.
        if (h == 1) enginePump(0);
        --depth;
    };
    enginePump(1);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(deepest, 1);
    // The guard is released when the outer call returns, so a later wait enters the hook again.
    enginePump(2);
    EXPECT_EQ(entered, 2);
}

} // namespace
} // namespace vx
