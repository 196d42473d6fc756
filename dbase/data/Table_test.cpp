/*
 * Exercises the table layer against real files in a test directory, using the EngineTest fixture's
 * context `ctx` and its helpers for paths, raw file bytes and shown message boxes. Most tests
 * create the four-field table FOUR and drive it through the table and field calls. They then check
 * return codes and `ctx.errorCode`, and read the file back with Byte, Word and Dword at fixed
 * header offsets. An expected failure leaves its code in `ctx.errorCode`, and the test clears it
 * before going on. Shared use is simulated with a second EngineContext, a separately opened
 * EngineFile holding a lock, or a child writer that is killed. FileSystemCalls subclasses swapped
 * in with setFileSystemCalls count reads or inject a pack and a failed write at a chosen read.
 */
#include "dbase/data/Table.h"
#include "dbase/index/TableTag.h"

#include "testsupport/dbase/EngineTestSupport.h"
#include "dbase/data/Field.h"
#include "dbase/index/IndexFile.h"
#include "dbase/trans/Transaction.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <unistd.h>

namespace vx {
namespace {

using test::Byte;
using test::Dword;
using test::Word;

// Fixture helpers that build the tables most tests start from. Failing ASSERTs inside these void
// helpers only return from the helper, so callers that must stop wrap them in
// ASSERT_NO_FATAL_FAILURE.
class TableTest : public test::EngineTest {
protected:
    // C(20), N(10,2), D and L: the record length is 40.
    TableHandle* CreateFour(const std::string& name = "FOUR") {
        // The record length is one deletion-flag byte plus 20 + 10 + 8 + 1. The D and L lengths
        // are given as 0 and come out in the file as 8 and 1.
        const FieldInfo fields[] = {{"name", 'C', 20, 0, 0}, {"betrag", 'N', 10, 2, 0}, {"datum", 'D', 0, 0, 0},
                                    {"ok", 'L', 0, 0, 0}, {}};
        return tableCreate(&ctx, Path(name), fields);
    }
    // Creates name with fields and checks the length the handle gives
    // field; f gets the file's bytes once it is closed.
    void CreateWithFieldLength(const std::string& name, const FieldInfo* fields, const char* field, unsigned len,
                               std::string& f) {
        // The handle is closed before the read so that the bytes compared are the ones the engine
        // wrote at close.
        TableHandle* t = tableCreate(&ctx, Path(name), fields);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(fieldLen(tableField(t, field)), len);
        tableClose(t);
        f = Read(name + ".DBF");
    }
    // NAME C(10) and a memo TEXT, created as name and closed again.
    void CreateWithMemo(const std::string& name) {
        const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {"TEXT", 'M', 10, 0, 0}, {}};
        TableHandle* t = tableCreate(&ctx, Path(name), fields);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(tableClose(t), 0);
    }
    // A move's return code and the record it leaves t on.
    void ExpectMove(TableHandle* t, int rc, int wantRc, long wantRecNo) {
        EXPECT_EQ(rc, wantRc);
        EXPECT_EQ(tableRecNo(t), wantRecNo);
    }
    // One complete append: start, blank the buffer so every other field is written as spaces, set
    // NAME, then append. Each step must return 0.
    void AppendName(TableHandle* t, const char* name) {
        ASSERT_EQ(tableAppendStart(t, false), 0);
        ASSERT_EQ(tableBlank(t), 0);
        ASSERT_EQ(fieldAssign(tableField(t, "NAME"), name), 0);
        ASSERT_EQ(tableAppend(t), 0);
    }
    // The bytes of FOUR holding the one record "A".
    std::string OneRecordFile() {
        // Later tests copy these bytes, damage single header bytes and write them back, so that
        // each case starts from a known good file.
        TableHandle* t = CreateFour();
        AppendName(t, "A");
        tableClose(t);
        return Read("FOUR.DBF");
    }
};

TEST_F(TableTest, ANewFileHasTheDocumentedLayout) {
    TableHandle* t = CreateFour();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableClose(t), 0);
    // The expected size is 162 bytes: the 32-byte main header, four 32-byte descriptors, the 0x0D
    // terminator and the final 0x1A.
    std::string f = Read("FOUR.DBF");
    ASSERT_EQ(f.size(), 162u); // 4 x 32 + 33 header bytes and the end-of-file byte
    EXPECT_EQ(Byte(f, 0), 0x03u);
    EXPECT_EQ(Dword(f, 4), 0u);
    // The word at offset 8 is the header length, 32 + 4 × 32 + 1 = 161, and the word at offset 10
    // is the record length.
    EXPECT_EQ(Word(f, 8), 161u);
    EXPECT_EQ(Word(f, 10), 40u);
    EXPECT_EQ(f.substr(12, 20), std::string(20, '\0'));
    // Each descriptor starts at 32 + 32 × i. The name is upper-cased and zero-padded to 11 bytes,
    // the type is at +11, the length at +16 and the decimals at +17.
    EXPECT_EQ(f.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(f[43], 'C');
    EXPECT_EQ(Byte(f, 48), 20u);
    // The second descriptor starts at 64, so its type is at 75, its length at 80 and its decimals
    // at 81.
    EXPECT_EQ(f.substr(64, 6), std::string("BETRAG", 6));
    EXPECT_EQ(f[75], 'N');
    EXPECT_EQ(Byte(f, 80), 10u);
    EXPECT_EQ(Byte(f, 81), 2u);
    // The third and fourth descriptors start at 96 and 128, giving type bytes 107 and 139 and
    // length bytes 112 and 144.
    EXPECT_EQ(f[107], 'D');
    EXPECT_EQ(Byte(f, 112), 8u);
    EXPECT_EQ(f[139], 'L');
    EXPECT_EQ(Byte(f, 144), 1u);
    // The terminator sits at header length − 1 = 160, and the end-of-file byte follows at 161 in a
    // table with no records.
    EXPECT_EQ(f.substr(160), "\x0D\x1A");
}

TEST_F(TableTest, LongCharacterFieldsStoreTheirLengthInTwoBytes) {
    const FieldInfo fields[] = {{"TEXT", 'C', 300, 0, 0}, {}};
    std::string f;
    ASSERT_NO_FATAL_FAILURE(CreateWithFieldLength("LONG", fields, "TEXT", 300u, f));
    // 300 is 0x012C. Its low byte goes in the length slot at 48 and its high byte in the decimals
    // slot at 49.
    EXPECT_EQ(Byte(f, 48), 0x2Cu);
    EXPECT_EQ(Byte(f, 49), 0x01u);
    // 1 + 300: the two-byte length also counts in full toward the record length.
    EXPECT_EQ(Word(f, 10), 301u);
}

TEST_F(TableTest, TypeBUsesOneLengthForDescriptorAndRecord) {
    const FieldInfo fields[] = {{"ID", 'C', 4, 0, 0}, {"BIN", 'B', 6, 0, 0}, {}};
    std::string f;
    ASSERT_NO_FATAL_FAILURE(CreateWithFieldLength("BIN", fields, "BIN", 6u, f));
    // A table with a B field gets a different version byte from the 0x03 of FOUR.
    EXPECT_EQ(Byte(f, 0), 0x8Bu);
    EXPECT_EQ(Byte(f, 80), 6u);
    // 1 + 4 + 6 = 11. The reopen below only succeeds if this sum matches the descriptors.
    EXPECT_EQ(Word(f, 10), 11u);
    // It reopens: the record length agrees with the descriptors.
    TableHandle* t = tableOpen(&ctx, Path("BIN"));
    ASSERT_NE(t, nullptr);
    tableClose(t);
}

TEST_F(TableTest, AppendWritesTheRecordAndTheEndOfFileByte) {
    TableHandle* t = CreateFour();
    AppendName(t, "Meier");
    EXPECT_EQ(tableRecNo(t), 1);
    EXPECT_EQ(tableRecCount(t), 1);
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    // 161 header bytes, one 40-byte record and the moved 0x1A.
    ASSERT_EQ(f.size(), 161u + 40 + 1);
    EXPECT_EQ(Dword(f, 4), 1u);
    // 26 bytes: the blank deletion flag, "Meier" padded to NAME's 20 characters, and the first 5
    // blanks of BETRAG.
    EXPECT_EQ(f.substr(161, 26), " Meier                    ");
    // The end-of-file byte now follows the record, at 161 + 40.
    EXPECT_EQ(Byte(f, 201), 0x1Au);
}

TEST_F(TableTest, RewritingARecordLeavesTheNextRecordAlone) {
    TableHandle* t = CreateFour();
    AppendName(t, "Eins");
    AppendName(t, "Zwei");
    AppendName(t, "Drei");
    ASSERT_EQ(tableGo(t, 1), 0);
    // The change is only made in the record buffer. Moving to record 2 must write record 1 back,
    // and that write must stay within its 40 bytes.
    fieldAssign(tableField(t, "NAME"), "Neu");
    ASSERT_EQ(tableGo(t, 2), 0);
    EXPECT_EQ(tableDeleted(t), 0);
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    // Offset 201 is record 2's deletion flag, which an overlong write of record 1 would have
    // overwritten.
    EXPECT_EQ(f[161 + 40], ' ');
    EXPECT_EQ(f.size(), 161u + 3 * 40 + 1);
    t = tableOpen(&ctx, Path("FOUR"));
    // No record is deleted, so a pack over these records must keep all three.
    ASSERT_EQ(tablePack(t), 0);
    EXPECT_EQ(tableRecCount(t), 3);
    tableClose(t);
}

TEST_F(TableTest, ReadingFieldsBackAfterReopen) {
    TableHandle* t = CreateFour();
    ASSERT_EQ(tableAppendStart(t, false), 0);
    tableBlank(t);
    fieldAssign(tableField(t, "NAME"), "Müller");
    // The value is stored in N(10,2), rounded to two decimals and right-aligned in 10 characters,
    // as the string read back shows.
    fieldAssignDouble(tableField(t, "BETRAG"), -12.345);
    fieldAssign(tableField(t, "DATUM"), "20080828");
    fieldAssign(tableField(t, "OK"), "T");
    ASSERT_EQ(tableAppend(t), 0);
    tableClose(t);
    // Opening with a lower-case name and extension still yields the alias FOUR: upper case and
    // without the extension.
    t = tableOpen(&ctx, Path("four.dbf"));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(tableAlias(t), "FOUR");
    EXPECT_EQ(tableNumFields(t), 4);
    ASSERT_EQ(tableTop(t), 0);
    EXPECT_STREQ(fieldStr(tableField(t, "NAME")), "Müller              ");
    EXPECT_STREQ(fieldStr(tableField(t, "BETRAG")), "    -12.35");
    EXPECT_DOUBLE_EQ(fieldDouble(tableField(t, "BETRAG")), -12.35);
    EXPECT_EQ(fieldLong(tableField(t, "DATUM")), 2454707);
    EXPECT_STREQ(fieldStr(tableField(t, "OK")), "T");
    tableClose(t);
}

TEST_F(TableTest, MovingThroughRecords) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B", "C"}) AppendName(t, n);
    ASSERT_EQ(tableTop(t), 0);
    // Skipping back from the first record returns 4, leaves the handle on record 1 and sets bof.
    ExpectMove(t, tableSkip(t, -1), 4, 1);
    EXPECT_EQ(tableBof(t), 1);
    ASSERT_EQ(tableBottom(t), 0);
    EXPECT_EQ(tableRecNo(t), 3);
    // Skipping past the last record returns 3 and leaves the record number one past the count: 3 +
    // 1 = 4.
    ExpectMove(t, tableSkip(t, 1), 3, 4);
    EXPECT_EQ(tableEof(t), 1);
    // From the end-of-file position, two steps back land on record 2 with a return code of 0.
    ExpectMove(t, tableSkip(t, -2), 0, 2);
    ExpectMove(t, tableGoBof(t), 4, 1);
    EXPECT_EQ(tableGoEof(t), 3);
    // With errGo off, a go to a record that does not exist returns 5 quietly, sets the record
    // number to -1 and blanks the 40-byte buffer.
    ctx.errGo = 0;
    ExpectMove(t, tableGo(t, 0), 5, -1);
    EXPECT_EQ(std::string(tableRecord(t)), std::string(40, ' '));
    // Negative numbers and numbers past the count, here 4 with three records, are refused the same
    // way.
    EXPECT_EQ(tableGo(t, -3), 5);
    EXPECT_EQ(tableGo(t, 4), 5);
    ctx.errGo = 1;
    // With errGo on, the same kind of go returns -70 and records it as an ordinary error, not a
    // fatal one, so errorCode must be cleared before the close.
    EXPECT_EQ(tableGo(t, 9), -70);
    EXPECT_TRUE(fatal.empty());
    ctx.errorCode = 0;
    tableClose(t);
}

