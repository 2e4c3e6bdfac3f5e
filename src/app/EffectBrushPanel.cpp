/*
 * Runs the effect brushes (mosaic, blur, colourise, highlighter, warp and others) on the editor's
 * current document through a floating panel of size, strength, colour and style controls. A magic
 * button click calls StartEffectDrawing, which makes a TEffectBrushes for the document, loads each
 * control from row 2 of the config table and shows only the panel sections the mode uses. While
 * the run lasts, eventFilter feeds the view's mouse presses, moves and releases to the brushes.
 * EndEffectDrawing finishes the run, restores the previous tool and drops the brushes. FPending
 * silences the control signals while the panel is being set up or torn down, and DocumentGone
 * drops a run whose document is no longer the form's current one, without touching that document.
 */
#include "app/EffectBrushPanel.h"
#include "app/ScreenColorPick.h"

#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ToolController.h"
#include "document/EffectBrushes.h"
#include "document/ImageDraw.h"
#include "document/UndoRedo.h"
#include "tables/RowCells.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

// Row 2 of the config table holds the brush settings: the size and strength cells named in
// kSettings, and the colour and style cells below.
constexpr int kConfigRow = 2;
constexpr int kColorizeColorCell = 16;
constexpr int kHighlighterColorCell = 18;
constexpr int kHighlighterStyleCell = 24;

// One row per brush mode: the size range and its config cell, then the strength range, its cell
// and its default; a strength cell of -1 means the mode has no strength slider, and the default is
// then unused.
const TEffectBrushSettings kSettings[] = {
    {emMosaic, 8, 200, 11, 2, 50, 10, 10},         {emBlurring, 8, 200, 9, 1, 50, 8, 5},
    {emSharpening, 8, 200, 42, 1, 5, 41, 2},       {emBokeh, 8, 200, 13, 1, 80, 14, 20},
    {emColoring, 8, 200, 12, 0, 0, -1},            {emColorize, 8, 200, 15, 0, 0, -1},
    {emHighlighter, 2, 30, 17, 0, 0, -1},          {emWarping, 8, 200, 20, 0, 100, 21, 50},
    {emZooming, 8, 200, 22, 0, 100, 23, 50},       {emTwirling, 8, 200, 35, 0, 100, 36, 50},
    {emColorDodge, 8, 200, 38, 10, 100, 37, 30},   {emColorBurn, 8, 200, 40, 10, 100, 39, 30},
    {emSaturation, 8, 200, 44, -100, 100, 43, 50}, {emRedEye, 8, 50, 19, 0, 0, -1},
};

// The ten colour swatches of the colourise brush (TColor).
constexpr TColor kSwatches[10] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0x808000,
                                  0xFF0000, 0x800080, 0xFF00FF, 0x404080, 0x808080};

// Reads a cell of row 2, returning Fallback when there is no config table or the table has fewer
// than three rows.
int ConfigValue(int Cell, int Fallback) {
    if (!ConfigTable || ConfigTable->ItemCount() <= kConfigRow) return Fallback;
    return RowInt(*ConfigTable->Items(kConfigRow), Cell, Fallback);
}

// The colour button shows the brush colour as a bar under its caption.
void ShowBrushColor(QToolButton* B, TColor C) {
    if (!B) return;
    // The icon is a 16 by 16 square of the colour, with the channels split from the 0x00BBGGRR
    // layout; 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    QPixmap pm(16, 16);
    pm.fill(QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF));
    B->setIcon(QIcon(pm));
    B->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The colour is also kept as a property of the button, masked to 24 bits.
    B->setProperty("color", static_cast<int>(C & 0xFFFFFF));
}

// Writes only into an existing cell: a missing table, a missing row 2 or a row too short for Cell
// leaves the config unchanged.
void StoreConfigValue(int Cell, int Value) {
    if (!ConfigTable || ConfigTable->ItemCount() <= kConfigRow) return;
    TRow& r = *ConfigTable->Items(kConfigRow);
    if (Cell < r.ItemCount()) SetRowInt(r, Cell, Value);
}

// Modes whose panel shows the brush and eraser pair; the other modes have no erase.
bool HasEraser(TEffectMode m) {
    switch (m) {
    case emMosaic: case emBlurring: case emSharpening: case emBokeh: case emColoring: case emColorize:
    case emColorDodge: case emColorBurn: case emSaturation:
        return true;
    default: return false;
    }
}

