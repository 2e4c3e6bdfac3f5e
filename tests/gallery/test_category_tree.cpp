/*
 * Checks how TCategoryTree builds a tree from catalogue rows and how the free functions edit the
 * rows through it. A row's index is its node id; Build links rows by their parent cell, orders
 * siblings by their position cell, leaves out deleted rows silently and damaged rows with a
 * report. DropPlaceAt, CanDropCategory and MoveCategory decide and apply drag moves and renumber
 * sibling positions, while CreateCategory, DeleteCategory and InitDefaultCatalog add rows, mark
 * them deleted or fill a new catalogue. After each edit the tests read the tree again without
 * calling Build, so the edit functions keep tree and table in step.
 */
#include "gallery/CategoryTree.h"
#include "gallery/GalleryCells.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace varnoti;

namespace {

// Rows "position,parent,name,kind,deleted".
void Fill(TDataTable& T, const QStringList& Rows) {
    // Clearing first makes Fill replace the rows rather than add to them.
    T.Clear();
    for (const QString& r : Rows) T.AddItem(r);
}

std::vector<int> Kids(const TCategoryTree& T, int Parent) {
    return T.ChildrenOf(Parent);
}

} // namespace

TEST(CategoryTree, BuildsChildrenByParentAndPositionSkippingDeleted) {
    TDataTable t;
    // Roots are rows 1 (A, position 0) and 0 (B, position 1); A's children are rows 3 (A1) and 2
    // (A2); row 5 hangs under B; row 4 is deleted.
    Fill(t, {"1,-1,B,0,0", "0,-1,A,0,0", "1,1,A2,0,0", "0,1,A1,0,0", "2,1,Gone,0,-1", "0,0,B1,1,0"});
    TCategoryTree tree;
    QStringList skipped;
    tree.Build(t, &skipped);
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{1, 0}));
    EXPECT_EQ(Kids(tree, 1), (std::vector<int>{3, 2}));
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{5}));
    EXPECT_FALSE(tree.HasNode(4));
    EXPECT_EQ(tree.Node(5)->Kind, 1);
    // Depth-first, parents before children: A, A1, A2, B, B1.
    EXPECT_EQ(tree.Ordered(), (std::vector<int>{1, 3, 2, 0, 5}));
    EXPECT_EQ(tree.Path(2), QStringLiteral("A >> A2"));
    // A deleted row is left out without a report: only damage is listed.
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(u'\n').toStdString();
}

TEST(CategoryTree, DamagedRowsGetNoNodeAndAreReported) {
    TDataTable t;
    // 1: parent out of range; 2 and 3 point at each other (a cycle); 4 is
    // its own parent; 5 sits below the deleted row 6; 7 has a text parent.
    Fill(t, {"0,-1,Root,0,0", "0,99,Far,0,0", "0,3,C1,0,0", "0,2,C2,0,0", "0,4,Self,0,0", "0,6,Orphan,0,0",
             "1,-1,Deleted,0,-1", "0,x,Text,0,0"});
    TCategoryTree tree;
    QStringList skipped;
    tree.Build(t, &skipped);
    EXPECT_EQ(tree.NodeCount(), 1);
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{0}));
    // Six reports for rows 1 to 5 and 7; the deleted row 6 is not reported, yet its child 5 is.
    EXPECT_EQ(skipped.size(), 6) << skipped.join(u'\n').toStdString();
}

TEST(CategoryTree, TenThousandNestedCategoriesBuildWithoutRecursion) {
    TDataTable t;
    QStringList rows;
    rows << QStringLiteral("0,-1,top,0,0");
    // Each row's parent is the previous row, a chain 10000 deep.
    for (int i = 1; i < 10000; ++i) rows << QStringLiteral("0,%1,c%1,0,0").arg(i - 1);
    Fill(t, rows);
    TCategoryTree tree;
    tree.Build(t);
    EXPECT_EQ(tree.NodeCount(), 10000);
    EXPECT_TRUE(tree.IsSelfOrDescendant(9999, 0));
    // The first argument is the dragged category and the second the target: the top cannot go
    // below its deepest descendant, the reverse is allowed.
    EXPECT_FALSE(CanDropCategory(tree, 0, 9999));
    EXPECT_TRUE(CanDropCategory(tree, 9999, 0));
    EXPECT_EQ(tree.Ordered().size(), 10000u);
}

TEST(CategoryTree, DropPlaceSplitsTheLineInThirds) {
    struct {
        int top, height, y;
        TDropPlace place;
    } cases[] = {
        {100, 18, 100, TDropPlace::Before}, {100, 18, 105, TDropPlace::Before}, {100, 18, 106, TDropPlace::Into},
        {100, 18, 111, TDropPlace::Into},   {100, 18, 112, TDropPlace::After},  {100, 18, 117, TDropPlace::After},
        {0, 20, 6, TDropPlace::Before},     {0, 20, 7, TDropPlace::Into},       {0, 20, 13, TDropPlace::Into},
        {0, 20, 14, TDropPlace::After},
    };
    // The line is split at a third and two thirds of its height: with 18 the bounds fall at
    // offsets 6 and 12, with 20 at about 6.7 and 13.3, so offset 6 is still Before and offset 13
    // still Into.
    for (const auto& c : cases)
        EXPECT_EQ(DropPlaceAt(c.top, c.height, c.y), c.place) << "y=" << c.y << " h=" << c.height;
}