TEST_F(TableTest, SkipWithoutARecordIsAnError) {
    TableHandle* t = CreateFour();
    ctx.errSkip = 0;
    // A new table has no current record, so any skip is refused with -910, whether or not a box is
    // shown.
    EXPECT_EQ(tableSkip(t, 1), -910);
    EXPECT_TRUE(Shown().empty());
    ctx.errSkip = 1;
    EXPECT_EQ(tableSkip(t, 1), -910);
    EXPECT_NE(Shown().back().text.find("skip() muß von gültiger Satznummer erfolgen"), std::string::npos);
    ctx.errorCode = 0;
    tableClose(t);
}

TEST_F(TableTest, EmptyTableTopIsEndOfFileAndBeginning) {
    TableHandle* t = CreateFour();
    // On an empty table, top returns 3 and sets both eof and bof.
    EXPECT_EQ(tableTop(t), 3);
    EXPECT_EQ(tableEof(t), 1);
    EXPECT_EQ(tableBof(t), 1);
    tableClose(t);
}

TEST_F(TableTest, PackingDropsDeletedRecords) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B", "C", "D"}) AppendName(t, n);
    tableGo(t, 2);
    // Delete only marks the record. The count stays 4 until the pack.
    tableDelete(t);
    tableGo(t, 4);
    tableDelete(t);
    EXPECT_EQ(tableDeleted(t), 1);
    ASSERT_EQ(tablePack(t), 0);
    EXPECT_EQ(tableRecCount(t), 2);
    // After a pack the handle has no current record.
    EXPECT_EQ(tableRecNo(t), -1);
    tableGo(t, 2);
    // Records 1 and 3 (A and C) survive, so the old record 3 is now record 2.
    EXPECT_EQ(std::string(fieldStr(tableField(t, "NAME"))).substr(0, 1), "C");
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    EXPECT_EQ(f.size(), 161u + 80 + 1);
    EXPECT_EQ(Dword(f, 4), 2u);
    EXPECT_EQ(Byte(f, f.size() - 1), 0x1Au);
}

