#pragma once
// The category tree of the gallery, built from the rows of "Catalog.dat":
// a row's parent is the row index in cell 1 (-1 at the top), its place
// among its siblings cell 0, and a deleted row (cell 4 true) keeps its row
// but has no node. The rows come from a file, so nothing in them is trusted:
// a row that names a missing, deleted or unreachable parent, or that takes
// part in a cycle, gets no node and is reported.

#include "tables/KrDataTable.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace varnoti {

struct TCategoryNode {
    int Row = -1;
    int Parent = -1; // row index of the parent node, -1 at the top
    QString Name;
    int Kind = 0;
    std::vector<int> Children; // row indexes, in sibling order
};

class TCategoryTree {
public:
    // Builds the nodes; Skipped (when given) receives one line per row of
    // the table that exists, is not deleted and still got no node.
    void Build(const TDataTable& Catalog, QStringList* Skipped = nullptr);

    const std::vector<int>& Roots() const { return FRoots; }
    // Null for a row without a node.
    const TCategoryNode* Node(int Row) const;
    bool HasNode(int Row) const { return Node(Row) != nullptr; }
    int NodeCount() const { return FCount; }
    // The children of Parent (-1: the top level), in order.
    const std::vector<int>& ChildrenOf(int Parent) const;
    // True when Row is Ancestor itself or lies below it.
    bool IsSelfOrDescendant(int Row, int Ancestor) const;
    // Rows in the order a tree view shows them (depth first).
    std::vector<int> Ordered() const;
    // Names from the top down to Row, joined by " >> ".
    QString Path(int Row) const;

private:
    std::vector<TCategoryNode> FNodes; // by row index; Row -1 for rows without a node
    std::vector<int> FRoots;
    int FCount = 0;
};

// Where a dragged category lands on the node line under the pointer: the
// upper third inserts before the node, the middle third makes it the node's
// last child, the lower third inserts after it.
enum class TDropPlace { Before, Into, After };
TDropPlace DropPlaceAt(int NodeTop, int NodeHeight, int Y);

// A category can be dropped on any node but itself and its descendants.
bool CanDropCategory(const TCategoryTree& Tree, int Dragged, int Target);

// Moves the category Dragged to its new place and renumbers cell 0 of its
// new siblings (and of the siblings it left). False, changing nothing, when
// the drop is not allowed. The tree is rebuilt.
bool MoveCategory(TDataTable& Catalog, TCategoryTree& Tree, int Dragged, int Target, TDropPlace Place);

// A category name: 1 to 30 characters, no line breaks or other control
// characters (the tree shows one line per node).
bool IsValidCategoryName(const QString& Name);

// Appends a category row beside (AsChild false) or below (AsChild true) the
// node of row NodeRow (-1 with AsChild: a top-level category) and renumbers
// the siblings; returns the new row index. CellCount below 10 still makes 10
// cells; above 10 the name is copied into cell 10. The tree is rebuilt.
int CreateCategory(TDataTable& Catalog, TCategoryTree& Tree, int NodeRow, bool AsChild, const QString& Name,
                   int CellCount, int Kind);

// Marks the row deleted (its row stays) together with every category below
// it; returns the rows marked. The tree is rebuilt.
std::vector<int> DeleteCategory(TDataTable& Catalog, TCategoryTree& Tree, int Row);

// Fills an empty catalogue with the five default categories.
void InitDefaultCatalog(TDataTable& Catalog, const QStringList& Names);

} // namespace varnoti
