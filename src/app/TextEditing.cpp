#include "app/TextEditing.h"

#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/TextPanel.h"
#include "app/ToolController.h"
#include "base/Colors.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "objects/ImageText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextEdit>

#include <algorithm>

namespace varnoti {

TTextEditing::TTextEditing(TImageViewWidget* View, TToolController* Tools, QWidget* Window)
    : QObject(Window), FView(View), FTools(Tools) {
    FPanel = new TTextPanel(Window);
    FPanel->Document = [this] { return Doc(); };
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
    delete FEditor.data();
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
    connect(e, &QTextEdit::textChanged, this, [this] { PlaceEditor(); });
    FEditor = e;
    StyleEditor();
    e->setPlainText(FOriginal);
    e->selectAll();
    StyleEditor();
    // The object's own text is hidden while the field shows it.
    Shape->SetTextHidden(true);
    Shape->SetChanged2(true);
    d->Draw();
    PlaceEditor();
    e->show();
    e->setFocus(Qt::OtherFocusReason);
    // Installed last, so it sees presses and keys before the window's key
    // hook: anything that acts elsewhere (a button, a menu, saving) first
    // ends the edit, so the object shows its text again.
    qApp->installEventFilter(this);
    FPanel->Refresh();
}

void TTextEditing::StyleEditor() {
    TImgText* t = EditedShape();
    if (!FEditor || !t) return;
    const double scale = FView->Scale() > 0 ? FView->Scale() : 1.0;
    QFont f(t->FontName());
    f.setPixelSize(std::max(1, Round(std::clamp(t->FontSize(), 1, 2000) * scale)));
    f.setBold(t->FontBold());
    f.setItalic(t->FontItalic());
    f.setUnderline(t->FontUnderline());
    FEditor->setFont(f);
    FEditor->document()->setDefaultFont(f);
    const TColor32 c = Color32(t->FontColor());
    FEditor->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: #%1; border: 1px dashed "
                                          "#FF0000; }")
                               .arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
    const Qt::Alignment a = t->Alignment() == 1 ? Qt::AlignHCenter : t->Alignment() == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption o = FEditor->document()->defaultTextOption();
    o.setAlignment(a);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FEditor->document()->setDefaultTextOption(o);
    FEditor->document()->setDocumentMargin(0);
}

void TTextEditing::PlaceEditor() {
    TImgText* t = EditedShape();
    if (!FEditor || !t) return;
    QRect r = FView->ImageToViewRect(t->TextRect().toAlignedRect());
    // At least a line high and a few characters wide, so that typing into a
    // small box stays visible.
    const int line = FEditor->fontMetrics().height() + 4;
    r.setWidth(std::max(r.width(), 3 * line));
    // As high as the typed lines, placed in the area as the object's
    // vertical layout places its text (top, middle, bottom).
    FEditor->document()->setTextWidth(r.width());
    const int used = std::max(line, Round(FEditor->document()->size().height()) + 4);
    const int h = std::min(std::max(r.height(), line), used);
    int y = r.top();
    if (t->Layout() == 1) y = r.top() + (r.height() - h) / 2;
    else if (t->Layout() == 2) y = r.top() + r.height() - h;
    FEditor->setGeometry(QRect(r.left(), y, r.width(), std::max(h, std::min(used, 4 * line))));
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
    if (!t) return;
    t->SetTextHidden(false);
    t->SetChanged2(true);
    if (Commit && typed != t->Text()) {
        if (!t->Selected()) d->ClickShape(selOne, t->Id());
        d->SetPropertyStr(QStringLiteral("Text"), typed, true);
        d->SaveUndo();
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
        } else if (!FTools->CurrentTool().KeepsTextEdit(FTools->Tool())) {
            EndEdit(true);
        } else {
            PlaceEditor();
        }
    }
    if (FPanel && !FPanelPlaced && FPanel->Current()) {
        QWidget* w = FPanel->parentWidget();
        const QWidget* right = w->findChild<QWidget*>(QStringLiteral("pnlRight"));
        const int rw = right && right->isVisible() ? right->width() : 0;
        FPanel->move(std::max(0, w->width() - rw - FPanel->width() - 20), FView->mapTo(w, QPoint(0, 0)).y() + 25);
        FPanelPlaced = true;
    }
    if (FPanel) FPanel->Refresh();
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
