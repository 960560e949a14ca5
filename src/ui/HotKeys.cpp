#include "HotKeys.h"

#include <QStringList>

namespace yanlan::hotkeys {

QVector<HotKey> all()
{
    return {
        {Buy, QStringLiteral("买入交易,光标在证券代码")},
        {Sell, QStringLiteral("卖出交易,光标在证券代码")},
        {Orders, QStringLiteral("委托查询,可按 Delete 撤单")},
        {Holdings, QStringLiteral("持股表,按回车卖出所选股票")},
        {Chart, QStringLiteral("行情图;在行情图中切换分时和日K")},
        {Watchlist, QStringLiteral("自选股,按回车打开行情图")},
        {Account1, QStringLiteral("打开第一个帐户")},
        {Account2, QStringLiteral("打开第二个帐户")},
        {Account3, QStringLiteral("打开第三个帐户")},
        {QKeySequence(Qt::Key_Menu), QStringLiteral("表格中所选行的右键菜单(也可按 Shift+F10)")},
        {QKeySequence(QStringLiteral("PgUp, PgDn")),
         QStringLiteral("行情图中翻到自选股的上一个或下一个证券")},
        {QKeySequence(Qt::Key_Escape), QStringLiteral("关闭行情图或匹配列表")},
    };
}

QString listText()
{
    QStringList lines;
    for (const HotKey &key : all())
        lines << key.keys.toString(QKeySequence::NativeText) + QStringLiteral("  ") + key.what;
    return lines.join(QLatin1Char('\n'));
}

QString tooltip(const QKeySequence &keys)
{
    return QStringLiteral("快捷键 ") + keys.toString(QKeySequence::NativeText);
}

} // namespace yanlan::hotkeys
