#pragma once

#include <QElapsedTimer>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLayout;
class QPushButton;
class QStackedWidget;

namespace yanlan {

struct AppContext;
class AccountPage;
class ChartWindows;
class DayCloser;
class SettingsPage;
class WatchlistPage;
class StatusLine;
class WaitingOrders;

// The main window: navigation on the left, the caption strip and the page stack on the right,
// the status line at the bottom; the hot-keys of hotkeys::all().
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // The window starts at this size, centred, and never gets smaller.
    static constexpr QSize MinimumSize{986, 628};

    explicit MainWindow(AppContext &context, QWidget *parent = nullptr);

    AccountPage *accountPage(int digit) const { return m_pages.at(digit - 1); }
    SettingsPage *settingsPage() const { return m_settings; }
    WatchlistPage *watchlistPage() const { return m_watchlist; }
    ChartWindows *charts() const { return m_charts; }
    WaitingOrders *waitingOrders() const { return m_orders; }
    QString currentPageName() const;
    // The first account page has been filled after the window first showed.
    bool firstPageOpened() const { return m_firstPageOpened; }

signals:
    void firstPageFilled();

public slots:
    void loadAccountTitles();
    void openAccount(int digit);
    void openSettings();
    void openWatchlist();
    void exitSystem();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // the parts of the window, top to bottom and left to right
    QWidget *buildBanner();
    QWidget *buildNavigation();
    QLayout *buildPages();
    QWidget *buildFooter();
    // where it was when it last closed, else centred at its minimum size
    void placeOnScreen();
    QPushButton *navigationButton(const QString &objectName, const QString &caption, int top,
                                  QWidget *parent);
    void focusNextField(QWidget *from);
    void openFirstPage();
    // the mark, the checked state and the name of the button of the page on show
    void markOpen(QPushButton *nav);
    void nameButton(QPushButton *nav, const QString &name);
    // true when the keyboard was on the page that hides, and went to the coming one already
    bool leavePage(const std::function<void()> &focusNextPage);
    // opens an account's page as its button does, the keyboard where focusPart puts it
    void showAccount(int digit, const std::function<void(AccountPage *)> &focusPart);
    void addHotKeys();
    // a part of the account page on show, or of the account last opened
    void openAccountPart(const std::function<void(AccountPage *)> &part);
    void openChartOfShown();
    void connectFeedNotices();
    // Keeps the size, the place and whether it is maximised in Config.ini.
    void rememberPlacement();

    AppContext &m_context;
    std::array<QPushButton *, 3> m_accountButtons{};
    QPushButton *m_watchlistButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QLabel *m_caption = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::array<AccountPage *, 3> m_pages{};
    SettingsPage *m_settings = nullptr;
    WatchlistPage *m_watchlist = nullptr;
    ChartWindows *m_charts = nullptr;
    DayCloser *m_dayCloser = nullptr;
    WaitingOrders *m_orders = nullptr;
    StatusLine *m_notice = nullptr;
    int m_openAccount = 1;     // the account page last opened
    QString m_toldFeedFailure; // the cause of failed refreshes last told
    QElapsedTimer m_sinceFeedFailure;
    bool m_shownOnce = false;
    bool m_firstPageScheduled = false;
    bool m_firstPageOpened = false;
    bool m_exitConfirmed = false;
};

} // namespace yanlan