TEST_F(TableTest, PackingWithSmallBuffersGivesTheSameFile) {
    // The same pack is run with three buffer sizes. 100 bytes hold only two 40-byte records, so
    // the pack must move the data in many small steps.
    for (int size : {32768, 2048, 100}) {
        ctx.packBufferSize = size;
        TableHandle* t = CreateFour("P" + std::to_string(size));
        for (int i = 0; i < 120; ++i) AppendName(t, std::to_string(i).c_str());
        // Records 1, 4, …, 118 are deleted: 40 deletions, leaving 80.
        for (long r = 1; r <= 120; r += 3) {
            tableGo(t, r);
            tableDelete(t);
        }
        ASSERT_EQ(tablePack(t), 0);
        EXPECT_EQ(tableRecCount(t), 80);
        tableClose(t);
    }
    std::string a = Read("P32768.DBF"), b = Read("P2048.DBF"), c = Read("P100.DBF");
    EXPECT_EQ(a.size(), 161u + 80 * 40 + 1);
    // The files are compared from offset 32 on, covering descriptors, records and the end-of-file
    // byte. The first 32 header bytes are left out of the comparison.
    EXPECT_EQ(a.substr(32), b.substr(32));
    EXPECT_EQ(a.substr(32), c.substr(32));
    // Record 1 held "0" and was deleted, so the first record kept is "1": flag, digit, then
    // padding.
    EXPECT_EQ(a.substr(161, 3), " 1 ");
}

TEST_F(TableTest, PackingEverythingLeavesHeaderAndEndOfFile) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B"}) AppendName(t, n);
    for (long i = 1; i <= 2; ++i) {
        tableGo(t, i);
        tableDelete(t);
    }
    ASSERT_EQ(tablePack(t), 0);
    // A pack that removes every record leaves the handle at both bof and eof.
    EXPECT_EQ(tableBof(t), 1);
    EXPECT_EQ(tableEof(t), 1);
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    // Only the 161 header bytes and the end-of-file byte remain.
    EXPECT_EQ(f.size(), 162u);
    EXPECT_EQ(Byte(f, 161), 0x1Au);
}

TEST_F(TableTest, CreateRefusesBadDefinitions) {
    const FieldInfo badType[] = {{"X", 'Q', 3, 0, 0}, {}};
    // Each refused create returns nullptr and leaves its code in errorCode, which is cleared
    // before the next case.
    EXPECT_EQ(tableCreate(&ctx, Path("BAD"), badType), nullptr);
    EXPECT_EQ(ctx.errorCode, -200);
    ctx.errorCode = 0;
    // 1 + 65000 + 1000 = 66001, which is more than the two-byte record length at offset 10 can
    // hold.
    const FieldInfo tooLong[] = {{"A", 'C', 65000, 0, 0}, {"B", 'C', 1000, 0, 0}, {}};
    EXPECT_EQ(tableCreate(&ctx, Path("BAD"), tooLong), nullptr);
    EXPECT_EQ(ctx.errorCode, -230);
    ctx.errorCode = 0;
    const FieldInfo none[] = {{}};
    EXPECT_EQ(tableCreate(&ctx, Path("BAD"), none), nullptr);
    EXPECT_EQ(ctx.errorCode, -200);
    ctx.errorCode = 0;
    std::vector<FieldInfo> many;
    std::vector<std::string> names;
    // All names are built before any c_str is taken. Growing the vector later could move the
    // strings and leave the FieldInfo pointers dangling.
    for (int i = 0; i < 2047; ++i) names.push_back("F" + std::to_string(i));
    for (auto& n : names) many.push_back({n.c_str(), 'L', 1, 0, 0});
    many.push_back({});
    // 2047 descriptors would take 32 + 2047 × 32 + 1 = 65537 header bytes, one more than the word
    // at offset 8 holds.
    EXPECT_EQ(tableCreate(&ctx, Path("BAD"), many.data()), nullptr);
    EXPECT_EQ(ctx.errorCode, -20);
    EXPECT_NE(Shown().back().text.find("zu viele Felder"), std::string::npos);
    ctx.errorCode = 0;
    // None of the refused creates leaves a file behind.
    EXPECT_FALSE(FileExists(Path("BAD.DBF")));
    TableHandle* t = CreateFour();
    ctx.errorCode = 0;
    EXPECT_EQ(CreateFour(), nullptr); // open in the context
    // The refusal of a name already open in the context uses the same code as the too-many-fields
    // case.
    EXPECT_EQ(ctx.errorCode, -20);
    ctx.errorCode = 0;
    tableClose(t);
    EXPECT_EQ(CreateFour(), nullptr); // exists, overwrite safety on
    ctx.errorCode = 0;
}

TEST_F(TableTest, OverlongNamesAreRefusedWithACode) {
    ctx.errOff = 1;
    // Absolute names around the limit, and a short relative one that the
    // current directory makes too long.
    std::string deep = dir + "/" + std::string(1100, 'd');
    // The first name is exactly 1023 characters long: dir, "/" and 1023 − dir.size() − 1 letters.
    const std::string names[] = {dir + "/" + std::string(1023 - dir.size() - 1, 'a'), deep,
                                 std::string(5000, 'x'), std::string(1019, 'r')};
    for (const std::string& name : names) {
        ctx.errorCode = 0;
        // Streaming the length into the assertion tells the cases apart when one fails.
        EXPECT_EQ(tableOpen(&ctx, name), nullptr) << name.size();
        EXPECT_EQ(ctx.errorCode, -1420) << name.size();
        ctx.errorCode = 0;
        const FieldInfo fields[] = {{"NAME", 'C', 20, 0, 0}, {}};
        EXPECT_EQ(tableCreate(&ctx, name, fields), nullptr) << name.size();
        EXPECT_EQ(ctx.errorCode, -1420) << name.size();
    }
    ctx.errorCode = 0;
    // The log open applies the same name limit and code. With errOff set, nothing here may become
    // fatal.
    EXPECT_EQ(engineLogOpen(&ctx, std::string(1500, 'l').c_str(), "ICH"), -1420);
    EXPECT_TRUE(fatal.empty());
    // The context works on once the code is cleared.
    ctx.errorCode = 0;
    // The error code set by the long names leaves the context unharmed: a normal create and close
    // still work.
    TableHandle* t = CreateFour();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableClose(t), 0);
}