TEST(CategoryTree, NoDropOnItselfOrADescendant) {
    TDataTable t;
    // A (0) holds A1 (1), which holds A11 (2); B (3) is a second root.
    Fill(t, {"0,-1,A,0,0", "0,0,A1,0,0", "0,1,A11,0,0", "1,-1,B,0,0"});
    TCategoryTree tree;
    tree.Build(t);
    EXPECT_FALSE(CanDropCategory(tree, 0, 0));
    EXPECT_FALSE(CanDropCategory(tree, 0, 1));
    EXPECT_FALSE(CanDropCategory(tree, 0, 2));
    EXPECT_TRUE(CanDropCategory(tree, 2, 0));
    EXPECT_TRUE(CanDropCategory(tree, 0, 3));
    const QString before = t.ToString();
    EXPECT_FALSE(MoveCategory(t, tree, 0, 2, TDropPlace::Into));
    // A refused move must leave the table text unchanged.
    EXPECT_EQ(t.ToString(), before);
}

TEST(CategoryTree, MovesRenumberTheSiblings) {
    TDataTable t;
    Fill(t, {"0,-1,A,0,0", "1,-1,B,0,0", "2,-1,C,0,0", "0,0,A1,0,0"});
    TCategoryTree tree;
    tree.Build(t);
    // C before A.
    ASSERT_TRUE(MoveCategory(t, tree, 2, 0, TDropPlace::Before));
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(t.Items(2)->Items(kCatPosition)->Value(), 0);
    // After C moves before A the roots run C, A, B and their positions are renumbered 0, 1, 2.
    EXPECT_EQ(t.Items(0)->Items(kCatPosition)->Value(), 1);
    EXPECT_EQ(t.Items(1)->Items(kCatPosition)->Value(), 2);
    // B into A: last child, after A1.
    ASSERT_TRUE(MoveCategory(t, tree, 1, 0, TDropPlace::Into));
    // Into appends after the existing children, and A, left with one root sibling, moves to
    // position 1.
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{3, 1}));
    EXPECT_EQ(t.Items(1)->Items(kCatParent)->Value(), 0);
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{2, 0}));
    EXPECT_EQ(t.Items(0)->Items(kCatPosition)->Value(), 1);
    // C after A1 (inside A, between A1 and B).
    ASSERT_TRUE(MoveCategory(t, tree, 2, 3, TDropPlace::After));
    // C now sits between A1 and B, B's position becomes 2, and A, the only root left, drops to 0.
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(t.Items(1)->Items(kCatPosition)->Value(), 2);
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{0}));
    EXPECT_EQ(t.Items(0)->Items(kCatPosition)->Value(), 0);
    // After the last sibling: becomes the last.
    ASSERT_TRUE(MoveCategory(t, tree, 3, 1, TDropPlace::After));
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{2, 1, 3}));
}

TEST(CategoryTree, NamesOfOneToThirtyCharactersOnOneLine) {
    EXPECT_TRUE(IsValidCategoryName(QStringLiteral("x")));
    EXPECT_TRUE(IsValidCategoryName(QString(30, u'n')));
    EXPECT_TRUE(IsValidCategoryName(QStringLiteral("a/b, c|d")));
    EXPECT_FALSE(IsValidCategoryName(QString(31, u'n')));
    EXPECT_FALSE(IsValidCategoryName(QString()));
    EXPECT_FALSE(IsValidCategoryName(QStringLiteral("   ")));
    EXPECT_FALSE(IsValidCategoryName(QStringLiteral("two\nlines")));
    // Names are 1 to 30 characters on one line; commas, slashes and bars are allowed, while blank
    // names, line breaks and tabs are refused.
    EXPECT_FALSE(IsValidCategoryName(QStringLiteral("tab\there")));
}

TEST(CategoryTree, CreateAppendsARowAndDeleteKeepsIt) {
    TDataTable t;
    Fill(t, {"0,-1,A,0,0", "1,-1,B,0,0"});
    TCategoryTree tree;
    tree.Build(t);
    // With true the new category becomes a child of row 0 and is appended as row 2 with
    // kCatNodeCells cells.
    const int child = CreateCategory(t, tree, 0, true, QStringLiteral("New"), 0, 0);
    EXPECT_EQ(child, 2);
    EXPECT_EQ(t.Items(2)->ItemCount(), kCatNodeCells);
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{2}));
    const int sibling = CreateCategory(t, tree, 0, false, QStringLiteral("Side"), 12, 1);
    // With false it becomes a sibling of row 0, yet lands after the last root, not right after row
    // 0.
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(t.Items(sibling)->Items(kCatNameCopy)->Text(), QStringLiteral("Side"));
    // Deleting row 0 returns its id and its child's; the rows stay in the table marked deleted,
    // and the remaining roots are renumbered 0 and 1.
    const std::vector<int> gone = DeleteCategory(t, tree, 0);
    EXPECT_EQ(gone.size(), 2u);
    EXPECT_EQ(t.ItemCount(), 4);
    EXPECT_TRUE(t.Items(0)->Items(kCatDeleted)->AsBool());
    EXPECT_TRUE(t.Items(2)->Items(kCatDeleted)->AsBool());
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{1, 3}));
    EXPECT_EQ(t.Items(1)->Items(kCatPosition)->Value(), 0);
    EXPECT_EQ(t.Items(3)->Items(kCatPosition)->Value(), 1);
}

TEST(CategoryTree, DefaultCatalogHasFiveCategories) {
    TDataTable t;
    InitDefaultCatalog(t, {"P", "S", "Ph", "C", "O"});
    TCategoryTree tree;
    tree.Build(t);
    // The five names become two roots, rows 0 and 4, with rows 1 to 3 under the first.
    EXPECT_EQ(Kids(tree, -1), (std::vector<int>{0, 4}));
    EXPECT_EQ(Kids(tree, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.Props(kCatPropShown)->Value(), 1);
    EXPECT_EQ(t.Props(kCatPropCounter)->Value(), 0);
}
