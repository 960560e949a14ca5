#include "MainWindow.h"

#include "AccountPage.h"
#include "AppContext.h"
#include "BusyIndicator.h"
#include "ChartWindows.h"
#include "CommitLineEdit.h"
#include "DayCloser.h"
#include "FigureGroup.h"
#include "HotKeys.h"
#include "SettingsPage.h"
#include "StatusLine.h"
#include "TradeTab.h"
#include "WatchlistPage.h"
#include "WindowPlacement.h"
#include "common/Messages.h"
#include "common/Version.h"
#include "reports/WatchlistModel.h"
#include "storage/AccountAdmin.h"
#include "trading/CorporateActionSync.h"
#include "trading/WaitingOrders.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace yanlan {

namespace {
const QString Mark = QStringLiteral("▲");
const QString PlacePrefix = QStringLiteral("当前位置：");
const QString SettingsCaption = QStringLiteral("系统设置");
constexpr int FrameWidth = 6; // the frame left and right of the pages
constexpr qint64 FeedRecoveredMs = 60 * 1000;
const QString WatchlistCaption = QStringLiteral("自选股");

const QString OpenSuffix = QStringLiteral(" 已打开");

// The program's windows are heard as frames with their titles, not as fillers.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if ((className == QLatin1String("yanlan::MainWindow") ||
         className == QLatin1String("yanlan::ChartWindow")) &&
        object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

QWidget *strip(const QString &objectName, const QString &style, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(objectName);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{%2}").arg(objectName, style));
    return w;
}
} // namespace

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("fm_Main"));
    static const bool accessibleWindow = [] {
        QAccessible::installFactory(&windowAccessible);
        return true;
    }();
    (void)accessibleWindow;
    // the waiting orders come before the pages, which listen to them
    m_orders = new WaitingOrders(*m_context.ledger, m_context.rules, *m_context.clock, this);
    m_context.orders = m_orders;
    if (m_context.feed) {
        QuoteFeed *feed = m_context.feed;
        connect(m_orders, &WaitingOrders::codesChanged, this,
                [feed, this](const QStringList &codes) {
                    WaitingOrders *orders = m_orders;
                    feed->subscribe(orders, codes,
                                    [orders](const QString &code, const StockQuote &quote) {
                                        orders->onQuote(code, quote);
                                    });
                });
    }
    setWindowTitle(QStringLiteral("砚澜模拟炒股软件"));
    // grows from its minimum: the grids, the chart and the pages take the room
    setMinimumSize(MinimumSize);
    resize(MinimumSize);
    QFont windowFont(QStringLiteral("AR PL UMing CN"));
    windowFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                            QStringLiteral("AR PL UMing CN"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    windowFont.setPixelSize(12);
    setFont(windowFont);
    // the chart windows take the program's font from here
    m_charts = new ChartWindows(m_context, this);
    m_context.charts = m_charts;
    // past days written at their close, from the market's history, once the window is up
    m_dayCloser = new DayCloser(m_context, this);
    QTimer::singleShot(0, m_dayCloser, &DayCloser::closePastDays);
    // a chart window flips through the 自选股 list, in the order it shows
    m_charts->setFlipList([this] {
        QStringList codes;
        const WatchlistModel *list = m_watchlist->model();
        for (int row = 0; row < list->dataRowCount(); ++row)
            codes << list->codeAt(row);
        return codes;
    });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildBanner());
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    root->addLayout(middle, 1);
    middle->addWidget(buildNavigation());
    middle->addLayout(buildPages(), 1);
    root->addWidget(buildFooter());

    connect(m_settings, &SettingsPage::accountsChanged, this, &MainWindow::loadAccountTitles);
    connect(m_orders, &WaitingOrders::notice, m_notice, &StatusLine::announce);
    connectFeedNotices();
    addHotKeys();
    qApp->installEventFilter(this);
    placeOnScreen();
}

QWidget *MainWindow::buildBanner()
{
    QWidget *banner = strip(QStringLiteral("Panel1"),
                            QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                           "stop:0 #7a0c0c,stop:1 #d9534f);"
                                           "border-bottom:2px solid #f0c040;"),
                            this);
    banner->setFixedHeight(70);
    auto *bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(24, 0, 0, 0);
    auto *bannerTitle = new QLabel(QStringLiteral("砚澜模拟炒股软件"), banner);
    QFont bannerFont = font();
    bannerFont.setPixelSize(28);
    bannerFont.setBold(true);
    bannerTitle->setFont(bannerFont);
    bannerTitle->setStyleSheet(QStringLiteral("color:white;"));
    bannerLayout->addWidget(bannerTitle);
    return banner;
}

