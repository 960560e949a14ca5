#include "OrderRows.h"

#include <algorithm>
#include <iterator>

namespace yanlan {

namespace {

// What one column of a placeable order holds: the condition on it (%1 the column) and, when it
// fails, what is wrong (%1 the value as shown).
struct ColumnRule
{
    const char *column;
    const char *condition;
    const char *fault;
};

// A day of the calendar as 'yyyy-MM-dd' (SQLite's date() alone lets 02-30 pass; a shift by no
// days carries it over into March).
const char *const DayCondition =
    "typeof(%1)='text' AND %1 GLOB '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'"
    " AND date(%1,'+0 days')=%1";

// Shanghai or Shenzhen and six digits, in either case as the column compares without case
const char *const CodeCondition =
    "typeof(%1)='text' AND lower(%1) GLOB 's[hz][0-9][0-9][0-9][0-9][0-9][0-9]'";

const ColumnRule Rules[] = {
    {"Code", "typeof(%1)='integer' AND %1 BETWEEN 1 AND 3", "账户 %1 不存在(只有账户 1、2、3)"},
    {"Side", "typeof(%1)='integer' AND %1 IN (1,2)", "买卖方向 %1 无效(1 买入,2 卖出)"},
    {"State", "typeof(%1)='integer' AND %1 BETWEEN 0 AND 3",
     "状态 %1 无效(0 已报,1 已成,2 已撤,3 废单)"},
    {"Quantity", "typeof(%1)='integer' AND %1>0", "委托数量 %1 不是正整数"},
    {"Frozen", "typeof(%1) IN ('integer','real') AND %1>=0 AND %1<1e15",
     "冻结资金 %1 不是零或正数"},
    {"Price", "typeof(%1) IN ('integer','real') AND %1>0 AND %1<1e9", "委托价格 %1 不是正数"},
    {"Day", DayCondition, "委托日期 %1 不是日期(yyyy-MM-dd)"},
    // Shanghai or Shenzhen and six digits, in either case as the column compares without case
    {"GP", CodeCondition, "证券代码 %1 不是沪深代码(sh 或 sz 加六位数字)"},
};

QString column(const QString &alias, const char *name)
{
    return alias.isEmpty() ? QString::fromLatin1(name)
                           : alias + QLatin1Char('.') + QString::fromLatin1(name);
}

QString ruleCondition(const ColumnRule &rule, const QString &alias)
{
    return QString::fromUtf8(rule.condition)
        .replace(QLatin1String("%1"), column(alias, rule.column));
}

// The rows a message lists; a box taller than the screen hides its own button.
constexpr qsizetype ListedOrders = 20;

// A long text is shown by its start and its length: a code of 10,000 characters fits no message.
constexpr int ShownCharacters = 24;

} // namespace

QString quotableCodeCondition(const QString &column)
{
    return QString::fromLatin1(CodeCondition).replace(QLatin1String("%1"), column);
}

QString shownValue(const QVariant &quoted)
{
    const QString text = quoted.toString();
    if (text.size() <= ShownCharacters)
        return text;
    const bool isText = text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''));
    return QStringLiteral("%1…(共 %2 个字符)")
        .arg(text.left(ShownCharacters))
        .arg(isText ? text.size() - 2 : text.size());
}

QString UnplaceableOrder::describe() const
{
    return QStringLiteral("委托 %1: %2").arg(id).arg(faults.join(QStringLiteral(";")));
}

QString ledgerDayCondition(const QString &column)
{
    return QString::fromUtf8(DayCondition).replace(QLatin1String("%1"), column);
}

QString placeableOrderCondition(const QString &alias)
{
    QStringList conditions;
    for (const ColumnRule &rule : Rules)
        conditions << QLatin1Char('(') + ruleCondition(rule, alias) + QLatin1Char(')');
    return QLatin1Char('(') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

bool readUnplaceableOrders(Ledger &ledger, QVector<UnplaceableOrder> *orders, QString *error)
{
    orders->clear();
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                      "name='tOrder' COLLATE NOCASE"),
                       rows, error))
        return false;
    if (rows.integer(0, 0) == 0)
        return true;
    // one column a rule: the value as SQLite quotes it where the rule fails, else NULL
    QStringList columns{QStringLiteral("OrderID"), QStringLiteral("quote(Code)"),
                        QStringLiteral("quote(GP)")};
    for (const ColumnRule &rule : Rules)
        columns << QStringLiteral("CASE WHEN %1 THEN NULL ELSE quote(%2) END")
                       .arg(ruleCondition(rule, QString()), QString::fromLatin1(rule.column));
    if (!ledger.select(QStringLiteral("SELECT %1 FROM tOrder WHERE %2 IS NOT 1 ORDER BY OrderID")
                           .arg(columns.join(QLatin1Char(',')), placeableOrderCondition()),
                       rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        UnplaceableOrder order;
        order.id = rows.integer(r, 0);
        order.account = shownValue(rows.value(r, 1));
        order.code = shownValue(rows.value(r, 2));
        for (int i = 0; i < int(std::size(Rules)); ++i) {
            const QVariant value = rows.value(r, 3 + i);
            if (!value.isNull())
                order.faults << QString::fromUtf8(Rules[i].fault).arg(shownValue(value));
        }
        orders->append(order);
    }
    return true;
}

QString unplaceableOrdersMessage(const QVector<UnplaceableOrder> &orders)
{
    QStringList lines{QStringLiteral("对不起,账本中有 %1 笔委托无法处理,程序不会成交、撤销它们,"
                                     "也不计入冻结的资金和股份:")
                          .arg(orders.size())};
    for (const UnplaceableOrder &order : orders.first(std::min(orders.size(), ListedOrders)))
        lines << order.describe();
    if (orders.size() > ListedOrders)
        lines << QStringLiteral("……另有 %1 笔").arg(orders.size() - ListedOrders);
    lines << QStringLiteral("请用 yanlan-ledger check 检查账本。");
    return lines.join(QLatin1Char('\n'));
}

} // namespace yanlan
