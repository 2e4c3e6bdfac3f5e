/*
 * Runs the print dialog: it builds the controls, fills them from the print row of the
 * configuration table and from the printer choice kept for the run, and redraws a page preview
 * after each change. Every handler updates the QPrinter or the stored cells, then calls
 * ComputePageGeometry when the page itself changed, and calls DrawPrintPreview, which gets the
 * layout from ComputePrintLayout and the image from RenderPrintPreview. FLoaded keeps handlers
 * quiet until LoadSettings has finished, and FPending stops a handler from reacting to values that
 * code sets. btnOkClick sends pages through RunPrintJob and pumps events between pages, so the
 * same button, closing or done can set FStopRequested; margins are written back in done.
 */
#include "app/ImagePrintForm.h"

#include "app/Global.h"
#include "app/Language.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEnterEvent>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

// One of the nine position boxes: aqua when chosen, yellow under the pointer.
// Painted by hand: the skins' style sheets would override a palette.
class TPositionBox : public QWidget {
public:
    // Tag 0..8 is the box's index in the 3x3 grid, so the object names run Shape1..Shape9. Pressed
    // receives Tag on any mouse press, whatever the button.
    TPositionBox(QWidget* Parent, int Tag, std::function<void(int)> Pressed)
        : QWidget(Parent), FTag(Tag), FPressed(std::move(Pressed)) {
        setObjectName(QStringLiteral("Shape%1").arg(Tag + 1));
        setFixedSize(20, 20);
        setProperty("tag", Tag);
    }
    // A box that is no longer chosen turns white at once, even under the pointer, until the next
    // enter event.
    void SetChosen(bool Chosen) {
        FChosen = Chosen;
        SetColor(Chosen ? QColor(0, 255, 255) : QColor(Qt::white));
    }
    bool Chosen() const { return FChosen; }
    QColor Color() const { return FColor; }

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (FPressed) FPressed(FTag);
    }
    // Only unchosen boxes react to hovering, so the chosen box stays aqua under the pointer.
    void enterEvent(QEnterEvent*) override {
        if (!FChosen) SetColor(Qt::yellow);
    }
    void leaveEvent(QEvent*) override {
        if (!FChosen) SetColor(Qt::white);
    }
    // The frame is drawn one pixel in, so its right and bottom edges stay inside the 20x20 widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), FColor);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void SetColor(const QColor& C) {
        FColor = C;
        update();
    }
    int FTag;
    std::function<void(int)> FPressed;
    bool FChosen = false;
    QColor FColor = Qt::white;
};

// The preview page's shadow.
class TShadowPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(128, 128, 128)); }
};

namespace {

QString Text4(int Index, const char* Fallback, bool Colon = false) { return LangTextOr(4, Index, Fallback, Colon); }

// Returns null when there is no configuration table, the table has no print row, or the row has no
// cell at this index. Cells used here: 0 position, 1 size mode, 2 fit mode, 3..6 margins top,
// bottom, left, right.
TCell* PrintCell(int Cell) {
    if (!ConfigTable || ConfigTable->ItemCount() <= kPrintConfigRow ||
        ConfigTable->Items(kPrintConfigRow)->ItemCount() <= Cell)
        return nullptr;
    return ConfigCell(kPrintConfigRow, Cell);
}
// Missing or empty text, text that is not an integer, or a value outside Low..High all give
// Fallback. For example, "7" read with 0..2 gives Fallback, which keeps the rdoSize and rdoFit
// indexes in LoadSettings inside their arrays.
int PrintInt(int Cell, int Fallback, int Low, int High) {
    TCell* c = PrintCell(Cell);
    if (!c || c->RawText().isEmpty()) return Fallback;
    bool ok = false;
    const int v = c->RawText().toInt(&ok);
    return ok && v >= Low && v <= High ? v : Fallback;
}
// Does nothing when the cell is missing, so a choice is only remembered when the print row exists.
void SetPrintInt(int Cell, int Value) {
    if (TCell* c = PrintCell(Cell)) c->SetValue(Value);
}

// The printer chosen in this run of the program, with its orientation and
// copies (they are not stored).
struct TAppPrinterChoice {
    QString Name;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    int Copies = 1;
};
// A function-local static, created on first use and shared by every dialog for the rest of the
// process; ForgetPrinterChoice resets it to an empty name, portrait and one copy.
TAppPrinterChoice& AppPrinterChoice() {
    static TAppPrinterChoice c;
    return c;
}

// Centimetres in the order top, bottom, left, right, the same order as seMargin and cells 3..6;
// used when a margin cell is missing or unreadable.
constexpr double kDefaultMargins[4] = {0.81, 0.81, 0.76, 0.76};
constexpr const char* kMarginNames[4] = {"seMarginTop", "seMarginBottom", "seMarginLeft", "seMarginRight"};

} // namespace