QWidget *MainWindow::buildNavigation()
{
    QWidget *navigation = strip(QStringLiteral("Panel4"),
                                QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                               "stop:0 #3b3b4f,stop:1 #1f1f2b);"),
                                this);
    navigation->setFixedWidth(169);
    static const char *const buttonNames[] = {"btn_DX", "btn_ZX", "btn_CX"};
    for (AccountCode account : AccountCode::all()) {
        const int i = account.digit() - 1;
        m_accountButtons[i] = navigationButton(QString::fromLatin1(buttonNames[i]),
                                               account.defaultTitle(), 17 + 69 * i, navigation);
        const int digit = account.digit();
        connect(m_accountButtons[i], &QPushButton::clicked, this,
                [this, digit] { openAccount(digit); });
        static const QKeySequence keys[] = {hotkeys::Account1, hotkeys::Account2,
                                            hotkeys::Account3};
        m_accountButtons[i]->setToolTip(hotkeys::tooltip(keys[i]));
    }
    m_watchlistButton =
        navigationButton(QStringLiteral("btn_Watch"), WatchlistCaption, 225, navigation);
    m_settingsButton =
        navigationButton(QStringLiteral("btn_SysSet"), SettingsCaption, 295, navigation);
    m_exitButton =
        navigationButton(QStringLiteral("btn_Exit"), QStringLiteral("退出系统"), 365, navigation);
    m_watchlistButton->setToolTip(hotkeys::tooltip(hotkeys::Watchlist));
    // the page on show is the checked one of the five, heard as a choice of one
    const QList<QWidget *> choices{m_accountButtons[0], m_accountButtons[1], m_accountButtons[2],
                                   m_watchlistButton, m_settingsButton};
    for (QWidget *b : choices) {
        static_cast<QPushButton *>(b)->setCheckable(true);
        static_cast<QPushButton *>(b)->setAutoExclusive(true);
    }
    // Qt leaves only the button of a choice that last had the keyboard in the Tab chain, so
    // that Shift+Tab from 系统设置 would skip the accounts: each stays a Tab stop
    connect(qApp, &QApplication::focusChanged, this, [choices](QWidget *, QWidget *now) {
        if (!choices.contains(now))
            return;
        for (QWidget *b : choices)
            b->setFocusPolicy(Qt::TabFocus);
    });
    connect(m_watchlistButton, &QPushButton::clicked, this, &MainWindow::openWatchlist);
    connect(m_settingsButton, &QPushButton::clicked, this, &MainWindow::openSettings);
    connect(m_exitButton, &QPushButton::clicked, this, &MainWindow::exitSystem);
    return navigation;
}

// The caption strip over the pages, framed on three sides.
QLayout *MainWindow::buildPages()
{
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    QWidget *captionStrip =
        strip(QStringLiteral("pnl_Caption"),
              QStringLiteral("background:#f3ead8;border-bottom:1px solid #d8c8a8;"), this);
    captionStrip->setFixedHeight(50);
    m_caption = new QLabel(QStringLiteral("当前位置"), captionStrip);
    m_caption->setObjectName(QStringLiteral("lbl_Caption"));
    m_caption->move(58, 28);
    m_caption->setMinimumWidth(400);
    m_caption->setStyleSheet(QStringLiteral("color:#7a0c0c;font-weight:bold;"));
    right->addWidget(captionStrip);

    auto *framed = new QHBoxLayout;
    framed->setSpacing(0);
    QWidget *frameLeft =
        strip(QStringLiteral("frameLeft"), QStringLiteral("background:#efe4cf;"), this);
    // narrow, so that at the smallest window size the widest grid (交易明细 with its costs)
    // shows every column whole
    frameLeft->setFixedWidth(FrameWidth);
    framed->addWidget(frameLeft);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("nb_Main"));
    m_settings = new SettingsPage(m_context, m_stack);
    m_stack->addWidget(m_settings);
    for (AccountCode account : AccountCode::all()) {
        auto *page = new AccountPage(account, m_context, m_stack);
        QPushButton *nav = m_accountButtons[account.digit() - 1];
        // the account's name as a file name takes it: without the mark of the open page
        page->setNavigationCaption([nav] {
            QString caption = nav->text();
            if (caption.startsWith(Mark))
                caption.remove(0, Mark.size());
            return caption;
        });
        m_pages[account.digit() - 1] = page;
        m_stack->addWidget(page);
    }
    m_watchlist = new WatchlistPage(m_context, m_stack);
    m_stack->addWidget(m_watchlist);
    connect(m_watchlist, &WatchlistPage::tradeRequested, this,
            [this](int digit, TradeSide side, const QString &code) {
                openAccount(digit);
                accountPage(digit)->trade(side, code);
            });
    m_stack->setCurrentWidget(m_pages[0]);
    framed->addWidget(m_stack, 1);
    QWidget *frameRight =
        strip(QStringLiteral("frameRight"), QStringLiteral("background:#efe4cf;"), this);
    frameRight->setFixedWidth(FrameWidth);
    framed->addWidget(frameRight);
    right->addLayout(framed, 1);
    QWidget *frameBottom =
        strip(QStringLiteral("frameBottom"), QStringLiteral("background:#efe4cf;"), this);
    frameBottom->setFixedHeight(32);
    right->addWidget(frameBottom);
    return right;
}

