/*
 * Turns the catalogue table into a tree of nodes indexed by row, and edits the table to move, add
 * and delete categories. Build walks breadth first from the top-level rows, so only rows reachable
 * from the top get a node and every other live row is reported. Each editing function reads the
 * current tree, writes parents, positions or the deleted flag into the table, renumbers the
 * affected sibling lists to 0, 1, 2… and then rebuilds. The tree must therefore be built before
 * any edit, and it is stale between the table writes and the rebuild.
 */
#include "gallery/CategoryTree.h"

#include "base/Numbers.h"
#include "gallery/GalleryCells.h"

#include <algorithm>

namespace varnoti {

namespace {

// A row with too few cells yields an empty text instead of reading past its last cell.
QString CellText(const TRow& R, int Col) {
    return Col < R.ItemCount() ? R.Items(Col)->Text() : QString();
}

// False both for a missing cell and for text that is not an integer; V is only meaningful when
// this returns true.
bool CellInt(const TRow& R, int Col, int& V) {
    return Col < R.ItemCount() && TryCellTextToInt(R.Items(Col)->RawText(), V);
}

bool RowDeleted(const TRow& R) {
    bool d = false;
    // A row too short to hold the flag, or one with an empty flag, counts as not deleted.
    if (R.ItemCount() <= kCatDeleted) return false;
    const QString& t = R.Items(kCatDeleted)->RawText();
    if (t.isEmpty()) return false;
    // A damaged flag counts as deleted: an unreadable row is not shown.
    return !TryCellTextToBool(t, d) || d;
}

void SetCell(TRow& R, int Col, const QString& V) {
    while (R.ItemCount() <= Col) R.AddItem(QString());
    R.Items(Col)->SetText(V);
}

} // namespace

void TCategoryTree::Build(const TDataTable& Catalog, QStringList* Skipped) {
    const int n = Catalog.ItemCount();
    // Every build starts from empty nodes, so a rebuild after an edit drops nodes that no longer
    // qualify.
    FNodes.assign(static_cast<size_t>(n), TCategoryNode());
    FRoots.clear();
    FCount = 0;
    // Candidate children per parent, with their stored positions.
    std::vector<std::vector<std::pair<int, int>>> kids(static_cast<size_t>(n));
    std::vector<std::pair<int, int>> roots;
    std::vector<bool> candidate(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const TRow& r = *Catalog.Items(i);
        if (RowDeleted(r)) continue;
        int parent = 0;
        int pos = 0;
        // Parents below -1, past the last row, or equal to the row itself are refused here; a
        // self-parent would otherwise form a one-row cycle.
        if (!CellInt(r, kCatParent, parent) || parent < -1 || parent >= n || parent == i) {
            if (Skipped)
                Skipped->append(QStringLiteral("category row %1 (\"%2\"): no valid parent")
                                    .arg(i)
                                    .arg(CellText(r, kCatName).left(40)));
            continue;
        }
        // An unreadable position counts as 0, and such rows then sort among themselves by row
        // index.
        if (!CellInt(r, kCatPosition, pos)) pos = 0;
        candidate[static_cast<size_t>(i)] = true;
        (parent < 0 ? roots : kids[static_cast<size_t>(parent)]).emplace_back(pos, i);
    }
    // Sorts by position and then by row index, so equal positions keep row order: (1,7), (0,9),
    // (1,3) gives rows 9, 3, 7.
    const auto order = [](std::vector<std::pair<int, int>>& v) { std::stable_sort(v.begin(), v.end()); };
    // Breadth first from the top: only rows reachable from the top get a node,
    // so cycles and children of deleted or skipped rows fall out.
    order(roots);
    // Each candidate sits in exactly one list, its parent's, so a row is queued at most once.
    std::vector<int> queue;
    for (const auto& p : roots) {
        FRoots.push_back(p.second);
        queue.push_back(p.second);
    }
    for (const int r : FRoots) FNodes[static_cast<size_t>(r)].Parent = -1;
    for (size_t q = 0; q < queue.size(); ++q) {
        const int row = queue[q];
        TCategoryNode& node = FNodes[static_cast<size_t>(row)];
        node.Row = row;
        const TRow& r = *Catalog.Items(row);
        node.Name = CellText(r, kCatName);
        int kind = 0;
        // A kind that is unreadable or outside 0 to 63 becomes 0.
        node.Kind = CellInt(r, kCatKind, kind) && kind >= 0 && kind < 64 ? kind : 0;
        ++FCount;
        auto& c = kids[static_cast<size_t>(row)];
        order(c);
        for (const auto& p : c) {
            node.Children.push_back(p.second);
            FNodes[static_cast<size_t>(p.second)].Parent = row;
            queue.push_back(p.second);
        }
    }
    // Candidates still without a node have a parent that is deleted, skipped or itself
    // unreachable; this covers every member of a cycle.
    if (Skipped) {
        for (int i = 0; i < n; ++i)
            if (candidate[static_cast<size_t>(i)] && FNodes[static_cast<size_t>(i)].Row < 0)
                Skipped->append(QStringLiteral("category row %1 (\"%2\"): its parent is missing or deleted")
                                    .arg(i)
                                    .arg(CellText(*Catalog.Items(i), kCatName).left(40)));
    }
}

const TCategoryNode* TCategoryTree::Node(int Row) const {
    if (Row < 0 || Row >= static_cast<int>(FNodes.size())) return nullptr;
    const TCategoryNode& n = FNodes[static_cast<size_t>(Row)];
    // Only Build's walk sets Row, so this also returns null for deleted, skipped and cyclic rows.
    return n.Row < 0 ? nullptr : &n;
}

const std::vector<int>& TCategoryTree::ChildrenOf(int Parent) const {
    if (Parent < 0) return FRoots;
    // A static empty list, so the returned reference stays valid for a row without a node.
    static const std::vector<int> none;
    const TCategoryNode* n = Node(Parent);
    return n ? n->Children : none;
}

bool TCategoryTree::IsSelfOrDescendant(int Row, int Ancestor) const {
    // Walks up from Row; the number of steps is bounded by the node count, so
    // even a damaged parent chain ends.
    int r = Row;
    for (int steps = 0; r >= 0 && steps <= FCount; ++steps) {
        if (r == Ancestor) return true;
        const TCategoryNode* n = Node(r);
        if (!n) return false;
        r = n->Parent;
    }
    return false;
}

std::vector<int> TCategoryTree::Ordered() const {
    std::vector<int> out;
    // Children are pushed in reverse so the first child is popped first: roots 0 and 4, with 1, 2,
    // 3 under 0, give 0, 1, 2, 3, 4.
    std::vector<int> stack(FRoots.rbegin(), FRoots.rend());
    while (!stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        out.push_back(r);
        const auto& c = FNodes[static_cast<size_t>(r)].Children;
        stack.insert(stack.end(), c.rbegin(), c.rend());
    }
    return out;
}

QString TCategoryTree::Path(int Row) const {
    QStringList names;
    int r = Row;
    for (int steps = 0; r >= 0 && steps <= FCount; ++steps) {
        const TCategoryNode* n = Node(r);
        if (!n) break;
        // Prepending while walking up puts the top first: C under B under A gives "A >> B >> C".
        names.prepend(n->Name);
        r = n->Parent;
    }
    return names.join(QStringLiteral(" >> "));
}

TDropPlace DropPlaceAt(int NodeTop, int NodeHeight, int Y) {
    // A height of zero or less counts as 1, so the top pixel still reads as Before.
    const int h = std::max(NodeHeight, 1);
    const int d = Y - NodeTop;
    // Thirds by multiplication, so that no rounding moves a border.
    if (3 * d < h) return TDropPlace::Before;
    // With a height of 30, offsets 0 to 9 give Before, 10 to 19 give Into, and 20 and above give
    // After, because 3 × 20 = 60 reaches 2 × 30.
    if (3 * d >= 2 * h) return TDropPlace::After;
    return TDropPlace::Into;
}

bool CanDropCategory(const TCategoryTree& Tree, int Dragged, int Target) {
    if (!Tree.HasNode(Dragged) || !Tree.HasNode(Target)) return false;
    // Dropping onto the dragged row or anything below it would make the row its own ancestor, a
    // cycle that Build would then drop.
    return !Tree.IsSelfOrDescendant(Target, Dragged);
}

namespace {

void Renumber(TDataTable& Catalog, const std::vector<int>& Rows) {
    // Writes 0, 1, 2… into the position cell in list order, closing gaps left by rows that were
    // taken out.
    for (size_t i = 0; i < Rows.size(); ++i)
        SetCell(*Catalog.Items(Rows[i]), kCatPosition, QString::number(static_cast<int>(i)));
}

} // namespace

bool MoveCategory(TDataTable& Catalog, TCategoryTree& Tree, int Dragged, int Target, TDropPlace Place) {
    if (!CanDropCategory(Tree, Dragged, Target)) return false;
    const TCategoryNode* target = Tree.Node(Target);
    const int oldParent = Tree.Node(Dragged)->Parent;
    const int newParent = Place == TDropPlace::Into ? Target : target->Parent;
    // These are copies: both lists are edited here, and Build replaces the tree's own lists.
    std::vector<int> oldSiblings = Tree.ChildrenOf(oldParent);
    std::vector<int> siblings = Tree.ChildrenOf(newParent);
    oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), Dragged), oldSiblings.end());
    // Taking Dragged out first keeps a move within the same parent from listing it twice.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), Dragged), siblings.end());
    if (Place == TDropPlace::Into) {
        siblings.push_back(Dragged);
    } else {
        // For Before and After, Target is a child of newParent and so is found; After inserts one
        // place further on.
        auto at = std::find(siblings.begin(), siblings.end(), Target);
        if (Place == TDropPlace::After && at != siblings.end()) ++at;
        siblings.insert(at, Dragged);
    }
    SetCell(*Catalog.Items(Dragged), kCatParent, QString::number(newParent));
    // With the same parent both lists hold the same rows, and only the edited list is written.
    if (oldParent != newParent) Renumber(Catalog, oldSiblings);
    Renumber(Catalog, siblings);
    // The rebuild replaces every node, so target must not be used after it.
    Tree.Build(Catalog);
    return true;
}

