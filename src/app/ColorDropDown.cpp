/*
 * Builds and runs the drop-down menu of a colour button: a "no colour" action, a grid of palette
 * swatches, a row of custom-colour swatches and a "more colours" action that opens a non-native
 * QColorDialog. Results leave the class only through the owner's callbacks (Current, Opened,
 * Hovered, DialogPreview, Chosen, Closed). FOpen and FInDialog together let Closed fire once per
 * opening. The menu's aboutToHide queues MenuClosed, and while MoreColors runs its modal dialog
 * FInDialog holds that queued call back, so Closed comes after Chosen. The custom colours and the
 * dialog's position live in row 1 of the configuration table. They are loaded when the menu or
 * dialog opens and written back after the dialog closes.
 */
#include "app/ColorDropDown.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/ScreenColorPick.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QColorDialog>
#include <QEnterEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace varnoti {

namespace {

constexpr int kNoColorText = 162;
constexpr int kMoreColorsText = 163;
constexpr int kPaletteColumns = 8;
// Row 1 cells of the configuration.
constexpr int kCustomColorsCell = 11;
constexpr int kDialogLeftCell = 9;
constexpr int kDialogTopCell = 10;
// A top of -100000 (or no number) means the dialog was never placed.
constexpr int kNotPlaced = -100000;
// More than a dialog has: the rest of a damaged cell is not read.
constexpr int kMaxCustomParts = 64;

// Color32 gives the 32-bit form whose channels are read; no alpha is passed, so the QColor is
// opaque.
QColor ToQColor(TColor C) {
    const TColor32 c = Color32(C);
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c));
}

// C's alpha is ignored: only red, green and blue reach Color32, and WinColor turns that back into
// the TColor form the swatches' "color" property and the callbacks carry.
TColor FromQColor(const QColor& C) { return WinColor(Color32(C.red(), C.green(), C.blue())); }

// A 14×14 swatch filled with C; drawRect(0, 0, 13, 13) puts the grey outline on the edge pixels 0
// and 13.
QIcon SwatchIcon(TColor C) {
    QPixmap pm(14, 14);
    pm.fill(ToQColor(C));
    QPainter p(&pm);
    p.setPen(QColor(110, 110, 110));
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

// A swatch tells when the pointer comes onto it.
class TSwatch : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Set by addSwatch to report this swatch to Hovered; when empty, the enter event is only
    // passed on.
    std::function<void()> OnEnter;

protected:
    void enterEvent(QEnterEvent* E) override {
        QToolButton::enterEvent(E);
        if (OnEnter) OnEnter();
    }
};

} // namespace

// Built once, on the first call, as a function-local static; the table's order is the swatch
// order, so rgb[i] is item i + 1.
const std::vector<TColor>& TColorDropDown::PaletteColors() {
    // Rows of 8 RGB values: greys, then full, dark, mid and light hues.
    static const std::vector<TColor> colors = [] {
        const uint32_t rgb[] = {
            0x000000, 0x404040, 0x808080, 0xA0A0A0, 0xC0C0C0, 0xD8D8D8, 0xEEEEEE, 0xFFFFFF,
            0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF,
            0x800000, 0x804000, 0x808000, 0x008000, 0x008080, 0x000080, 0x400080, 0x800080,
            0xFF6666, 0xFFB366, 0xFFFF66, 0x66FF66, 0x66FFFF, 0x6666FF, 0xB366FF, 0xFF66FF,
            0xFFCCCC, 0xFFE6CC, 0xFFFFCC, 0xCCFFCC, 0xCCFFFF, 0xCCCCFF, 0xE6CCFF, 0xFFCCFF,
        };
        std::vector<TColor> out;
        // Each RGB value gets full alpha (0xFF000000) before WinColor turns it into a TColor.
        for (uint32_t c : rgb) out.push_back(WinColor(0xFF000000u | c));
        return out;
    }();
    return colors;
}

// Fills the dialog's shared custom slots from the dot-separated cell, at most customCount() of
// them. The text is first cut to kMaxCustomParts * 12 = 768 characters. A part that is not an
// integer or lies outside 0..0xFFFFFF leaves its slot as it was: "255.x.-1" sets slot 0 only. A
// missing table, cell or text changes nothing.
void TColorDropDown::LoadCustomColors() {
    const TCell* cell = ConfigTable ? ConfigCell(1, kCustomColorsCell) : nullptr;
    if (!cell || cell->RawText().isEmpty()) return;
    const QStringList parts = cell->RawText().left(kMaxCustomParts * 12).split(u'.');
    const int n = std::min<int>(parts.size(), QColorDialog::customCount());
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const qlonglong v = parts[i].trimmed().toLongLong(&ok);
        if (ok && v >= 0 && v <= 0xFFFFFF) QColorDialog::setCustomColor(i, ToQColor(static_cast<TColor>(v)));
    }
}

