// Deleting a record that another user shares: the delete marks the record as
// the file holds it, under the record's lock, and never writes back the
// buffer it read before the other user's write.
#include "dbase/data/Table.h"

#include "dbase/data/Field.h"
#include "testsupport/dbase/EngineTestSupport.h"

namespace vx {
namespace {

class DeleteTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        ASSERT_EQ(engineInit(&other), 0);
        other.lockAttempts = 1;
        const FieldInfo fields[] = {{"NAME", 'C', 10, 0, 0}, {}};
        TableHandle* t = tableCreate(&ctx, Path("SHARED"), fields);
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(tableAppendBlank(t), 0);
        tableClose(t);
        ours = tableOpen(&ctx, Path("SHARED"));
        theirs = tableOpen(&other, Path("SHARED"));
        ASSERT_TRUE(ours && theirs);
        ctx.lockAttempts = 1;
    }
    void TearDown() override {
        if (theirs) tableClose(theirs);
        if (ours) tableClose(ours);
        other.errorCode = 0;
        engineInitUndo(&other);
        test::EngineTest::TearDown();
    }
    // Record n as the file holds it: its deletion flag and NAME.
    std::string InFile(long n) {
        const std::string data = Read("SHARED.DBF");
        const size_t at =
            size_t(ours->file->headerLen) + size_t(n - 1) * size_t(ours->file->recLen);
        return data.substr(at, 1) + data.substr(at + 1, 10);
    }
    void TheyWrite(long n, const char* name) {
        ASSERT_EQ(tableGo(theirs, n), 0);
        ASSERT_EQ(fieldAssign(tableField(theirs, "NAME"), name), 0);
        ASSERT_EQ(tableFlush(theirs), 0);
    }

    EngineContext other;
    TableHandle* ours = nullptr;
    TableHandle* theirs = nullptr;
};

TEST_F(DeleteTest, ADeleteMarksTheRecordAsTheFileHoldsItAndRespectsTheirLock) {
    // We read record 1 while it is blank; they fill it; our delete must not
    // write the blank record back.
    ASSERT_EQ(tableGo(ours, 1), 0);
    TheyWrite(1, "Anton");
    ASSERT_EQ(tableDelete(ours), 0);
    ASSERT_EQ(tableFlush(ours), 0);
    EXPECT_EQ(InFile(1), "*Anton     ");
    // Their record under their lock is not ours to delete: 50, nothing written.
    ASSERT_EQ(tableGo(ours, 2), 0);
    ASSERT_EQ(tableLock(theirs, 2), 0);
    TheyWrite(2, "Berta");
    EXPECT_EQ(tableDelete(ours), r4locked);
    EXPECT_EQ(tableDeleted(ours), 0);
    ASSERT_EQ(tableFlush(ours), 0);
    EXPECT_EQ(InFile(2), " Berta     ");
    // Once they let go, the delete goes through, their text kept.
    ASSERT_EQ(tableUnlock(theirs), 0);
    ASSERT_EQ(tableDelete(ours), 0);
    ASSERT_EQ(tableFlush(ours), 0);
    EXPECT_EQ(InFile(2), "*Berta     ");
    // Our own change under our own lock stays with the delete.
    ASSERT_EQ(tableGo(ours, 1), 0);
    ASSERT_EQ(tableLock(ours, 1), 0);
    ASSERT_EQ(fieldAssign(tableField(ours, "NAME"), "Carl"), 0);
    ASSERT_EQ(tableDelete(ours), 0);
    ASSERT_EQ(tableFlush(ours), 0);
    EXPECT_EQ(InFile(1), "*Carl      ");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ctx.errorCode, 0);
}

} // namespace
} // namespace vx
