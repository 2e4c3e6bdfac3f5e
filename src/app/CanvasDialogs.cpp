/*
 * Builds the new-picture, canvas-size and picture-size dialogs on a shared base that supplies unit
 * combos, size spin boxes and an info message with a replaceable hook, together with a colour
 * swatch button and one process-wide pattern bitmap for new pictures. Each dialog reads its
 * starting values and last unit from row 1 of the configuration table and remembers the previous
 * unit index so a unit change can convert the shown values. On OK it checks DialogSizeAllowed,
 * writes back to the configuration and accepts. FLoaded keeps construction-time signals from
 * touching the pixel results, and FPending keeps the size dialog's linked edits from re-entering
 * each other. Callers read the pixel fields after exec.
 */
#include "app/CanvasDialogs.h"
#include "app/ColorDropDown.h"
#include "app/ScreenColorPick.h"

#include "effects/MediaCatalog.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/SizeUnits.h"
#include "base/Numbers.h"
#include "gfx/ImageFiles.h"
#include "tables/RowCells.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

// A function-local static, created empty on first use. It holds the single pattern shared by every
// new-picture dialog until FreeNewImagePattern.
std::unique_ptr<TBitmap32>& PatternSlot() {
    static std::unique_ptr<TBitmap32> pattern;
    return pattern;
}

// Row 1 of the configuration, when the program's tables exist.
int ConfigInt(int Cell, int Fallback) {
    // Returns Fallback when the table is missing, row 1 is absent, or row 1 has no cell at that
    // index. The cells used in this file are 0 and 1 for the new width and height, 2 for colour, 3
    // for fill mode, and 4, 5 and 6 for the three dialogs' units.
    if (!ConfigTable || ConfigTable->ItemCount() < 2 || ConfigTable->Items(1)->ItemCount() <= Cell) return Fallback;
    return CellInt(ConfigCell(1, Cell), Fallback);
}
// Skips silently under the same conditions as ConfigInt.
void SetConfigInt(int Cell, int Value) {
    if (!ConfigTable || ConfigTable->ItemCount() < 2 || ConfigTable->Items(1)->ItemCount() <= Cell) return;
    ConfigCell(1, Cell)->SetValue(Value);
}

// Texts come from language section 1; the colon is appended to the fallback text too.
QString Text(int Index, const char* Fallback, bool Colon = false) {
    QString t = LangText(1, Index);
    if (t.isEmpty()) t = QString::fromUtf8(Fallback);
    if (Colon) t += u':';
    return t;
}

// The dialogs' closing row: OK (the default button) and Cancel, right-aligned.
void AddOkCancel(QDialog* Dialog, QBoxLayout* Layout, QPushButton*& Ok, QPushButton*& Cancel) {
    // The buttons are owned by Dialog and returned through the reference parameters. Making OK the
    // default lets Enter press it, and the callers connect both buttons.
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    Ok = new QPushButton(Text(47, "OK"), Dialog);
    Ok->setObjectName(QStringLiteral("btnOk"));
    Ok->setDefault(true);
    Cancel = new QPushButton(Text(48, "Cancel"), Dialog);
    Cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    Layout->addLayout(buttons);
}


// TColor keeps red in the low byte, green in the next and blue in the third, so 0x00FF8000 gives
// red 0, green 0x80, blue 0xFF. Any higher byte is ignored, and TColorOf leaves it zero.
QColor QColorOf(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }
TColor TColorOf(const QColor& Q) {
    return static_cast<TColor>(Q.red() | (Q.green() << 8) | (Q.blue() << 16));
}

struct TPreset {
    int W, H;
};
// In the presets combo these follow "Last used" and "Clipboard picture size", so combo index 2 is
// 16×16 and index 11 is 1280×800.
constexpr TPreset kPresets[] = {{16, 16},   {32, 32},   {48, 48},    {120, 100}, {240, 160},
                                {640, 480}, {800, 600}, {1024, 768}, {1366, 768}, {1280, 800}};

} // namespace

// Null until EnsureNewImagePattern first runs or after FreeNewImagePattern.
TBitmap32* NewImagePattern() { return PatternSlot().get(); }
TBitmap32& EnsureNewImagePattern() {
    if (!PatternSlot()) PatternSlot() = std::make_unique<TBitmap32>();
    return *PatternSlot();
}
void FreeNewImagePattern() { PatternSlot().reset(); }

// ---------------------------------------------------------------- colour button

