// Orders placed by a child process that is killed with SIGKILL at random moments
// must leave the ledger file consistent: every order is in it completely or not
// at all. The child is yanlan_trading_crash_child (see its source).
//
// The kill moments come from a seeded generator; set YANLAN_CRASH_SEED to replay
// a run, YANLAN_CRASH_ROUNDS to change the number of kills. A kill counts as inside
// a transaction when it leaves a hot rollback journal (Sys.dat-journal) behind: the
// order had begun writing and SQLite has to undo it when the ledger is next opened.
// A run in which no kill fell inside a transaction proves nothing and fails.

#include "CrashEvents.h"
#include "LedgerQuote.h"
#include "RecordingPrompter.h"
#include "common/NumberFormat.h"
#include "storage/LedgerSchema.h"
#include "trading/BuyOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/types.h>

#include <cmath>
#include <csignal>
#include <random>

using namespace yanlan;

namespace {

const char *const Codes[] = {"sz000001", "sh600000", "sz300750", "sh601318"};

// What is wrong with the ledger file at `path`, or an empty text when nothing is:
// for every account and stock the position equals the journal's bought less sold,
// every position has exactly one row, and every account's cash equals its initial
// capital less the journal's buy amounts and their costs plus its sell amounts less
// their costs, plus the dividends credited. Bonus shares credited count as bought. With rules,
// every order the child placed has its costs row and no costs row is without its order.
QString inconsistency(const QString &path, bool rules)
{
    Ledger ledger;
    if (!ledger.open(path))
        return QStringLiteral("cannot open: ") + ledger.openError();
    LedgerRows rows;
    QString error;
    auto read = [&](const QString &sql) {
        if (!ledger.select(sql, rows, &error))
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        return rows.rowCount();
    };

    read(QStringLiteral("PRAGMA integrity_check"));
    if (rows.text(0, 0) != QLatin1String("ok"))
        return QStringLiteral("integrity check: ") + rows.text(0, 0);

    struct Position
    {
        qint64 journal = 0;
        qint64 stored = 0;
        int storeRows = 0;
    };
    QHash<QString, Position> positions;
    for (int r = 0,
             n = read(QStringLiteral("SELECT Code,GP,SUM(CASE flag WHEN 1 THEN sl ELSE -sl END) "
                                     "FROM tJXC GROUP BY Code,GP"));
         r < n; ++r)
        positions[rows.text(r, 0) + QLatin1Char('/') + rows.text(r, 1)].journal =
            rows.integer(r, 2);
    for (int r = 0, n = read(QStringLiteral("SELECT Code,GP,SUM(Quantity) FROM tDividend "
                                            "WHERE Kind IN (2,3) GROUP BY Code,GP"));
         r < n; ++r)
        positions[rows.text(r, 0) + QLatin1Char('/') + rows.text(r, 1)].journal +=
            rows.integer(r, 2);
    for (int r = 0, n = read(QStringLiteral("SELECT CODE,GP,SL FROM tStore")); r < n; ++r) {
        Position &p = positions[rows.text(r, 0) + QLatin1Char('/') + rows.text(r, 1)];
        p.stored += rows.integer(r, 2);
        ++p.storeRows;
    }
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        if (it->storeRows != 1 || it->stored != it->journal || it->stored < 0)
            return QStringLiteral("position %1: %2 row(s) holding %3, journal says %4")
                .arg(it.key())
                .arg(it->storeRows)
                .arg(it->stored)
                .arg(it->journal);
    }

    const int accounts = read(QStringLiteral(
        "SELECT a.Code, a.YE, a.Init - IFNULL((SELECT SUM(CASE j.flag WHEN 1 THEN j.je + IFNULL("
        "f.Commission+f.StampDuty+f.TransferFee,0) ELSE -(j.je - IFNULL(f.Commission+f.StampDuty+"
        "f.TransferFee,0)) END) FROM tJXC j LEFT JOIN tFee f ON f.JXCID=j.AutoID "
        "WHERE j.Code=a.Code),0) + (SELECT IFNULL(SUM(d.Amount),0) FROM tDividend d "
        "WHERE d.Code=a.Code AND d.Kind=1) FROM tAccount a ORDER BY a.Code"));
    if (accounts != 3)
        return QStringLiteral("%1 accounts").arg(accounts);
    for (int r = 0; r < accounts; ++r) {
        if (std::fabs(rows.number(r, 1) - rows.number(r, 2)) >= 0.005)
            return QStringLiteral("account %1: cash %2, journal says %3")
                .arg(rows.text(r, 0), rows.text(r, 1), rows.text(r, 2));
    }