// The channels of a TColor (0x00BBGGRR).
int RedOf(TColor c) { return c & 0xFF; }
int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
int BlueOf(TColor c) { return (c >> 16) & 0xFF; }

// Pressed is added to the held buttons, so the button that started the stroke is reported even
// when the event's own button set lacks it.
TShiftState ShiftOf(const QMouseEvent& E, Qt::MouseButton Pressed) {
    TShiftState s = 0;
    const Qt::MouseButtons b = E.buttons() | Pressed;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (E.modifiers() & Qt::ShiftModifier) s |= ssShift;
    if (E.modifiers() & Qt::ControlModifier) s |= ssCtrl;
    if (E.modifiers() & Qt::AltModifier) s |= ssAlt;
    return s;
}

// Checkable, auto-raised tool buttons for the panel's toggles; callers make them exclusive where
// needed.
QToolButton* SmallButton(QWidget* Parent, const char* Name, const QString& Text) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Text);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// A linear search of kSettings; it returns null for a mode without a row, and StartEffectDrawing
// then returns at once.
const TEffectBrushSettings* EffectBrushSettings(TEffectMode Mode) {
    for (const TEffectBrushSettings& s : kSettings)
        if (s.Mode == Mode) return &s;
    return nullptr;
}

TEffectBrushController::TEffectBrushController(TfrmImageEditor* Form)
    : QObject(Form), FForm(Form), FView(Form->Image()) {
    setObjectName(QStringLiteral("EffectBrushController"));
    BuildPanel();
    // The filter sees the view's events before the view does, so eventFilter can consume mouse
    // events while a run is active.
    FView->installEventFilter(this);
    // Choosing another tool ends the brush run (keeping the tool chosen).
    TToolController* tools = FForm->Tools();
    // The handler that was already set is kept and called after this one, so other listeners still
    // hear tool changes.
    auto previous = tools->OnToolChanged;
    tools->OnToolChanged = [this, previous] {
        // FPending keeps this from ending the run while StartEffectDrawing itself selects shNone,
        // or while EndEffectDrawing restores a tool. FKeepTool stops EndEffectDrawing from
        // overriding the tool the user just chose.
        if (Active() && !FPending && FForm->Tools()->Tool() != shNone) {
            FPending = true;
            FKeepTool = true;
            EndEffectDrawing(false);
            FKeepTool = false;
            FPending = false;
        }
        if (previous) previous();
    };
}

TEffectBrushController::~TEffectBrushController() {
    // The document may be gone already: the run is dropped without it.
    if (FBrushes) FBrushes->FEffectDrawing = false;
}

