// Batches: the journal, row backups, commit and rollback (with new ids for
// re-inserted rows), checked through table contents and recorded reports.
#include "datatable_recorder.h"

#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

using namespace varnoti;
using varnoti::testing::Ids;
using varnoti::testing::Rows;
using varnoti::testing::TEventLog;
using Log = std::vector<std::string>;

namespace {

// Rows a..d with the ids 5..8 at indexes 0..3, so ids and indexes differ.
class BatchFixture : public ::testing::Test {
protected:
    // Adding and removing four temporary rows uses up ids 1..4, so the real rows get 5..8; this
    // also shows that removed ids are never reused.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) T.AddItem(QStringLiteral("tmp"));
        for (int i = 0; i < 4; ++i) T.RemoveItemByIndex(0);
        for (const char* r : {"a,10", "b,20", "c,30", "d,40"}) T.AddItem(QString::fromLatin1(r));
        // ASSERT stops the test here, because every test below hard-codes these ids.
        ASSERT_EQ(Ids(T), (std::vector<int>{5, 6, 7, 8}));
        // Recording starts after the setup rows exist, so each log begins with the batch's own
        // changes.
        L.WatchTable(T);
        T.BatchStart();
    }
    QString Journal() const { return T.BatchDT() ? Rows(*T.BatchDT()) : QStringLiteral("<none>"); }

    TDataTable T;
    TEventLog L;
};

} // namespace

TEST_F(BatchFixture, StartCreatesJournalAndBackupTables) {
    EXPECT_TRUE(T.InBatch());
    ASSERT_NE(T.BatchDT(), nullptr);
    ASSERT_NE(T.BatchRowDT(), nullptr);
    EXPECT_EQ(T.BatchDT()->IOMode(), 0);
    EXPECT_EQ(T.BatchRowDT()->IOMode(), 0);
    EXPECT_EQ(T.BatchDT()->ItemCount(), 0);
}

TEST_F(BatchFixture, DeleteAndRollbackReinsertsWithNewId) {
    T.RemoveItemByIndex(2);
    // Across these tests a delete is journaled as 1,index,id, an add as 0,index and a move as
    // 3,from,to; here row id 7 goes from index 2.
    EXPECT_EQ(Journal(), QStringLiteral("1,2,7"));
    ASSERT_EQ(T.BatchRowDT()->ItemCount(), 1);
    EXPECT_EQ(T.BatchRowDT()->Items(0)->Id(), 7);
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
    // The backup goes back at index 2 with the fresh id 9, because 5..8 are taken; the log shows
    // the delete followed by RowAdd of id 9.
    EXPECT_EQ(Ids(T), (std::vector<int>{5, 6, 9, 8}));
    EXPECT_FALSE(T.InBatch());
    EXPECT_EQ(T.BatchDT(), nullptr);
    EXPECT_EQ(T.BatchRowDT(), nullptr);
    EXPECT_EQ(L.Take(), (Log{"deleting row=7 at 2 yes", "table RowDeleted row=-1 cell=-1 2 7",
                             "table RowAdd row=9 cell=-1 -1 -1"}));
}

TEST_F(BatchFixture, EditAndRollbackRestoresTheOldText) {
    T.Items(1)->Items(0)->SetText(QStringLiteral("B"));
    T.Items(1)->Items(1)->SetValue(99);
    // Two edits to the same row leave one backup, holding the text from before the first edit.
    ASSERT_EQ(T.BatchRowDT()->ItemCount(), 1) << "a row is backed up once";
    EXPECT_EQ(T.BatchRowDT()->Items(0)->ToString(), QStringLiteral("b,20"));
    EXPECT_EQ(Journal(), QString()) << "edits are not journaled";
    L.Take();
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
    EXPECT_EQ(Ids(T), (std::vector<int>{5, 6, 7, 8}));
    // Undoing an edit rewrites the row in place and reports RowInit for id 6, so ids stay as they
    // were.
    EXPECT_EQ(L.Take(), (Log{"table RowInit row=6 cell=-1 -1 -1"}));
}

TEST_F(BatchFixture, AddAndRollbackRemovesTheAddedRows) {
    T.AddItem(QStringLiteral("e,50"));
    TRow z;
    z.Init(QStringLiteral("z"));
    T.InsertItem(0, &z, true);
    // The add at index 4 is journaled before the insert at 0, and the indexes are recorded as they
    // were at each step.
    EXPECT_EQ(Journal(), QStringLiteral("0,4|0,0"));
    L.Take();
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
    // Rollback runs in reverse: the row at 0 (id 10) goes first, then the row at 4 (id 9); in
    // forward order, index 4 would hit d, since the insert had shifted the rows.
    EXPECT_EQ(L.Take(), (Log{"deleting row=10 at 0 yes", "table RowDeleted row=-1 cell=-1 0 10",
                             "deleting row=9 at 4 yes", "table RowDeleted row=-1 cell=-1 4 9"}));
}