TEST_F(TableTest, MemoFieldsWithoutAMemoFileAreRefusedNotFatal) {
    ASSERT_NO_FATAL_FAILURE(CreateWithMemo("NOMEMO"));
    // A header that names no memo file.
    std::string f = Read("NOMEMO.DBF");
    // Setting the version byte to the 0x03 of a plain table (as in the layout test) keeps the memo
    // field but drops the memo file from the header.
    f[0] = 0x03;
    Write("NOMEMO.DBF", f);
    ctx.errOff = 1;
    TableHandle* t = tableOpen(&ctx, Path("NOMEMO"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableAppendStart(t, false), 0);
    fieldAssign(tableField(t, "NAME"), "A");
    fieldMemoAssignN(tableField(t, "TEXT"), "Text", 4);
    // The memo write fails with -1110, and the record is not appended, as the count of 0 shows.
    EXPECT_EQ(tableAppend(t), -1110);
    ctx.errorCode = 0;
    EXPECT_EQ(tableRecCount(t), 0);
    tableClose(t);
    EXPECT_TRUE(fatal.empty());
}

// A memo file refused at the open is closed again: the next open, alone,
// meets the same damage instead of a file still held.
TEST_F(TableTest, AnOpenThatRefusesItsMemoFileLeavesNoFileOpen) {
    ASSERT_NO_FATAL_FAILURE(CreateWithMemo("BADMEMO"));
    std::string m = Read("BADMEMO.DBT");
    m[20] = m[21] = 0; // no block size
    Write("BADMEMO.DBT", m);
    ctx.errOff = 1;
    // Mode 0 runs first and mode 2 second. The second open meets the same damage and code only if
    // the first released both files.
    for (int mode : {0, 2}) {
        ctx.accessMode = mode;
        EXPECT_EQ(tableOpen(&ctx, Path("BADMEMO")), nullptr);
        EXPECT_EQ(ctx.errorCode, -1110) << "mode " << mode;
        ctx.errorCode = 0;
    }
    ctx.accessMode = 0;
    EXPECT_TRUE(fatal.empty());
}

TEST_F(TableTest, SingleOpenRefusesASecondOpenInTheContext) {
    TableHandle* t = CreateFour();
    // With singleOpen on by default, a second open of a table already open in the context is
    // refused with -69.
    EXPECT_EQ(tableOpen(&ctx, Path("FOUR")), nullptr);
    EXPECT_EQ(ctx.errorCode, -69);
    ctx.errorCode = 0;
    ctx.singleOpen = 0;
    TableHandle* u = tableOpen(&ctx, Path("FOUR"));
    ASSERT_NE(u, nullptr);
    // With singleOpen off, both handles share one data file object.
    EXPECT_EQ(u->file, t->file);
    // Looking up the alias returns the first handle opened.
    EXPECT_EQ(engineTable(&ctx, "FOUR"), t);
    tableClose(u);
    tableClose(t);
    // Once both handles are closed, the context holds no data file.
    EXPECT_TRUE(ctx.dataFiles.empty());
}

// A path with letters beyond ASCII stands in the box as the user named it:
// the file system's UTF-8 converted once, to the box's code page.
TEST_F(TableTest, ThePathOfADamagedFileIsShownOnceConverted) {
    ASSERT_TRUE(MakeDirs(Path("J\xC3\xBCrgen")));
    std::string bytes = OneRecordFile();
    // The zeroed record length makes the open fail and show its box with the path.
    bytes[10] = bytes[11] = 0;
    Write("J\xC3\xBCrgen/FOUR.DBF", bytes);
    EXPECT_EQ(tableOpen(&ctx, Path("J\xC3\xBCrgen/FOUR")), nullptr);
    // Exactly one box is shown, and it carries the converted path.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].text.find("/J\xFCrgen/FOUR.DBF"), std::string::npos) << Shown()[0].text;
    // No UTF-8 lead byte may remain in the shown text, which proves the conversion ran once and
    // was not left out.
    EXPECT_EQ(Shown()[0].text.find("\xC3"), std::string::npos);
}

TEST_F(TableTest, CorruptHeadersGiveMinus200) {
    std::string good = OneRecordFile();
    ctx.errOff = 1;
    // Writes the damaged bytes, tries an open, closes any handle it gets, and returns the error
    // code or 0 on success.
    auto tryOpen = [&](std::string bytes) {
        Write("FOUR.DBF", bytes);
        ctx.errorCode = 0;
        TableHandle* h = tableOpen(&ctx, Path("FOUR"));
        if (h) tableClose(h);
        return h == nullptr ? ctx.errorCode : 0;
    };
    std::string s = good;
    s[10] = s[11] = 0; // record length 0
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    // The count is raised to 9 while the file holds only one record after the header.
    s[4] = 9; // more records than the file holds
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    // Byte 7 is the top byte of the little-endian count, so 0x80 makes it negative when read as a
    // signed 32-bit value.
    s[7] = char(0x80); // a negative count
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    s[8] = 32, s[9] = 0; // header length not over 32
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    // 0x7FF0 = 32752 header bytes, far more than the file holds.
    s[8] = char(0xF0), s[9] = 0x7F; // descriptors longer than the file
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    // Byte 43 is the first field's type.
    s[43] = 'Q';
    EXPECT_EQ(tryOpen(s), -200);
    s = good;
    // Without its 0x0D the descriptor list still ends where the header length says, so the open
    // succeeds.
    s[160] = 'X'; // no end of the list: the header still bounds it
    EXPECT_EQ(tryOpen(s), 0);
    EXPECT_EQ(tryOpen(good), 0);
    EXPECT_TRUE(fatal.empty());
}

// A table the engine refuses is left as it lies, so that mending the one
// damaged byte gives the table back: nothing is taken into the count before
// the whole header is accepted.
TEST_F(TableTest, ARefusedTableIsNotWritten) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B", "C", "D", "E"}) AppendName(t, n);
    tableClose(t);
    const std::string four = Read("FOUR.DBF");
    ASSERT_NO_FATAL_FAILURE(CreateWithMemo("NOTES"));
    const std::string notes = Read("NOTES.DBF");
    // One kind of damage: a label for the trace, the table's base name, its good bytes, the change
    // to make and the code the open must give.
    struct Damage {
        const char* what;
        std::string table;
        const std::string* good;
        std::function<void(std::string&)> apply;
        int code;
    };
    // Records are 40 bytes for FOUR and 1 + 10 + 10 = 21 for NOTES. A header length of 33 is below
    // the 161 and 97 bytes their descriptors need.
    const Damage damages[] = {
        {"record length halved", "FOUR", &four, [](std::string& s) { s[10] = char(Byte(s, 10) / 2); }, -200},
        {"header length 33", "FOUR", &four, [](std::string& s) { s[8] = 33, s[9] = 0; }, -200},
        {"header length 33, memo table", "NOTES", &notes, [](std::string& s) { s[8] = 33, s[9] = 0; }, -200},
        {"unknown field type", "FOUR", &four, [](std::string& s) { s[43] = 'Q', s[4] = 3; }, -200},
        {"memo file gone", "NOTES", &notes, [this](std::string& s) {
             // The memo file is removed while the data file stays.
             RemoveFile(Path("NOTES.DBT"));
             s[4] = 0;
             // The count is 0, but three 21-byte NOTES records follow it. An open that took them
             // into the count would change the file before failing on the missing memo.
             s += std::string(3 * 21, ' ');
         }, -64},
    };
    ctx.errOff = 1;
    for (const Damage& d : damages)
        for (int mode : {0, 2}) {
            // Each damage is tried in modes 0 and 2, and the trace names the pair in any failure.
            SCOPED_TRACE(std::string(d.what) + ", mode " + std::to_string(mode));
            std::string bytes = *d.good;
            d.apply(bytes);
            Write(d.table + ".DBF", bytes);
            ctx.accessMode = mode;
            EXPECT_EQ(tableOpen(&ctx, Path(d.table)), nullptr);
            EXPECT_EQ(ctx.errorCode, d.code);
            ctx.errorCode = 0;
            ctx.accessMode = 0;
            // The file must be byte-identical after the refusal, so no recovered count or other
            // header write happened.
            EXPECT_EQ(Read(d.table + ".DBF"), bytes);
        }
    // Mended, the table is whole.
    Write("FOUR.DBF", four);
    // Restoring the good bytes alone makes the table open again with all five records.
    t = tableOpen(&ctx, Path("FOUR"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableRecCount(t), 5);
    tableClose(t);
    EXPECT_TRUE(fatal.empty());
}

// A context engineInit never started has no defaults and none of the calls
// into the index layer: every entry point answers -970 instead of going on
// (a table opened on it crashed at its first append), shows nothing and ends
// nothing.
TEST_F(TableTest, EveryEntryPointRefusesAContextNotStarted) {
    ASSERT_NO_FATAL_FAILURE(CreateWithMemo("NOTES"));
    const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {}};
    // This context was never passed to engineInit.
    EngineContext cold;
    EngineFile file;
    // Each entry point is wrapped to return an int. Calls that return a handle map success to 0
    // and failure to the context's errorCode.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"tableOpen", [&] { return tableOpen(&cold, Path("NOTES")) ? 0 : cold.errorCode; }},
        {"tableCreate", [&] { return tableCreate(&cold, Path("NEW"), fields) ? 0 : cold.errorCode; }},
        {"fileOpen", [&] { return fileOpen(&file, &cold, Path("NOTES.DBF")); }},
        {"fileCreate", [&] { return fileCreate(&file, &cold, Path("NEW.DBF")); }},
        {"engineLogOpen", [&] { return engineLogOpen(&cold, nullptr, nullptr); }},
        {"engineTranStart", [&] { return engineTranStart(&cold); }},
        {"engineTranCommit", [&] { return engineTranCommit(&cold, true); }},
        {"engineTranRollback", [&] { return engineTranRollback(&cold); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        cold.errorCode = 0;
        // Both the return value and errorCode must be -970 for every call.
        EXPECT_EQ(call(), -970);
        EXPECT_EQ(cold.errorCode, -970);
    }
    // Nothing was opened, created or shown, and no fatal error was raised.
    EXPECT_TRUE(cold.tables.empty());
    EXPECT_FALSE(FileExists(Path("NEW.DBF")));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(fatal.empty());
    // Started, the same context works.
    ASSERT_EQ(engineInit(&cold), 0);
    TableHandle* t = tableOpen(&cold, Path("NOTES"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableAppendBlank(t), 0);
    // engineInitUndo also closes t, so the test does not close it.
    EXPECT_EQ(engineInitUndo(&cold), 0);
}

// A table whose data file is gone but whose memo or index file is left: the
// create under the safety names that file once, with what to do, and writes
// nothing; without the safety the files are replaced.
TEST_F(TableTest, ACreateOverAFileLeftByAMissingTableNamesIt) {
    const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {"TEXT", 'M', 10, 0, 0}, {}};
    // The tag makes the create write an .MDX file beside the .DBT.
    const TagInfo tags[] = {{"NAME", "NAME", nullptr, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, Path("NOTES"), fields, tags);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableClose(t), 0);
    const std::string memo = Read("NOTES.DBT"), index = Read("NOTES.MDX");
    ASSERT_TRUE(RemoveFile(Path("NOTES.DBF")));
    // In the first pass both the .DBT and the .MDX are left, and the box must name the .DBT. In
    // the second pass the .DBT is removed first, so only the .MDX is left.
    for (const char* left : {"NOTES.DBT", "NOTES.MDX"}) {
        SCOPED_TRACE(left);
        const bool memoLeft = std::string(left) == "NOTES.DBT";
        if (!memoLeft) {
            ASSERT_TRUE(RemoveFile(Path("NOTES.DBT")));
        }
        // Clearing the shown boxes lets each pass count its own box.
        messages.service.shown.clear();
        EXPECT_EQ(tableCreate(&ctx, Path("NOTES"), fields, tags), nullptr);
        // With the safety on, the create is refused with -20 and shows one box naming the leftover
        // file and carrying the resource text.
        EXPECT_EQ(ctx.errorCode, -20);
        ctx.errorCode = 0;
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].text.find(left), std::string::npos) << Shown()[0].text;
        EXPECT_NE(Shown()[0].text.find(EngineText(IDS_RESTDATEI_FEHLENDER_TABELLE)), std::string::npos);
        EXPECT_FALSE(FileExists(Path("NOTES.DBF")));
        // The leftover files keep their exact bytes, and no data file is made.
        EXPECT_EQ(Read("NOTES.MDX"), index);
        if (memoLeft) {
            EXPECT_EQ(Read("NOTES.DBT"), memo);
        }
        // Quietly: 60 and no box.
        ctx.errCreate = 0;
        // With errCreate off, the same refusal returns the positive code 60 and adds no box, so
        // the count stays 1.
        EXPECT_EQ(tableCreate(&ctx, Path("NOTES"), fields, tags), nullptr);
        EXPECT_EQ(ctx.errorCode, 60);
        ctx.errorCode = 0;
        ctx.errCreate = 1;
        EXPECT_EQ(Shown().size(), 1u);
    }
    // The memo file is put back so that both leftovers are present for the overwrite.
    Write("NOTES.DBT", memo);
    // The safety is switched back on right after the create, before any assertion can end the
    // test.
    ctx.safety = 0;
    t = tableCreate(&ctx, Path("NOTES"), fields, tags);
    ctx.safety = 1;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableAppendStart(t, false), 0);
    ASSERT_EQ(fieldAssign(tableField(t, "NAME"), "A"), 0);
    // The replaced memo file must take a new memo.
    ASSERT_EQ(fieldMemoAssignN(tableField(t, "TEXT"), "Text", 4), 0);
    ASSERT_EQ(tableAppend(t), 0);
    EXPECT_EQ(tableClose(t), 0);
    // The replacing create and its use add no box to the one from the last pass.
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(TableTest, FieldLookup) {
    TableHandle* t = CreateFour();
    // The lookup ignores case and trailing blanks. Field numbers start at 1.
    EXPECT_EQ(tableFieldNumber(t, "name "), 1);
    EXPECT_EQ(tableFieldNumber(t, "Betrag"), 2);
    EXPECT_EQ(fieldNumber(tableFieldJ(t, 4)), 4);
    ctx.errFieldName = 0;
    // With errFieldName off, an unknown name gives nullptr quietly. With it on, the lookup returns
    // -210 and shows a box naming the field.
    EXPECT_EQ(tableField(t, "NOPE"), nullptr);
    EXPECT_TRUE(Shown().empty());
    ctx.errFieldName = 1;
    EXPECT_EQ(tableFieldNumber(t, "NOPE"), -210);
    EXPECT_NE(Shown().back().text.find("NOPE"), std::string::npos);
    ctx.errorCode = 0;
    tableClose(t);
}