void TEffectBrushController::BuildPanel() {
    // The panel is a child of the form laid over the view. It stays hidden until a run starts, and
    // StartEffectDrawing shows only the sections its mode uses.
    auto* panel = new QFrame(FForm);
    panel->setObjectName(QStringLiteral("pnlDrawEffect"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);

    pnlDrawEffectPair = new QWidget(panel);
    auto* pair = new QHBoxLayout(pnlDrawEffectPair);
    pair->setContentsMargins(0, 0, 0, 0);
    sbDrawEffectBrush = SmallButton(pnlDrawEffectPair, "sbDrawEffectBrush", tr("Brush"));
    sbDrawEffectEraser = SmallButton(pnlDrawEffectPair, "sbDrawEffectEraser", tr("Eraser"));
    // The pair is exclusive, so checking the eraser unchecks the brush, and the brush's toggled
    // signal then turns erasing on.
    sbDrawEffectBrush->setAutoExclusive(true);
    sbDrawEffectEraser->setAutoExclusive(true);
    pair->addWidget(sbDrawEffectBrush);
    pair->addWidget(sbDrawEffectEraser);
    connect(sbDrawEffectBrush, &QToolButton::toggled, this, [this](bool On) {
        if (FBrushes) FBrushes->FEffectDrawErase = !On;
    });
    v->addWidget(pnlDrawEffectPair);

    auto* sizeRow = new QWidget(panel);
    auto* sh = new QHBoxLayout(sizeRow);
    sh->setContentsMargins(0, 0, 0, 0);
    // The size slider tracks while dragging: SizeChanged clamps the value, sets the radius and
    // stores it on every step.
    sliderDrawEffectSize = new QSlider(Qt::Horizontal, sizeRow);
    sliderDrawEffectSize->setObjectName(QStringLiteral("sliderDrawEffectSize"));
    lblDrawEffectSize = new QLabel(sizeRow);
    lblDrawEffectSize->setObjectName(QStringLiteral("lblDrawEffectSize"));
    lblDrawEffectSize->setMinimumWidth(30);
    auto* sizeCaption = new QLabel(tr("Size"), sizeRow);
    sizeCaption->setObjectName(QStringLiteral("lblDrawEffectSizeCaption"));
    sh->addWidget(sizeCaption);
    sh->addWidget(sliderDrawEffectSize);
    sh->addWidget(lblDrawEffectSize);
    connect(sliderDrawEffectSize, &QSlider::valueChanged, this, &TEffectBrushController::SizeChanged);
    v->addWidget(sizeRow);

    pnlDrawEffectData1 = new QWidget(panel);
    auto* dh = new QHBoxLayout(pnlDrawEffectData1);
    dh->setContentsMargins(0, 0, 0, 0);
    sliderDrawEffectData1 = new QSlider(Qt::Horizontal, pnlDrawEffectData1);
    sliderDrawEffectData1->setObjectName(QStringLiteral("sliderDrawEffectData1"));
    lblDrawEffectData1 = new QLabel(pnlDrawEffectData1);
    lblDrawEffectData1->setObjectName(QStringLiteral("lblDrawEffectData1"));
    lblDrawEffectData1->setMinimumWidth(30);
    auto* strengthCaption = new QLabel(tr("Strength"), pnlDrawEffectData1);
    strengthCaption->setObjectName(QStringLiteral("lblDrawEffectData1Caption"));
    dh->addWidget(strengthCaption);
    dh->addWidget(sliderDrawEffectData1);
    dh->addWidget(lblDrawEffectData1);
    // The strength applies when the drag ends (the whole picture is
    // prepared again), or at once for a click or a key.
    sliderDrawEffectData1->setTracking(false);
    connect(sliderDrawEffectData1, &QSlider::valueChanged, this, &TEffectBrushController::StrengthChanged);
    // The label follows the drag through sliderMoved, while valueChanged, and so StrengthChanged,
    // fires only once on release.
    connect(sliderDrawEffectData1, &QSlider::sliderMoved, lblDrawEffectData1,
            [this](int V) { lblDrawEffectData1->setText(QString::number(V)); });
    v->addWidget(pnlDrawEffectData1);

    pnlDrawEffectColor = new QWidget(panel);
    auto* ch = new QHBoxLayout(pnlDrawEffectColor);
    ch->setContentsMargins(0, 0, 0, 0);
    cbDrawEffectBrushColor = new QToolButton(pnlDrawEffectColor);
    cbDrawEffectBrushColor->setObjectName(QStringLiteral("cbDrawEffectBrushColor"));
    cbDrawEffectBrushColor->setText(tr("Colour"));
    connect(cbDrawEffectBrushColor, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor(RedOf(FBrushColor), GreenOf(FBrushColor), BlueOf(FBrushColor)),
                                                FForm, QString(), QColorDialog::DontUseNativeDialog);
        // The dialog starts at the brush colour; a valid choice is packed back into 0x00BBGGRR
        // order.
        if (c.isValid()) SetBrushColor(static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
    });
    AddScreenColorPick(cbDrawEffectBrushColor, [this](TColor C) { SetBrushColor(C); });
    ch->addWidget(cbDrawEffectBrushColor);
    v->addWidget(pnlDrawEffectColor);

    pnlDrawEffectHLStyle = new QWidget(panel);
    auto* hh = new QHBoxLayout(pnlDrawEffectHLStyle);
    hh->setContentsMargins(0, 0, 0, 0);
    // Four highlighter style buttons, captioned 1 to 4, store styles 0 to 3 in the brushes and in
    // the config cell.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "sbDrawEffectHLStyle" + QByteArray::number(i);
        QToolButton* b = SmallButton(pnlDrawEffectHLStyle, name.constData(), QString::number(i + 1));
        b->setAutoExclusive(true);
        // Connected to clicked, so the setChecked call in StartEffectDrawing does not write the
        // style back to the config.
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (FBrushes) FBrushes->FEffectDrawStyle = i;
            StoreConfigValue(kHighlighterStyleCell, i);
        });
        hh->addWidget(b);
    }
    v->addWidget(pnlDrawEffectHLStyle);

    pnlDrawEffectSwatches = new QWidget(panel);
    auto* wh = new QHBoxLayout(pnlDrawEffectSwatches);
    wh->setContentsMargins(0, 0, 0, 0);
    wh->setSpacing(1);
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(pnlDrawEffectSwatches);
        b->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        const TColor c = kSwatches[i];
        b->setFixedSize(14, 14);
        b->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
                             .arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c)));
        // A press takes the colour (as the colour box's swatches do).
        connect(b, &QToolButton::pressed, this, [this, c] { SetBrushColor(c); });
        wh->addWidget(b);
    }
    v->addWidget(pnlDrawEffectSwatches);
    // The warp engine's fourth tool, the flower ripple, for the warp brushes.
    sbDrawEffectFlower = SmallButton(panel, "sbDrawEffectFlower", tr("Flower"));
    connect(sbDrawEffectFlower, &QToolButton::toggled, this, [this](bool On) {
        // Ignored when there is no run or its document was replaced, so brushes of a dropped run
        // are never changed.
        if (FBrushes && !DocumentGone()) FBrushes->UseFlower(On);
    });
    v->addWidget(sbDrawEffectFlower);
    panel->hide();
    FPanel = panel;
}

