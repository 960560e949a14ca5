#include "StartupLedger.h"

#include "common/AccountDefaults.h"
#include "common/Messages.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"
#include "storage/OrderRows.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace yanlan {

namespace {

// The text on stderr: a terminal would let the engine's words after a carriage return overwrite
// the cause.
QString terminalText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(": "));
    text.replace(QLatin1Char('\r'), QLatin1String(": "));
    return text;
}

} // namespace

QString createLedgerQuestion(const QString &path)
{
    return QStringLiteral("还没有账本文件 %1。\n现在新建一个账本吗?")
        .arg(QDir::toNativeSeparators(path));
}

bool openLedgerForRun(Ledger &ledger, const FileLocations &files, Prompter &prompter)
{
    const QString path = files.ledgerPath;
    if (files.defaultUserLedger && !QFileInfo::exists(path)) {
        if (!prompter.confirm(createLedgerQuestion(path)))
            return false;
        QString error;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            prompter.inform(
                QStringLiteral("对不起,不能建立文件夹 %1!").arg(QFileInfo(path).absolutePath()));
            return false;
        }
        if (!createLedgerFile(path, &error)) {
            prompter.inform(QStringLiteral("对不起,新建账本失败:%1").arg(error));
            return false;
        }
        prompter.inform(
            QStringLiteral("已新建账本 %1。\n登录密码是 %2,三个账户各有初始资金 %3 元。")
                .arg(QDir::toNativeSeparators(path), InitialPassword,
                     QString::number(InitialCapital)));
    }
    if (!ledger.open(path)) {
        const QString message = msg::ConnectFailed + QLatin1Char('\n') + ledger.openError();
        std::fputs(terminalText(message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        prompter.inform(message);
        return false;
    }
    return true;
}

void reportUnplaceableOrders(Ledger &ledger, Prompter &prompter)
{
    QVector<UnplaceableOrder> orders;
    QString error;
    if (!readUnplaceableOrders(ledger, &orders, &error))
        prompter.inform(failureText(msg::ReadTableFailed, error));
    else if (!orders.isEmpty())
        prompter.inform(unplaceableOrdersMessage(orders));
}

} // namespace yanlan
