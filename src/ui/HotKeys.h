#pragma once

#include <QKeySequence>
#include <QString>
#include <QVector>

namespace yanlan::hotkeys {

// The main window's hot-keys, as traders know them from other trading programs.
struct HotKey
{
    QKeySequence keys;
    QString what;
};

inline const QKeySequence Buy{Qt::Key_F1};
inline const QKeySequence Sell{Qt::Key_F2};
inline const QKeySequence Orders{Qt::Key_F3};
inline const QKeySequence Holdings{Qt::Key_F4};
inline const QKeySequence Chart{Qt::Key_F5};
inline const QKeySequence Watchlist{Qt::Key_F6};
inline const QKeySequence Account1{Qt::CTRL | Qt::Key_1};
inline const QKeySequence Account2{Qt::CTRL | Qt::Key_2};
inline const QKeySequence Account3{Qt::CTRL | Qt::Key_3};

// Every hot-key of the program with what it does, in the order the list shows them.
QVector<HotKey> all();
// The list as lines of text, "F1  买入交易" and so on.
QString listText();
// The text of a tooltip naming a control's hot-key: "快捷键 F1".
QString tooltip(const QKeySequence &keys);

} // namespace yanlan::hotkeys
