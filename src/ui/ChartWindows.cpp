#include "ChartWindows.h"

#include "AppContext.h"
#include "ChartWindow.h"
#include "common/Messages.h"
#include "common/Text.h"
#include "market/QuoteClient.h"
#include "market/QuoteFeed.h"
#include "market/StockQuote.h"

#include <QRegularExpression>
#include <QTabWidget>

namespace yanlan {

ChartWindows::ChartWindows(AppContext &context, QWidget *windowParent)
    : QObject(windowParent), m_context(context), m_windowParent(windowParent)
{
}

ChartWindows::~ChartWindows()
{
    if (m_context.charts == this)
        m_context.charts = nullptr;
}

ChartWindow *ChartWindows::window(const QString &prefixedCode) const
{
    return m_windows.value(prefixedCode.toLower()).data();
}

QList<ChartWindow *> ChartWindows::windows() const
{
    QList<ChartWindow *> open;
    for (const QPointer<ChartWindow> &window : m_windows)
        if (window)
            open << window.data();
    return open;
}

ChartWindow *ChartWindows::openChart(const QString &code)
{
    static const QRegularExpression prefixed(QStringLiteral("^(sh|sz)[0-9]{6}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6}$"));
    const QString trimmed = trimText(code);
    if (trimmed.isEmpty()) {
        m_context.prompter->inform(QStringLiteral("对不起,请先输入证券代码!"));
        return nullptr;
    }
    if (prefixed.match(trimmed).hasMatch())
        return show(trimmed.toLower(), QString());
    if (!digits.match(trimmed).hasMatch()) {
        m_context.prompter->inform(msg::QuoteNotFound);
        return nullptr;
    }
    const CurrentQuote &current = m_context.currentQuote;
    if (current.code.size() == 8 && current.code.mid(2) == trimmed)
        return show(current.code, current.name);
    for (const QString &exchange : {QStringLiteral("sz"), QStringLiteral("sh")})
        if (ChartWindow *open = window(exchange + trimmed))
            return show(open->prefixedCode(), QString());

    const LookupResult lookup = lookupQuote(m_context.quoteSettings, trimmed);
    switch (lookup.status) {
    case LookupResult::Status::NotFound:
        m_context.prompter->inform(msg::QuoteNotFound);
        return nullptr;
    case LookupResult::Status::ReadFailed:
        m_context.prompter->inform(failureText(msg::ReadQuoteFailed, lookup.detail()));
        return nullptr;
    case LookupResult::Status::Found: break;
    }
    return show(lookup.prefixedCode, parseQuote(lookup.body).name());
}

ChartWindow *ChartWindows::show(const QString &prefixedCode, const QString &name)
{
    ChartWindow *chart = window(prefixedCode);
    if (!chart) {
        chart = new ChartWindow(prefixedCode, name, m_context, m_windowParent);
        m_windows.insert(prefixedCode, chart);
        connect(chart, &ChartWindow::flipRequested, this,
                [this, chart](int step) { flip(chart, step); });
        // today's bar and minutes grow with the feed while the window lives
        if (m_context.feed)
            m_context.feed->subscribe(chart, {prefixedCode},
                                      [chart](const QString &code, const StockQuote &quote) {
                                          chart->onQuote(code, quote);
                                      });
    }
    chart->setWindowState(chart->windowState() & ~Qt::WindowMinimized);
    chart->show();
    chart->raise();
    chart->activateWindow();
    return chart;
}

void ChartWindows::flip(ChartWindow *from, int step)
{
    const QStringList codes = m_flipList ? m_flipList() : QStringList();
    if (codes.isEmpty())
        return;
    const qsizetype count = codes.size();
    const qsizetype at = codes.indexOf(from->prefixedCode());
    // from a security off the list: its first or its last
    const qsizetype to =
        at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    if (codes.at(to) == from->prefixedCode())
        return;
    const QRect place = from->geometry();
    const int view = from->tabs()->currentIndex();
    ChartWindow *next = show(codes.at(to), QString());
    next->setGeometry(place);
    next->tabs()->setCurrentIndex(view);
    from->close();
}

} // namespace yanlan