// Writes every custom slot as a decimal TColor, joined by '.', the format LoadCustomColors splits;
// without a table or cell nothing is stored.
void TColorDropDown::StoreCustomColors() {
    TCell* cell = ConfigTable ? ConfigCell(1, kCustomColorsCell) : nullptr;
    if (!cell) return;
    QStringList parts;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        parts << QString::number(FromQColor(QColorDialog::customColor(i)));
    cell->SetText(parts.join(u'.'));
}

// The dialog is moved only when both cells parse as integers and the top is not kNotPlaced;
// otherwise Qt's own placement stands.
void TColorDropDown::PlaceDialog(QColorDialog& Dlg) {
    const TCell* l = ConfigTable ? ConfigCell(1, kDialogLeftCell) : nullptr;
    const TCell* t = ConfigTable ? ConfigCell(1, kDialogTopCell) : nullptr;
    int x = 0, y = 0;
    if (!l || !t || !TryCellInt(l, x) || !TryCellInt(t, y) || y == kNotPlaced) return;
    // Kept on a screen whatever the cells hold.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = Dlg.sizeHint().boundedTo(area.size());
    // std::clamp needs low ≤ high, which the max() keeps. Example: an area spanning 0..1919 and a
    // dialog 500 wide keep x within 0..1420.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    Dlg.move(x, y);
}

// Called after exec returns, so a move the user made is kept even when the dialog was cancelled.
void TColorDropDown::KeepDialogPlace(const QColorDialog& Dlg) {
    if (!ConfigTable) return;
    if (TCell* l = ConfigCell(1, kDialogLeftCell)) l->SetValue(Dlg.x());
    if (TCell* t = ConfigCell(1, kDialogTopCell)) t->SetValue(Dlg.y());
}