bool IsValidCategoryName(const QString& Name) {
    if (Name.isEmpty() || Name.size() > kMaxCategoryName) return false;
    for (const QChar c : Name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    // A name made only of spaces is refused by this last check.
    return !Name.trimmed().isEmpty();
}

int CreateCategory(TDataTable& Catalog, TCategoryTree& Tree, int NodeRow, bool AsChild, const QString& Name,
                   int CellCount, int Kind) {
    int parent = -1;
    // A NodeRow without a node places the new category at the top level, whether or not AsChild is
    // set.
    if (AsChild) parent = Tree.HasNode(NodeRow) ? NodeRow : -1;
    else if (const TCategoryNode* n = Tree.Node(NodeRow)) parent = n->Parent;
    std::vector<int> siblings = Tree.ChildrenOf(parent);
    // At least kCatNodeCells cells, so every fixed cell written below exists.
    const int cells = std::max(CellCount, kCatNodeCells);
    auto row = std::make_unique<TRow>();
    QStringList texts;
    for (int i = 0; i < cells; ++i) texts.append(QString());
    row->Init(texts);
    TRow* r = Catalog.AddItem(row.release(), false);
    const int index = Catalog.IndexOf(r);
    // Renumber below writes this same last position and also closes gaps among the existing
    // siblings.
    r->Items(kCatPosition)->SetValue(static_cast<int>(siblings.size()));
    r->Items(kCatParent)->SetValue(parent);
    r->Items(kCatName)->SetText(Name);
    r->Items(kCatKind)->SetValue(Kind);
    r->Items(kCatDeleted)->SetValue(0);
    if (cells > kCatNodeCells) r->Items(kCatNameCopy)->SetText(Name);
    siblings.push_back(index);
    Renumber(Catalog, siblings);
    Tree.Build(Catalog);
    return index;
}

std::vector<int> DeleteCategory(TDataTable& Catalog, TCategoryTree& Tree, int Row) {
    std::vector<int> rows;
    if (!Tree.HasNode(Row)) return rows;
    // Collects the node and all its descendants by following tree nodes only, so rows that already
    // have no node are left alone.
    std::vector<int> stack{Row};
    while (!stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        rows.push_back(r);
        const auto& c = Tree.Node(r)->Children;
        stack.insert(stack.end(), c.begin(), c.end());
    }
    // Parent and siblings are read before the flags change and the tree is rebuilt.
    const int parent = Tree.Node(Row)->Parent;
    std::vector<int> siblings = Tree.ChildrenOf(parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), Row), siblings.end());
    // Marked rows stay in the table, so the row indexes that other rows use as parents do not
    // shift.
    for (const int r : rows) SetCell(*Catalog.Items(r), kCatDeleted, QStringLiteral("-1"));
    Renumber(Catalog, siblings);
    Tree.Build(Catalog);
    return rows;
}

void InitDefaultCatalog(TDataTable& Catalog, const QStringList& Names) {
    Catalog.Clear();
    // Rows 0 and 4 are top level at positions 0 and 1; rows 1 to 3 are children of row 0 at
    // positions 0 to 2.
    const int parents[5] = {-1, 0, 0, 0, -1};
    const int positions[5] = {0, 0, 1, 2, 1};
    for (int i = 0; i < 5; ++i) {
        auto row = std::make_unique<TRow>();
        row->Init(QStringList{QString::number(positions[i]), QString::number(parents[i]), QString(),
                              QStringLiteral("0"), QStringLiteral("0")});
        TRow* r = Catalog.AddItem(row.release(), false);
        // Missing names become "Category N", counting from 1: row 4 without a name is "Category
        // 5".
        r->Items(kCatName)->SetText(i < Names.size() ? Names[i] : QStringLiteral("Category %1").arg(i + 1));
    }
    // Grows the property list to at least four before the two properties are set.
    if (Catalog.PropCount() < 4) Catalog.SetPropCount(4);
    Catalog.Props(kCatPropShown)->SetValue(1);
    Catalog.Props(kCatPropCounter)->SetValue(0);
}

} // namespace varnoti
