#include "app/TextEditing.h"

#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/TextPanel.h"
#include "app/PropertyPanels.h"
#include "app/ToolController.h"
#include "base/Colors.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "objects/ImageText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMenu>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {
void KeepPanelClear(TTextPanel* Panel, QTextEdit* Editor, const TImgText& T, TImageViewWidget* View);
} // namespace

TTextEditing::TTextEditing(TImageViewWidget* View, TToolController* Tools, QWidget* Window)
    : QObject(Window), FView(View), FTools(Tools) {
    FPanel = new TTextPanel(Window);
    FPanel->Document = [this] { return Doc(); };
    // The window's fields live with the look controls of the property row.
    FPanel->Values = [Window]() -> TToolValues* {
        auto* p = Window ? Window->findChild<TPropertyPanels*>() : nullptr;
        return p ? &p->Values() : nullptr;
    };
    FPanel->OnApplied = [this] {
        StyleEditor();
        PlaceEditor();
    };
    // Where the panel was left, else at the right below the tool bar.
    int x = -1, y = -1;
    if (ConfigTable) {
        const TCell* cx = ConfigCell(1, 15);
        const TCell* cy = ConfigCell(1, 16);
        if (cx && cy && !cx->RawText().isEmpty() && !cy->RawText().isEmpty()) {
            x = RowInt(*ConfigTable->Items(1), 15, -1);
            y = RowInt(*ConfigTable->Items(1), 16, -1);
        }
    }
    // Without a saved place the panel goes to the right below the tool bar
    // when it first shows (the window has its size by then).
    FPanelPlaced = x >= 0 && y >= 0;
    if (FPanelPlaced) FPanel->move(x, y);

    // Chained after the window's own routing.
    auto down = FView->OnMouseDown;
    FView->OnMouseDown = [this, down](const TViewMouse& M) {
        if (Editing()) EndEdit(true);
        if (down) down(M);
    };
    auto up = FView->OnMouseUp;
    FView->OnMouseUp = [this, up](const TViewMouse& M) {
        TImageDraw* d = Doc();
        const bool creatingText = d && d->FShapeCreating && FTools->CurrentTool().TypesText();
        if (up) up(M);
        // A text or callout just drawn: type its text at once.
        if (creatingText && d == Doc() && !d->FShapeCreating)
            if (auto* t = dynamic_cast<TImgText*>(d->FCurrentShape)) BeginEdit(t);
        Refresh();
    };
    auto dbl = FView->OnDblClick;
    FView->OnDblClick = [this, dbl](const TViewMouse& M) {
        if (dbl) dbl(M);
        TImageDraw* d = Doc();
        if (!d || Editing()) return;
        auto* t = dynamic_cast<TImgText*>(d->FCurrentShape);
        const QPoint p = FView->ViewToImage(M.ViewPos);
        if (t && !t->Fixed() && t->PtInShape(p.x(), p.y())) BeginEdit(t);
    };
    // Selection, tool and picture changes arrive from many places; a light
    // poll keeps the panel and an open edit in step with them.
    FPoll.setInterval(150);
    connect(&FPoll, &QTimer::timeout, this, &TTextEditing::Refresh);
    FPoll.start();
}

TTextEditing::~TTextEditing() {
    FPoll.stop();
    qApp->removeEventFilter(this);
    if (FPanel) {
        FPanel->Document = nullptr;
        FPanel->OnApplied = nullptr;
    }
    // Nulled before the field goes, so that events it gets while being
    // destroyed find no edit under way.
    if (QTextEdit* e = FEditor.data()) {
        FEditor = nullptr;
        e->removeEventFilter(this);
        delete e;
    }
}

TImageDraw* TTextEditing::Doc() const { return FTools ? FTools->Document() : nullptr; }

TImgText* TTextEditing::EditedShape() const {
    TImageDraw* d = Doc();
    if (!FEditor || !d || d != FEditDoc) return nullptr;
    for (int i = 0; i < d->ShapeRowCount(); ++i) {
        TImgShape* s = d->ShapeAt(i);
        if (s && s->Id() == FEditId) return dynamic_cast<TImgText*>(s);
    }
    return nullptr;
}