TEST_F(BatchFixture, MoveAndRollbackMovesBack) {
    T.MoveItem(0, 3);
    EXPECT_EQ(Rows(T), QStringLiteral("b,20|c,30|d,40|a,10"));
    EXPECT_EQ(Journal(), QStringLiteral("3,0,3"));
    L.Take();
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
    EXPECT_EQ(Ids(T), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(L.Take(), (Log{"table RowMove row=5 cell=-1 3 0"}));
}

TEST_F(BatchFixture, MixedStepsRollBackInReverse) {
    // Row a becomes "a,11" through the last edit, and its backup brings back 10; c is reinserted
    // with id 10, because e has already taken id 9.
    T.Items(2)->Items(0)->SetText(QStringLiteral("C")); // backup of id 7 before the edit
    T.RemoveItemByIndex(2);                             // backup already there
    T.AddItem(QStringLiteral("e,50"));                  // id 9
    T.MoveItem(3, 0);
    T.Items(1)->Items(1)->SetText(QStringLiteral("11"));
    EXPECT_EQ(Rows(T), QStringLiteral("e,50|a,11|b,20|d,40"));
    EXPECT_EQ(Journal(), QStringLiteral("1,2,7|0,3|3,3,0"));
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
    EXPECT_EQ(Ids(T), (std::vector<int>{5, 6, 10, 8}));
}

TEST_F(BatchFixture, BulkAddsAreJournaledPerRow) {
    TDataTable src;
    src.Init(QStringLiteral("##x|y"));
    T.AppendFrom(src, 0);
    T.AddEmptyItem(2);
    // Two appended rows and two empty rows get one add entry each, at indexes 4..7, so rollback
    // removes them one at a time.
    EXPECT_EQ(Journal(), QStringLiteral("0,4|0,5|0,6|0,7"));
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
}

TEST_F(BatchFixture, RemoveRepeatedIsJournaledPerRow) {
    // Commit and a fresh start leave only the RemoveRepeated steps in the journal, which delete
    // from the highest index: id 12 at 3, then id 11 at 2.
    T.Init(QStringLiteral("##1,x|2,y|1,z|2,w")); // ids 9..12: ids do not restart inside a batch
    T.BatchCommit();
    T.BatchStart();
    T.RemoveRepeated();
    EXPECT_EQ(Rows(T), QStringLiteral("1,x|2,y"));
    EXPECT_EQ(Journal(), QStringLiteral("1,3,12|1,2,11"));
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("1,x|2,y|1,z|2,w"));
}

TEST_F(BatchFixture, ChangesInsideAnUpdateAreStillJournaled) {
    T.BeginUpdate();
    T.AddItem(QStringLiteral("e,50"));
    T.RemoveItemByIndex(0);
    T.EndUpdate(cmRowBatchAdd);
    // BeginUpdate holds back reports but not journaling: the add at 4 and the delete of id 5 at 0
    // are both recorded.
    EXPECT_EQ(Journal(), QStringLiteral("0,4|1,0,5"));
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
}

TEST_F(BatchFixture, ClearRollsBackToEveryRow) {
    // Clear, then add, edit and remove a new row; rollback must still bring back all four original
    // rows.
    T.Clear();
    T.AddItem(QStringLiteral("n,1"));
    T.Items(0)->Items(0)->SetText(QStringLiteral("N"));
    T.RemoveItemByIndex(0);
    EXPECT_EQ(T.ItemCount(), 0);
    T.BatchRollback();
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40"));
}

TEST_F(BatchFixture, CommitKeepsChangesAndStopsJournaling) {
    T.RemoveItemByIndex(0);
    T.Items(0)->Items(0)->SetText(QStringLiteral("B"));
    T.BatchCommit();
    EXPECT_FALSE(T.InBatch());
    EXPECT_EQ(T.BatchDT(), nullptr);
    EXPECT_EQ(T.BatchRowDT(), nullptr);
    T.RemoveItemByIndex(0);
    // With no batch open, rollback does nothing, so the removal of b after the commit stays.
    T.BatchRollback(); // nothing open: nothing happens
    EXPECT_EQ(Rows(T), QStringLiteral("c,30|d,40"));
}

TEST_F(BatchFixture, RollbackIsNotJournaledAndEndsTheBatch) {
    T.RemoveItemByIndex(1);
    T.BatchRollback();
    // Rollback ends the batch, so this add is not journaled and the journal table is gone.
    T.AddItem(QStringLiteral("after"));
    EXPECT_EQ(T.BatchDT(), nullptr);
    EXPECT_EQ(Rows(T), QStringLiteral("a,10|b,20|c,30|d,40|after"));
}

TEST_F(BatchFixture, PropertyRowIsOutsideTheBatch) {
    // Edits to the property row take no backup and survive a rollback.
    T.Props(0)->SetText(QStringLiteral("name"));
    EXPECT_EQ(T.BatchRowDT()->ItemCount(), 0);
    T.BatchRollback();
    EXPECT_EQ(T.Name(), QStringLiteral("name"));
}

TEST_F(BatchFixture, RowBeginUpdateTakesTheBackupOnce) {
    TRow* r = T.Items(3);
    r->BeginUpdate();
    r->Items(0)->SetText(QStringLiteral("D"));
    r->AddItem(QStringLiteral("more"));
    // Changes inside a row's own update take a single backup of the state from before the first
    // change ("d,40"); rollback also drops the added cell.
    r->EndUpdate(cmRowInit);
    ASSERT_EQ(T.BatchRowDT()->ItemCount(), 1);
    EXPECT_EQ(T.BatchRowDT()->Items(0)->ToString(), QStringLiteral("d,40"));
    T.BatchRollback();
    EXPECT_EQ(T.Items(3)->ToString(), QStringLiteral("d,40"));
}
