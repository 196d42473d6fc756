/*
 * Tests the platform layer. They cover loading a test library, starting programs without waiting
 * (working directory, a single argument, collecting the ended child), picking the program's own
 * command-line arguments, path helpers and case-insensitive lookup, string tables, and scripted
 * message boxes. Tests that touch the file system work in a ScratchDir of their own.
 */
#include "platform/Files.h"
#include "platform/MessageService.h"
#include "platform/StringTable.h"
#include "platform/System.h"
#include "testsupport/ScratchDir.h"
#include "testsupport/platform/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vx {
namespace {

TEST(SharedLibrary, LooksExportsUpByName) {
    SharedLibrary lib;
    // Before Open there is no handle, so Symbol gives nullptr instead of calling dlsym.
    EXPECT_EQ(lib.Symbol("vx_test_answer"), nullptr);
    ASSERT_TRUE(lib.Open(VX_TESTLIB)) << lib.LastError();
    auto fn = lib.Function<int (*)(int)>("vx_test_answer");
    ASSERT_NE(fn, nullptr);
    // VX_TESTLIB is built to export vx_test_answer. The call through the typed pointer shows that
    // Function casts to a callable type.
    EXPECT_EQ(fn(20), 41);
    EXPECT_EQ(lib.Symbol("gibt_es_nicht"), nullptr);
    SharedLibrary missing;
    // A path that does not exist must fail and leave a non-empty error text.
    EXPECT_FALSE(missing.Open("/nirgends/libquorvel.so"));
    EXPECT_FALSE(missing.LastError().empty());
}

TEST(StartProgram, RunsInItsDirectoryWithOneArgument) {
    const ScratchDir scratch("vxspawn");
    std::string dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    std::string script = JoinPath(dir, "AURELIA.sh");
    // The started program writes its report whole, then renames it.
    ASSERT_TRUE(WriteFileAtomic(script, "#!/bin/sh\n{ pwd; printf '%s|%s' \"$#\" \"$1\"; } > out.tmp && mv out.tmp out.txt\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // The record holds quotes, spaces and angle brackets. It must arrive as a single argument,
    // which the script checks by printing $# and $1.
    std::string record = "\"<AURELIA FORMAT=2 ERZEUGER=\"Velmora\"><BERECHNUNG DATEI=\"/a b/c.kfx\"></AURELIA>\"";
    ASSERT_EQ(StartProgram(script, dir, record), 0);
    std::string out;
    ASSERT_TRUE(WaitForFile(JoinPath(dir, "out.txt"), out));
    // pwd prints the folder the child started in, so the first line checks the working directory
    // and the rest checks "1|" plus the unchanged record.
    EXPECT_EQ(out, dir + "\n1|" + record);
    // A missing program has to give a non-zero result, whether posix_spawn fails or the child
    // exits with 127.
    EXPECT_NE(StartProgram(JoinPath(dir, "fehlt.exe"), dir, "x"), 0);
}

TEST(StartProgram, AProgramThatEndsLeavesNoZombie) {
    const ScratchDir scratch("vxzombie");
    const std::string dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    const std::string fifo = JoinPath(dir, "weiter");
    // The FIFO keeps the script alive past StartProgram's polling of about 100 ms, so the detached
    // collecting thread is the one tested.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = JoinPath(dir, "AURELIA.sh");
    // The program lives until the test lets it go, long after StartProgram returned.
    ASSERT_TRUE(WriteFileAtomic(script, "#!/bin/sh\necho $$ > pid.txt\nread x < '" + fifo + "'\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    ASSERT_EQ(StartProgram(script, dir, "x"), 0);
    std::string pid;
    {
        // Opening blocks until the program reads, after it wrote its number.
        std::ofstream go(fifo);
        ASSERT_TRUE(ReadWholeFile(JoinPath(dir, "pid.txt"), pid));
        go << "los\n";
    }
    while (!pid.empty() && pid.back() == '\n')
        pid.pop_back();
    ASSERT_FALSE(pid.empty());
    const std::string proc = "/proc/" + pid;
    // Once the program has ended, it is collected; a zombie would stay for good.
    for (int i = 0; i < 6000 && std::filesystem::exists(proc); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(proc));
}

// What the program takes from its command line: the toolkit dropped the
// name that is no UTF-8 and took its own options out.
TEST(CommandLine, ArgumentsLeftByToolkit) {
    // These escaped bytes are not well-formed UTF-8, which is exactly the case
    // ArgumentsLeftByToolkit keeps on its own.
    const std::string oldShare = "/daten/caf\xE9 M\xFC" "ller.kfx";
    const struct {
        std::vector<std::string> raw, toolkit, args;
    } cases[] = {
        {{"/daten/a.kfx"}, {"/daten/a.kfx"}, {"/daten/a.kfx"}},
        {{oldShare}, {}, {oldShare}},
        {{"--name", "x", oldShare, "--sync", "--class=Y", "/p"}, {"--sync", "/p"}, {oldShare, "--sync", "/p"}},
        {{"/cdstart", oldShare, "/x"}, {"/cdstart", "/x"}, {"/cdstart", oldShare, "/x"}},
        // A toolkit that converted the name after all left another form of it.
        {{oldShare, "/b"}, {"/daten/caf\xC3\xA9 M\xC3\xBC" "ller.kfx", "/b"}, {oldShare, "/b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ArgumentsLeftByToolkit(c.raw, c.toolkit), c.args);
}

TEST(Files, PathsAndCaseInsensitiveLookup) {
    EXPECT_EQ(NormalizeSlashes("C:\\daten\\x.dbf"), "C:/daten/x.dbf");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    // A backslash at the start of the second part is still treated as a separator, so no double
    // slash results.
    EXPECT_EQ(JoinPath("/a", "\\b"), "/a/b");
    EXPECT_EQ(DirName("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(BaseName("a\\b\\c.txt"), "c.txt");
    // A bare file name has no folder, so DirName gives an empty string.
    EXPECT_EQ(DirName("c.txt"), "");

    const ScratchDir scratch("vxcase");
    std::string dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(WriteFileAtomic(JoinPath(dir, "innentab.ini"), "[INNENTAB]\n"));
    // FindFileNoCase gives the name as it is stored on disk, not as it was asked for.
    EXPECT_EQ(FindFileNoCase(dir, "INNENTAB.INI"), "innentab.ini");
    EXPECT_EQ(ResolveNoCase(JoinPath(dir, "InnenTab.Ini")), JoinPath(dir, "innentab.ini"));
    EXPECT_EQ(FindFileNoCase(dir, "fehlt.ini"), "");
    EXPECT_TRUE(MakeDirs(JoinPath(dir, "x/y/z")));
    EXPECT_TRUE(DirExists(JoinPath(dir, "x/y/z")));
    EXPECT_FALSE(ProgramDir().empty());
    // ProgramDir has no trailing slash.
    EXPECT_EQ(ProgramDir().back() == '/', false);
}

TEST(StringTable, ReadsEntriesAndOverrides) {
    StringTable t;
    // The file is UTF-8; in memory the text is code page 1252.
    t.LoadText("# Kommentar\n235 Die H\xC3\xB6he mu\xC3\x9F zwischen 0 und 5000 m liegen.\r\n  61842 \"Nachricht senden\" ist fehlgeschlagen.\n"
               "7 Zeile1\\nZeile2\\t\\\\\nkeine Zahl\n");
    // The UTF-8 input is stored in code page 1252, so the comparison literal must be in that
    // encoding too.
    EXPECT_EQ(t.Get(235), "Die Höhe muß zwischen 0 und 5000 m liegen.");
    EXPECT_EQ(t.Get(61842), "\"Nachricht senden\" ist fehlgeschlagen.");
    EXPECT_EQ(t.Get(7), "Zeile1\nZeile2\t\\");
    EXPECT_EQ(t.Get(8), "");
    // The comment line and the line without a number add no entry, which leaves 3.
    EXPECT_EQ(t.Size(), 3u);
    // A second load overrides entry 235 and keeps the others.
    t.LoadText("235 Height out of range\n");
    EXPECT_EQ(t.Get(235), "Height out of range");
}

TEST(MessageService, ScriptedAnswersAndRecords) {
    ScopedScriptedMessages scripted;
    scripted.service.answers = {IDNO};
    EXPECT_EQ(ShowMessage("Speichern?", MB_YESNOCANCEL, "Velmora"), IDNO);
    // Once the scripted answers are used up, each box answers with its first button.
    EXPECT_EQ(ShowMessage("Noch einmal?", MB_YESNO), IDYES);  // script used up: first button
    EXPECT_EQ(ShowMessage("Wiederholen?", MB_RETRYCANCEL), IDRETRY);
    MessageBeep(0xFFFFFFFF);
    ASSERT_EQ(scripted.service.shown.size(), 3u);
    EXPECT_EQ(scripted.service.shown[0].caption, "Velmora");
    EXPECT_EQ(scripted.service.shown[0].text, "Speichern?");
    // MessageBeep is recorded with its argument unchanged.
    EXPECT_EQ(scripted.service.beeps, std::vector<unsigned>{0xFFFFFFFF});
}

} // namespace
} // namespace vx