TEST_F(TableTest, TagPathsAnswerNoTag) {
    TableHandle* t = CreateFour();
    // A seek with no tag selected returns 80.
    EXPECT_EQ(tableSeek(t, "A"), 80);
    ctx.errTagName = 0;
    // With errTagName off, asking for a tag the table lacks gives nullptr.
    EXPECT_EQ(tableTag(t, "NAME"), nullptr);
    tableClose(t);
}

TEST_F(TableTest, ChangedFlagAndLockEnforce) {
    TableHandle* t = CreateFour();
    AppendName(t, "A");
    // -1 only reads the flag. Any other value sets it and returns the old value: 1 returns 0, then
    // 0 returns 1.
    EXPECT_EQ(tableChanged(t, -1), 0);
    EXPECT_EQ(tableChanged(t, 1), 0);
    EXPECT_EQ(tableChanged(t, 0), 1);
    // Unlocking first makes the delete below run without a lock.
    tableUnlock(t);
    ctx.lockEnforce = 1;
    ASSERT_EQ(tableGo(t, 1), 0);
    // With lockEnforce on, a delete without a lock is refused with -50.
    EXPECT_EQ(tableDelete(t), -50);
    ctx.errorCode = 0;
    // After record 1 is locked, the same delete succeeds.
    ASSERT_EQ(tableLock(t, 1), 0);
    EXPECT_EQ(tableDelete(t), 0);
    tableClose(t);
}

TEST_F(TableTest, AccessModeOneWritesTheHeaderAtClose) {
    TableHandle* t = CreateFour();
    tableClose(t);
    ctx.accessMode = 1;
    t = tableOpen(&ctx, Path("FOUR"));
    ASSERT_NE(t, nullptr);
    AppendName(t, "A");
    AppendName(t, "B");
    // In access mode 1 the two appends leave the count on disk at 0.
    EXPECT_EQ(Dword(Read("FOUR.DBF"), 4), 0u);
    // A flush brings the count up to date, as in shared use.
    ASSERT_EQ(tableFlush(t), 0);
    EXPECT_EQ(Dword(Read("FOUR.DBF"), 4), 2u);
    AppendName(t, "C");
    tableClose(t);
    // Closing writes the final count.
    EXPECT_EQ(Dword(Read("FOUR.DBF"), 4), 3u);
}