TColorChoiceButton::TColorChoiceButton(const QString& Name, QWidget* Parent) : QWidget(Parent) {
    // The container is named Name + "Box", and the tool button itself carries Name.
    setObjectName(Name + QStringLiteral("Box"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FButton = new QToolButton(this);
    FButton->setObjectName(Name);
    FButton->setIconSize(QSize(36, 14));
    l->addWidget(FButton);
    // The custom colours and the dialog's place are stored even after a cancel. Only an accepted,
    // valid colour is applied.
    connect(FButton, &QToolButton::clicked, this, [this] {
        // The editor's colour dialog: its custom colours and its place are
        // the ones the property row's colour buttons keep.
        QColorDialog dlg(QColorOf(FColor), this);
        dlg.setOption(QColorDialog::DontUseNativeDialog);
        TColorDropDown::LoadCustomColors();
        TColorDropDown::PlaceDialog(dlg);
        const bool ok = dlg.exec() == QDialog::Accepted;
        TColorDropDown::KeepDialogPlace(dlg);
        TColorDropDown::StoreCustomColors();
        if (ok && dlg.selectedColor().isValid()) SetColor(TColorOf(dlg.selectedColor()));
    });
    // A colour picked from the screen goes through SetColor too, so it also emits ColorChanged.
    AddScreenColorPick(FButton, [this](TColor C) { SetColor(C); });
    Repaint();
}

// Emits even when the colour is unchanged.
void TColorChoiceButton::SetColor(TColor C) {
    FColor = C;
    Repaint();
    emit ColorChanged(C);
}

void TColorChoiceButton::SetMarkerVisible(bool V) {
    FMarker = V;
    Repaint();
}

// Draws a 36×14 icon: a filled swatch when the marker is visible, otherwise an empty box crossed
// by a diagonal.
void TColorChoiceButton::Repaint() {
    QPixmap pm(36, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    if (FMarker) p.setBrush(QColorOf(FColor));
    else p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 35, 13);
    if (!FMarker) p.drawLine(0, 13, 35, 0);
    p.end();
    FButton->setIcon(QIcon(pm));
}

// ---------------------------------------------------------------- shared

void TSizeDialogBase::ShowInfo(const QString& Text) {
    // LastMessage keeps the text whichever route shows it. When Inform is set, it replaces the
    // message box.
    LastMessage = Text;
    if (Inform) Inform(Text);
    else QMessageBox::information(this, ProductTitle, Text);
}

QComboBox* TSizeDialogBase::UnitBox(const QString& Name, QWidget* Parent) {
    auto* b = new QComboBox(Parent);
    b->setObjectName(Name);
    // Entries are added in unit-index order, so a combo index is a unit index.
    for (int i = 0; i < kUnitCount; ++i) b->addItem(SizeUnitText(i));
    return b;
}

// The decimals and range come from the chosen unit's table entry.
void TSizeDialogBase::SetEditUnit(QDoubleSpinBox* Edit, int UnitIndex) {
    const TSizeUnit& u = SizeUnit(UnitIndex);
    // Decimals before the range, so the bounds keep their digits.
    Edit->setDecimals(u.Decimals);
    Edit->setRange(u.Minimum, u.Maximum);
}

// Until a unit is applied, the edit holds whole pixels from 1 to 30000.
QDoubleSpinBox* TSizeDialogBase::SizeEdit(const QString& Name, QWidget* Parent) {
    auto* e = new QDoubleSpinBox(Parent);
    e->setObjectName(Name);
    e->setDecimals(0);
    e->setRange(1, 30000);
    e->setKeyboardTracking(true);
    e->setMinimumWidth(90);
    return e;
}

// ---------------------------------------------------------------- new picture

TfrmImageNew::TfrmImageNew(QWidget* Parent, QSize ClipboardSize) : TSizeDialogBase(Parent), FClipboardSize(ClipboardSize) {
    setObjectName(QStringLiteral("frmImageNew"));
    setWindowTitle(Text(130, "New Picture"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    v->addLayout(grid);

    grid->addWidget(new QLabel(Text(134, "Preset sizes", true), this), 0, 0);
    cbPresets = new QComboBox(this);
    cbPresets->setObjectName(QStringLiteral("cbPresets"));
    // Index 0 keeps the configured size, and index 1 takes the clipboard's size.
    cbPresets->addItem(Text(266, "Last used"));
    cbPresets->addItem(Text(267, "Clipboard picture size"));
    for (const TPreset& p : kPresets) cbPresets->addItem(QStringLiteral("%1\u00D7%2").arg(p.W).arg(p.H));
    grid->addWidget(cbPresets, 0, 1, 1, 3);

    chkFromClipboard = new QCheckBox(Text(265, "Use the picture on the clipboard"), this);
    chkFromClipboard->setObjectName(QStringLiteral("chkFromClipboard"));
    // The clipboard option is available only when a clipboard picture size was passed in.
    chkFromClipboard->setEnabled(!FClipboardSize.isEmpty());
    grid->addWidget(chkFromClipboard, 1, 0, 1, 4);

    grid->addWidget(new QLabel(Text(83, "Size", true), this), 2, 0);
    editWidth = SizeEdit(QStringLiteral("editWidth"), this);
    editHeight = SizeEdit(QStringLiteral("editHeight"), this);
    // The last used size comes from cells 0 and 1, defaults to 600×400 and is clamped to the
    // edit's range.
    editWidth->setValue(std::clamp(ConfigInt(0, 600), 1, 30000));
    editHeight->setValue(std::clamp(ConfigInt(1, 400), 1, 30000));
    grid->addWidget(editWidth, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("\u00D7"), this), 2, 2);
    grid->addWidget(editHeight, 2, 3);
    cbUnit = UnitBox(QStringLiteral("cbUnit"), this);
    grid->addWidget(cbUnit, 2, 4);

    rbColor = new QRadioButton(Text(133, "Colour"), this);
    rbColor->setObjectName(QStringLiteral("rbColor"));
    cbNewColor = new TColorChoiceButton(QStringLiteral("cbNewColor"), this);
    cbNewColor->SetColor(static_cast<TColor>(ConfigInt(2, static_cast<int>(clWhite))));
    rbPattern = new QRadioButton(Text(132, "Pattern"), this);
    rbPattern->setObjectName(QStringLiteral("rbPattern"));
    mbPattern = new QToolButton(this);
    mbPattern->setObjectName(QStringLiteral("mbPattern"));
    mbPattern->setToolTip(Text(263, "Choose a pattern"));
    mbPattern->setText(QStringLiteral("\u25BE"));
    mbPattern->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(mbPattern);
    menu->setObjectName(QStringLiteral("spSkinImagesMenu1"));
    mbPattern->setMenu(menu);
    imgPattern = new QLabel(this);
    imgPattern->setObjectName(QStringLiteral("imgPattern"));
    imgPattern->setFixedSize(53, 53);
    imgPattern->setFrameShape(QFrame::Box);
    btnSelectPattern = new QPushButton(QStringLiteral("..."), this);
    btnSelectPattern->setObjectName(QStringLiteral("btnSelectPattern"));
    btnSelectPattern->setToolTip(Text(264, "Choose a pattern from a file"));
    btnSelectPattern->setMaximumWidth(30);
    rbTransparent = new QRadioButton(Text(137, "Transparent"), this);
    rbTransparent->setObjectName(QStringLiteral("rbTransparent"));
    grid->addWidget(rbColor, 3, 0);
    grid->addWidget(cbNewColor, 3, 1);
    grid->addWidget(rbPattern, 4, 0);
    auto* patternRow = new QHBoxLayout();
    patternRow->addWidget(mbPattern);
    patternRow->addWidget(imgPattern);
    patternRow->addWidget(btnSelectPattern);
    patternRow->addStretch();
    grid->addLayout(patternRow, 4, 1, 1, 3);
    grid->addWidget(rbTransparent, 5, 0, 1, 2);

    AddOkCancel(this, v, btnOk, btnCancel);

    // The pattern catalogue ("Pattern.dat" in the media folder); without it
    // the six items stay disabled.
    LoadPatternCatalog(FPatternDT, MediaDir);
    // The menu has at least six numbered items, and more when the catalogue is longer. Items
    // beyond the catalogue are disabled.
    for (int i = 0; i < std::max(6, FPatternDT.ItemCount()); ++i) {
        QAction* a = menu->addAction(QStringLiteral("%1").arg(i + 1));
        a->setEnabled(i < FPatternDT.ItemCount());
        connect(a, &QAction::triggered, this, [this, i] { spSkinImagesMenu1ItemClick(i); });
    }

    // activated fires only on a user choice, so the later setCurrentIndex(0) does not overwrite
    // the configured size.
    connect(cbPresets, qOverload<int>(&QComboBox::activated), this, &TfrmImageNew::cbPresetsChange);
    connect(cbUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmImageNew::cbUnitChange);
    connect(chkFromClipboard, &QCheckBox::clicked, this, &TfrmImageNew::chkFromClipboardClick);
    // toggled fires both on the button turning off and on the one turning on, so acting only on On
    // runs rbColorClick once per switch.
    for (QRadioButton* r : {rbColor, rbPattern, rbTransparent})
        connect(r, &QRadioButton::toggled, this, [this](bool On) {
            if (On) rbColorClick();
        });
    // The start folder comes from row 1, cell 42 and is dropped when it no longer exists. The
    // folder is saved only after the file loaded as a pattern.
    connect(btnSelectPattern, &QPushButton::clicked, this, [this] {
        QString folder;
        if (ConfigTable && ConfigTable->ItemCount() > 1) folder = ConfigPath(1, 42);
        if (!folder.isEmpty() && !QDir(folder).exists()) folder.clear();
        const QString f = QFileDialog::getOpenFileName(this, QString(), folder);
        if (f.isEmpty()) return;
        if (LoadPatternFile(f) && ConfigTable && ConfigTable->ItemCount() > 1)
            SetConfigPath(1, 42, QFileInfo(f).absolutePath());
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmImageNew::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Cell 3 checks one of the radio buttons; checking runs its handler.
    const int mode = ConfigInt(3, 0);
    (mode == 1 ? rbPattern : mode == 2 ? rbTransparent : rbColor)->setChecked(true);
    rbColorClick();
    cbPresets->setCurrentIndex(0);
    // The combo sits at index 0 after being filled, so 0 is the unit of the values shown. Setting
    // a different unit below fires cbUnitChange, which converts from it.
    FOldUnitIndex = 0;
    const int unit = ConfigInt(4, 0);
    cbUnit->setCurrentIndex(unit >= 0 && unit < kUnitCount ? unit : 0);
}

// Converts both edits from the combo's current unit to pixels.
QSize TfrmImageNew::PixelSize() const {
    const int u = cbUnit->currentIndex();
    return QSize(UnitToPixels(editWidth->value(), u), UnitToPixels(editHeight->value(), u));
}

// Both values are read and converted before the new decimals and range are applied, since those
// would round or clamp the old values first.
void TfrmImageNew::cbUnitChange(int Index) {
    if (Index < 0) return;
    const double w = ConvertUnitValue(editWidth->value(), FOldUnitIndex, Index);
    const double h = ConvertUnitValue(editHeight->value(), FOldUnitIndex, Index);
    SetEditUnit(editWidth, Index);
    SetEditUnit(editHeight, Index);
    editWidth->setValue(w);
    editHeight->setValue(h);
    FOldUnitIndex = Index;
}

void TfrmImageNew::cbPresetsChange(int Index) {
    // Presets are pixel sizes, so the unit switches to pixels first, which converts the edits
    // through cbUnitChange. Index 0 gives the configured size, index 1 gives the clipboard size
    // when there is one, and indexes 2 to 11 give a preset: index 7 gives 640×480. Other indexes
    // fall back to the configured size.
    if (cbUnit->currentIndex() != kUnitPixels) cbUnit->setCurrentIndex(kUnitPixels);
    QSize s(std::clamp(ConfigInt(0, 600), 1, 30000), std::clamp(ConfigInt(1, 400), 1, 30000));
    if (Index == 1 && !FClipboardSize.isEmpty()) s = FClipboardSize;
    else if (Index >= 2 && Index < 2 + int(std::size(kPresets))) s = QSize(kPresets[Index - 2].W, kPresets[Index - 2].H);
    // Keeps the combo showing the chosen entry when called from code, as the clipboard checkbox
    // does.
    cbPresets->setCurrentIndex(Index);
    editWidth->setValue(s.width());
    editHeight->setValue(s.height());
}

void TfrmImageNew::chkFromClipboardClick() {
    // Checking the box loads the clipboard size; unchecking leaves the current size.
    if (chkFromClipboard->isChecked()) cbPresetsChange(1);
    UpdateControls();
}

// While the clipboard picture is used, the size and fill controls are disabled. Only the widgets
// of the checked fill mode are visible, and only when the clipboard is not used.
void TfrmImageNew::UpdateControls() {
    const bool presets = !chkFromClipboard->isChecked();
    cbPresets->setEnabled(presets);
    for (QWidget* w : std::initializer_list<QWidget*>{editWidth, editHeight, rbColor, rbPattern, rbTransparent, cbUnit})
        w->setEnabled(presets);
    cbNewColor->setVisible(presets && rbColor->isChecked());
    const bool pattern = presets && rbPattern->isChecked();
    mbPattern->setVisible(pattern);
    btnSelectPattern->setVisible(pattern);
    imgPattern->setVisible(pattern);
}

void TfrmImageNew::rbColorClick() {
    UpdateControls();
    // Colour mode clears the preview. The pattern and transparent modes both show the current
    // pattern.
    if (rbColor->isChecked()) imgPattern->setPixmap(QPixmap());
    else ShowPatternPreview();
}

void TfrmImageNew::ShowPatternPreview() {
    const TBitmap32* p = NewImagePattern();
    if (!p || p->Empty()) {
        imgPattern->setPixmap(QPixmap());
        return;
    }
    // Tiled from the top-left corner, row by row.
    TBitmap32 tile(imgPattern->width(), imgPattern->height());
    for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < tile.Width(); ++x) tile.SetPixel(x, y, p->Pixel(x % p->Width(), y % p->Height()));
    imgPattern->setPixmap(QPixmap::fromImage(tile.ToImage()));
}

void TfrmImageNew::spSkinImagesMenu1ItemClick(int Index) {
    // Rows beyond the catalogue (missing or short) choose nothing.
    if (Index < 0 || Index >= FPatternDT.ItemCount()) return;
    // The catalogue row's media picture is preferred, and the row's payload bitmap is the
    // fallback. The chosen bitmap is copied into the shared pattern.
    const TBitmap32* b = MediaPicture(*FPatternDT.Items(Index));
    if (!b) b = FPatternDT.Items(Index)->Payload().Get<TBitmap32>();
    if (!b || b->Empty()) return;
    EnsureNewImagePattern() = *b;
    ShowPatternPreview();
}

bool TfrmImageNew::LoadPatternFile(const QString& FileName) {
    QByteArray bytes;
    TDecodedImage d;
    try {
        // A decoding exception becomes an info message and a false result. An empty decoded bitmap
        // gives false with no message.
        d = DecodeImageFile(FileName, bytes);
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()));
        return false;
    }
    if (d.Bitmap.Empty()) return false;
    EnsureNewImagePattern() = std::move(d.Bitmap);
    ShowPatternPreview();
    return true;
}

void TfrmImageNew::btnOkClick() {
    // Pattern mode needs a non-empty pattern unless the clipboard picture is used.
    if (rbPattern->isChecked() && !chkFromClipboard->isChecked() && (!NewImagePattern() || NewImagePattern()->Empty())) {
        ShowInfo(Text(131, "Please choose a pattern first."));
        return;
    }
    const QSize s = PixelSize();
    if (!DialogSizeAllowed(s.width(), s.height())) {
        ShowInfo(Text(kTextTooLarge, "The picture is too large."));
        return;
    }
    // These are written only after both checks pass. Cell 3 stores 1 for pattern, 2 for
    // transparent and 0 for colour, the same numbering the constructor reads.
    SetConfigInt(0, s.width());
    SetConfigInt(1, s.height());
    SetConfigInt(4, cbUnit->currentIndex());
    SetConfigInt(2, static_cast<int>(cbNewColor->Color()));
    SetConfigInt(3, rbPattern->isChecked() ? 1 : rbTransparent->isChecked() ? 2 : 0);
    accept();
}

// ---------------------------------------------------------------- canvas

TfrmImageCanvas::TfrmImageCanvas(QWidget* Parent, QSize PicSize, TColor CanvasColor, bool Transparent)
    : TSizeDialogBase(Parent), FPicSize(PicSize) {
    setObjectName(QStringLiteral("frmImageCanvas"));
    setWindowTitle(Text(80, "Canvas Size"));
    auto* v = new QVBoxLayout(this);
    gbCanvasSize = new QGroupBox(Text(82, "Space to Add"), this);
    gbCanvasSize->setObjectName(QStringLiteral("gbCanvasSize"));
    gbCanvasSize->setMinimumHeight(108);
    auto* g = new QGridLayout(gbCanvasSize);
    editCanvasWidth = SizeEdit(QStringLiteral("editCanvasWidth"), gbCanvasSize);
    editCanvasHeight = SizeEdit(QStringLiteral("editCanvasHeight"), gbCanvasSize);
    lblCC = new QLabel(QStringLiteral("\u00D7"), gbCanvasSize);
    lblCC->setObjectName(QStringLiteral("lblCC"));
    cbCanvasUnit = UnitBox(QStringLiteral("cbCanvasUnit"), gbCanvasSize);
    g->addWidget(editCanvasWidth, 0, 0);
    g->addWidget(lblCC, 0, 1);
    g->addWidget(editCanvasHeight, 0, 2);
    g->addWidget(cbCanvasUnit, 0, 3);
    const auto label = [&](const char* Name, int Index, const char* Fallback) {
        auto* l = new QLabel(Text(Index, Fallback), gbCanvasSize);
        l->setObjectName(QString::fromLatin1(Name));
        return l;
    };
    const auto margin = [&](const char* Name) {
        auto* e = new QSpinBox(gbCanvasSize);
        e->setObjectName(QString::fromLatin1(Name));
        // Margins are whole pixels from −1000 to 1000, whatever unit the size edits use.
        e->setRange(-1000, 1000);
        e->setValue(0);
        return e;
    };
    lblTop = label("lblTop", 118, "Top");
    lblBottom = label("lblBottom", 119, "Bottom");
    lblLeft = label("lblLeft", 120, "Left");
    lblRight = label("lblRight", 121, "Right");
    editTop = margin("editTop");
    editBottom = margin("editBottom");
    editLeft = margin("editLeft");
    editRight = margin("editRight");
    lblUnit = new QLabel(SizeUnitText(kUnitPixels), gbCanvasSize);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    g->addWidget(lblTop, 1, 0);
    g->addWidget(lblBottom, 1, 1);
    g->addWidget(lblLeft, 1, 2);
    g->addWidget(lblRight, 1, 3);
    g->addWidget(editTop, 2, 0);
    g->addWidget(editBottom, 2, 1);
    g->addWidget(editLeft, 2, 2);
    g->addWidget(editRight, 2, 3);
    g->addWidget(lblUnit, 2, 4);
    chkRelativePosition = new QCheckBox(Text(84, "Relative"), this);
    chkRelativePosition->setObjectName(QStringLiteral("chkRelativePosition"));
    v->addWidget(gbCanvasSize);
    v->addWidget(chkRelativePosition);

    gbCanvasColor = new QGroupBox(Text(81, "Canvas Colour"), this);
    gbCanvasColor->setObjectName(QStringLiteral("gbCanvasColor"));
    auto* c = new QHBoxLayout(gbCanvasColor);
    cbCanvasColor = new TColorChoiceButton(QStringLiteral("cbCanvasColor"), gbCanvasColor);
    chkCanvasTransparent = new QCheckBox(Text(137, "Transparent"), gbCanvasColor);
    chkCanvasTransparent->setObjectName(QStringLiteral("chkCanvasTransparent"));
    c->addWidget(cbCanvasColor);
    c->addWidget(chkCanvasTransparent);
    c->addStretch();
    v->addWidget(gbCanvasColor);

    AddOkCancel(this, v, btnOk, btnCancel);

    // These run while FLoaded is still false, so ColorChanged from SetColor does not clear the
    // transparency check. The marker is set explicitly instead.
    chkCanvasTransparent->setChecked(Transparent);
    cbCanvasColor->SetColor(CanvasColor);
    cbCanvasColor->SetMarkerVisible(!Transparent);
    // The pixel results start at the picture's size. The edits are filled before their signals are
    // connected.
    FCanvasWidth = PicSize.width();
    FCanvasHeight = PicSize.height();
    editCanvasWidth->setValue(FCanvasWidth);
    editCanvasHeight->setValue(FCanvasHeight);

    connect(editCanvasWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TfrmImageCanvas::editCanvasWidthChange);
    connect(editCanvasHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TfrmImageCanvas::editCanvasHeightChange);
    connect(cbCanvasUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmImageCanvas::cbCanvasUnitChange);
    connect(chkRelativePosition, &QCheckBox::toggled, this, &TfrmImageCanvas::chkRelativePositionClick);
    // Choosing a colour turns transparency off, and turning transparency on hides the swatch's
    // fill.
    connect(cbCanvasColor, &TColorChoiceButton::ColorChanged, this, [this] {
        if (FLoaded) chkCanvasTransparent->setChecked(false);
    });
    connect(chkCanvasTransparent, &QCheckBox::toggled, this, [this](bool On) {
        if (FLoaded) cbCanvasColor->SetMarkerVisible(!On);
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmImageCanvas::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Matches the combo's index 0 after filling, as in the new-picture dialog.
    FOldCanvasUnitIndex = 0;
    const int unit = ConfigInt(5, 0);
    cbCanvasUnit->setCurrentIndex(unit >= 0 && unit < kUnitCount ? unit : 0);
    chkRelativePosition->setChecked(true);
    chkRelativePositionClick();
    // Set last, so the value changes caused by the unit setup above do not rewrite FCanvasWidth
    // and FCanvasHeight, which keep the picture's exact pixel size.
    FLoaded = true;
}

// Checked means the margin edits apply; unchecked means the absolute size does.
bool TfrmImageCanvas::MarginMode() const { return chkRelativePosition->isChecked(); }
int TfrmImageCanvas::MarginLeft() const { return editLeft->value(); }
int TfrmImageCanvas::MarginRight() const { return editRight->value(); }
int TfrmImageCanvas::MarginTop() const { return editTop->value(); }
int TfrmImageCanvas::MarginBottom() const { return editBottom->value(); }

// Shows the margin widgets in margin mode and the size widgets otherwise.
void TfrmImageCanvas::chkRelativePositionClick() {
    const bool m = chkRelativePosition->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblTop, lblBottom, lblLeft, lblRight, editTop, editBottom, editLeft,
                                                      editRight, lblUnit})
        w->setVisible(m);
    for (QWidget* w : std::initializer_list<QWidget*>{editCanvasWidth, editCanvasHeight, cbCanvasUnit, lblCC})
        w->setVisible(!m);
}

void TfrmImageCanvas::editCanvasWidthChange() {
    if (!FLoaded) return;
    // Converts the typed value from the combo's current unit into pixels.
    FCanvasWidth = UnitToPixels(editCanvasWidth->value(), cbCanvasUnit->currentIndex());
}

void TfrmImageCanvas::editCanvasHeightChange() {
    if (!FLoaded) return;
    FCanvasHeight = UnitToPixels(editCanvasHeight->value(), cbCanvasUnit->currentIndex());
}

// Both values are read before the new unit's decimals and range are applied. The resulting
// valueChanged signals refresh FCanvasWidth and FCanvasHeight through the change handlers once
// FLoaded is set.
void TfrmImageCanvas::cbCanvasUnitChange(int Index) {
    if (Index < 0) return;
    FPending = true;
    const double w = ConvertUnitValue(editCanvasWidth->value(), FOldCanvasUnitIndex, Index);
    const double h = ConvertUnitValue(editCanvasHeight->value(), FOldCanvasUnitIndex, Index);
    SetEditUnit(editCanvasWidth, Index);
    SetEditUnit(editCanvasHeight, Index);
    editCanvasWidth->setValue(w);
    editCanvasHeight->setValue(h);
    FOldCanvasUnitIndex = Index;
    FPending = false;
}

void TfrmImageCanvas::btnOkClick() {
    // The absolute size is checked in both modes.
    bool ok = DialogSizeAllowed(FCanvasWidth, FCanvasHeight);
    // Margins make the picture larger too: the result is held to the same
    // limit as a size typed in.
    if (ok && MarginMode()) {
        // Shrinking stops at a one-pixel result: on a 200×100 picture, left plus right = −500
        // gives 200 + max(−500, −199) = 1 wide, and top plus bottom = 300 gives 400 high.
        const int64_t w = int64_t(FPicSize.width()) + std::max(MarginLeft() + MarginRight(), 1 - FPicSize.width());
        const int64_t h = int64_t(FPicSize.height()) + std::max(MarginTop() + MarginBottom(), 1 - FPicSize.height());
        ok = DialogSizeAllowed(w, h);
    }
    if (!ok) {
        ShowInfo(Text(kTextTooLarge, "The picture is too large."));
        return;
    }
    // Only the unit is remembered for next time, in cell 5.
    SetConfigInt(5, cbCanvasUnit->currentIndex());
    accept();
}

// ---------------------------------------------------------------- picture size

TfrmImageSize::TfrmImageSize(QWidget* Parent, QSize PicSize) : TSizeDialogBase(Parent), FPicSize(PicSize) {
    setObjectName(QStringLiteral("frmImageSize"));
    setWindowTitle(Text(85, "Image Size"));
    auto* v = new QVBoxLayout(this);
    gbImageSize = new QGroupBox(Text(83, "Size"), this);
    gbImageSize->setObjectName(QStringLiteral("gbImageSize"));
    auto* g = new QGridLayout(gbImageSize);
    editImageWidth = SizeEdit(QStringLiteral("editImageWidth"), gbImageSize);
    editImageHeight = SizeEdit(QStringLiteral("editImageHeight"), gbImageSize);
    cbImageUnit = UnitBox(QStringLiteral("cbImageUnit"), gbImageSize);
    g->addWidget(editImageWidth, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("\u00D7"), gbImageSize), 0, 1);
    g->addWidget(editImageHeight, 0, 2);
    g->addWidget(cbImageUnit, 0, 3);
    // This caption comes from language section 4 rather than section 1.
    QString keep = LangText(4, 12);
    if (keep.isEmpty()) keep = QStringLiteral("Keep proportions");
    chkPreserveRatio = new QCheckBox(keep, gbImageSize);
    chkPreserveRatio->setObjectName(QStringLiteral("chkPreserveRatio"));
    chkPreserveRatio->setChecked(true);
    g->addWidget(chkPreserveRatio, 1, 0, 1, 4);
    v->addWidget(gbImageSize);
    AddOkCancel(this, v, btnOk, btnCancel);

    FImageWidth = PicSize.width();
    FImageHeight = PicSize.height();
    // The ratio is width over height, so 300×200 gives 1.5. A zero height gives 1.
    FOriginalRatio = PicSize.height() > 0 ? static_cast<float>(PicSize.width()) / static_cast<float>(PicSize.height()) : 1.0f;
    editImageWidth->setValue(FImageWidth);
    editImageHeight->setValue(FImageHeight);

    connect(editImageWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &TfrmImageSize::editImageWidthChange);
    connect(editImageHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TfrmImageSize::editImageHeightChange);
    connect(cbImageUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmImageSize::cbImageUnitChange);
    connect(chkPreserveRatio, &QCheckBox::toggled, this, &TfrmImageSize::chkPreserveRatioClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmImageSize::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FOldImageUnitIndex = 0;
    const int unit = ConfigInt(6, 0);
    cbImageUnit->setCurrentIndex(unit >= 0 && unit < kUnitCount ? unit : 0);
    // Set last, so the construction-time unit change cannot rewrite the pixel fields.
    FLoaded = true;
}

void TfrmImageSize::editImageWidthChange() {
    // FPending stops the height edit's own handler from running again when setValue below changes
    // it.
    if (!FLoaded || FPending) return;
    FPending = true;
    const int u = cbImageUnit->currentIndex();
    FImageWidth = UnitToPixels(editImageWidth->value(), u);
    if (chkPreserveRatio->isChecked() && FOriginalRatio > 0) {
        // With ratio 1.5, a width of 600 pixels gives a height of Round(600 / 1.5) = 400, shown in
        // the current unit by dividing by its pixels per unit.
        FImageHeight = Round(FImageWidth / static_cast<double>(FOriginalRatio));
        editImageHeight->setValue(FImageHeight / SizeUnit(u).PixelsPerUnit);
    }
    FPending = false;
}

void TfrmImageSize::editImageHeightChange() {
    if (!FLoaded || FPending) return;
    FPending = true;
    const int u = cbImageUnit->currentIndex();
    FImageHeight = UnitToPixels(editImageHeight->value(), u);
    if (chkPreserveRatio->isChecked()) {
        // With ratio 1.5, a height of 100 pixels gives a width of Round(100 × 1.5) = 150.
        FImageWidth = Round(FImageHeight * static_cast<double>(FOriginalRatio));
        editImageWidth->setValue(FImageWidth / SizeUnit(u).PixelsPerUnit);
    }
    FPending = false;
}

void TfrmImageSize::cbImageUnitChange(int Index) {
    if (Index < 0) return;
    // The previous FPending state is restored rather than cleared, so a call nested inside
    // chkPreserveRatioClick keeps its guard. While pending, the edits' value signals leave the
    // pixel fields unchanged.
    const bool wasPending = FPending;
    FPending = true;
    const double w = ConvertUnitValue(editImageWidth->value(), FOldImageUnitIndex, Index);
    const double h = ConvertUnitValue(editImageHeight->value(), FOldImageUnitIndex, Index);
    SetEditUnit(editImageWidth, Index);
    SetEditUnit(editImageHeight, Index);
    editImageWidth->setValue(w);
    editImageHeight->setValue(h);
    FOldImageUnitIndex = Index;
    FPending = wasPending;
}

void TfrmImageSize::chkPreserveRatioClick() {
    // Unchecking changes nothing. Checking resets both fields to the picture's pixel size and the
    // unit to pixels.
    if (!chkPreserveRatio->isChecked()) return;
    FPending = true;
    FImageWidth = FPicSize.width();
    FImageHeight = FPicSize.height();
    FOldImageUnitIndex = 0;
    cbImageUnit->setCurrentIndex(kUnitPixels);
    SetEditUnit(editImageWidth, kUnitPixels);
    SetEditUnit(editImageHeight, kUnitPixels);
    editImageWidth->setValue(FImageWidth);
    editImageHeight->setValue(FImageHeight);
    FPending = false;
}

void TfrmImageSize::btnOkClick() {
    // The check uses the pixel fields, not the values shown in the edits. The unit is stored in
    // cell 6.
    if (!DialogSizeAllowed(FImageWidth, FImageHeight)) {
        ShowInfo(Text(kTextTooLarge, "The picture is too large."));
        return;
    }
    SetConfigInt(6, cbImageUnit->currentIndex());
    accept();
}

} // namespace varnoti