void TEffectBrushController::MagicButtonClick(QToolButton* Button) {
    const int tag = Button->property("tag").toInt();
    TEffectMode mode = emNone;
    // Maps the button's tag to a mode through MagicButtonDefs. When several defs share the tag,
    // the last one wins; an unmatched tag leaves emNone.
    for (const TMagicButtonDef& d : MagicButtonDefs())
        if (d.Effect == tag) mode = d.Mode;
    TImageDraw* doc = FForm->Document();
    // Ignored while an object is being drawn.
    if (!doc || mode == emNone || doc->FShapeCreating) {
        // A refused click reverts the button's check state: it stays checked only if it is the
        // button of the active run.
        Button->setChecked(Active() && FButtonDown == Button);
        return;
    }
    // Unchecking the active run's button ends the run and restores the previous tool.
    if (!Button->isChecked()) {
        EndEffectDrawing(false);
        return;
    }
    if (Active()) {
        // Switching brushes: FWillReStart keeps EndEffectDrawing from restoring the previous tool,
        // since the new run selects shNone itself.
        FWillReStart = true;
        EndEffectDrawing(false);
        FWillReStart = false;
    }
    FButtonDown = Button;
    StartEffectDrawing(mode);
}

void TEffectBrushController::StartEffectDrawing(TEffectMode Effect) {
    TImageDraw* doc = FForm->Document();
    const TEffectBrushSettings* s = EffectBrushSettings(Effect);
    if (!doc || !s) return;
    // FPending stays set through the setup. The slider and button signals fired by setValue and
    // setChecked therefore neither store config values nor restart half-built brushes, and the
    // tool change is not taken as the end of a run.
    FPending = true;
    FForm->Tools()->SelectTool(shNone);
    FDoc = doc;
    FMode = Effect;
    doc->FEffectMode = Effect;
    FBrushes = std::make_unique<TEffectBrushes>(*doc);

    // Size comes from the mode's config cell, default 30, clamped to its range. The radius is half
    // the size, rounded down: a size of 31 gives 15, and a stored 250 with a maximum of 200 gives
    // 100.
    const int size = std::clamp(ConfigValue(s->SizeCell, 30), s->SizeMin, s->SizeMax);
    sliderDrawEffectSize->setRange(s->SizeMin, s->SizeMax);
    sliderDrawEffectSize->setValue(size);
    lblDrawEffectSize->setText(QString::number(size));
    FBrushes->FEffectDrawRadius = size / 2;
    int strength = 0;
    // Only modes with a strength cell load the strength slider; the others keep strength 0.
    if (s->StrengthCell >= 0) {
        strength = std::clamp(ConfigValue(s->StrengthCell, s->StrengthDefault), s->StrengthMin, s->StrengthMax);
        sliderDrawEffectData1->setRange(s->StrengthMin, s->StrengthMax);
        sliderDrawEffectData1->setValue(strength);
        lblDrawEffectData1->setText(QString::number(strength));
    }
    // Colourise and highlighter read their own colour cells; every other mode gets colour 0.
    FBrushColor = Effect == emColorize      ? ConfigValue(kColorizeColorCell, 0x0080FF)
                  : Effect == emHighlighter ? ConfigValue(kHighlighterColorCell, 0x00FFFF)
                                            : 0;
    doc->FEffectDrawColor = FBrushColor;
    ShowBrushColor(cbDrawEffectBrushColor, FBrushColor);
    FBrushes->FEffectDrawStyle = std::clamp(ConfigValue(kHighlighterStyleCell, 0), 0, 3);
    if (auto* b = FPanel->findChild<QToolButton*>(QStringLiteral("sbDrawEffectHLStyle%1").arg(FBrushes->FEffectDrawStyle)))
        b->setChecked(true);
    // Erasing is also switched off directly, because setChecked emits toggled only when the brush
    // button was not already checked.
    sbDrawEffectBrush->setChecked(true);
    FBrushes->FEffectDrawErase = false;

    doc->SetControlMode(cmEffectDraw);
    // Colourise begins with its colour as the value, strength modes with their strength, and the
    // rest with 0.
    FBrushes->EffectDrawBegin(Effect == emColorize ? FBrushColor : s->StrengthCell >= 0 ? strength : 0);

    pnlDrawEffectPair->setVisible(HasEraser(Effect));
    pnlDrawEffectData1->setVisible(s->StrengthCell >= 0);
    pnlDrawEffectColor->setVisible(Effect == emColorize || Effect == emHighlighter);
    pnlDrawEffectHLStyle->setVisible(Effect == emHighlighter);
    pnlDrawEffectSwatches->setVisible(Effect == emColorize);
    // Each run starts without the flower ripple; if the button was on, its toggled handler tells
    // the new brushes to drop it.
    sbDrawEffectFlower->setChecked(false);
    sbDrawEffectFlower->setVisible(Effect == emWarping || Effect == emZooming || Effect == emTwirling);
    FPanel->adjustSize();
    // The panel is placed at the view's top left, 3 pixels in, in form coordinates.
    const QPoint at = FForm->Image()->mapTo(FForm, QPoint(3, 0));
    FPanel->move(at);
    FPanel->show();
    FPanel->raise();
    if (FButtonDown) FButtonDown->setChecked(true);
    FPending = false;
}

