/*
 * Builds the floating text panel's controls in three rows and wires each one to Apply, ApplyStr or
 * ApplyAlignment. Those send a named control value through ApplyControl for the one selected text
 * or callout that Current finds. FPending is the shared guard: while Fill, or code that changes a
 * button itself, has it set, the controls' signals apply nothing, so showing an object's look
 * never writes back into the object. Refresh calls Fill only when a key built from the object's
 * look differs from the last one filled. Dragging the caption label moves the panel through
 * MoveClamped, which keeps it over the picture area and writes its position to two config cells.
 */
#include "app/TextPanel.h"
#include "app/ColorDropDown.h"

#include "app/Global.h"
#include "base/Colors.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "objects/ImageText.h"

#include <QColorDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnoti {

// Builds and connects every control, then sizes the panel to its contents and hides it until
// Refresh finds a single selected text or callout.
TTextPanel::TTextPanel(QWidget* Parent) : QFrame(Parent) {
    setObjectName(QStringLiteral("pnlText"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 4);
    v->setSpacing(2);
    lblText = new QLabel(tr("Text"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setCursor(Qt::SizeAllCursor);
    // Presses and moves on the caption go to this panel's eventFilter, which turns them into a
    // drag of the whole panel instead of label clicks.
    lblText->installEventFilter(this);
    v->addWidget(lblText);

    auto* row1 = new QHBoxLayout;
    cbFontName = new QFontComboBox(this);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setMaximumWidth(170);
    row1->addWidget(cbFontName);
    cbFontSize = new QSpinBox(this);
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    // QSpinBox clamps to this range, so a stored size outside 4 to 500 is shown clamped when Fill
    // sets it.
    cbFontSize->setRange(4, 500);
    row1->addWidget(cbFontSize);
    clFontColor = Tool("clFontColor", tr("A"), false, tr("Text colour"));
    row1->addWidget(clFontColor);
    v->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    sbFontBold = Tool("sbFontBold", tr("B"), true, tr("Bold"));
    sbFontItalic = Tool("sbFontItalic", tr("I"), true, tr("Italic"));
    sbFontUnderline = Tool("sbFontUnderline", tr("U"), true, tr("Underline"));
    sbTextVertical = Tool("sbTextVertical", tr("⇣"), true, tr("Vertical"));
    sbAlignLeft = Tool("sbAlignLeft", tr("⇤"), true, tr("Left"));
    sbAlignCenter = Tool("sbAlignCenter", tr("↔"), true, tr("Centre"));
    sbAlignRight = Tool("sbAlignRight", tr("⇥"), true, tr("Right"));
    sbAlignMiddle = Tool("sbAlignMiddle", tr("↕"), true, tr("Middle"));
    for (QToolButton* b : {sbFontBold, sbFontItalic, sbFontUnderline, sbTextVertical, sbAlignLeft, sbAlignCenter,
                           sbAlignRight, sbAlignMiddle})
        row2->addWidget(b);
    v->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    sbFontStroke = Tool("sbFontStroke", tr("Stroke"), true, tr("Outlined text"));
    sbFontStrokeEmpty = Tool("sbFontStrokeEmpty", tr("Hollow"), true, tr("Hollow text"));
    clFontStrokeColor = Tool("clFontStrokeColor", tr("■"), false, tr("Stroke colour"));
    sbFontStrokeWidth = Tool("sbFontStrokeWidth", QStringLiteral("1"), false, tr("Stroke width"));
    // The width is picked from a menu of 1 to 9; the button's own text holds the current width,
    // and it is the only record the menu consults for its tick.
    auto* pmStrokeWidth = new QMenu(sbFontStrokeWidth);
    pmStrokeWidth->setObjectName(QStringLiteral("pmStrokeWidth"));
    for (int i = 1; i <= 9; ++i) {
        QAction* a = pmStrokeWidth->addAction(QString::number(i));
        a->setObjectName(QStringLiteral("muStrokeWidth%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] {
            // The text is written before Apply, so the button shows the picked width even when
            // Apply finds no object and does nothing.
            sbFontStrokeWidth->setText(QString::number(i));
            Apply("muStrokeWidth", i);
        });
    }
    // The tick is set again each time the menu opens, so it follows whatever Fill or the last pick
    // wrote into the button text.
    connect(pmStrokeWidth, &QMenu::aboutToShow, this, [this, pmStrokeWidth] {
        for (QAction* a : pmStrokeWidth->actions()) a->setChecked(a->text() == sbFontStrokeWidth->text());
    });
    sbFontStrokeWidth->setMenu(pmStrokeWidth);
    sbFontStrokeWidth->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {sbFontStroke, sbFontStrokeEmpty, clFontStrokeColor, sbFontStrokeWidth}) row3->addWidget(b);
    row3->addStretch(1);
    v->addLayout(row3);

    // This signal also fires when Fill sets the font; FPending makes ApplyStr ignore it then.
    connect(cbFontName, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& F) { ApplyStr("cbFontName", F.family()); });
    connect(cbFontSize, &QSpinBox::valueChanged, this, [this](int V) { Apply("cbFontSize", V); });
    BuildColorDropDown(clFontColor, "FontColor");
    BuildColorDropDown(clFontStrokeColor, "FontStrokeColor");
    connect(sbFontBold, &QToolButton::toggled, this, [this](bool D) { Apply("sbFontBold", D); });
    connect(sbFontItalic, &QToolButton::toggled, this, [this](bool D) { Apply("sbFontItalic", D); });
    connect(sbFontUnderline, &QToolButton::toggled, this, [this](bool D) { Apply("sbFontUnderline", D); });
    connect(sbTextVertical, &QToolButton::toggled, this, [this](bool D) { Apply("sbTextVertical", D); });
    // Left, centre and right use clicked, not toggled, so ApplyAlignment's own setChecked calls do
    // not re-enter; together they act as a radio group, e.g. clicking Centre unchecks Left and
    // Right and applies 1. Middle is a separate toggle applying 1 or 0.
    connect(sbAlignLeft, &QToolButton::clicked, this, [this] { ApplyAlignment(0); });
    connect(sbAlignCenter, &QToolButton::clicked, this, [this] { ApplyAlignment(1); });
    connect(sbAlignRight, &QToolButton::clicked, this, [this] { ApplyAlignment(2); });
    connect(sbAlignMiddle, &QToolButton::toggled, this, [this](bool D) { Apply("sbAlignMiddle", D ? 1 : 0); });
    // Stroke and hollow stroke exclude each other; the stroke's colour and
    // width show while either is down.
    auto stroke = [this](QToolButton* Self, QToolButton* Other, const char* Control, int OtherCell) {
        // Returns at once while the panel is being filled or while this lambda itself is
        // unchecking the other button.
        if (FPending) return;
        const bool down = Self->isChecked();
        {
            // Unchecking Other fires its toggled signal and runs this lambda for Other; setting
            // FPending around it makes that run return at once, so it neither hides the colour and
            // width buttons nor applies false.
            const bool old = FPending;
            FPending = true;
            if (down) Other->setChecked(false);
            FPending = old;
        }
        // The other flag is also cleared in the property table row for the object's kind, but only
        // when that kind has a row, i.e. its index is below the table's item count.
        if (down && Document && Document() && Document()->FPropDT) {
            TImgText* t = Current();
            TDataTable* p = Document()->FPropDT;
            if (t && t->ShapeType() < p->ItemCount()) SetRowBool(*p->Items(t->ShapeType()), OtherCell, false);
        }
        clFontStrokeColor->setVisible(down);
        sbFontStrokeWidth->setVisible(down);
        // Applies 1 when the button went down and 0 when it came up.
        Apply(Control, down);
    };
    connect(sbFontStroke, &QToolButton::toggled, this, [this, stroke] {
        stroke(sbFontStroke, sbFontStrokeEmpty, "sbFontStroke", ObjCell::FontStrokeEmpty);
    });
    connect(sbFontStrokeEmpty, &QToolButton::toggled, this, [this, stroke] {
        stroke(sbFontStrokeEmpty, sbFontStroke, "sbFontStrokeEmpty", ObjCell::FontStroke);
    });
    adjustSize();
    hide();
}

// Creates a checkable or plain auto-raised button owned by the panel; the object name is what
// colour buttons later pass to Apply as the control name.
QToolButton* TTextPanel::Tool(const char* Name, const QString& Text, bool Checkable, const QString& Tip) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Text);
    b->setCheckable(Checkable);
    b->setToolTip(Tip);
    b->setAutoRaise(true);
    return b;
}

