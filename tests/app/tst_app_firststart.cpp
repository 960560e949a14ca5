// The first start on a fresh ledger: the question whether the accounts trade by the A-share
// rules, asked once, its answer kept in the ledger.
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "app/FirstStart.h"
#include "common/Messages.h"
#include "storage/TradeRuleStore.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

class TestAppFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void askedOnceOnAFreshLedger_data();
    void askedOnceOnAFreshLedger();
    void notAskedOnAUsedLedger_data();
    void notAskedOnAUsedLedger();
    void aFailedWriteChangesNothing();
};

void TestAppFirstStart::askedOnceOnAFreshLedger_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("是: by the rules") << true;
    QTest::newRow("否: plainly") << false;
}

void TestAppFirstStart::askedOnceOnAFreshLedger()
{
    QFETCH(bool, answer);
    TestLedger ledger;
    RecordingPrompter prompter;
    prompter.answers = {answer};
    QVERIFY(askTradeRulesOnFirstStart(ledger.ledger(), prompter));
    QCOMPARE(prompter.asked.size(), 1);
    QVERIFY(prompter.askedDefaultNo.isEmpty()); // 是 is the default
    QVERIFY(prompter.asked.first().startsWith(QStringLiteral("是否让三个帐户都按A股规则交易?\r")));
    QVERIFY(prompter.informed.isEmpty());

    AccountRules rules;
    QString error;
    QVERIFY2(loadAccountRules(ledger.ledger(), rules, &error), qPrintable(error));
    for (AccountCode account : AccountCode::all())
        QCOMPARE(rules.of(account).enabled, answer);

    // the answer is kept: the next start asks nothing
    prompter.clear();
    QVERIFY(!askTradeRulesOnFirstStart(ledger.ledger(), prompter));
    QVERIFY(prompter.all.isEmpty());
}

void TestAppFirstStart::notAskedOnAUsedLedger_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("a trade") << QString();
    QTest::newRow("rules chosen on 系统设置")
        << QStringLiteral("INSERT INTO tRule (Code,Enabled,CommissionRate,MinCommission,"
                          "SessionsOnly) VALUES (2,0,0.025,5,0)");
}

void TestAppFirstStart::notAskedOnAUsedLedger()
{
    QFETCH(QString, use);
    TestLedger ledger;
    if (use.isEmpty())
        ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 100, 10, 0,
                        QStringLiteral("2026-03-02 10:00:00"));
    else
        ledger.exec(use);
    RecordingPrompter prompter;
    QVERIFY(!askTradeRulesOnFirstStart(ledger.ledger(), prompter));
    QVERIFY(prompter.all.isEmpty());
    QCOMPARE(ledger.scalar(QStringLiteral("SELECT COUNT(*) FROM tRule")),
             use.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
}

// The rules cannot be written: said so, nothing written, and the question comes again next time.
void TestAppFirstStart::aFailedWriteChangesNothing()
{
    TestLedger ledger;
    ledger.exec(QStringLiteral("CREATE TRIGGER t AFTER INSERT ON tRule WHEN NEW.Code = 3 "
                               "BEGIN SELECT RAISE(ABORT,'boom'); END"));
    RecordingPrompter prompter;
    QVERIFY(askTradeRulesOnFirstStart(ledger.ledger(), prompter));
    QCOMPARE(prompter.informed.size(), 1);
    QVERIFY2(prompter.informed.first().startsWith(QStringLiteral("对不起,保存失败!\r")),
             qPrintable(prompter.informed.first()));
    QVERIFY(prompter.informed.first().contains(QStringLiteral("boom")));
    QCOMPARE(ledger.scalar(QStringLiteral("SELECT COUNT(*) FROM tRule")), QStringLiteral("0"));
    QVERIFY(!ledger.ledger().inTransaction());
}

QTEST_MAIN(TestAppFirstStart)
#include "tst_app_firststart.moc"