// An exclusive writer killed before it wrote its count: the next open, in
// either mode, keeps every record it acknowledged, and an append goes behind
// them.
TEST_F(TableTest, AnExclusiveWriterKilledLosesNoAcknowledgedAppend) {
    // Mode 1 runs first, then mode 0. Each pass starts over from a new FOUR.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        // The old file is removed so that CreateFour is not refused by the overwrite safety.
        std::remove(Path("FOUR.DBF").c_str());
        TableHandle* t = CreateFour();
        ASSERT_NE(t, nullptr);
        tableClose(t);
        // The context writes to this heap log until it is detached after the checks.
        auto* log = new EngineFile;
        ASSERT_EQ(fileCreate(log, &ctx, Path("ERR.LOG")), 0);
        ctx.errorLog = log;
        // The child appends in mode 1, calling progress after each acknowledged append, and is
        // killed. The recovered count of 25 shows which appends were acknowledged.
        test::KilledWriter w = test::RunKilledWriter(25, true, [&](const test::Progress& progress) {
            // The child uses its own context.
            EngineContext c;
            engineInit(&c);
            c.accessMode = 1;
            TableHandle* x = tableOpen(&c, Path("FOUR"));
            // _exit ends the child with a distinct code without running exit handlers inherited
            // from the test process.
            if (!x) ::_exit(2);
            for (int i = 0;; ++i) {
                tableAppendStart(x, false);
                tableBlank(x);
                fieldAssign(tableField(x, "NAME"), ("N" + std::to_string(i)).c_str());
                if (tableAppend(x) != 0) ::_exit(3);
                progress();
            }
        });
        ASSERT_TRUE(w.killed());
        // The killed writer never wrote its count.
        EXPECT_EQ(Dword(Read("FOUR.DBF"), 4), 0u);
        ctx.accessMode = mode;
        t = tableOpen(&ctx, Path("FOUR"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(tableRecCount(t), 25);
        // The open itself writes the recovered count, before any append.
        EXPECT_EQ(Dword(Read("FOUR.DBF"), 4), 25u);
        AppendName(t, "X");
        tableClose(t);
        ctx.accessMode = 0;
        std::string f = Read("FOUR.DBF");
        // 25 recovered records plus the one appended.
        ASSERT_EQ(f.size(), 161u + 26 * 40 + 1);
        EXPECT_EQ(Dword(f, 4), 26u);
        for (int i = 0; i < 26; ++i) {
            std::string name = i < 25 ? "N" + std::to_string(i) : "X";
            // Each record has a blank deletion flag, then its name followed by padding.
            EXPECT_EQ(f[161 + size_t(i) * 40], ' ') << i;
            EXPECT_EQ(f.substr(162 + size_t(i) * 40, name.size() + 1), name + " ") << i;
        }
        EXPECT_EQ(Byte(f, f.size() - 1), 0x1Au);
        // The recovery is logged with the file's name.
        EXPECT_NE(Read("ERR.LOG").find("FOUR.DBF"), std::string::npos);
        // The log is detached from the context before it is closed and freed.
        ctx.errorLog = nullptr;
        fileClose(log);
        delete log;
        std::remove(Path("ERR.LOG").c_str());
    }
}

// While another user appends, a shared open leaves records past the count
// alone; the next append takes them into the count and writes behind them.
TEST_F(TableTest, AnAppendNeverWritesOverRecordsPastTheCount) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B", "C"}) AppendName(t, n);
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    // The count is set to 1 while records B and C stay in the file.
    f[4] = 1; // a writer died before it wrote the count of B and C
    Write("FOUR.DBF", f);
    EngineFile appender;
    // A raw EngineFile in the same context holds the append lock, standing for another user who is
    // appending.
    ASSERT_EQ(fileOpen(&appender, &ctx, Path("FOUR.DBF")), 0);
    ASSERT_EQ(fileLock(&appender, kLockAppend, 1), 0);
    t = tableOpen(&ctx, Path("FOUR"));
    ASSERT_NE(t, nullptr);
    // While that lock is held, the open keeps the count at 1 and does not touch B and C.
    EXPECT_EQ(tableRecCount(t), 1);
    ASSERT_EQ(fileClose(&appender), 0);
    AppendName(t, "D");
    // Once the lock is gone, the append takes B and C into the count and writes D as record 4.
    EXPECT_EQ(tableRecNo(t), 4);
    tableClose(t);
    f = Read("FOUR.DBF");
    ASSERT_EQ(f.size(), 161u + 4 * 40 + 1);
    EXPECT_EQ(Dword(f, 4), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f[161 + size_t(i) * 40], ' ') << i;
        EXPECT_EQ(f[162 + size_t(i) * 40], "ABCD"[i]) << i;
    }
}