void TTextEditing::BeginEdit(TImgText* Shape) {
    TImageDraw* d = Doc();
    if (!Shape || !d) return;
    if (Editing()) EndEdit(true);
    FEditDoc = d;
    FEditId = Shape->Id();
    FOriginal = Shape->Text();
    FLive = false;
    if (!Shape->Selected()) d->ClickShape(selOne, FEditId);
    auto* e = new QTextEdit(FView);
    e->setObjectName(QStringLiteral("txtText"));
    e->setAcceptRichText(false);
    e->setFrameShape(QFrame::NoFrame);
    e->setAttribute(Qt::WA_InputMethodEnabled, true);
    e->viewport()->setAutoFillBackground(false);
    e->setAutoFillBackground(false);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->installEventFilter(this);
    connect(e, &QTextEdit::textChanged, this, [this] {
        PlaceEditor();
        if (!FLive) return;
        // The object shows the typed text as it is drawn.
        if (TImgText* t = EditedShape(); t && FEditor) {
            t->SetText(FEditor->toPlainText());
            t->SetChanged2(true);
            if (TImageDraw* d = Doc()) d->Draw();
        }
    });
    FEditor = e;
    StyleEditor();
    e->setPlainText(FOriginal);
    e->selectAll();
    StyleEditor();
    // The object's own text is hidden while the field shows it (a vertical
    // text shows itself instead).
    Shape->SetTextHidden(true);
    Shape->SetChanged2(true);
    SyncLive();
    StyleEditor();
    d->Draw();
    PlaceEditor();
    e->show();
    e->setFocus(Qt::OtherFocusReason);
    // Installed last, so it sees presses and keys before the window's key
    // hook: anything that acts elsewhere (a button, a menu, saving) first
    // ends the edit, so the object shows its text again.
    qApp->installEventFilter(this);
    Refresh();
    if (TImgText* t = EditedShape()) KeepPanelClear(FPanel, FEditor, *t, FView);
}

namespace {

// The em height of the field's font in screen pixels: the object's size at
// the view's scale, in whole pixels.
int FieldPixelSize(const TImgText& T, double Scale) {
    return std::max(1, Round(std::clamp(T.FontSize(), 1, 2000) * Scale));
}

// The width the field's lines break at: the text area's width in the ratio
// of the field's font to the object's, not rounded to whole pixels (15
// pixels at 50 % are shown as 8), so that the field breaks its lines where
// the drawn text does at every zoom.
double FieldWrapWidth(const TImgText& T, double Scale) {
    const double size = std::clamp(T.FontSize(), 1, 2000);
    return std::max(1.0, T.TextRect().width() * FieldPixelSize(T, Scale) / size);
}

// The font of the drawn text at the view's scale. The drawing layer takes
// the object's size as the em height in pixels, so the field's font is set
// in pixels too (never in points, which the screen's dpi would scale).
QFont FieldFont(const TImgText& T, double Scale) {
    QFont f(T.FontName());
    f.setPixelSize(FieldPixelSize(T, Scale));
    f.setBold(T.FontBold());
    f.setItalic(T.FontItalic());
    f.setUnderline(T.FontUnderline());
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

} // namespace

namespace {

constexpr int kFieldBorder = 1;

double ViewScale(const TImageViewWidget* View) { return View->Scale() > 0 ? View->Scale() : 1.0; }

// The document lays the text out exactly as the drawing layer does (same
// pixel size, no hinting); polishing may have put the widget's font back
// into it.
void ApplyFieldFont(QTextEdit* E, const TImgText& T, double Scale) {
    const QFont f = FieldFont(T, Scale);
    if (E->document()->defaultFont() != f) E->document()->setDefaultFont(f);
}

// Moves the floating text panel off the object being typed into (and its
// field), when it covers them: beside the object, else into a corner of
// the view.
void KeepPanelClear(TTextPanel* Panel, QTextEdit* Editor, const TImgText& T, TImageViewWidget* View) {
    if (!Panel || !Panel->isVisible() || !Editor) return;
    QWidget* host = Panel->parentWidget();
    if (!host) return;
    // The object as shown (its pointer included) and the field, in the
    // panel's parent's coordinates.
    const double sc = ViewScale(View);
    const QPointF o = View->PictureOffset();
    const QRectF box = QRectF(T.SRect()) | T.FramePath().boundingRect() | T.TextRect();
    const QRect onView = QRectF(o.x() + box.left() * sc, o.y() + box.top() * sc, box.width() * sc, box.height() * sc)
                             .toAlignedRect()
                             .adjusted(-4, -4, 4, 4);
    QRect keep(View->mapTo(host, onView.topLeft()), onView.size());
    keep |= QRect(Editor->mapTo(host, QPoint(0, 0)), Editor->size());
    const QRect now = Panel->geometry();
    if (!now.intersects(keep)) return;
    // Where the panel may go: over the view.
    const QRect area(View->mapTo(host, QPoint(0, 0)), View->size());
    const QSize ps = Panel->size();
    auto fit = [&](QPoint P) {
        const int x = std::max(area.left(), std::min(P.x(), area.right() + 1 - ps.width()));
        const int y = std::max(area.top(), std::min(P.y(), area.bottom() + 1 - ps.height()));
        return QRect(QPoint(x, y), ps);
    };
    const int gap = 12;
    const QRect tries[] = {
        fit(QPoint(keep.right() + 1 + gap, keep.top())),           // right of the object
        fit(QPoint(keep.left() - gap - ps.width(), keep.top())),    // left of it
        fit(QPoint(keep.left(), keep.bottom() + 1 + gap)),          // below
        fit(QPoint(keep.left(), keep.top() - gap - ps.height())),   // above
        fit(QPoint(area.right() + 1 - ps.width(), area.top())),     // the view's corners
        fit(QPoint(area.left(), area.top())),
        fit(QPoint(area.right() + 1 - ps.width(), area.bottom() + 1 - ps.height())),
        fit(QPoint(area.left(), area.bottom() + 1 - ps.height())),
    };
    QRect best = now;
    qint64 bestOverlap = -1;
    for (const QRect& r : tries) {
        const QRect x = r & keep;
        const qint64 overlap = x.isEmpty() ? 0 : qint64(x.width()) * x.height();
        if (bestOverlap < 0 || overlap < bestOverlap) {
            best = r;
            bestOverlap = overlap;
        }
        if (overlap == 0) break;
    }
    Panel->move(best.topLeft());
}

} // namespace

void TTextEditing::StyleEditor() {
    TImgText* t = EditedShape();
    if (!FEditor || !t) return;
    const QFont f = FieldFont(*t, ViewScale(FView));
    const TColor32 c = Color32(t->FontColor());
    // The skin's style sheet gives every widget its small interface font;
    // the field's own sheet (which wins over inherited ones) names the
    // object's font, and the viewport stays see-through over the object.
    QString family = f.family();
    family.replace(QLatin1Char('"'), QString());
    // A vertical text shows itself: the field's own text, selection and
    // caret are invisible then.
    const QString color = FLive ? QStringLiteral("transparent; selection-color: transparent;"
                                                 " selection-background-color: transparent")
                                : QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    FEditor->setCursorWidth(FLive ? 0 : 1);
    FEditor->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; border: %2px dashed #FF0000;"
                                          " font-family: \"%3\"; font-size: %4px; font-weight: %5; font-style: %6;"
                                          " text-decoration: %7; padding: 0px; margin: 0px; }"
                                          " QWidget { background: transparent; }")
                               .arg(color)
                               .arg(kFieldBorder)
                               .arg(family)
                               .arg(f.pixelSize())
                               .arg(t->FontBold() ? 700 : 400)
                               .arg(t->FontItalic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                               .arg(t->FontUnderline() ? QStringLiteral("underline") : QStringLiteral("none")));
    FEditor->setFont(f);
    ApplyFieldFont(FEditor, *t, ViewScale(FView));
    const Qt::Alignment a = t->Alignment() == 1 ? Qt::AlignHCenter : t->Alignment() == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption o = FEditor->document()->defaultTextOption();
    o.setAlignment(a);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FEditor->document()->setDefaultTextOption(o);
    FEditor->document()->setDocumentMargin(0);
    // Unrounded advances, as the drawing layer breaks its lines.
    FEditor->document()->setUseDesignMetrics(true);
}