void TEffectBrushController::EndEffectDrawing(bool IsUndo) {
    if (!FBrushes) return;
    // The caller's FPending is saved and restored, so a nested call from the tool-change handler
    // or a restart leaves the outer flag as it was.
    const bool pending = FPending;
    FPending = true;
    if (FButtonDown) FButtonDown->setChecked(false);
    FButtonDown = nullptr;
    FPanel->hide();
    FPressed = false;
    FForm->Image()->unsetCursor();
    // When the document was replaced, DocumentGone has already dropped the run, and nothing is
    // drawn on or undone in the new document.
    if (DocumentGone()) {
        FPending = pending;
        return;
    }
    // The previous tool comes back only when the run ends for good, not when another brush starts
    // or the user chose a tool.
    if (!FWillReStart && !FKeepTool) FForm->Tools()->SelectTool(FForm->Tools()->PreviousTool());
    // The brushes finish on the document first. Then its effect mode is cleared, it is redrawn and
    // the undo state named EffectDrawStateName is cleared. Only after that are the brushes freed.
    FBrushes->EffectDrawOver(IsUndo);
    FDoc->FEffectMode = emNone;
    FDoc->Draw();
    FDoc->ClearUndoStateName(EffectDrawStateName);
    FBrushes.reset();
    FDoc = nullptr;
    FMode = emNone;
    FPending = pending;
}

bool TEffectBrushController::DocumentGone() {
    // Returns false when there is no run. A true result also means the run has been dropped, so
    // callers return without using FDoc.
    if (!FBrushes || FForm->Document() == FDoc) return false;
    // Another picture took the place of the run's: drop the run without
    // touching the document it belonged to.
    FBrushes->FEffectDrawing = false;
    FBrushes.reset();
    FDoc = nullptr;
    FMode = emNone;
    if (FButtonDown) FButtonDown->setChecked(false);
    FButtonDown = nullptr;
    FPanel->hide();
    return true;
}