    read(QStringLiteral("SELECT COUNT(*) FROM tFee WHERE JXCID NOT IN (SELECT AutoID FROM tJXC)"));
    if (rows.integer(0, 0) != 0)
        return QStringLiteral("%1 costs rows without their order").arg(rows.integer(0, 0));
    // the set-up's own rows are dated back; the child's are today's
    read(QStringLiteral("SELECT COUNT(*) FROM tJXC WHERE dtDate>'2002-01-01' AND AutoID NOT IN "
                        "(SELECT JXCID FROM tFee)"));
    if (rules && rows.integer(0, 0) != 0)
        return QStringLiteral("%1 orders without their costs row").arg(rows.integer(0, 0));
    return {};
}

// What is wrong with the orders of a ledger whose every trade of today came from a fill: each
// order is either waiting, with nothing booked beyond its fills and its cash or shares within
// what the account has, or done; every fill is exactly its own journal row (side, code and
// quantity alike), an order's fills add up to its filled shares, a filled order has filled them
// all, and each of today's journal rows belongs to exactly one fill.
QString orderInconsistency(const QString &path)
{
    Ledger ledger;
    if (!ledger.open(path))
        return QStringLiteral("cannot open: ") + ledger.openError();
    LedgerRows rows;
    QString error;
    auto count = [&](const QString &sql) {
        if (!ledger.select(sql, rows, &error))
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        return rows.integer(0, 0);
    };
    if (const qint64 n = count(
            QStringLiteral("SELECT COUNT(*) FROM tOrder WHERE State<>1 AND JXCID IS NOT NULL")))
        return QStringLiteral("%1 orders not filled but with a journal row").arg(n);
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM tOrderFill f JOIN tOrder o ON o.OrderID=f.OrderID WHERE NOT "
            "EXISTS (SELECT 1 FROM tJXC j WHERE j.AutoID=f.JXCID AND j.Code=o.Code AND j.GP=o.GP "
            "AND j.flag=o.Side AND j.sl=f.Quantity)")))
        return QStringLiteral("%1 fills without their own journal row").arg(n);
    if (const qint64 n = count(QStringLiteral(
            "SELECT COUNT(*) FROM tOrder o WHERE o.Filled<>IFNULL((SELECT SUM(f.Quantity) FROM "
            "tOrderFill f WHERE f.OrderID=o.OrderID),0) OR (o.State=1 AND o.Filled<>o.Quantity) "
            "OR o.Filled>o.Quantity")))
        return QStringLiteral("%1 orders whose filled shares are not their fills'").arg(n);
    if (const qint64 n =
            count(QStringLiteral("SELECT COUNT(*) FROM tJXC j WHERE j.dtDate>'2002-01-01' AND "
                                 "(SELECT COUNT(*) FROM tOrderFill f WHERE f.JXCID=j.AutoID)<>1")))
        return QStringLiteral("%1 journal rows of today not belonging to exactly one fill").arg(n);
    if (const qint64 n =
            count(QStringLiteral("SELECT COUNT(*) FROM tAccount a WHERE (SELECT "
                                 "IFNULL(SUM(Frozen),0) FROM tOrder o WHERE "
                                 "o.Code=a.Code AND o.State=0 AND o.Side=1) > a.YE + 0.005")))
        return QStringLiteral("%1 accounts freezing more than their cash").arg(n);
    if (const qint64 n =
            count(QStringLiteral("SELECT COUNT(*) FROM (SELECT o.Code, o.GP, "
                                 "SUM(o.Quantity-o.Filled) AS q FROM tOrder o WHERE o.State=0 "
                                 "AND o.Side=2 GROUP BY o.Code, o.GP) f WHERE f.q > "
                                 "(SELECT IFNULL(SUM(SL),0) FROM tStore s "
                                 "WHERE s.CODE=f.Code AND s.GP=f.GP)")))
        return QStringLiteral("%1 positions with more shares frozen than held").arg(n);
    return {};
}

// Orders that filled, whole or in part.
qint64 filledOrders(const QString &path)
{
    Ledger ledger;
    LedgerRows rows;
    QString error;
    if (!ledger.open(path) ||
        !ledger.select(QStringLiteral("SELECT COUNT(*) FROM tOrder WHERE Filled>0"), rows, &error))
        qFatal("cannot count the orders of %s", qPrintable(path));
    return rows.integer(0, 0);
}