QWidget *MainWindow::buildFooter()
{
    QWidget *footer = strip(QStringLiteral("Panel2"), QStringLiteral("background:#3b3b4f;"), this);
    footer->setFixedHeight(32);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(12, 0, 12, 0);
    auto *footerText = new QLabel(QStringLiteral("模拟交易,不涉及真实资金"), footer);
    footerText->setStyleSheet(QStringLiteral("color:#d0d0e0;"));
    footerLayout->addWidget(footerText);
    footerLayout->addSpacing(16);
    // fills and lapses of waiting orders, shown without taking the keyboard
    m_notice = new StatusLine(QStringLiteral("lbl_Notice"), QStringLiteral("委托通知"), footer);
    m_notice->setStyleSheet(QStringLiteral("color:#f0c040;"));
    footerLayout->addWidget(m_notice);
    footerLayout->addStretch(1);
    auto *versionText = new QLabel(QStringLiteral("版本 %1").arg(QLatin1String(Version)), footer);
    versionText->setObjectName(QStringLiteral("lbl_Version"));
    versionText->setStyleSheet(QStringLiteral("color:#d0d0e0;"));
    footerLayout->addWidget(versionText);
    return footer;
}

void MainWindow::placeOnScreen()
{
    // where it was when it last closed, else centred at its minimum size
    const std::optional<WindowPlacement> remembered = loadWindowPlacement(m_context.configPath);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect opening = openingGeometry(remembered, MinimumSize, available);
    if (remembered) {
        setGeometry(opening); // the area without the frame, as it was kept
    } else {
        resize(opening.size());
        if (screen)
            move(available.center() - rect().center());
    }
    if (remembered && remembered->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::rememberPlacement()
{
    WindowPlacement placement;
    placement.maximized = isMaximized();
    placement.geometry = placement.maximized || isMinimized() ? normalGeometry() : geometry();
    if (placement.geometry.isValid())
        storeWindowPlacement(m_context.configPath, placement);
}

QPushButton *MainWindow::navigationButton(const QString &objectName, const QString &caption,
                                          int top, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(caption);
    b->setGeometry(10, top, 152, 42);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    // reached with Tab, never by a click: a click leaves the focus where the page puts it
    b->setFocusPolicy(Qt::TabFocus);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font-weight:bold;font-size:14px;border:1px solid #8a6d3b;"
        "border-radius:4px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #a83232,"
        "stop:1 #6e1414);}QPushButton:hover{background:#c04040;}"
        "QPushButton:disabled{color:#f0d0d0;}QPushButton:focus{border:2px solid #f0c040;}"));
    return b;
}

QString MainWindow::currentPageName() const
{
    return m_stack->currentWidget() ? m_stack->currentWidget()->objectName() : QString();
}

void MainWindow::loadAccountTitles()
{
    // the titles come with the defaults where the ledger has none; this also drops the mark
    m_settingsButton->setText(SettingsCaption);
    m_watchlistButton->setText(WatchlistCaption);
    nameButton(m_settingsButton, SettingsCaption);
    nameButton(m_watchlistButton, WatchlistCaption);
    const AccountTitles titles = yanlan::loadAccountTitles(*m_context.ledger, *m_context.prompter);
    for (int i = 0; i < 3; ++i) {
        m_accountButtons[i]->setText(titles.titles[i]);
        nameButton(m_accountButtons[i], titles.titles[i]);
    }
    m_settings->showTitles(titles);
    m_watchlist->setAccountTitles({titles.titles[0], titles.titles[1], titles.titles[2]});
    QString error;
    if (!loadAccountRules(*m_context.ledger, m_context.rules, &error))
        m_context.prompter->inform(failureText(msg::ReadTableFailed, error));
    m_settings->showRules(m_context.rules);
}

