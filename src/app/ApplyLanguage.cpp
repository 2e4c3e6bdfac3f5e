/*
 * Puts the language table's texts on a window's controls by object name. For each WindowTexts
 * entry it looks up the caption and hint once, then hands them to every descendant with that name,
 * where ApplyTo picks the setter by the object's type. The file also builds the open and save
 * dialog filters and the font and label offset for a language column.
 */
#include "app/ApplyLanguage.h"

#include "app/Language.h"
#include "app/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace varnoti {

namespace {

// The casts go from the most specific type to the general one: buttons, labels, menus and group
// boxes are all QWidgets, so the plain QWidget fallback must come last and only takes the hint, as
// it has no caption setter. A QObject that is neither a QWidget nor a QAction is left alone.
void ApplyTo(QObject* O, const QString& Caption, const QString& Hint, bool HasCaption, bool HasHint) {
    if (auto* b = qobject_cast<QAbstractButton*>(O)) {
        if (HasCaption) b->setText(Caption);
        if (HasHint) b->setToolTip(Hint);
    } else if (auto* l = qobject_cast<QLabel*>(O)) {
        if (HasCaption) l->setText(Caption);
        if (HasHint) l->setToolTip(Hint);
    } else if (auto* m = qobject_cast<QMenu*>(O)) {
        if (HasCaption) m->setTitle(Caption);
        if (HasHint) m->setToolTip(Hint);
    } else if (auto* g = qobject_cast<QGroupBox*>(O)) {
        if (HasCaption) g->setTitle(Caption);
        if (HasHint) g->setToolTip(Hint);
    } else if (auto* a = qobject_cast<QAction*>(O)) {
        if (HasCaption) a->setText(Caption);
        if (HasHint) a->setToolTip(Hint);
    } else if (auto* w = qobject_cast<QWidget*>(O)) {
        if (HasHint) w->setToolTip(Hint);
    }
}

} // namespace

void ApplyWindowTexts(QWidget* Window) {
    if (!Window) return;
    for (const TWindowText& t : WindowTexts()) {
        const QString name = QString::fromLatin1(t.Name);
        // A negative index means no caption or hint for this entry; a non-negative one is always
        // applied, even when the table returns empty text.
        const QString caption = t.Caption >= 0 ? LangText(kWindowTextSection, t.Caption) : QString();
        const QString hint = t.Hint >= 0 ? LangText(kWindowTextSection, t.Hint) : QString();
        // Actions may be owned by the window or by one of its menus.
        for (QObject* o : Window->findChildren<QObject*>(name))
            ApplyTo(o, caption, hint, t.Caption >= 0, t.Hint >= 0);
    }
}

QString OpenDialogFilter() {
    // Language text 199 of section 0 names the picture kinds; the extension list itself is fixed.
    return LangText(0, 199) +
           QStringLiteral(" (*.bmp *.png *.jpg *.jpe *.jpeg *.gif *.tif *.tiff *.emf *.webp *.ico)");
}

QString SaveDialogFilter() {
    return QStringLiteral("JPEG Image (*.jpg *.jpe *.jpeg);;Portable Network Graphics (*.png);;"
                          "CompuServ GIF Image (*.gif);;Bitmap Image (*.bmp)");
}

QFont LanguageFont(int Language, bool GroupCaption) {
    QFont f;
    if (Language == kLangChinese) {
        // Fontconfig picks what is installed of these.
        f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Sans Serif")});
    } else {
        f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    }
    // Group captions get 8 points, everything else 9.
    f.setPointSize(GroupCaption ? 8 : 9);
    return f;
}

int OptionLabelTop(int Language) { return Language == kLangChinese ? 3 : 2; }

} // namespace varnoti
