#pragma once
// Rules of the save commands shared by save as, exporting the original and
// the Save button: the extension a chosen name gets, the yes/no question
// before a file is replaced, and when the Save button acts.

#include <QString>

#include <functional>

class QWidget;

namespace varnoti {

class TEditorCommands;

// Name with the extension of entry Index of the comma-separated Extensions
// added, unless it already ends in one of them (any case; "jpeg" and "jpe"
// count as "jpg"). An index outside the list adds nothing.
QString EnsureExtension(const QString& Name, const QString& Extensions, int Index);
// Index (0-based) of Filter among the save dialog's filters; -1 when absent.
int SaveFilterIndex(const QString& Filter);

// A yes/no question whose default answer is No; replaceable (tests).
extern std::function<bool(QWidget* Parent, const QString& Text)> AskYesNoQuestion;
bool AskYesNo(QWidget* Parent, const QString& Text);

// The Save button and its key act only on a document with changes (a JPEG
// saved again would lose quality for nothing).
bool SaveEnabled(const TEditorCommands& C);
// Saves when SaveEnabled; true when the picture was written.
bool SaveChanged(TEditorCommands& C);

} // namespace varnoti
