// Guides and the ruler: creating, moving and removing them, their stored
// cells and the ruler's measure. Changes mark the document changed but take
// no undo state: they are aids for editing, not part of the picture.

#include "document/GuidesRuler.h"

#include "document/ImageDraw.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace varnoti {

namespace {
// Fails, leaving V untouched, on text that is not an int or whose magnitude exceeds
// GuidePositionLimit; the cast keeps std::abs defined for the most negative int.
bool TakeInt(const QString& Part, int& V) {
    bool ok = false;
    const int v = Part.trimmed().toInt(&ok);
    if (!ok || std::abs(static_cast<long long>(v)) > GuidePositionLimit) return false;
    V = v;
    return true;
}
} // namespace

QString GuidesCellText(const TRow& Guides) {
    QStringList parts;
    // For example, guides at 10, 250 and 40 give "10.250.40"; an empty row gives an empty text.
    for (int i = 0; i < Guides.ItemCount(); ++i) parts << QString::number(Guides.Items(i)->Value());
    return parts.join(u'.');
}

QString RulerCellText(bool Enabled, QPoint P1, QPoint P2) {
    // A disabled ruler is stored as empty text; an enabled one as five parts, the true flag and
    // then x and y of each point.
    if (!Enabled) return QString();
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg(BoolCellText(true))
        .arg(P1.x())
        .arg(P1.y())
        .arg(P2.x())
        .arg(P2.y());
}

// Bad or empty parts and repeated values are skipped, so "5..5.x.7" gives 5 and 7. Truncated is
// set only when a further valid new value arrives after GuideCountLimit values are kept.
std::vector<int> ParseGuidesCell(const QString& Text, bool* Truncated) {
    std::vector<int> out;
    if (Truncated) *Truncated = false;
    if (Text.isEmpty()) return out;
    // Walk the text part by part without splitting it all at once: a
    // damaged cell may be long.
    qsizetype start = 0;
    // The bound includes the size, so a trailing '.' yields a last empty part, which is skipped.
    while (start <= Text.size()) {
        qsizetype end = Text.indexOf(u'.', start);
        if (end < 0) end = Text.size();
        int v = 0;
        if (TakeInt(Text.mid(start, end - start), v) && std::find(out.begin(), out.end(), v) == out.end()) {
            if (static_cast<int>(out.size()) >= GuideCountLimit) {
                if (Truncated) *Truncated = true;
                break;
            }
            out.push_back(v);
        }
        start = end + 1;
    }
    return out;
}

bool ParseRulerCell(const QString& Text, QPoint& P1, QPoint& P2) {
    // Texts over 64 characters are refused unsplit. Success needs exactly five valid parts and a
    // non-zero flag; only then are P1 and P2 written.
    const QStringList parts = Text.size() > 64 ? QStringList() : Text.split(u'.');
    if (parts.size() != 5) return false;
    int v[5] = {};
    for (int i = 0; i < 5; ++i)
        if (!TakeInt(parts[i], v[i])) return false;
    if (v[0] == 0) return false;
    P1 = QPoint(v[1], v[2]);
    P2 = QPoint(v[3], v[4]);
    return true;
}

TRulerMeasure MeasureRuler(QPoint P1, QPoint P2) {
    const double dx = P2.x() - P1.x();
    const double dy = P2.y() - P1.y();
    TRulerMeasure m;
    m.Length = std::hypot(dx, dy);
    if (dx == 0 && dy == 0) return m;
    // Degrees counter-clockwise from +x with y growing downwards. For example, P1 (0,0) and P2
    // (10,-10) give 45. P2 (-5,0) gives atan2(-0, -5) = -180, which becomes 180, so the range is
    // (-180, 180].
    m.Angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
    if (m.Angle <= -180.0) m.Angle += 360.0;
    return m;
}

// ---------------------------------------------------------------- TImageDraw

void TImageDraw::CreateGuides(int X, int Y, bool IsHorzGuides) {
    TRow& row = IsHorzGuides ? *FHorzGuidesRow : *FVertGuidesRow;
    const int v = IsHorzGuides ? Y : X;
    // A position that already holds a guide is not added again.
    if (row.IndexOf(v) >= 0) return;
    row.AddItem(v);
    SetChanged(false);
}

