/*
 * Tests the name routines through small helpers. Each helper copies a literal into a local buffer,
 * calls the routine and returns the buffer or the error code. Ext and Current return the buffer
 * even when the call fails, so a refused name shows up as the untouched input or an empty string,
 * while Fix turns any failure into the text "error". The Current cases compare against the
 * process's working directory, read here with getcwd, so they hold wherever the tests run.
 */
#include "dbase/file/FileName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace vx {
namespace {

// The buffer has 128 bytes, but utilNameExt is given size (64 by default), so the limit can be
// tested below the real room.
std::string Ext(const char* name, const char* ext, bool replace, int size = 64, int* rc = nullptr) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", name);
    int r = utilNameExt(buf, size, ext, replace);
    if (rc) *rc = r;
    return buf;
}

std::string Fix(const char* name, int* rc = nullptr) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", name);
    int r = utilNameFix(buf);
    if (rc) *rc = r;
    return r == 0 ? std::string(buf) : std::string("error");
}

std::string Cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

std::string Current(const char* name, int* rc = nullptr, int size = 512) {
    // buf starts empty because a failed call leaves the target untouched.
    char buf[512] = "";
    int r = utilNameCurrent(buf, size, name);
    if (rc) *rc = r;
    return buf;
}

TEST(FileNameTest, ExtensionAddedOrReplaced) {
    EXPECT_EQ(Ext("adresse", "dbf", false), "ADRESSE.DBF");
    EXPECT_EQ(Ext("adresse   ", ".dbf", false), "ADRESSE.DBF");
    EXPECT_EQ(Ext("adresse.old", "dbf", false), "ADRESSE.OLD");
    EXPECT_EQ(Ext("adresse.old", "dbf", true), "ADRESSE.DBF");
    EXPECT_EQ(Ext("data/Sub.Dir/adresse", "mdx", false), "data/Sub.Dir/ADRESSE.MDX");
    // The backslashes remain: utilNameExt does not normalize separators and only looks for the
    // last component after either one.
    EXPECT_EQ(Ext("data\\x.y\\adresse.dbf", "mdx", true), "data\\x.y\\ADRESSE.MDX");
    EXPECT_EQ(Ext("a.b.c", "x", true), "A.B.X");
}

TEST(FileNameTest, ExtensionThatDoesNotFitLeavesNameUnchanged) {
    int rc = 0;
    // Size 11 is one byte short of "ADRESSE.DBF" and its terminator, so the name stays as given,
    // still in lower case.
    EXPECT_EQ(Ext("adresse", "dbf", false, 11, &rc), "adresse");
    EXPECT_EQ(rc, -930);
    EXPECT_EQ(Ext("adresse", "dbf", false, 12, &rc), "ADRESSE.DBF");
    EXPECT_EQ(rc, 0);
}

TEST(FileNameTest, FixRemovesDotSegments) {
    for (auto [path, fixed] : {std::pair{"/a/b/../c", "/a/c"}, {"\\a\\b\\..\\..\\c", "/c"}, {"/a/./b/./c.dbf", "/a/b/c.dbf"},
                               {"//server/share/x/../y", "//server/share/y"}, {"a/b/", "a/b/"}})
        EXPECT_EQ(Fix(path), fixed) << path;
    // Dot segments that cannot be resolved give an error.
    for (const char* path : {"/a/b../c", "/../c", "//server/../c"}) {
        int rc = 0;
        // "b.." ends in dots before a separator, "/.." has nothing to climb, and "//server/.."
        // cannot climb above the server prefix.
        EXPECT_EQ(Fix(path, &rc), "error") << path;
        EXPECT_EQ(rc, -1420) << path;
    }
}

