#pragma once
// The clip art shipped with the program, drawn in code: arrows, callout
// bubbles, marks and badges, and a few icons, each on a transparent
// background with a soft shadow.

#include <QImage>
#include <QString>

#include <vector>

namespace mediaart {

struct TClipArt {
    QString Folder;   // the sub-folder of the clip-art folder
    QString Category; // the gallery category the folder becomes
    QString Name;     // the file's name without extension
    QImage Image;     // ARGB32, transparent background
};

std::vector<TClipArt> DrawClipArt();

} // namespace mediaart