// The fills of orders: a journal row each.
qint64 orderFills(const QString &path)
{
    Ledger ledger;
    LedgerRows rows;
    QString error;
    if (!ledger.open(path) ||
        !ledger.select(QStringLiteral("SELECT COUNT(*) FROM tOrderFill"), rows, &error))
        qFatal("cannot count the fills of %s", qPrintable(path));
    return rows.integer(0, 0);
}

// Orders that filled in parts: more than one fill, or some shares and not all.
qint64 partlyFilledOrders(const QString &path)
{
    Ledger ledger;
    LedgerRows rows;
    QString error;
    if (!ledger.open(path) ||
        !ledger.select(QStringLiteral("SELECT COUNT(*) FROM tOrder o WHERE (o.Filled>0 AND "
                                      "o.Filled<o.Quantity) OR (SELECT COUNT(*) FROM tOrderFill f "
                                      "WHERE f.OrderID=o.OrderID)>1"),
                       rows, &error))
        qFatal("cannot count the orders of %s", qPrintable(path));
    return rows.integer(0, 0);
}

int journalRows(const QString &path)
{
    Ledger ledger;
    LedgerRows rows;
    QString error;
    if (!ledger.open(path) ||
        !ledger.select(QStringLiteral("SELECT COUNT(*) FROM tJXC"), rows, &error))
        qFatal("cannot count the journal of %s", qPrintable(path));
    return static_cast<int>(rows.integer(0, 0));
}

// A fresh ledger where every account holds every stock from an earlier day, so
// that the child can sell as well as buy.
void makeLedger(const QString &path, bool rules)
{
    QString error;
    QVERIFY2(createLedgerFile(path, &error, rules), qPrintable(error));
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    test::RecordingPrompter yes;
    for (const AccountCode account : AccountCode::all()) {
        for (const char *code : Codes) {
            CurrentQuote current;
            QVERIFY2(test::quoteFromLedger(ledger, account, QString::fromLatin1(code),
                                           QStringLiteral("样本"), 2.5, QDate::currentDate(),
                                           current, &error),
                     qPrintable(error));
            OrderInput input;
            input.account = account;
            input.codeText = QString::fromLatin1(code);
            input.priceText = QStringLiteral("2.5");
            input.quantityText = QStringLiteral("4000");
            QCOMPARE(placeBuyOrder(input, current, ledger, yes), OrderOutcome::Done);
        }
    }
    QVERIFY(ledger.execute(QStringLiteral("UPDATE tJXC SET dtDate='2001-02-05 10:00:00'"), &error));
}

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestTradingCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void childPlacesValidOrders_data();
    void childPlacesValidOrders();
    void killedChildLeavesWholeOrders_data();
    void killedChildLeavesWholeOrders();
    void killedCreditingPaysOnce();

private:
    QString m_child;
};

void TestTradingCrash::initTestCase()
{
    m_child = QDir(QCoreApplication::applicationDirPath())
                  .filePath(QStringLiteral("yanlan_trading_crash_child"));
    QVERIFY2(QFile::exists(m_child), qPrintable(m_child));
}

void TestTradingCrash::childPlacesValidOrders_data()
{
    QTest::addColumn<bool>("rules");
    QTest::addColumn<bool>("atAPrice");
    QTest::newRow("plain") << false << false;
    QTest::newRow("by the A-share rules") << true << false;
    QTest::newRow("orders at a price") << false << true;
    QTest::newRow("orders at a price by the rules") << true << true;
}

