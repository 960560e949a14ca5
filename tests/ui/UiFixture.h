#pragma once

// One main window over a fresh ledger and a quote server on loopback, driven through its
// widgets offscreen.
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"

#include "ui/AppContext.h"
#include "ui/CommitLineEdit.h"
#include "ui/MainWindow.h"

#include <QTest>

#include <memory>

namespace yanlan::test {

class ScriptedChooser : public SaveFileChooser
{
public:
    QString chooseSaveFile(const QString &suggested, const QString &) override
    {
        suggestions << suggested;
        return answer;
    }
    QStringList suggestions;
    QString answer;
};

// One window over a fresh ledger; 000001 answers from Shenzhen, 600000 from Shanghai,
// 999999 from neither.
struct Fixture
{
    TestLedger ledger;
    TestQuoteServer server;
    RecordingPrompter prompter;
    FixedClock clock{QDate(2026, 3, 31)};
    ScriptedChooser chooser;
    AppContext context;
    // the program's feed, cycling only when a test asks (interval 0)
    std::unique_ptr<QuoteFeed> feed;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        server.setQuote(QStringLiteral("sz000001"),
                        quoteReply(QStringLiteral("sz000001"),
                                   {QStringLiteral("平安银行"), QStringLiteral("10.00"),
                                    QStringLiteral("10.00"), QStringLiteral("10.50")}));
        server.setQuote(QStringLiteral("sz600000"), notFoundReply(QStringLiteral("sz600000")));
        server.setQuote(QStringLiteral("sh600000"),
                        quoteReply(QStringLiteral("sh600000"),
                                   {QStringLiteral("浦发银行"), QStringLiteral("8.00"),
                                    QStringLiteral("8.00"), QStringLiteral("8.20")}));
        server.setQuote(QStringLiteral("sz999999"), notFoundReply(QStringLiteral("sz999999")));
        server.setQuote(QStringLiteral("sh999999"), notFoundReply(QStringLiteral("sh999999")));
        context.ledger = &ledger.ledger();
        context.quoteSettings.host = server.host();
        context.quoteSettings.timeoutSeconds = 2;
        context.prompter = &prompter;
        context.clock = &clock;
        context.fileChooser = &chooser;
        feed = std::make_unique<QuoteFeed>(context.quoteSettings);
        context.feed = feed.get();
    }

    // One cycle of the feed, as a tick would run it; false when none finished in time.
    bool runFeedCycle()
    {
        int ended = 0;
        QMetaObject::Connection finished =
            QObject::connect(feed.get(), &QuoteFeed::cycleFinished, [&ended] { ++ended; });
        QMetaObject::Connection failed =
            QObject::connect(feed.get(), &QuoteFeed::cycleFailed, [&ended] { ++ended; });
        feed->requestCycle();
        const bool ok = QTest::qWaitFor([&ended] { return ended > 0; }, 5000);
        QObject::disconnect(finished);
        QObject::disconnect(failed);
        return ok;
    }

    MainWindow &show()
    {
        window = std::make_unique<MainWindow>(context);
        window->show();
        // the page fills once the window has painted
        if (!QTest::qWaitFor([this] { return window->firstPageOpened(); }))
            qFatal("the first account page was not opened");
        return *window;
    }

    template <typename T> T *find(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }

    // Types a code into a code field and leaves it, as a person does.
    void enterCode(const QString &field, const QString &code)
    {
        auto *edit = find<CommitLineEdit>(field);
        edit->setFocus();
        edit->setText(code);
        edit->commit();
    }
};

} // namespace yanlan::test