// Never empty. ChoosePrinter and btnOkClick both compare the combo text with this string, so both
// must see the same language text.
QString PdfPrinterEntry() {
    const QString t = LangText(1, 288);
    return t.isEmpty() ? QStringLiteral("PDF file") : t;
}

// Shortest text that reads back as the same double: 0.81 gives "0.81", or "0,81" in a comma
// locale, and 1.0 gives "1".
QString MarginText(double Cm, const QLocale& Locale) {
    return Locale.toString(Cm, 'g', QLocale::FloatingPointShortest);
}

// Tries the given locale without group separators first, then the C locale. For example, "0.81" in
// a German locale fails the strict read (the point counts as a group separator there) and is then
// read as 0.81 by the C locale. Empty text, negatives, NaN and values above 999 (the spin box
// maximum) give Fallback.
double MarginFromText(const QString& Text, double Fallback, const QLocale& Locale) {
    bool ok = false;
    // Margins have no thousands: a group separator is a point written elsewhere.
    QLocale strict(Locale);
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = strict.toDouble(Text, &ok);
    if (!ok) v = QLocale::c().toDouble(Text, &ok);
    if (!ok || !(v >= 0) || v > 999) return Fallback;
    return v;
}

// The PDF entry is always last, so the list is never empty, which LoadSettings relies on when it
// takes constFirst.
QStringList TfrmImagePrint::PrinterNames() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.append(PdfPrinterEntry());
    return names;
}

void TfrmImagePrint::ForgetPrinterChoice() { AppPrinterChoice() = TAppPrinterChoice{}; }

// A ScreenDPI of zero or less uses the screen's logical DPI, else 96; the second check catches a
// screen that reports zero. FSource must exist before LoadSettings, whose DrawPrintPreview
// dereferences it. FLoaded becomes true only after loading, so signals fired while the controls
// are filled neither redraw nor change the printer.
TfrmImagePrint::TfrmImagePrint(const QImage& Picture, QWidget* Parent, double ScreenDPI)
    : QDialog(Parent), FBitmap(Picture) {
    setObjectName(QStringLiteral("frmImagePrint"));
    FScreenDPI = ScreenDPI > 0 ? ScreenDPI : (screen() ? screen()->logicalDotsPerInchX() : 96.0);
    if (!(FScreenDPI > 0)) FScreenDPI = 96;
    FSource = std::make_unique<TPreviewSource>(FBitmap);
    BuildControls();
    LoadSettings();
    FLoaded = true;
}

TfrmImagePrint::~TfrmImagePrint() = default;