// Left alone, the child completes every order it starts.
void TestTradingCrash::childPlacesValidOrders()
{
    QFETCH(bool, rules);
    QFETCH(bool, atAPrice);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    makeLedger(path, rules);
    if (QTest::currentTestFailed())
        return;
    const int before = journalRows(path);

    QProcess child;
    QStringList args{path, QStringLiteral("7"), QStringLiteral("40")};
    if (rules)
        args.prepend(QStringLiteral("--rules"));
    if (atAPrice)
        args.prepend(QStringLiteral("--limit"));
    child.start(m_child, args);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(out.count("started\n"), 1);
    QCOMPARE(out.count("done\n"), 40);
    if (atAPrice) {
        // some orders filled, and only they wrote to the journal
        QVERIFY(filledOrders(path) > 0);
        QCOMPARE(journalRows(path), before + int(orderFills(path)));
        const QString problem = orderInconsistency(path);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        QCOMPARE(journalRows(path), before + 40);
    }
    const QString problem = inconsistency(path, rules);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestTradingCrash::killedChildLeavesWholeOrders_data()
{
    childPlacesValidOrders_data();
}

void TestTradingCrash::killedChildLeavesWholeOrders()
{
    QFETCH(bool, rules);
    QFETCH(bool, atAPrice);
    const quint32 seed = static_cast<quint32>(environmentNumber("YANLAN_CRASH_SEED", 20240611));
    const int rounds = environmentNumber("YANLAN_CRASH_ROUNDS", 80);
    std::mt19937 rng(seed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    makeLedger(path, rules);
    if (QTest::currentTestFailed())
        return;
    int rows = journalRows(path);
    int ordersReported = 0;
    int killedInTransaction = 0;

    // the killed processes are forks of one server, so that a round does not pay for loading
    // the program's libraries (see the child's source)
    QProcess server;
    server.start(m_child, {QStringLiteral("--serve")});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    auto nextLine = [&server](QByteArray *line) {
        while (!server.canReadLine()) {
            if (!server.waitForReadyRead(30000))
                return false;
        }
        *line = server.readLine();
        return true;
    };

    // a round that fails half-way leaves no process placing orders behind it
    qint64 pid = 0;
    const auto killLeftOver = qScopeGuard([&pid] {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    });

    for (int round = 0; round < rounds; ++round) {
        const QString where = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        const quint32 childSeed = rng();
        // a step at a price takes several transactions, and only some of them fill: long enough
        // a life for fills (by the rules in parts too) even on a busy machine
        const int delay = std::uniform_int_distribution<int>(2, atAPrice ? 150 : 50)(rng);

        QStringList args{path, QString::number(childSeed)};
        if (rules)
            args.prepend(QStringLiteral("--rules"));
        if (atAPrice)
            args.prepend(QStringLiteral("--limit"));
        server.write("run " + args.join(QLatin1Char(' ')).toUtf8() + '\n');
        // its number and its start line, in either order
        pid = 0;
        bool started = false;
        QByteArray line;
        while (pid == 0 || !started) {
            if (!nextLine(&line))
                QFAIL(qPrintable(where + QStringLiteral(": no start line; ") +
                                 QString::fromLocal8Bit(server.readAllStandardError())));
            if (line.startsWith("pid "))
                pid = line.mid(4).trimmed().toLongLong();
            else if (line == "started\n")
                started = true;
            else
                QFAIL(
                    qPrintable(where + QStringLiteral(": unexpected ") + QString::fromUtf8(line)));
        }

        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(pid_t(pid), SIGKILL); // no handler, no flush, no rollback
        int reported = 0;
        do {
            QVERIFY2(nextLine(&line), qPrintable(where + QStringLiteral(": no end line")));
            if (line == "done\n")
                ++reported;
        } while (!line.startsWith("ended "));
        pid = 0;
        QVERIFY2(line == "ended signal 9\n",
                 qPrintable(where +
                            QStringLiteral(": the child ended by itself (%1): ")
                                .arg(QString::fromUtf8(line.trimmed())) +
                            QString::fromLocal8Bit(server.readAllStandardError())));

        ordersReported += reported;
        if (QFile::exists(path + QStringLiteral("-journal")))
            ++killedInTransaction;

        const QString problem = inconsistency(path, rules);
        QVERIFY2(problem.isEmpty(), qPrintable(where + QStringLiteral(": ") + problem));
        if (atAPrice) {
            const QString orderProblem = orderInconsistency(path);
            QVERIFY2(orderProblem.isEmpty(),
                     qPrintable(where + QStringLiteral(": ") + orderProblem));
            continue; // steps are not all orders: the journal grows only by fills
        }
        // every order reported done is kept; at most one more was committed but not yet reported
        const int now = journalRows(path);
        QVERIFY2(now - rows >= reported && now - rows <= reported + 1,
                 qPrintable(where + QStringLiteral(": %1 new journal rows, %2 orders reported")
                                        .arg(now - rows)
                                        .arg(reported)));
        rows = now;
    }
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(30000));
    QCOMPARE(server.exitCode(), 0);
    if (atAPrice)
        QVERIFY2(filledOrders(path) > 0, "no order filled: the kills met only waiting orders");
    if (atAPrice && rules)
        QVERIFY2(partlyFilledOrders(path) > 0, "no order filled in parts");
    qInfo("seed %u: %d rounds, %d orders reported, %d kills inside a transaction", seed, rounds,
          ordersReported, killedInTransaction);
    QVERIFY2(killedInTransaction > 0,
             qPrintable(QStringLiteral("seed %1: none of %2 kills fell inside a transaction")
                            .arg(seed)
                            .arg(rounds)));
}

// What crediting every event of CrashEvents.h once pays an account holding 4,000 shares of one
// stock from before them all: the cash dividends and the bonus shares.
struct DueCredits
{
    double cash = 0;
    qint64 shares = 0;
    int rows = 0;
};

DueCredits dueCredits(int count)
{
    DueCredits due;
    qint64 held = 4000;
    for (const CorporateEvent &e : test::crashEvents(QStringLiteral("sz000001"), count)) {
        due.cash += roundTo2(double(held) * e.cashPer10 / 10.0);
        ++due.rows;
        if (e.bonusPer10 > 0) {
            const qint64 more = held * e.bonusPer10 / 10;
            due.shares += more;
            held += more;
            ++due.rows;
        }
    }
    return due;
}

// Crediting killed at random moments, again and again, as a program that crashes at start and
// is started anew: no credit is ever half made, none is made twice, and once a run gets to the
// end every account has every credit exactly once.
void TestTradingCrash::killedCreditingPaysOnce()
{
    const quint32 seed = static_cast<quint32>(environmentNumber("YANLAN_CRASH_SEED", 20240611));
    std::mt19937 rng(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    makeLedger(path, true);
    if (QTest::currentTestFailed())
        return;

    QProcess server;
    server.start(m_child, {QStringLiteral("--serve")});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    auto nextLine = [&server](QByteArray *line) {
        while (!server.canReadLine()) {
            if (!server.waitForReadyRead(30000))
                return false;
        }
        *line = server.readLine();
        return true;
    };
    qint64 pid = 0;
    const auto killLeftOver = qScopeGuard([&pid] {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    });

    int rounds = 0, killedInTransaction = 0;
    bool finished = false;
    for (; !finished && rounds < 400; ++rounds) {
        const QString where = QStringLiteral("seed %1, round %2").arg(seed).arg(rounds);
        // the later rounds are let run longer, so that one gets to the end
        const int delay = std::uniform_int_distribution<int>(2, 40 + rounds * 2)(rng);
        server.write("run --dividends " + path.toUtf8() + '\n');
        QByteArray line;
        pid = 0;
        bool started = false;
        while (pid == 0 || !started) {
            QVERIFY2(nextLine(&line), qPrintable(where + QStringLiteral(": no start line")));
            if (line.startsWith("pid "))
                pid = line.mid(4).trimmed().toLongLong();
            else if (line == "started\n")
                started = true;
        }
        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(pid_t(pid), SIGKILL);
        do {
            QVERIFY2(nextLine(&line), qPrintable(where + QStringLiteral(": no end line")));
        } while (!line.startsWith("ended "));
        pid = 0;
        finished = line == "ended exit 0\n";
        QVERIFY2(finished || line == "ended signal 9\n",
                 qPrintable(where + QStringLiteral(": ") + QString::fromUtf8(line.trimmed()) +
                            QString::fromLocal8Bit(server.readAllStandardError())));
        if (QFile::exists(path + QStringLiteral("-journal")))
            ++killedInTransaction;
        const QString problem = inconsistency(path, true);
        QVERIFY2(problem.isEmpty(), qPrintable(where + QStringLiteral(": ") + problem));
    }
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(30000));
    QVERIFY2(finished, "no run got to the end");
    QVERIFY2(killedInTransaction > 0, "none of the kills fell inside a credit");

    // every account has every credit of every stock once, as if nothing had been killed
    const int count = 60;
    const DueCredits due = dueCredits(count);
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    LedgerRows rows;
    QString error;
    QVERIFY2(ledger.select(QStringLiteral("SELECT Code,GP,COUNT(*),SUM(Amount),SUM(Quantity) "
                                          "FROM tDividend GROUP BY Code,GP ORDER BY Code,GP"),
                           rows, &error),
             qPrintable(error));
    QCOMPARE(rows.rowCount(), 3 * int(std::size(Codes)));
    for (int r = 0; r < rows.rowCount(); ++r) {
        QCOMPARE(rows.integer(r, 2), qint64(due.rows));
        QVERIFY(std::fabs(rows.number(r, 3) - due.cash) < 0.005);
        QCOMPARE(rows.integer(r, 4), due.shares);
    }
    qInfo("seed %u: %d rounds, %d kills inside a credit", seed, rounds, killedInTransaction);
}

QTEST_GUILESS_MAIN(TestTradingCrash)
#include "tst_trading_crash.moc"
