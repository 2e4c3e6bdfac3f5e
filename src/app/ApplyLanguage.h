#pragma once
// Puts the language table's texts on the window: captions and hints of
// the controls by object name, dialog filters and the fonts of a language.

#include <QFont>
#include <QString>

class QWidget;

namespace varnoti {

// Captions and hints (tool tips) of every control of Window, and of the
// actions of its menus, that has an entry in WindowTexts(). Controls
// without an entry keep their texts.
void ApplyWindowTexts(QWidget* Window);

// Filter of the open dialog: a language text and the picture extensions.
QString OpenDialogFilter();
// Filter of the save dialog: the four formats the editor writes.
QString SaveDialogFilter();

// Font of captions, menus and controls for a language column; group
// captions use one point less.
QFont LanguageFont(int Language, bool GroupCaption = false);
// Top of the small option labels: 2 pixels for English, 3 for Chinese.
int OptionLabelTop(int Language);

} // namespace varnoti
