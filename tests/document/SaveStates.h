#pragma once
// The saved states of the save-crash test: state k of the document is a
// white picture with the rectangles 1..k, and state k of the table file is
// one row "state,k". The helper process builds and saves them; the test
// reads what the helper left behind.
#include "SettledShape.h"

#include "document/ImageDraw.h"
#include "objects/ImageRectangle.h"
#include "tables/KrDataTable.h"

#include <QString>

namespace varnoti::test {

constexpr int kSaveStateWidth = 40;
constexpr int kSaveStateHeight = 30;

inline QString SavedPictureName() { return QStringLiteral("pic.png"); }
inline QString SavedProjectName() { return QStringLiteral("pic.png.vtda"); }
inline QString SavedTableName() { return QStringLiteral("state.db"); }

// Adds rectangle k (1-based), which turns state k-1 into state k.
inline void AddStateRectangle(TImageDraw& D, int K) {
    const TColor fill = static_cast<TColor>(((K * 60) & 0xFF) | (((K * 110) & 0xFF) << 8) | (((255 - K * 40) & 0xFF) << 16));
    D.AddShapeRow(Settled<TImgRectangle>(D, K, QRect(2 + 4 * K, 2 + 3 * K, 9, 7), fill));
    D.Draw();
}

// The table file of state k, as the editor's table files are written.
inline void SetStateTable(TDataTable& T, int K) {
    T.SetIsAddVerifyCode(true);
    T.Clear();
    T.AddItem(QStringLiteral("state,%1").arg(K));
}

} // namespace varnoti::test
