/*
 * Small rules for saving: fitting a file name's extension to the chosen filter, finding a filter's
 * position, asking yes/no through a replaceable hook, and whether Save is enabled.
 */
#include "app/SaveAsRules.h"

#include "app/ApplyLanguage.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "document/ImageDraw.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace varnoti {

// When set, it answers instead of a message box.
std::function<bool(QWidget* Parent, const QString& Text)> AskYesNoQuestion;

// "a.png" with "jpg,bmp" and Index 1 becomes "a.png.bmp"; "b.JPEG" is kept as it is, because jpeg
// counts as jpg.
QString EnsureExtension(const QString& Name, const QString& Extensions, int Index) {
    const QStringList list = Extensions.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString suffix = QFileInfo(Name).suffix().toLower();
    if (suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe")) suffix = QStringLiteral("jpg");
    if (!suffix.isEmpty() && list.contains(suffix, Qt::CaseInsensitive)) return Name;
    if (Index < 0 || Index >= list.size()) return Name;
    return Name + QLatin1Char('.') + list[Index].trimmed();
}

int SaveFilterIndex(const QString& Filter) {
    // -1 when the filter is not in the dialog's list.
    return static_cast<int>(SaveDialogFilter().split(QStringLiteral(";;")).indexOf(Filter));
}

bool AskYesNo(QWidget* Parent, const QString& Text) {
    if (AskYesNoQuestion) return AskYesNoQuestion(Parent, Text);
    return QMessageBox::question(Parent, ProductTitle, Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool SaveEnabled(const TEditorCommands& C) {
    const TImageDraw* d = C.Document();
    return d && (d->Changed() || C.RestoredEdits());
}

// Save runs only when it is enabled.
bool SaveChanged(TEditorCommands& C) { return SaveEnabled(C) && C.Save(); }

} // namespace varnoti