// Each object name set here is the name the control is found by. Each toggled lambda acts only for
// the button being switched on, so a change within a group runs its handler once.
void TfrmImagePrint::BuildControls() {
    setWindowTitle(Text4(0, "Print"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);
    const auto group = [&](const char* Name, int Text, const char* Fallback) {
        auto* g = new QGroupBox(Text4(Text, Fallback), this);
        g->setObjectName(QString::fromLatin1(Name));
        return g;
    };

    QGroupBox* gPrinter = group("grpPrinter", 1, "Printer");
    auto* hp = new QHBoxLayout(gPrinter);
    cbPrinter = new QComboBox(gPrinter);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setMinimumWidth(220);
    btnPrinterSetup = new QPushButton(Text4(2, "Setup..."), gPrinter);
    btnPrinterSetup->setObjectName(QStringLiteral("btnPrinterSetup"));
    hp->addWidget(cbPrinter, 1);
    hp->addWidget(btnPrinterSetup);
    left->addWidget(gPrinter);

    QGroupBox* gSize = group("grpSize", 3, "Print size");
    auto* gs = new QGridLayout(gSize);
    const char* sizeNames[3] = {"rdoSizeOriginal", "rdoSizeAuto", "rdoSizeCustom"};
    // The position of a button in these arrays is cast to TPrintSizeMode or TPrintFitMode in
    // CurrentSettings and used as psAutoFit or psCustom in EnableControls, so the order must
    // follow those enums.
    const int sizeTexts[3] = {4, 5, 9};
    const char* sizeFallback[3] = {"Original size", "Automatic fit", "Custom"};
    const char* fitNames[3] = {"rdoSizeFitToPage", "rdoSizeFitToWidth", "rdoSizeFitToHeight"};
    const char* fitFallback[3] = {"Fit to page", "Fit to width", "Fit to height"};
    auto* sizeGroup = new QButtonGroup(gSize);
    auto* fitGroup = new QButtonGroup(gSize);
    for (int i = 0; i < 3; ++i) {
        rdoSize[i] = new QRadioButton(Text4(sizeTexts[i], sizeFallback[i]), gSize);
        rdoSize[i]->setObjectName(QString::fromLatin1(sizeNames[i]));
        rdoSize[i]->setProperty("tag", i);
        sizeGroup->addButton(rdoSize[i], i);
        rdoFit[i] = new QRadioButton(Text4(6 + i, fitFallback[i]), gSize);
        rdoFit[i]->setObjectName(QString::fromLatin1(fitNames[i]));
        rdoFit[i]->setProperty("tag", i);
        fitGroup->addButton(rdoFit[i], i);
        connect(rdoSize[i], &QRadioButton::toggled, this, [this, i](bool On) {
            if (On) SizeRadioClick(i);
        });
        connect(rdoFit[i], &QRadioButton::toggled, this, [this, i](bool On) {
            if (On) FitRadioClick(i);
        });
    }
    // Rows: original size 0, automatic fit 1, its three fit choices side by side on row 2, custom
    // 3, width and height on rows 4 and 5 with the proportions box spanning both.
    gs->addWidget(rdoSize[0], 0, 0, 1, 3);
    gs->addWidget(rdoSize[1], 1, 0, 1, 3);
    for (int i = 0; i < 3; ++i) gs->addWidget(rdoFit[i], 2, i);
    gs->addWidget(rdoSize[2], 3, 0, 1, 3);
    lblWidth = new QLabel(Text4(10, "Width", true), gSize);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    lblHeight = new QLabel(Text4(11, "Height", true), gSize);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    // Shared by the custom size and the margins, both in centimetres: two decimals, steps of 0.01,
    // range 0..999.
    const auto spin = [&](QWidget* Parent, const char* Name) {
        auto* s = new QDoubleSpinBox(Parent);
        s->setObjectName(QString::fromLatin1(Name));
        s->setDecimals(2);
        s->setSingleStep(0.01);
        s->setRange(0, 999);
        return s;
    };
    seCustomWidth = spin(gSize, "seCustomWidth");
    seCustomWidth->setProperty("tag", 0);
    seCustomHeight = spin(gSize, "seCustomHeight");
    seCustomHeight->setProperty("tag", 1);
    chkPreserveRatio = new QCheckBox(Text4(12, "Keep proportions"), gSize);
    chkPreserveRatio->setObjectName(QStringLiteral("chkPreserveRatio"));
    chkPreserveRatio->setChecked(true);
    gs->addWidget(lblWidth, 4, 0);
    gs->addWidget(seCustomWidth, 4, 1);
    gs->addWidget(lblHeight, 5, 0);
    gs->addWidget(seCustomHeight, 5, 1);
    gs->addWidget(chkPreserveRatio, 4, 2, 2, 1);
    connect(seCustomWidth, &QDoubleSpinBox::valueChanged, this, [this] { CustomSizeChanged(0); });
    connect(seCustomHeight, &QDoubleSpinBox::valueChanged, this, [this] { CustomSizeChanged(1); });
    left->addWidget(gSize);

    auto* row = new QHBoxLayout;
    QGroupBox* gOrient = group("grpOrientation", 13, "Orientation");
    auto* vo = new QVBoxLayout(gOrient);
    rdoPortrait = new QRadioButton(Text4(14, "Portrait"), gOrient);
    rdoPortrait->setObjectName(QStringLiteral("rdoPortrait"));
    rdoLandscape = new QRadioButton(Text4(15, "Landscape"), gOrient);
    rdoLandscape->setObjectName(QStringLiteral("rdoLandscape"));
    vo->addWidget(rdoPortrait);
    vo->addWidget(rdoLandscape);
    connect(rdoPortrait, &QRadioButton::toggled, this, [this](bool On) {
        if (On) OrientationClick();
    });
    connect(rdoLandscape, &QRadioButton::toggled, this, [this](bool On) {
        if (On) OrientationClick();
    });
    row->addWidget(gOrient);

    QGroupBox* gPos = group("grpPosition", 16, "Position");
    auto* gp = new QGridLayout(gPos);
    gp->setSpacing(3);
    for (int i = 0; i < 9; ++i) {
        // Box i goes to row i/3 and column i%3; for example, i = 5 lands at row 1, column 2.
        FBoxes[i] = new TPositionBox(gPos, i, [this](int Tag) { PositionClick(Tag); });
        gp->addWidget(FBoxes[i], i / 3, i % 3);
    }
    row->addWidget(gPos);

    QGroupBox* gCopies = group("grpCopies", 22, "Copies");
    auto* gc = new QHBoxLayout(gCopies);
    auto* lblCopies = new QLabel(Text4(23, "Number of copies", true), gCopies);
    lblCopies->setObjectName(QStringLiteral("lblCopies"));
    seCopies = new QSpinBox(gCopies);
    seCopies->setObjectName(QStringLiteral("seCopies"));
    seCopies->setRange(1, 999);
    gc->addWidget(lblCopies);
    gc->addWidget(seCopies);
    // Ignored until loading is done; after that the count goes both to the printer and to the
    // run's choice, so the next dialog starts with it.
    connect(seCopies, &QSpinBox::valueChanged, this, [this](int V) {
        if (!FLoaded || !FPrinter) return;
        FPrinter->setCopyCount(V);
        AppPrinterChoice().Copies = V;
    });
    row->addWidget(gCopies);
    left->addLayout(row);

    QGroupBox* gMargin = group("grpMargins", 17, "Margins (cm)");
    auto* gm = new QGridLayout(gMargin);
    const char* marginFallback[4] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        seMargin[i] = spin(gMargin, kMarginNames[i]);
        auto* l = new QLabel(Text4(18 + i, marginFallback[i], true), gMargin);
        gm->addWidget(l, i / 2, (i % 2) * 2);
        gm->addWidget(seMargin[i], i / 2, (i % 2) * 2 + 1);
        // Margins only redraw the preview here; they reach the configuration only in done.
        connect(seMargin[i], &QDoubleSpinBox::valueChanged, this, [this] {
            if (FLoaded) DrawPrintPreview();
        });
    }
    left->addWidget(gMargin);

    auto* bottom = new QHBoxLayout;
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setVisible(false);
    bottom->addWidget(lblMsg, 1);
    btnOk = new QPushButton(Text4(25, "Print"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(btnOk->text());
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Text4(26, "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    left->addStretch(1);
    left->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The preview: the page with its shadow in a fixed area, and the page
    // navigation under it.
    auto* right = new QVBoxLayout;
    outer->addLayout(right);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlPreviewArea"));
    area->setFixedSize(kPreviewAreaWidth + 6, kPreviewAreaHeight + 6);
    // Panel1 is created before Image, so the page label is stacked above its shadow.
    Panel1 = new TShadowPanel(area);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image = new QLabel(area);
    Image->setObjectName(QStringLiteral("Image"));
    right->addWidget(area);
    auto* nav = new QHBoxLayout;
    auto* lblPage = new QLabel(Text4(24, "Page", true), this);
    sbPageLeft = new QToolButton(this);
    sbPageLeft->setObjectName(QStringLiteral("sbPageLeft"));
    sbPageLeft->setArrowType(Qt::LeftArrow);
    sbPageRight = new QToolButton(this);
    sbPageRight->setObjectName(QStringLiteral("sbPageRight"));
    sbPageRight->setArrowType(Qt::RightArrow);
    lblPageInfo = new QLabel(this);
    lblPageInfo->setObjectName(QStringLiteral("lblPageInfo"));
    nav->addStretch(1);
    nav->addWidget(lblPage);
    nav->addWidget(sbPageLeft);
    nav->addWidget(lblPageInfo);
    nav->addWidget(sbPageRight);
    nav->addStretch(1);
    right->addLayout(nav);
    right->addStretch(1);
    connect(sbPageLeft, &QToolButton::clicked, this, [this] { PageStep(-1); });
    connect(sbPageRight, &QToolButton::clicked, this, [this] { PageStep(1); });
    // Changes made during loading or inside ChoosePrinter are ignored. A new printer can have
    // another page size, so the geometry is recomputed and the preview starts again at page 0.
    connect(cbPrinter, &QComboBox::currentTextChanged, this, [this](const QString& Name) {
        if (!FLoaded || FPending) return;
        FPending = true;
        ChoosePrinter(Name);
        FPending = false;
        ComputePageGeometry();
        FPageIndex = 0;
        DrawPrintPreview();
    });
    connect(btnPrinterSetup, &QPushButton::clicked, this, [this] { PrinterSetupClick(); });
}

void TfrmImagePrint::LoadSettings() {
    // Printers: the one chosen earlier in this run, else the system's
    // default queue, else the PDF file.
    const QStringList names = PrinterNames();
    // FPending covers addItems, which makes the first name current and emits currentTextChanged.
    FPending = true;
    cbPrinter->addItems(names);
    QString current = AppPrinterChoice().Name;
    // If the name kept for the run is gone, the default queue is used; if that is not listed
    // either, the first entry is used.
    if (!names.contains(current)) current = QPrinterInfo::defaultPrinterName();
    if (!names.contains(current)) current = names.constFirst();
    cbPrinter->setCurrentText(current);
    ChoosePrinter(current);
    FPending = false;

    const QLocale locale;
    for (int i = 0; i < 4; ++i) {
        TCell* c = PrintCell(3 + i);
        seMargin[i]->setValue(MarginFromText(c ? c->RawText() : QString(), kDefaultMargins[i], locale));
    }
    // Setting the radio fires SizeRadioClick or FitRadioClick, which write the same value back to
    // its cell but do not draw, because FLoaded is still false. The defaults are automatic fit and
    // fit to page.
    rdoSize[PrintInt(1, psAutoFit, 0, 2)]->setChecked(true);
    rdoFit[PrintInt(2, pfFitToPage, 0, 2)]->setChecked(true);
    FPosition = PrintInt(0, 0, 0, 8);
    EnableControls();
    ColorBoxes();

    // The custom size starts at the picture's size on screen.
    seCustomWidth->blockSignals(true);
    seCustomHeight->blockSignals(true);
    seCustomWidth->setValue(FBitmap.width() / FScreenDPI * 2.54);
    seCustomHeight->setValue(FBitmap.height() / FScreenDPI * 2.54);
    seCustomWidth->blockSignals(false);
    seCustomHeight->blockSignals(false);
    // A zero-height picture gets ratio 1, so CustomSizeChanged never divides by zero.
    FOriginalRatio = FBitmap.height() > 0 ? double(FBitmap.width()) / FBitmap.height() : 1.0;

    ComputePageGeometry();
    FPageIndex = 0;
    DrawPrintPreview();
}

// Replaces FPrinter with a new object each time. The PDF printer writes at 600 dpi with no
// margins; a system queue is looked up by name. The run's orientation and copies are carried over
// to the new printer before the name is recorded. The copies box is clamped to its 1..999 range.
void TfrmImagePrint::ChoosePrinter(const QString& Name) {
    TAppPrinterChoice& choice = AppPrinterChoice();
    if (Name == PdfPrinterEntry()) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setResolution(600);
        // A file has no unprintable border.
        FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
        FPrinter = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(Name), QPrinter::HighResolution);
    }
    FPrinter->setPageOrientation(choice.Orientation);
    FPrinter->setCopyCount(choice.Copies);
    choice.Name = Name;
    ApplyOrientationFromPrinter();
    seCopies->setValue(std::clamp(FPrinter->copyCount(), 1, 999));
}

// Saves and restores FPending rather than clearing it, so a call from ChoosePrinter, where
// FPending is already true, keeps the guard up. Checking the radio then does not reach
// OrientationClick.
void TfrmImagePrint::ApplyOrientationFromPrinter() {
    const bool pending = FPending;
    FPending = true;
    (FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? rdoLandscape : rdoPortrait)->setChecked(true);
    FPending = pending;
}

// The qualified call reaches the free layout function, not this member. Page coordinates are
// relative to kPreviewAreaLeft/Top, so subtracting them places the label inside the area widget,
// and the shadow sits 5 pixels right and down at the same size.
void TfrmImagePrint::ComputePageGeometry() {
    FMetrics = PrinterMetrics(*FPrinter);
    const TPreviewPage page = varnoti::ComputePageGeometry(FMetrics);
    const int dx = page.Left - kPreviewAreaLeft, dy = page.Top - kPreviewAreaTop;
    Image->setGeometry(dx, dy, page.Width, page.Height);
    Panel1->setGeometry(dx + 5, dy + 5, page.Width, page.Height);
}

// A mode whose three radios are all unchecked keeps TPrintSettings' default.
TPrintSettings TfrmImagePrint::CurrentSettings() const {
    TPrintSettings s;
    s.Position = FPosition;
    for (int i = 0; i < 3; ++i) {
        if (rdoSize[i]->isChecked()) s.SizeMode = TPrintSizeMode(i);
        if (rdoFit[i]->isChecked()) s.FitMode = TPrintFitMode(i);
    }
    s.MarginTop = seMargin[0]->value();
    s.MarginBottom = seMargin[1]->value();
    s.MarginLeft = seMargin[2]->value();
    s.MarginRight = seMargin[3]->value();
    s.CustomWidth = seCustomWidth->value();
    s.CustomHeight = seCustomHeight->value();
    s.ScreenDPI = FScreenDPI;
    return s;
}

// When the layout reports PositionReset, position 0 is stored and shown. With several pages only
// the top row of boxes stays visible. The page index is clamped to 0..PageCount-1, or to 0 with no
// pages; for example, index 3 of 3 pages becomes 2 and shows "3/3". PageStep relies on this clamp.
void TfrmImagePrint::DrawPrintPreview() {
    FGeometry = ComputePrintLayout(FMetrics, CurrentSettings(), FBitmap.size());
    if (FGeometry.PositionReset) {
        FPosition = 0;
        SetPrintInt(0, 0);
        ColorBoxes();
    }
    for (int i = 3; i < 9; ++i) FBoxes[i]->setVisible(!FGeometry.SeveralPages());
    FPageIndex = std::clamp(FPageIndex, 0, std::max(0, FGeometry.PageCount - 1));
    FPreview = RenderPrintPreview(FGeometry, FPageIndex, *FSource);
    Image->setPixmap(QPixmap::fromImage(FPreview));
    lblPageInfo->setText(QStringLiteral("%1/%2").arg(FPageIndex + 1).arg(FGeometry.PageCount));
    sbPageLeft->setEnabled(FPageIndex > 0);
    sbPageRight->setEnabled(FPageIndex < FGeometry.PageCount - 1);
    emit PreviewDrawn();
}

// The fit choices are enabled only under automatic fit, and the width, height and proportions
// controls only under custom size; the labels are greyed through a style sheet.
void TfrmImagePrint::EnableControls() {
    const bool autoFit = rdoSize[psAutoFit]->isChecked(), custom = rdoSize[psCustom]->isChecked();
    for (QRadioButton* r : rdoFit) r->setEnabled(autoFit);
    seCustomWidth->setEnabled(custom);
    seCustomHeight->setEnabled(custom);
    chkPreserveRatio->setEnabled(custom);
    const QString style = custom ? QStringLiteral("color: black") : QStringLiteral("color: rgb(128, 128, 128)");
    lblWidth->setStyleSheet(style);
    lblHeight->setStyleSheet(style);
}

void TfrmImagePrint::ColorBoxes() {
    for (int i = 0; i < 9; ++i) FBoxes[i]->SetChosen(i == FPosition);
}

// The mode is stored even before loading ends; only the redraw waits for FLoaded.
void TfrmImagePrint::SizeRadioClick(int Tag) {
    EnableControls();
    SetPrintInt(1, Tag);
    if (!FLoaded) return;
    FPageIndex = 0;
    DrawPrintPreview();
}

void TfrmImagePrint::FitRadioClick(int Tag) {
    SetPrintInt(2, Tag);
    if (!FLoaded) return;
    FPageIndex = 0;
    DrawPrintPreview();
}

// With proportions kept, editing the width sets height = width / ratio: ratio 1.5 and width 15
// give height 10. FPending stops the second spin box's change from recomputing the first.
void TfrmImagePrint::CustomSizeChanged(int Tag) {
    if (!FLoaded || FPending) return;
    if (chkPreserveRatio->isChecked() && FOriginalRatio > 0) {
        FPending = true;
        if (Tag == 0) seCustomHeight->setValue(seCustomWidth->value() / FOriginalRatio);
        else seCustomWidth->setValue(seCustomHeight->value() * FOriginalRatio);
        FPending = false;
    }
    FPageIndex = 0;
    DrawPrintPreview();
}

// Ignored while printing, because the event pumping between pages still lets the boxes be pressed.
void TfrmImagePrint::PositionClick(int Tag) {
    if (FPrinting) return;
    FPosition = Tag;
    SetPrintInt(0, Tag);
    ColorBoxes();
    DrawPrintPreview();
}

// Radio changes made by code (FPending) are skipped; a user change goes to the printer and to the
// run's choice.
void TfrmImagePrint::OrientationClick() {
    if (!FLoaded || FPending) return;
    const auto o = rdoPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    FPrinter->setPageOrientation(o);
    AppPrinterChoice().Orientation = o;
    ComputePageGeometry();
    FPageIndex = 0;
    DrawPrintPreview();
}

// No bounds check here; DrawPrintPreview clamps the index.
void TfrmImagePrint::PageStep(int Delta) {
    FPageIndex += Delta;
    DrawPrintPreview();
}

// The page setup dialog edits FPrinter directly; if it is cancelled, nothing is reread. When
// accepted, the orientation chosen there is kept for the run and shown in the radios.
void TfrmImagePrint::PrinterSetupClick() {
    QPageSetupDialog dlg(FPrinter.get(), this);
    if (dlg.exec() != QDialog::Accepted) return;
    AppPrinterChoice().Orientation = FPrinter->pageLayout().orientation();
    ApplyOrientationFromPrinter();
    ComputePageGeometry();
    FPageIndex = 0;
    DrawPrintPreview();
}

void TfrmImagePrint::ShowFailure(const QString& Text) {
    if (ShowMessage) ShowMessage(Text);
    else QMessageBox::information(this, ProductTitle, Text);
}

// While a job runs, this button is the stop button. For the PDF entry, an empty or cancelled file
// name ends here before any state changes. The OK button takes the Cancel text while its tooltip
// keeps the original text for TRestore, and processEvents shows these changes before the job
// starts.
void TfrmImagePrint::btnOkClick() {
    if (FPrinting) {
        // The stop button: the job is dropped before the next page.
        FStopRequested = true;
        return;
    }
    if (FBitmap.isNull()) return;
    if (cbPrinter->currentText() == PdfPrinterEntry()) {
        const QString file = AskPdfFileName ? AskPdfFileName()
                                            : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                           QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty()) return;
        FPrinter->setOutputFileName(file);
    }
    FPrinting = true;
    FStopRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnCancel->setVisible(false);
    btnOk->setText(btnCancel->text());
    lblMsg->setText(Text4(27, "Preparing to print..."));
    lblMsg->setVisible(true);
    QCoreApplication::processEvents();
    // Whatever happens below, the dialog comes back as it was.
    struct TRestore {
        TfrmImagePrint* F;
        ~TRestore() {
            QApplication::restoreOverrideCursor();
            F->lblMsg->setVisible(false);
            F->btnCancel->setVisible(true);
            F->btnOk->setText(F->btnOk->toolTip());
            F->FPrinting = false;
        }
    } restore{this};

    // Geometry and layout are taken from the printer's current state just before sending.
    ComputePageGeometry();
    DrawPrintPreview();
    TQPrinterTarget target(*FPrinter);
    TPrintJobHooks hooks;
    hooks.PageStarted = [this](int Page, int Count) {
        lblMsg->setText(Text4(28, "Printing") + QStringLiteral("     %1 / %2").arg(Page + 1).arg(Count));
        emit PageSent(Page, Count);
    };
    // Waits PagePauseMs in a local event loop, then handles pending events so a stop press or
    // close can set FStopRequested; returning false ends the job before the next page.
    hooks.BetweenPages = [this] {
        if (PagePauseMs > 0) {
            QEventLoop loop;
            QTimer::singleShot(PagePauseMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
        return !FStopRequested;
    };
    // The result is kept for LastResult; only Failed shows a message naming the printer.
    FLastResult = RunPrintJob(target, FGeometry, FBitmap, hooks);
    if (FLastResult == TPrintResult::Failed) ShowFailure(Text4(0, "Print") + QStringLiteral(": ") + cbPrinter->currentText());
}

// Ignoring the event keeps the dialog open until RunPrintJob returns.
void TfrmImagePrint::closeEvent(QCloseEvent* E) {
    if (FPrinting) {
        // Closing while pages are sent stops the job; the dialog stays until it has.
        FStopRequested = true;
        E->ignore();
        return;
    }
    QDialog::closeEvent(E);
}

// Accept and reject (Escape included) arrive here too; while printing they only ask the job to
// stop. Margins are saved as locale text on every close, whether accepted or cancelled.
void TfrmImagePrint::done(int R) {
    if (FPrinting) {
        FStopRequested = true;
        return;
    }
    const QLocale locale;
    for (int i = 0; i < 4; ++i)
        if (TCell* c = PrintCell(3 + i)) c->SetText(MarginText(seMargin[i]->value(), locale));
    QDialog::done(R);
}

// D.Draw runs before FBitmap is read for the flattened picture; the dialog prints by itself, so
// its exec result is not used.
void PrintDocument(QWidget* Parent, TImageDraw& D) {
    D.Draw();
    TfrmImagePrint dlg(PrintPicture(*D.FBitmap, D.FCanvasColor), Parent);
    dlg.exec();
}

} // namespace varnoti