TEST_F(TableTest, ReadOnlyTablesRefuseEveryWrite) {
    std::string before = OneRecordFile();
    // Read-only is set on the context before the open, so the handle refuses writes.
    ctx.readOnly = 1;
    TableHandle* t = tableOpen(&ctx, Path("FOUR"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tableGo(t, 1), 0);
    // Appends, updates and packs are each refused with -120.
    EXPECT_EQ(tableAppendBlank(t), -120);
    ctx.errorCode = 0;
    ASSERT_EQ(tableGo(t, 1), 0);
    fieldAssign(tableField(t, "NAME"), "B");
    EXPECT_EQ(tableUpdate(t), -120);
    ctx.errorCode = 0;
    // Clearing the changed flag means the refused change to NAME is no longer pending when the
    // pack and the close run.
    tableChanged(t, 0);
    EXPECT_EQ(tablePack(t), -120);
    EXPECT_NE(Shown().back().text.find("Schreibversuch in NurLese-Datei"), std::string::npos);
    ctx.errorCode = 0;
    tableClose(t);
    // Not a byte of the file changed.
    EXPECT_EQ(Read("FOUR.DBF"), before);
}

TEST_F(TableTest, TemporaryTablesVanishOnClose) {
    ::setenv("TEMP", dir.c_str(), 1);
    // TEMP points into the test directory, so the temporary files land where the test can check
    // them.
    ctx.createTemp = 1;
    // Both files take their names from the clock, so the second waits for the next second.
    engineHooks().pump = [](int h) { ::usleep(useconds_t(h) * 10000); };
    const FieldInfo fields[] = {{"A", 'C', 5, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
    // With createTemp on, an empty name lets the engine choose the file names.
    TableHandle* t = tableCreate(&ctx, "", fields);
    ASSERT_NE(t, nullptr);
    // The names are taken from the handle before the close frees it.
    std::string data = t->file->data.name, memo = t->file->memo.file.name;
    EXPECT_TRUE(FileExists(data));
    EXPECT_TRUE(FileExists(memo));
    ASSERT_EQ(tableAppendStart(t, false), 0);
    fieldAssign(tableField(t, "A"), "x");
    fieldMemoAssignN(tableField(t, "M"), "memo", 4);
    ASSERT_EQ(tableAppend(t), 0);
    ASSERT_EQ(tableGo(t, 1), 0);
    // The memo is read back from the temporary memo file.
    EXPECT_STREQ(fieldMemoPtr(tableField(t, "M")), "memo");
    tableClose(t);
    // Closing deletes both temporary files.
    EXPECT_FALSE(FileExists(data));
    EXPECT_FALSE(FileExists(memo));
    ::unsetenv("TEMP");
}

// Appends "ccc", "aaa", "bbb" (each also as memo "M" if asked) and checks
// that tag BYA seeks and starts in key order.
void AppendThreeAndFollowTagBya(TableHandle* t, bool memo) {
    // Record 1 is ccc, record 2 is aaa and record 3 is bbb.
    for (const char* a : {"ccc", "aaa", "bbb"}) {
        ASSERT_EQ(tableAppendStart(t, false), 0);
        fieldAssign(tableField(t, "A"), a);
        if (memo) fieldMemoAssignN(tableField(t, "M"), a, 3);
        ASSERT_EQ(tableAppend(t), 0);
    }
    TagHandle* th = tableTag(t, "BYA");
    ASSERT_NE(th, nullptr);
    // Selecting the tag makes seek and top follow key order instead of record order.
    tableTagSelect(t, th);
    ASSERT_EQ(tableSeek(t, "bbb"), 0);
    // bbb was the third record appended.
    EXPECT_EQ(t->recNo, 3);
    ASSERT_EQ(tableTop(t), 0);
    // In key order, aaa (record 2) comes first.
    EXPECT_EQ(t->recNo, 2);
}

// An unnamed temporary table gets the tags it is created with; a tag list
// that cannot be built fails the create with a code and leaves no file.
TEST_F(TableTest, AnUnnamedTemporaryTableHasItsTagsOrIsNotMade) {
    ::setenv("TEMP", dir.c_str(), 1);
    ctx.createTemp = 1;
    engineHooks().pump = [](int h) { ::usleep(useconds_t(h) * 10000); };
    const FieldInfo fields[] = {{"A", 'C', 5, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
    const TagInfo tags[] = {{"BYA", "A", nullptr, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, "", fields, tags);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ctx.errorCode, 0);
    // The one tag is held in a single index file.
    ASSERT_EQ(t->indexes.size(), 1u);
    const std::string index = t->indexes[0]->state->file.name;
    EXPECT_TRUE(FileExists(index));
    ASSERT_NO_FATAL_FAILURE(AppendThreeAndFollowTagBya(t, false));
    ASSERT_EQ(tableClose(t), 0);
    // The index file goes with the table at close.
    EXPECT_FALSE(FileExists(index));

    // A tag on a field the table lacks cannot be built.
    const TagInfo bad[] = {{"BAD", "NOSUCHFIELD", nullptr, 0, 0}, {}};
    ctx.errOff = 1;
    EXPECT_EQ(tableCreate(&ctx, "", fields, bad), nullptr);
    EXPECT_LT(ctx.errorCode, 0);
    ctx.errorCode = 0;
    // The failed create leaves no data file in the context and no file at all in the TEMP
    // directory.
    EXPECT_TRUE(ctx.dataFiles.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    ::unsetenv("TEMP");
}

// A named table created while temporary create is on gets its index and
// tags like any other, and all three files go when it is closed.
TEST_F(TableTest, ANamedTemporaryTableHasItsTagsAndVanishesOnClose) {
    // createTemp is on but the name is given, so the files go to the named path with their usual
    // extensions.
    ctx.createTemp = 1;
    const FieldInfo fields[] = {{"A", 'C', 5, 0, 0}, {"M", 'M', 10, 0, 0}, {}};
    const TagInfo tags[] = {{"BYA", "A", nullptr, 0, 0}, {}};
    TableHandle* t = tableCreate(&ctx, Path("NAMED"), fields, tags);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(FileExists(Path("NAMED.DBF")));
    EXPECT_TRUE(FileExists(Path("NAMED.DBT")));
    EXPECT_TRUE(FileExists(Path("NAMED.MDX")));
    ASSERT_NO_FATAL_FAILURE(AppendThreeAndFollowTagBya(t, true));
    // After the helper's top, the handle is on record 2, whose memo is aaa.
    EXPECT_STREQ(fieldMemoPtr(tableField(t, "M")), "aaa");
    // The create leaves the createTemp setting on.
    EXPECT_EQ(ctx.createTemp, 1);
    ASSERT_EQ(tableClose(t), 0);
    EXPECT_FALSE(FileExists(Path("NAMED.DBF")));
    EXPECT_FALSE(FileExists(Path("NAMED.DBT")));
    EXPECT_FALSE(FileExists(Path("NAMED.MDX")));
}

// In shared use a read that does not continue a scan goes to the file, and
// so does a read under a lock: another user's change shows there at once.
TEST_F(TableTest, AnotherUsersChangeShowsAtTheNextReadThatIsNoScan) {
    TableHandle* t = CreateFour();
    for (const char* n : {"A", "B", "C", "D", "E"}) AppendName(t, n);
    tableClose(t);
    EngineContext other;
    ASSERT_EQ(engineInit(&other), 0);
    TableHandle* reader = tableOpen(&ctx, Path("FOUR"));
    TableHandle* writer = tableOpen(&other, Path("FOUR"));
    ASSERT_TRUE(reader && writer);
    // Changes one record through the other context under a record lock, so the change reaches the
    // file before the reader looks.
    auto change = [&](long r, const char* name) {
        ASSERT_EQ(tableGo(writer, r), 0);
        ASSERT_EQ(tableLock(writer, r), 0);
        fieldAssign(tableField(writer, "NAME"), name);
        ASSERT_EQ(tableUnlock(writer), 0);
    };
    ASSERT_EQ(tableTop(reader), 0); // a scan starts: the records behind are read with it
    // Records 5 and 3 are changed after the reader's scan began. A go is not a scan step, so it
    // must read them again from the file.
    for (long r : {5L, 3L}) {
        change(r, std::to_string(r).c_str());
        ASSERT_EQ(tableGo(reader, r), 0);
        // Each changed name is the digit of its record number.
        EXPECT_EQ(fieldStr(tableField(reader, "NAME"))[0], char('0' + r)) << "record " << r;
    }
    change(4, "4");
    ASSERT_EQ(tableLock(reader, 4), 0);
    // The skip from 3 to 4 continues the scan, but under the lock it must still read the file.
    ASSERT_EQ(tableSkip(reader, 1), 0);
    EXPECT_EQ(fieldStr(tableField(reader, "NAME"))[0], '4');
    ASSERT_EQ(tableUnlock(reader), 0);
    change(1, "Q");
    // A new top is not a scan step either, so it sees the change to record 1.
    ASSERT_EQ(tableTop(reader), 0);
    EXPECT_EQ(fieldStr(tableField(reader, "NAME"))[0], 'Q');
    tableClose(writer);
    tableClose(reader);
    // The second context is shut down after its table is closed.
    engineInitUndo(&other);
}

// Counts the reads that reach the system.
struct CountingCalls : FileSystemCalls {
    long reads = 0;
    // Only counts the call and then passes it on to the real read.
    ssize_t Pread(int fd, void* buf, size_t len, off_t pos) override {
        ++reads;
        return FileSystemCalls::Pread(fd, buf, len, pos);
    }
};

// A scan reads many records at a time, in shared use too, and the table's
// own writes through another handle still show at once.
TEST_F(TableTest, AScanReadsManyRecordsAtATime) {
    TableHandle* t = CreateFour();
    for (int i = 0; i < 200; ++i) AppendName(t, "A");
    tableClose(t);
    for (int accessMode : {0, 1, 2}) {
        SCOPED_TRACE(accessMode);
        ctx.accessMode = accessMode;
        ctx.singleOpen = 0;
        TableHandle* a = tableOpen(&ctx, Path("FOUR"));
        TableHandle* b = tableOpen(&ctx, Path("FOUR"));
        ASSERT_TRUE(a && b);
        CountingCalls calls;
        // The counter only sees the scan. It is removed before the counted value is used and
        // before the object goes out of scope.
        setFileSystemCalls(&calls);
        long seen = 0;
        for (int rc = tableTop(a); rc == 0; rc = tableSkip(a, 1)) ++seen;
        setFileSystemCalls(nullptr);
        EXPECT_EQ(seen, 200);
        // 200 records in fewer than 20 reads means each read brings in many records.
        EXPECT_LT(calls.reads, 20);
        ASSERT_EQ(tableTop(a), 0);
        ASSERT_EQ(tableGo(b, 2), 0);
        fieldAssign(tableField(b, "NAME"), "Z");
        // The update goes through b, a second handle in the same context.
        ASSERT_EQ(tableUpdate(b), 0);
        ASSERT_EQ(tableSkip(a, 1), 0);
        // a's scan began before the update, yet its next record shows Z at once.
        EXPECT_EQ(fieldStr(tableField(a, "NAME"))[0], 'Z');
        // The name is set back before the next access mode.
        fieldAssign(tableField(b, "NAME"), "A");
        tableClose(b);
        tableClose(a);
    }
}

// Another user's pack at the moment a reader's records are read: it runs
// when the read starts, or after its first half, and may die with its mark
// set after its first move.
struct PackAtRead : FileSystemCalls {
    // Descriptors of the reader's and the packer's data files, set once the tables are open.
    int readerFd = -1, packerFd = -1;
    int64_t records = 0; // where the records start
    // split reads half the bytes before the pack runs. dies makes the packer's second write into
    // the records fail.
    bool split = false, dies = false;
    std::function<void()> pack;
    bool fired = false;
    // Counts the packer's writes into the record area, so that only the second one fails.
    int moves = 0;
    ssize_t Pread(int fd, void* buf, size_t len, off_t pos) override {
        // Only the reader's first read at or past the records triggers the pack. Every other read
        // passes straight through.
        if (fired || fd != readerFd || pos < records) return FileSystemCalls::Pread(fd, buf, len, pos);
        fired = true;
        // Without split the first read is zero bytes long, so the whole pack runs before any
        // record byte is read.
        size_t first = split ? len / 2 : 0;
        ssize_t a = FileSystemCalls::Pread(fd, buf, first, pos);
        pack();
        ssize_t b = FileSystemCalls::Pread(fd, static_cast<char*>(buf) + first, len - first, pos + off_t(first));
        // Either part failing makes the whole read fail. Otherwise the byte counts add up.
        return a < 0 || b < 0 ? -1 : a + b;
    }
    ssize_t Pwrite(int fd, const void* buf, size_t len, off_t pos) override {
        // The second move into the record area fails with ENOSPC after the first has been written,
        // leaving the pack unfinished.
        if (dies && fd == packerFd && pos >= records && ++moves == 2) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystemCalls::Pwrite(fd, buf, len, pos);
    }
};

// The reader never takes records a pack half moved: the header's mark and
// pack number are looked at after the read, and a read a pack came through
// is done again.
TEST_F(TableTest, APackBetweenAReadersCheckAndItsReadNeverReachesIt) {
    struct Case {
        const char* name;
        bool dies;
        std::vector<std::string> seen; // what a scan from the top finds
    };
    // The scan after a finished pack must see the records without the deleted B.
    const std::vector<std::string> packed = {"A", "C", "D", "E", "F", "G", "H", "I", "J"};
    for (const Case& c : {Case{"DIES", true, {}}, Case{"CAMEWENT", false, packed}}) {
        SCOPED_TRACE(c.name);
        TableHandle* t = CreateFour(c.name);
        ASSERT_NE(t, nullptr);
        // Enough records behind the deleted one for the pack to move them in
        // several steps.
        for (char n = 'A'; n <= 'J'; ++n) AppendName(t, std::string(1, n).c_str());
        // In DIES, 60 more records make the data span several 1024-byte pack buffers, so the pack
        // moves more than once.
        for (int i = 0; i < (c.dies ? 60 : 0); ++i) AppendName(t, "X");
        ASSERT_EQ(tableGo(t, 2), 0);
        ASSERT_EQ(tableDelete(t), 0);
        ASSERT_EQ(tableClose(t), 0);
        EngineContext p;
        ASSERT_EQ(engineInit(&p), 0);
        p.errOff = ctx.errOff = 1;
        p.packBufferSize = 1024;
        TableHandle* reader = tableOpen(&ctx, Path(c.name));
        TableHandle* packer = tableOpen(&p, Path(c.name));
        ASSERT_TRUE(reader && packer);
        PackAtRead calls;
        calls.readerFd = reader->file->data.fd;
        calls.packerFd = packer->file->data.fd;
        // The records start at the header length.
        calls.records = reader->file->headerLen;
        calls.split = !c.dies;
        calls.dies = c.dies;
        int packed_rc = 1;
        // Runs the whole pack in the other context inside the reader's read. dies is then cleared
        // so the packer's close can write, and its error is cleared.
        calls.pack = [&] {
            packed_rc = tablePack(packer);
            calls.dies = false;
            p.errorCode = 0;
            tableClose(packer);
        };
        setFileSystemCalls(&calls);
        if (c.dies) {
            // A read that meets an unfinished pack returns e4packUnfinished, and the pack itself
            // reports a failure.
            EXPECT_EQ(tableGo(reader, 7), e4packUnfinished);
            EXPECT_NE(packed_rc, 0);
        } else {
            std::vector<std::string> seen;
            for (int rc = tableTop(reader); rc == 0; rc = tableSkip(reader, 1)) {
                // No record the scan returns is deleted, and the names match the packed order
                // exactly.
                EXPECT_EQ(tableDeleted(reader), 0) << tableRecNo(reader);
                seen.push_back(std::string(fieldStr(tableField(reader, "NAME")), 1));
            }
            EXPECT_EQ(packed_rc, 0);
            EXPECT_EQ(seen, c.seen);
        }
        setFileSystemCalls(nullptr);
        // fired proves the hook ran, so the pack did land inside a read.
        EXPECT_TRUE(calls.fired);
        ctx.errorCode = 0;
        ctx.errOff = 0;
        tableClose(reader);
        engineInitUndo(&p);
    }
}

TEST_F(TableTest, HeaderWritesKeepTheDateReadAtOpen) {
    TableHandle* t = CreateFour();
    tableClose(t);
    std::string f = Read("FOUR.DBF");
    // Bytes 1–3 hold the date that an open reads. They are set to values the engine would not
    // write.
    f[1] = 99, f[2] = 1, f[3] = 2;
    Write("FOUR.DBF", f);
    t = tableOpen(&ctx, Path("FOUR"));
    AppendName(t, "A");
    // Both the append and the pack rewrite the header. They must write back the date read at the
    // open and change only the count.
    ASSERT_EQ(tablePack(t), 0);
    tableClose(t);
    f = Read("FOUR.DBF");
    EXPECT_EQ(Byte(f, 1), 99u);
    EXPECT_EQ(Byte(f, 2), 1u);
    EXPECT_EQ(Byte(f, 3), 2u);
    EXPECT_EQ(Dword(f, 4), 1u);
}

TEST_F(TableTest, ShutdownClosesEveryTableAndWritesItsRecord) {
    TableHandle* t = CreateFour();
    AppendName(t, "A");
    // The change stays pending in the record buffer.
    fieldAssign(tableField(t, "NAME"), "Zuletzt");
    const FieldInfo fields[] = {{"X", 'C', 3, 0, 0}, {}};
    ASSERT_NE(tableCreate(&ctx, Path("ZWEI"), fields), nullptr);
    EXPECT_EQ(ctx.tables.size(), 2u);
    // Shutting down closes both tables and first writes FOUR's pending record.
    EXPECT_EQ(engineInitUndo(&ctx), 0);
    EXPECT_TRUE(ctx.tables.empty());
    EXPECT_TRUE(ctx.dataFiles.empty());
    // The name field of record 1 starts at 161 + 1 = 162.
    EXPECT_EQ(Read("FOUR.DBF").substr(162, 7), "Zuletzt");
    // The context is started again for the fixture's later use.
    ASSERT_EQ(engineInit(&ctx), 0);
}

TEST_F(TableTest, FatalErrorsWriteChangedRecordsFirst) {
    TableHandle* t = CreateFour();
    AppendName(t, "A");
    fieldAssign(tableField(t, "NAME"), "Gerettet");
    // Raising -950 is recorded as fatal, and the pending record is written before that.
    engineError(&ctx, -950, L4tableGo);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(Read("FOUR.DBF").substr(162, 8), "Gerettet");
    ctx.errorCode = 0;
    tableClose(t);
}

} // namespace
} // namespace vx