void TTextEditing::PlaceEditor() {
    TImgText* t = EditedShape();
    if (!FEditor || !t) return;
    if (t->DirectionVertical() != FLive) {
        SyncLive();
        StyleEditor();
    }
    const double s = ViewScale(FView);
    ApplyFieldFont(FEditor, *t, s);
    const QRectF text = t->TextRect();
    const QPointF o = FView->PictureOffset();
    // The lines break at the width the object's text breaks at, scaled.
    const int left = Round(o.x() + text.left() * s);
    const int top = Round(o.y() + text.top() * s);
    const double wrap = FieldWrapWidth(*t, s);
    const int width = std::max(1, Round(wrap));
    const int height = std::max(0, Round(text.height() * s));
    FEditor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    FEditor->setLineWrapColumnOrWidth(width);
    // The exact width after the whole one the field takes: its lines break
    // there (a resize of the field does not lay it out again).
    FEditor->document()->setTextWidth(wrap);
    const int line = QFontMetrics(FEditor->document()->defaultFont()).height();
    // As high as the typed lines, placed in the area as the object's
    // vertical layout places its text (top, middle, bottom).
    const int used = std::max(line, static_cast<int>(std::ceil(FEditor->document()->size().height())));
    int y = top;
    if (t->Layout() == 1) y = top + (height - used) / 2;
    else if (t->Layout() == 2) y = top + height - used;
    // The frame lies outside the text area, so the viewport is the area;
    // for a vertical text the whole area, where its columns are drawn.
    const int b = kFieldBorder;
    if (FLive) FEditor->setGeometry(QRect(left - b, top - b, width + 2 * b, std::max(height, line) + 2 * b));
    else FEditor->setGeometry(QRect(left - b, y - b, width + 2 * b, used + 2 * b));
    FEditor->verticalScrollBar()->setValue(0);
}