// Children are named after the button: a button "btnFill" gives "btnFillMenu", "btnFillNone",
// "btnFillItem0" and so on. InstantPopup makes a click open the menu.
TColorDropDown::TColorDropDown(QToolButton* Button, bool WithNone) : QObject(Button), FButton(Button) {
    const QString name = Button->objectName();
    Button->setPopupMode(QToolButton::InstantPopup);
    FMenu = new QMenu(Button);
    FMenu->setObjectName(name + QStringLiteral("Menu"));
    FNone = FMenu->addAction(LangText(1, kNoColorText));
    FNone->setObjectName(name + QStringLiteral("None"));
    FNone->setVisible(WithNone);
    // "No colour" reports the current colour with Marker false, and its hover reports index 0;
    // without Current the colour is 0.
    connect(FNone, &QAction::triggered, this, [this] {
        if (Chosen) Chosen(Current ? Current() : 0, false);
    });
    connect(FNone, &QAction::hovered, this, [this] {
        if (Hovered) Hovered(Current ? Current() : 0, 0);
    });

    auto* grid = new QWidget(FMenu);
    grid->setObjectName(name + QStringLiteral("Palette"));
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(4, 2, 4, 2);
    gl->setSpacing(1);
    const std::vector<TColor>& colors = PaletteColors();
    const int count = static_cast<int>(colors.size());
    // Cell is the row-major grid position over kPaletteColumns columns, and Index is the item
    // number Hovered reports. The colour is read from the "color" property when the event comes,
    // so ShowCustomSwatches can recolour a swatch without reconnecting it.
    auto addSwatch = [this, gl, grid](const QString& ObjectName, int Index, int Cell) {
        auto* s = new TSwatch(grid);
        s->setObjectName(ObjectName);
        s->setAutoRaise(true);
        s->setIconSize(QSize(14, 14));
        s->setProperty("index", Index);
        s->OnEnter = [this, s] {
            if (Hovered) Hovered(s->property("color").toInt(), s->property("index").toInt());
        };
        connect(s, &QToolButton::clicked, this, [this, s] {
            // Hide, then Chosen, then MenuClosed gives Closed after Chosen. The call queued by
            // aboutToHide then finds FOpen false and does nothing.
            FMenu->hide();
            if (Chosen) Chosen(s->property("color").toInt(), true);
            MenuClosed();
        });
        gl->addWidget(s, Cell / kPaletteColumns, Cell % kPaletteColumns);
        return s;
    };
    for (int i = 0; i < count; ++i) {
        // Palette items start at 1 because 0 is "no colour"; the 40 colours fill grid rows 0 to 4
        // of 8 columns.
        QToolButton* s = addSwatch(name + QStringLiteral("Item%1").arg(i), i + 1, i);
        s->setProperty("color", static_cast<int>(colors[i]));
        s->setIcon(SwatchIcon(colors[i]));
    }
    // The custom colours below a gap row.
    for (int i = 0; i < kCustomShown; ++i)
        FCustom.push_back(addSwatch(name + QStringLiteral("Custom%1").arg(i), count + 1 + i,
                                    count + kPaletteColumns + i));
    // Row 5 (40 / 8) stays empty as a 4-pixel gap. The custom swatches sit in cells 48 to 55 (row
    // 6) and are items 41 to 48.
    gl->setRowMinimumHeight(count / kPaletteColumns, 4);
    auto* wa = new QWidgetAction(FMenu);
    wa->setDefaultWidget(grid);
    FMenu->addAction(wa);
    QAction* more = FMenu->addAction(LangText(1, kMoreColorsText));
    more->setObjectName(name + QStringLiteral("More"));
    connect(more, &QAction::triggered, this, [this] { MoreColors(); });
    // The custom colours are reloaded on each opening, since the configuration may have changed
    // since the last one.
    connect(FMenu, &QMenu::aboutToShow, this, [this] {
        FOpen = true;
        LoadCustomColors();
        ShowCustomSwatches();
        if (Opened) Opened();
    });
    // A chosen item runs after the menu is hidden: the close is told after
    // it, and after the colour dialog when that was opened.
    connect(FMenu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, [this] { MenuClosed(); }, Qt::QueuedConnection); });
    Button->setMenu(FMenu);
    AddScreenColorPick(Button, [this](TColor C) {
        if (Chosen) Chosen(C, true);
    });
    // Gives the custom swatches colours before the first opening, taken from the dialog's slots as
    // they are now.
    ShowCustomSwatches();
}

void TColorDropDown::ShowCustomSwatches() {
    for (int i = 0; i < static_cast<int>(FCustom.size()); ++i) {
        // A slot past customCount() shows colour 0.
        const TColor c = i < QColorDialog::customCount() ? FromQColor(QColorDialog::customColor(i)) : 0;
        FCustom[i]->setProperty("color", static_cast<int>(c));
        FCustom[i]->setIcon(SwatchIcon(c));
    }
}

// Fires Closed at most once per opening, because FOpen is cleared here. Calls that come while the
// dialog is up are ignored, so MoreColors sends the final one.
void TColorDropDown::MenuClosed() {
    if (FInDialog || !FOpen) return;
    FOpen = false;
    if (Closed) Closed();
}

void TColorDropDown::MoreColors() {
    FInDialog = true;
    // Opened from code (not from the drop-down): the owner still remembers
    // the colour to go back to.
    if (!FOpen) {
        FOpen = true;
        LoadCustomColors();
        if (Opened) Opened();
    }
    // Starts from the owner's current colour and is parented to the button's window.
    QColorDialog dlg(ToQColor(Current ? Current() : 0), FButton->window());
    dlg.setObjectName(QStringLiteral("dlgColor"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    PlaceDialog(dlg);
    connect(&dlg, &QColorDialog::currentColorChanged, this, [this](const QColor& C) {
        if (DialogPreview && C.isValid()) DialogPreview(FromQColor(C));
    });
    // exec runs a nested event loop. The MenuClosed queued when the menu hid may run in it, and
    // FInDialog makes that call do nothing.
    const bool ok = dlg.exec() == QDialog::Accepted;
    // The place and the custom colours are saved whether or not the dialog was accepted.
    KeepDialogPlace(dlg);
    StoreCustomColors();
    ShowCustomSwatches();
    // Cleared before Chosen and the final MenuClosed, so that call can send Closed after Chosen.
    FInDialog = false;
    if (ok && Chosen) Chosen(FromQColor(dlg.selectedColor()), true);
    MenuClosed();
}

} // namespace varnoti
