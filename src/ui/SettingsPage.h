#pragma once

#include "common/AccountCode.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace yanlan {

struct AppContext;
struct AccountTitles;
struct AccountRules;

// Titles, reinitialisation of the accounts and the password change.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(AppContext &context, QWidget *parent = nullptr);

    void showTitles(const AccountTitles &titles);
    // The keyboard starts in the first account's title.
    void focusFirstField();
    void showRules(const AccountRules &rules);
    // The refresh interval the feed runs at.
    void showRefreshInterval();

public slots:
    void saveTitle(int digit);
    void reinitialise(int digit);
    void saveRules(int digit);
    void changePassword();
    void saveRefreshInterval();
    // The program's hot-keys, in a message.
    void showHotKeys();

signals:
    // a title, a balance or the trade rules changed in the ledger: reload them everywhere
    void accountsChanged();

private:
    QGroupBox *buildAccountGroup(AccountCode account);
    QGroupBox *buildPasswordGroup();
    QGroupBox *buildQuoteGroup();
    QGroupBox *buildRuleGroup(AccountCode account, QWidget *parent);

    AppContext &m_context;
    std::array<QGroupBox *, 3> m_groups{};
    std::array<QLineEdit *, 3> m_titles{};
    std::array<QLineEdit *, 3> m_balances{};
    std::array<QLabel *, 3> m_titleHints{};
    std::array<QCheckBox *, 3> m_ruleOn{};
    std::array<QLineEdit *, 3> m_commissionRate{};
    std::array<QLineEdit *, 3> m_minCommission{};
    std::array<QCheckBox *, 3> m_sessionsOnly{};
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLineEdit *m_interval = nullptr;
};

} // namespace yanlan
