#pragma once
// Captions and hints of the main window's controls: language section 2,
// looked up by the control's object name.

#include <QString>

#include <span>

namespace varnoti {

inline constexpr int kWindowTextSection = 2;

struct TWindowText {
    const char* Name; // objectName of the control
    int Caption;      // index in section 2, -1 when the control has no caption text
    int Hint;         // index in section 2, -1 when it has no hint
};

std::span<const TWindowText> WindowTexts();
// Entry of a control, nullptr when it has none.
const TWindowText* FindWindowText(const QString& Name);
// Caption and hint in the current language (empty when none).
QString WindowCaption(const QString& Name);
QString WindowHint(const QString& Name);
// The caption of Name from the table; Fallback (UTF-8) when the table has
// none.
QString WindowCaptionOr(const char* Name, const char* Fallback);

} // namespace varnoti