TEST(FileNameTest, CurrentMakesFullPathsUpperCasingOnlyTheFileName) {
    std::string cwd = Cwd();
    ASSERT_FALSE(cwd.empty());
    // The parent is cwd cut at its last slash. A cwd directly under the root leaves an empty
    // string, which stands for "/".
    std::string parent = cwd.substr(0, cwd.find_last_of('/'));
    if (parent.empty()) parent = "/";
    // Avoids a doubled slash when the directory is the root.
    auto join = [](const std::string& d, const std::string& f) {
        return d == "/" ? "/" + f : d + "/" + f;
    };
    EXPECT_EQ(Current("adresse.dbf"), join(cwd, "ADRESSE.DBF"));
    EXPECT_EQ(Current(".\\adresse.dbf"), join(cwd, "ADRESSE.DBF"));
    EXPECT_EQ(Current("..\\adresse.dbf"), join(parent, "ADRESSE.DBF"));
    EXPECT_EQ(Current("sub/../adresse.dbf"), join(cwd, "ADRESSE.DBF"));
    // Directories keep their case, and only the file name is upper-cased.
    EXPECT_EQ(Current("/tmp/Daten/adresse.dbf"), "/tmp/Daten/ADRESSE.DBF");
    EXPECT_EQ(Current("\\tmp\\Daten\\x.dbf"), "/tmp/Daten/X.DBF");
    EXPECT_EQ(Current("C:\\tmp\\x.dbf"), "/tmp/X.DBF");
    EXPECT_EQ(Current("C:x.dbf"), join(cwd, "X.DBF"));
    EXPECT_EQ(Current("\\\\server\\share\\x.dbf"), "//server/share/X.DBF");
}

TEST(FileNameTest, CurrentTooLongOrBad) {
    int rc = 0;
    // "/tmp/ADRESSE.DBF" has 16 characters, so 16 bytes are one short and 17 are enough.
    Current("/tmp/adresse.dbf", &rc, 16);
    EXPECT_EQ(rc, -930);
    EXPECT_EQ(Current("/tmp/adresse.dbf", &rc, 17), "/tmp/ADRESSE.DBF");
    EXPECT_EQ(rc, 0);
    Current("/tmp/x../y", &rc);
    EXPECT_EQ(rc, -1420);
}

TEST(FileNameTest, JoinWithSingleSeparators) {
    struct Case {
        const char *drive, *directory, *file, *joined;
    };
    const Case cases[] = {
        {"", "/data/", "/x.dbf", "/data/x.dbf"},
        {nullptr, "data\\sub", "x.dbf", "data/sub/x.dbf"},
        {"/mnt//", "//data//", "x.dbf", "/mnt/data/x.dbf"},
        {"/mnt", "", "x.dbf", "/mnt/x.dbf"},
        {nullptr, "data/", nullptr, "data/"},
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_EQ(utilNameJoin(buf, sizeof buf, c.drive, c.directory, c.file), 0) << c.joined;
        EXPECT_STREQ(buf, c.joined);
    }
    // "data/x.dbf" and its terminator take 11 bytes.
    char buf[11];
    EXPECT_EQ(utilNameJoin(buf, 11, nullptr, "data", "x.dbf"), 0);
    EXPECT_EQ(utilNameJoin(buf, 10, nullptr, "data", "x.dbf"), -930);
}

TEST(FileNameTest, PieceOfPath) {
    char buf[64];
    utilNamePiece(buf, sizeof buf, "/data/Sub/adresse.dbf", false, false);
    EXPECT_STREQ(buf, "ADRESSE");
    utilNamePiece(buf, sizeof buf, "/data/Sub/adresse.dbf", false, true);
    EXPECT_STREQ(buf, "ADRESSE.DBF");
    utilNamePiece(buf, sizeof buf, "/data/Sub/adresse.dbf", true, false);
    EXPECT_STREQ(buf, "/data/Sub/ADRESSE");
    utilNamePiece(buf, sizeof buf, "/data.d/adresse", false, false);
    EXPECT_STREQ(buf, "ADRESSE");
    // Size 5 leaves room for four characters, and the drive and directories go with everything
    // before the last separator.
    utilNamePiece(buf, 5, "c:\\x\\adresse.dbf", false, false);
    EXPECT_STREQ(buf, "ADRE");
}

} // namespace
} // namespace vx