void TImageDraw::SetGuidesPosition(int X, int Y) {
    // Only while a guide is picked; with none picked nothing moves.
    if (FHorzGuidesIndex >= 0) {
        // When both indices are set, the horizontal guide takes precedence, and an index past the
        // row's end writes nothing.
        if (FHorzGuidesIndex >= FHorzGuidesRow->ItemCount()) return;
        FHorzGuidesRow->Items(FHorzGuidesIndex)->SetValue(Y);
    } else if (FVertGuidesIndex >= 0) {
        if (FVertGuidesIndex >= FVertGuidesRow->ItemCount()) return;
        FVertGuidesRow->Items(FVertGuidesIndex)->SetValue(X);
    } else {
        return;
    }
    SetChanged(false);
}

void TImageDraw::ClearGuides() {
    FHorzGuidesRow->Clear();
    FVertGuidesRow->Clear();
    // Indices are reset so that a later SetGuidesPosition finds no picked guide.
    FHorzGuidesIndex = -1;
    FVertGuidesIndex = -1;
    SetChanged(false);
}

void TImageDraw::CreateRuler(int X, int Y, int X2, int Y2) {
    FRulerP1 = QPoint(X, Y);
    FRulerP2 = QPoint(X2, Y2);
    FRulerEnabled = true;
    SetChanged(false);
    RulerChanged();
}

void TImageDraw::BackupRulerPosition() {
    // Both points are saved at drag start; SetRulerPosition offsets from these copies, so this
    // must come before each drag.
    FRulerP1_B = FRulerP1;
    FRulerP2_B = FRulerP2;
}

void TImageDraw::SetRulerPosition(int X, int Y, int X2, int Y2) {
    if (!FRulerEnabled || FRulerPickMode < 0 || FRulerPickMode > 2) return;
    // Mode 0 moves both points, 1 moves P1 and 2 moves P2. For example, backup P1 (10,10) dragged
    // from (0,0) to (5,-3) in mode 1 becomes (15,7).
    const QPoint d(X2 - X, Y2 - Y);
    if (FRulerPickMode == 0 || FRulerPickMode == 1) FRulerP1 = FRulerP1_B + d;
    if (FRulerPickMode == 0 || FRulerPickMode == 2) FRulerP2 = FRulerP2_B + d;
    SetChanged(false);
    RulerChanged();
}

void TImageDraw::ClearRuler() {
    FRulerEnabled = false;
    FRulerPickMode = -1;
    SetChanged(false);
    RulerChanged();
}

void TImageDraw::RulerChanged() {
    // Listeners get both points on every create, move and clear; after a clear they get the last
    // points although the ruler is off.
    if (OnRulerChanged) OnRulerChanged(this, FRulerP1.x(), FRulerP1.y(), FRulerP2.x(), FRulerP2.y());
}

void TImageDraw::WriteGuidesAndRuler(TDataTable& DT) const {
    DT.Props(DocProp::HorzGuides)->SetText(GuidesCellText(*FHorzGuidesRow));
    DT.Props(DocProp::VertGuides)->SetText(GuidesCellText(*FVertGuidesRow));
    DT.Props(DocProp::Ruler)->SetText(RulerCellText(FRulerEnabled, FRulerP1, FRulerP2));
}

void TImageDraw::ReadGuidesAndRuler() {
    // The rows are emptied first so that earlier guides never mix with the stored ones.
    FHorzGuidesRow->Clear();
    FVertGuidesRow->Clear();
    bool cutH = false, cutV = false;
    for (int v : ParseGuidesCell(FDT->Props(DocProp::HorzGuides)->RawText(), &cutH)) FHorzGuidesRow->AddItem(v);
    for (int v : ParseGuidesCell(FDT->Props(DocProp::VertGuides)->RawText(), &cutV)) FVertGuidesRow->AddItem(v);
    if (cutH || cutV)
        FMsgString = QStringLiteral("Only the first %1 guides of each direction were kept.").arg(GuideCountLimit);
    FRulerEnabled = ParseRulerCell(FDT->Props(DocProp::Ruler)->RawText(), FRulerP1, FRulerP2);
    // ParseRulerCell leaves the points untouched on failure, so they are zeroed here to drop stale
    // positions.
    if (!FRulerEnabled) FRulerP1 = FRulerP2 = QPoint();
}

} // namespace varnoti