// Yields an object only when exactly one object is selected; the scan stops at the first selected
// shape, so a selected non-text object gives null through the dynamic_cast.
TImgText* TTextPanel::Current() const {
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d || d->ObjectSelectedCount() != 1) return nullptr;
    for (int i = 0; i < d->ShapeRowCount(); ++i) {
        TImgShape* s = d->ShapeAt(i);
        if (s && s->Selected()) return dynamic_cast<TImgText*>(s);
    }
    return nullptr;
}

// The border shows the low 24 bits of the converted colour as six hex digits, zero-padded:
// 0x000080 becomes "#000080". The unconverted value is kept in the "color" property for the
// drop-down's Current and Opened.
void TTextPanel::ShowColor(QToolButton* B, int WinColorValue) {
    const TColor32 c = Color32(WinColorValue);
    B->setStyleSheet(QStringLiteral("QToolButton { border-bottom: 4px solid #%1; }")
                         .arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
    B->setProperty("color", WinColorValue);
}

void TTextPanel::Fill(const TImgText& T) {
    // The old value is restored afterwards rather than false, so a Fill inside another guarded
    // step keeps the outer guard up.
    const bool old = FPending;
    FPending = true;
    cbFontName->setCurrentFont(QFont(T.FontName()));
    cbFontSize->setValue(T.FontSize());
    ShowColor(clFontColor, T.FontColor());
    ShowColor(clFontStrokeColor, T.FontStrokeColor());
    sbFontBold->setChecked(T.FontBold());
    sbFontItalic->setChecked(T.FontItalic());
    sbFontUnderline->setChecked(T.FontUnderline());
    sbTextVertical->setChecked(T.DirectionVertical());
    sbFontStroke->setChecked(T.FontStroke());
    sbFontStrokeEmpty->setChecked(T.FontStrokeEmpty());
    // The stroke colour and width buttons show when either stroke kind is on, as the stroke lambda
    // keeps them while the user toggles.
    clFontStrokeColor->setVisible(T.FontStroke() || T.FontStrokeEmpty());
    sbFontStrokeWidth->setVisible(T.FontStroke() || T.FontStrokeEmpty());
    // A stored 0 is painted as 1 and shown so.
    sbFontStrokeWidth->setText(QString::number(T.FontStrokeWidth() == 0 ? 1 : T.FontStrokeWidth()));
    // Alignment 0, 1 and 2 stand for left, centre and right; Layout 1 marks the middle toggle.
    sbAlignLeft->setChecked(T.Alignment() == 0);
    sbAlignCenter->setChecked(T.Alignment() == 1);
    sbAlignRight->setChecked(T.Alignment() == 2);
    sbAlignMiddle->setChecked(T.Layout() == 1);
    FPending = old;
}

// Hides the panel when Current gives null (nothing, several objects or a non-text selected);
// otherwise fills and shows it.
void TTextPanel::Refresh() {
    TImgText* t = Current();
    if (!t) {
        hide();
        return;
    }
    // Filled again only when the object or its look changed, so that a
    // control the user is working in is left alone.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(t->Id())
                            .arg(t->FontName())
                            .arg(t->FontSize())
                            .arg(t->FontColor())
                            .arg(int(t->FontBold()) | int(t->FontItalic()) << 1 | int(t->FontUnderline()) << 2 |
                                 int(t->DirectionVertical()) << 3 | int(t->FontStroke()) << 4 |
                                 int(t->FontStrokeEmpty()) << 5)
                            .arg(t->FontStrokeColor())
                            .arg(t->FontStrokeWidth())
                            .arg(t->Alignment())
                            .arg(t->Layout());
    // The flags are packed into one number, e.g. bold with vertical gives 1 | 8 = 9. A panel being
    // shown again is filled even when its key has not changed.
    if (key != FFilledKey || isHidden()) Fill(*t);
    FFilledKey = key;
    if (isHidden()) {
        show();
        raise();
    }
}

// Uses the window's fields when the Values callback exists and returns one, else the panel's own
// FOwnValues; the colour drop-down's open state is kept in whichever is returned.
TToolValues& TTextPanel::ToolValues() {
    TToolValues* v = Values ? Values() : nullptr;
    return v ? *v : FOwnValues;
}

// Nothing is applied while FPending is set or when there is no document or no single text;
// OnApplied runs only after an actual apply.
void TTextPanel::Apply(const char* Control, int V) {
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    TImgText* t = Current();
    if (!d || !t) return;
    // The panel shows one text or callout: the tool is the object's kind.
    ApplyControl(QLatin1String(Control), TControlTarget{d, t->ShapeType(), &ToolValues(), FPending}, TControlValue{V});
    if (OnApplied) OnApplied();
}

void TTextPanel::ApplyStr(const char* Control, const QString& V) {
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    TImgText* t = Current();
    if (!d || !t) return;
    ApplyControl(QLatin1String(Control), TControlTarget{d, t->ShapeType(), &ToolValues(), FPending},
                 TControlValue(V));
    if (OnApplied) OnApplied();
}

// Gives a colour button a drop-down with live preview: hovering or the dialog sets the document
// property named by Key directly, while Chosen applies it through the control table. Opened
// records which button is open, its colour and the document's change flags, and the preview runs
// only while this button is the one recorded.
void TTextPanel::BuildColorDropDown(QToolButton* B, const char* Key) {
    auto* drop = new TColorDropDown(B, false);
    const QString key = QString::fromLatin1(Key);
    const QString name = B->objectName();
    auto preview = [this, key](TColor C) {
        if (FPending || !Current()) return;
        if (TImageDraw* d = Document ? Document() : nullptr) d->SetProperty(key, C, true);
    };
    drop->Current = [B] { return static_cast<TColor>(B->property("color").toInt()); };
    drop->Opened = [this, B, name] {
        TToolValues& v = ToolValues();
        v.FColorButtonName = name;
        v.FColorButtonColor = B->property("color").toInt();
        v.FColorButtonDrawColorMaker = true;
        if (const TImageDraw* d = Document ? Document() : nullptr) {
            v.FColorButtonDocChanged = d->FChanged;
            v.FColorButtonDocModified = d->FModified;
        }
    };
    drop->Hovered = [this, name, preview](TColor C, int Index) {
        if (ToolValues().FColorButtonName != name || (C == 0 && Index > 10) || Index == 0) return;
        preview(C);
    };
    drop->DialogPreview = [this, name, preview](TColor C) {
        if (ToolValues().FColorButtonName == name) preview(C);
    };
    drop->Chosen = [this, B, name](TColor C, bool) {
        if (FPending) return;
        ShowColor(B, C);
        Apply(name.toLatin1().constData(), C);
    };
    drop->Closed = [this, name, preview] {
        TToolValues& v = ToolValues();
        if (v.FColorButtonName != name) return;
        // Nothing chosen: the colour the object had comes back.
        v.FColorButtonName.clear();
        // Restoring the change flags recorded in Opened leaves the document's changed and modified
        // state as it was before previews touched it.
        preview(v.FColorButtonColor);
        if (TImageDraw* d = Document ? Document() : nullptr) {
            d->FChanged = v.FColorButtonDocChanged;
            d->FModified = v.FColorButtonDocModified;
        }
    };
}

// Ignored while filling; the three buttons are set under the guard so their states match A before
// the value is applied as sbAlign.
void TTextPanel::ApplyAlignment(int A) {
    if (FPending) return;
    const bool old = FPending;
    FPending = true;
    sbAlignLeft->setChecked(A == 0);
    sbAlignCenter->setChecked(A == 1);
    sbAlignRight->setChecked(A == 2);
    FPending = old;
    Apply("sbAlign", A);
}

// Moves freely when the panel has no parent; otherwise clamps, then records the final x and y in
// the config table when one exists.
void TTextPanel::MoveClamped(QPoint P) {
    QWidget* host = parentWidget();
    if (!host) {
        move(P);
        return;
    }
    // Within the picture area: pnlImage when the window has one, else the
    // parent; the panel may hang out to the left by its own width.
    QRect area = host->rect();
    if (auto* img = host->findChild<QWidget*>(QStringLiteral("pnlImage")))
        area = QRect(img->mapTo(host, QPoint(0, 0)), img->size());
    int right = area.right() + 1;
    if (auto* r = host->findChild<QWidget*>(QStringLiteral("pnlRight")); r && r->isVisible())
        right = r->mapTo(host, QPoint(0, 0)).x();
    // The x range runs from the area's left minus the panel width to the right limit, e.g. area
    // left 0, panel width 200 and right limit 800 clamp P.x -300 to -200 and 900 to 800. The y
    // range keeps the whole panel inside the area.
    const int x = std::max(area.left() - width(), std::min(P.x(), right));
    const int y = std::max(area.top(), std::min(P.y(), area.bottom() + 1 - height()));
    move(x, y);
    if (ConfigTable) {
        if (TCell* c = ConfigCell(1, 15)) c->SetValue(x);
        if (TCell* c = ConfigCell(1, 16)) c->SetValue(y);
    }
}

// Only the caption is watched; press, drag moves and release are consumed. Global positions are
// used because the label moves with the panel, so local ones would shift under the pointer.
bool TTextPanel::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == lblText) {
        if (E->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(E);
            if (m->button() == Qt::LeftButton) {
                FDragging = true;
                FDragStart = m->globalPosition().toPoint();
                FPanelStart = pos();
                return true;
            }
        } else if (E->type() == QEvent::MouseMove && FDragging) {
            auto* m = static_cast<QMouseEvent*>(E);
            MoveClamped(FPanelStart + m->globalPosition().toPoint() - FDragStart);
            return true;
        } else if (E->type() == QEvent::MouseButtonRelease && FDragging) {
            FDragging = false;
            return true;
        }
    }
    return QFrame::eventFilter(Watched, E);
}

} // namespace varnoti