void MainWindow::openAccount(int digit)
{
    // the keyboard is ready where work starts
    showAccount(digit, [](AccountPage *page) {
        page->buyTab()->codeField()->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::showAccount(int digit, const std::function<void(AccountPage *)> &focusPart)
{
    if (!m_firstPageOpened)
        openFirstPage(); // a click that came before the first page filled comes after it
    QPushButton *nav = m_accountButtons.at(digit - 1);
    // no second press while the page fills; a button with the keyboard stays enabled, as
    // disabling it would hand the keyboard to the next button for a moment, which a screen
    // reader says
    const QSignalBlocker noSecondPress(nav);
    const bool pressedByKeyboard = nav->hasFocus();
    nav->setEnabled(pressedByKeyboard);
    loadAccountTitles();
    m_caption->setText(PlacePrefix + nav->text());
    markOpen(nav);
    m_openAccount = digit;
    AccountPage *page = m_pages.at(digit - 1);
    page->prepareForShow();
    const bool focusedBefore = leavePage([&] { focusPart(page); });
    m_stack->setCurrentWidget(page);
    // the keyboard where it goes, before the button is enabled again
    if (!focusedBefore)
        focusPart(page);
    nav->setEnabled(true);
}

bool MainWindow::leavePage(const std::function<void()> &focusNextPage)
{
    // a page that hides with the keyboard in it would hand the keyboard on to the next
    // control of the window (a navigation button) for a moment, which a screen reader says:
    // the page that comes takes it before the switch instead
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_stack->isAncestorOf(focused))
        return false;
    focusNextPage();
    return true;
}

void MainWindow::nameButton(QPushButton *nav, const QString &name)
{
    // a new name is told to assistive technology: only when it is new
    if (nav->accessibleName() != name)
        nav->setAccessibleName(name);
}

void MainWindow::markOpen(QPushButton *nav)
{
    // seen by its mark, heard by its state and its name; checking it unchecks the others
    nameButton(nav, nav->text() + OpenSuffix);
    nav->setText(Mark + nav->text());
    nav->setChecked(true);
}

void MainWindow::addHotKeys()
{
    const auto add = [this](const QKeySequence &keys, auto handler) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    add(hotkeys::Buy,
        [this] { openAccountPart([](AccountPage *p) { p->showTrade(TradeSide::Buy); }); });
    add(hotkeys::Sell,
        [this] { openAccountPart([](AccountPage *p) { p->showTrade(TradeSide::Sell); }); });
    add(hotkeys::Orders, [this] { openAccountPart([](AccountPage *p) { p->showOrders(); }); });
    add(hotkeys::Holdings, [this] { openAccountPart([](AccountPage *p) { p->showHoldings(); }); });
    add(hotkeys::Chart, &MainWindow::openChartOfShown);
    add(hotkeys::Watchlist, &MainWindow::openWatchlist);
    add(hotkeys::Account1, [this] { openAccount(1); });
    add(hotkeys::Account2, [this] { openAccount(2); });
    add(hotkeys::Account3, [this] { openAccount(3); });
}

void MainWindow::openAccountPart(const std::function<void(AccountPage *)> &part)
{
    // from the 自选股 or 系统设置 page: the account last opened
    if (auto *page = qobject_cast<AccountPage *>(m_stack->currentWidget()))
        part(page);
    else
        showAccount(m_openAccount, part);
}

void MainWindow::openChartOfShown()
{
    if (m_stack->currentWidget() == m_watchlist)
        m_watchlist->openCurrentChart();
    else if (auto *page = qobject_cast<AccountPage *>(m_stack->currentWidget()))
        page->openShownChart();
}

void MainWindow::connectFeedNotices()
{
    if (!m_context.feed)
        return;
    // a failed refresh is told once for its cause, not at every cycle; the same cause is told
    // again only after the quotes have come for a while
    connect(m_context.feed, &QuoteFeed::cycleFailed, this, [this](const QString &cause) {
        m_sinceFeedFailure.start();
        if (cause == m_toldFeedFailure)
            return;
        m_toldFeedFailure = cause;
        m_notice->announce(QStringLiteral("行情未更新:%1").arg(cause));
    });
    connect(m_context.feed, &QuoteFeed::cycleFinished, this, [this] {
        if (!m_toldFeedFailure.isEmpty() && m_sinceFeedFailure.elapsed() >= FeedRecoveredMs)
            m_toldFeedFailure.clear();
    });
}

void MainWindow::openSettings()
{
    if (!m_firstPageOpened)
        openFirstPage();
    leavePage([this] { m_settings->focusFirstField(); });
    m_stack->setCurrentWidget(m_settings);
    loadAccountTitles();
    m_caption->setText(PlacePrefix + m_settingsButton->text());
    markOpen(m_settingsButton);
    m_settings->focusFirstField();
}

void MainWindow::openWatchlist()
{
    if (!m_firstPageOpened)
        openFirstPage();
    loadAccountTitles();
    leavePage([this] { m_watchlist->focusAddField(); });
    m_stack->setCurrentWidget(m_watchlist);
    m_caption->setText(PlacePrefix + WatchlistCaption);
    markOpen(m_watchlistButton);
    m_watchlist->prepareForShow();
}

void MainWindow::exitSystem()
{
    if (!m_context.prompter->confirm(QStringLiteral("请确认是否退出系统")))
        return;
    m_exitConfirmed = true;
    close();
    QApplication::quit();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // the page fills once the window has been painted; should no paint come (a window
    // shown minimised), it fills a moment later all the same
    QTimer::singleShot(300, this, &MainWindow::openFirstPage);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_shownOnce && !m_firstPageScheduled) {
        m_firstPageScheduled = true;
        QTimer::singleShot(0, this, &MainWindow::openFirstPage);
    }
}

void MainWindow::openFirstPage()
{
    if (m_firstPageOpened)
        return;
    if (BusyIndicator::isWaiting()) { // called back in the middle of other work
        QTimer::singleShot(20, this, &MainWindow::openFirstPage);
        return;
    }
    m_firstPageOpened = true;
    m_firstPageScheduled = true;
    loadAccountTitles();
    // orders of an earlier day did not fill on their day: they lapse before anything is shown
    QString error;
    const int lapsed = m_orders->lapseEarlierDays(&error);
    if (lapsed < 0)
        m_context.prompter->inform(failureText(msg::ReadTableFailed, error));
    else if (lapsed > 0)
        m_notice->announce(QStringLiteral("%1 笔委托收盘未成交,已撤单").arg(lapsed));
    // dividends and bonus shares that fell due while the program was closed
    const QString credited = dividendNotice(
        syncCorporateActions(*m_context.ledger, m_context.quoteSettings, m_context.clock->today()));
    if (!credited.isEmpty())
        m_notice->announce(credited);
    openAccount(1);
    emit firstPageFilled();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (BusyIndicator::isWaiting()) {
        // asked to close in the middle of work: ask once the work is done
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (m_exitConfirmed || m_context.prompter->confirm(QStringLiteral("请确认是否退出系统"))) {
        m_exitConfirmed = true;
        rememberPlacement();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // nobody sees the figures of a minimised window: no quotes are fetched for it
    if (event->type() == QEvent::WindowStateChange && m_context.feed)
        m_context.feed->setPaused(isMinimized());
}

void MainWindow::focusNextField(QWidget *from)
{
    QWidget *next = from->nextInFocusChain();
    while (next && next != from) {
        // Enter goes from typed field to typed field: a choice (委托方式) is made with the
        // mouse or reached with Tab, and the quote's figures are read with Tab and the arrows
        if (next->window() == this && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy() &&
            !qobject_cast<QComboBox *>(next) &&
            !next->property(FigureGroup::SkippedByEnterProperty).toBool()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        next = next->nextInFocusChain();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a button presses it; on a field it moves the focus on to the next one, and
    // the key still reaches the field it was pressed in.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // a grid's Enter is the grid's own (it acts on the current row)
        if (widget && widget->window() == this && !qobject_cast<QAbstractItemView *>(widget) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (auto *button = qobject_cast<QPushButton *>(widget)) {
                if (!key->isAutoRepeat() && button->isEnabled())
                    button->click();
                return true;
            }
            focusNextField(widget);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace yanlan