void TEffectBrushController::SizeChanged(int Value) {
    lblDrawEffectSize->setText(QString::number(Value));
    // The label follows the slider even while pending; the brushes and the config change only for
    // a live run.
    if (FPending || !FBrushes) return;
    const TEffectBrushSettings* s = EffectBrushSettings(FMode);
    if (!s) return;
    const int size = std::clamp(Value, s->SizeMin, s->SizeMax);
    FBrushes->FEffectDrawRadius = size / 2;
    StoreConfigValue(s->SizeCell, size);
}

void TEffectBrushController::StrengthChanged(int Value) {
    lblDrawEffectData1->setText(QString::number(Value));
    if (FPending || !FBrushes || DocumentGone()) return;
    const TEffectBrushSettings* s = EffectBrushSettings(FMode);
    if (!s || s->StrengthCell < 0) return;
    const int v = std::clamp(Value, s->StrengthMin, s->StrengthMax);
    StoreConfigValue(s->StrengthCell, v);
    // Unlike a size change, a new strength restarts the brushes through EffectDrawReBegin, which
    // is why the strength slider reports only on release.
    FBrushes->EffectDrawReBegin(v, false);
}

void TEffectBrushController::SetBrushColor(TColor Color) {
    FBrushColor = Color;
    ShowBrushColor(cbDrawEffectBrushColor, Color);
    if (!FBrushes || DocumentGone()) return;
    FDoc->FEffectDrawColor = Color;
    // Colourise restarts the brushes with the new colour; the highlighter only stores it, beside
    // the document's draw colour set above.
    if (FMode == emColorize) {
        StoreConfigValue(kColorizeColorCell, Color);
        FBrushes->EffectDrawReBegin(Color, false);
    } else if (FMode == emHighlighter) {
        StoreConfigValue(kHighlighterColorCell, Color);
    }
}

bool TEffectBrushController::eventFilter(QObject* Watched, QEvent* E) {
    // (Checked before anything of the window: events still come while the
    // window is being destroyed.)
    if (Watched != FView || !FBrushes) return QObject::eventFilter(Watched, E);
    const QEvent::Type t = E->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(Watched, E);
    // A replaced document drops the run and lets the event through to the view unhandled.
    if (DocumentGone()) return false;
    auto* me = static_cast<QMouseEvent*>(E);
    const QPoint p = FForm->Image()->ViewToImage(me->position().toPoint());
    // Zoom and twirl strokes may start with any button; the other brushes take the left button
    // only.
    const bool anyButton = FMode == emZooming || FMode == emTwirling;
    FForm->Image()->Guarded([&] {
        // A double-click starts a stroke just as a press does: the brushes are prepared and the
        // first dab is drawn at once.
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
            if (me->button() != Qt::LeftButton && !anyButton) return;
            FPressed = true;
            FButton = me->button();
            FDoc->FLeftMouseDown = me->button() == Qt::LeftButton;
            const TShiftState s = ShiftOf(*me, me->button());
            FBrushes->EffectDrawPrepare(s, p.x(), p.y());
            FBrushes->EffectDrawDo(true, s, p.x(), p.y());
        } else if (t == QEvent::MouseMove) {
            // The brush outline is the pointer.
            FForm->Image()->setCursor(Qt::BlankCursor);
            // Red-eye never paints on moves. With no button held, moves still reach the brushes
            // without painting.
            const bool paint = FPressed && FMode != emRedEye;
            FBrushes->EffectDrawDo(paint, ShiftOf(*me, paint ? FButton : Qt::NoButton), p.x(), p.y());
        } else if (FPressed && me->button() == FButton) {
            FPressed = false;
            FDoc->FLeftMouseDown = false;
            FBrushes->EffectDrawEnd();
            // The stroke's undo state (the highlighter and warp brushes keep
            // theirs for the end of the run).
            FDoc->SaveUndo();
        }
    });
    // Every mouse event during a live run is consumed, including ignored presses, so the view's
    // own tools never see it.
    return true;
}

} // namespace varnoti