void TTextEditing::SyncLive() {
    TImgText* t = EditedShape();
    if (!FEditor || !t) return;
    const bool live = t->DirectionVertical();
    if (live == FLive && t->TextHidden() == !live) return;
    FLive = live;
    t->SetTextHidden(!live);
    t->SetText(live ? FEditor->toPlainText() : FOriginal);
    t->SetChanged2(true);
}

void TTextEditing::EndEdit(bool Commit) {
    if (!FEditor) return;
    QPointer<QTextEdit> e = FEditor;
    FEditor = nullptr;
    qApp->removeEventFilter(this);
    const QString typed = e->toPlainText();
    e->removeEventFilter(this);
    e->hide();
    e->deleteLater();
    TImageDraw* d = Doc();
    TImgText* t = nullptr;
    if (d && d == FEditDoc)
        for (int i = 0; i < d->ShapeRowCount(); ++i)
            if (TImgShape* s = d->ShapeAt(i); s && s->Id() == FEditId) t = dynamic_cast<TImgText*>(s);
    FEditDoc = nullptr;
    const bool live = FLive;
    FLive = false;
    if (!t) return;
    // A vertical text showed what was typed: the original comes back first,
    // so the change is one undo step.
    if (live) t->SetText(FOriginal);
    t->SetTextHidden(false);
    t->SetChanged2(true);
    if (Commit && typed != t->Text()) {
        if (!t->Selected()) d->ClickShape(selOne, t->Id());
        auto* props = parent() ? parent()->findChild<TPropertyPanels*>() : nullptr;
        ApplyControl(u"txtText", TControlTarget{d, t->ShapeType(), props ? &props->Values() : nullptr, false},
                     TControlValue(typed));
    } else {
        d->Draw();
    }
    FView->setFocus(Qt::OtherFocusReason);
}

void TTextEditing::Refresh() {
    if (FEditor) {
        if (!EditedShape()) {
            // The object went away (undo, another picture): nothing to commit.
            QTextEdit* e = FEditor;
            FEditor = nullptr;
            qApp->removeEventFilter(this);
            e->removeEventFilter(this);
            e->hide();
            e->deleteLater();
            FEditDoc = nullptr;
            FLive = false;
        } else if (!FTools->CurrentTool().KeepsTextEdit(FTools->Tool())) {
            EndEdit(true);
        } else {
            PlaceEditor();
        }
    }
    if (!FPanel) return;
    if (!FPanelPlaced && FPanel->Current()) {
        QWidget* w = FPanel->parentWidget();
        const QWidget* right = w->findChild<QWidget*>(QStringLiteral("pnlRight"));
        const int rw = right && right->isVisible() ? right->width() : 0;
        FPanel->move(std::max(0, w->width() - rw - FPanel->width() - 20), FView->mapTo(w, QPoint(0, 0)).y() + 25);
        FPanelPlaced = true;
    }
    const bool wasHidden = FPanel->isHidden();
    FPanel->Refresh();
    // Coming up while text is typed: beside the object, never over it.
    if (wasHidden && FPanel->isVisible())
        if (TImgText* t = EditedShape()) KeepPanelClear(FPanel, FEditor, *t, FView);
}

bool TTextEditing::eventFilter(QObject* Watched, QEvent* E) {
    if (!FEditor) return QObject::eventFilter(Watched, E);
    if (E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        if (Watched == FEditor && k->key() == Qt::Key_Escape) {
            EndEdit(true);
            return true;
        }
        // Saving (Ctrl+S, handled by the window whatever has the focus).
        if (k->key() == Qt::Key_S && (k->modifiers() & Qt::ControlModifier)) EndEdit(true);
    } else if (E->type() == QEvent::MouseButtonPress || E->type() == QEvent::MouseButtonDblClick) {
        auto* w = qobject_cast<QWidget*>(Watched);
        const bool inEditor = w && (w == FEditor || FEditor->isAncestorOf(w));
        const bool inPanel = w && FPanel && (w == FPanel || FPanel->isAncestorOf(w) ||
                                             qobject_cast<QMenu*>(w->window()) != nullptr ||
                                             w->window()->objectName().startsWith(QLatin1String("qt_")));
        if (w && !inEditor && !inPanel && w->window() == FView->window()) EndEdit(true);
    }
    return QObject::eventFilter(Watched, E);
}

} // namespace varnoti
