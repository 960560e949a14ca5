#include "SettingsPage.h"

#include "AppContext.h"
#include "HotKeys.h"
#include "PageWidgets.h"
#include "common/AccountDefaults.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "storage/AccountAdmin.h"
#include "storage/RefreshSetting.h"
#include "storage/TradeRuleStore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace yanlan {

namespace {

constexpr int BodyTop = 18;       // below the banner caption
constexpr int RuleRowHeight = 44; // the trade-rule group under title and balance

// Refuses typing that would make a title wider than its navigation button holds.
class TitleValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return textCells(trimText(input)) > MaximumTitleCells ? Invalid : Acceptable;
    }
};

const QString GroupStyle =
    QStringLiteral(
        "QGroupBox{border:1px solid #b22222;margin-top:0px;padding-top:%1px;background:#fff8f5;}"
        "QGroupBox::title{subcontrol-origin:border;subcontrol-position:top left;left:0px;top:0px;"
        "padding:2px 1200px 2px 8px;color:white;font-weight:bold;"
        "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #8b0000,stop:1 #e06060);}")
        .arg(BodyTop);

QGroupBox *bannerGroup(const QString &objectName, const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(objectName);
    group->setFixedHeight(65);
    group->setStyleSheet(GroupStyle);
    return group;
}

QLabel *label(const QString &text, int left, int top, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    l->move(left, BodyTop + top - 2);
    return l;
}

QLineEdit *edit(const QString &objectName, const QString &accessible, QRect rect, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setAccessibleName(accessible);
    e->setGeometry(rect.translated(0, BodyTop));
    return e;
}

QPushButton *pushButton(const QString &objectName, const QString &text, int left, int top,
                        int width, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    b->setGeometry(left, BodyTop + top, width, 24);
    return b;
}

} // namespace

SettingsPage::SettingsPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("SysSet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    for (AccountCode account : AccountCode::all())
        layout->addWidget(buildAccountGroup(account));
    // the page has no room for a fifth row: the quote setting sits beside the password
    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(8);
    QGroupBox *password = buildPasswordGroup();
    password->setFixedWidth(476);
    lastRow->addWidget(password);
    lastRow->addWidget(buildQuoteGroup(), 1);
    layout->addLayout(lastRow);
    layout->addStretch();
    showRefreshInterval();
}

QGroupBox *SettingsPage::buildAccountGroup(AccountCode account)
{
    const QString prefix = account.prefix();
    const int i = account.digit() - 1;
    QGroupBox *group = bannerGroup(QStringLiteral("grp_") + prefix, account.defaultTitle(), this);
    group->setFixedHeight(65 + RuleRowHeight);
    m_groups[i] = group;

    label(QStringLiteral("标题："), 31, 16, group);
    QLineEdit *title = edit(QStringLiteral("edt_") + prefix, QStringLiteral("标题："),
                            QRect(66, 12, 142, 20), group);
    title->setText(account.defaultTitle());
    auto *save = new QToolButton(title);
    save->setObjectName(QStringLiteral("edt_") + prefix + QStringLiteral("Button"));
    save->setText(QStringLiteral("保存"));
    save->setAccessibleName(QStringLiteral("保存"));
    save->setCursor(Qt::PointingHandCursor);
    save->setGeometry(142 - 34, 1, 33, 18);
    title->setTextMargins(0, 0, 34, 0);
    // a wider title would not fit its navigation button beside the mark
    title->setValidator(new TitleValidator(title));
    m_titles[i] = title;

    label(QStringLiteral("帐户余额："), 233, 16, group);
    m_balances[i] = edit(QStringLiteral("edt_") + prefix + QStringLiteral("Money"),
                         QStringLiteral("帐户余额："), QRect(292, 12, 108, 20), group);
    m_balances[i]->setText(QString::number(InitialCapital));
    m_balances[i]->setAlignment(Qt::AlignRight);
    // up to 1,000,000,000,000 with at most two decimals
    m_balances[i]->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,13}(\\.[0-9]{0,2})?")), m_balances[i]));
    QPushButton *init = pushButton(QStringLiteral("btn_") + prefix + QStringLiteral("Init"),
                                   QStringLiteral("重新初始化"), 406, 10, 78, group);

    auto *hint = new QLabel(QStringLiteral("标题最多8个汉字或16个字母"), group);
    hint->setObjectName(QStringLiteral("lbl_") + prefix + QStringLiteral("TitleHint"));
    hint->setStyleSheet(QStringLiteral("color:#b00000;"));
    hint->adjustSize();
    hint->move(492, BodyTop + 14);
    hint->hide();
    m_titleHints[i] = hint;
    connect(title, &QLineEdit::inputRejected, hint, &QLabel::show);
    connect(title, &QLineEdit::textEdited, hint, &QLabel::hide);

    const int digit = account.digit();
    connect(save, &QToolButton::clicked, this, [this, digit] { saveTitle(digit); });
    connect(init, &QPushButton::clicked, this, [this, digit] { reinitialise(digit); });
    buildRuleGroup(account, group);
    return group;
}

QGroupBox *SettingsPage::buildRuleGroup(AccountCode account, QWidget *parent)
{
    const QString prefix = account.prefix();
    const int i = account.digit() - 1;
    auto *rules = new QGroupBox(QStringLiteral("交易规则"), parent);
    rules->setObjectName(QStringLiteral("grp_") + prefix + QStringLiteral("Rule"));
    rules->setAccessibleName(QStringLiteral("交易规则"));
    rules->setStyleSheet(QStringLiteral(
        "QGroupBox{border:1px solid #d9a0a0;margin-top:8px;background:transparent;padding:0px;}"
        "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:8px;top:0px;"
        "padding:0px 3px;color:#8b0000;font-weight:normal;background:#fff8f5;}"));
    rules->setGeometry(24, BodyTop + 38, 600, RuleRowHeight + 2);

    auto *on = new QCheckBox(QStringLiteral("按A股规则交易"), rules);
    on->setObjectName(QStringLiteral("chk_") + prefix + QStringLiteral("Rule"));
    on->setAccessibleName(QStringLiteral("按A股规则交易"));
    on->adjustSize();
    on->move(8, 17);
    m_ruleOn[i] = on;

    auto *rateLabel = new QLabel(QStringLiteral("佣金费率(%)"), rules);
    rateLabel->adjustSize();
    rateLabel->move(122, 19);
    auto *rate = new QLineEdit(rules);
    rate->setObjectName(QStringLiteral("edt_") + prefix + QStringLiteral("Rate"));
    rate->setAccessibleName(QStringLiteral("佣金费率(%)"));
    rate->setGeometry(196, 15, 56, 20);
    rate->setAlignment(Qt::AlignRight);
    rate->setText(QString::number(DefaultCommissionRate));
    m_commissionRate[i] = rate;

    auto *minLabel = new QLabel(QStringLiteral("最低佣金(元)"), rules);
    minLabel->adjustSize();
    minLabel->move(262, 19);
    auto *minimum = new QLineEdit(rules);
    minimum->setObjectName(QStringLiteral("edt_") + prefix + QStringLiteral("MinFee"));
    minimum->setAccessibleName(QStringLiteral("最低佣金(元)"));
    minimum->setGeometry(338, 15, 46, 20);
    minimum->setAlignment(Qt::AlignRight);
    minimum->setText(QString::number(DefaultMinCommission));
    m_minCommission[i] = minimum;

    auto *sessions = new QCheckBox(QStringLiteral("仅在交易时段成交"), rules);
    sessions->setObjectName(QStringLiteral("chk_") + prefix + QStringLiteral("Session"));
    sessions->setAccessibleName(QStringLiteral("仅在交易时段成交"));
    sessions->adjustSize();
    sessions->move(396, 17);
    m_sessionsOnly[i] = sessions;

    auto *save = new QPushButton(QStringLiteral("保存"), rules);
    save->setObjectName(QStringLiteral("btn_") + prefix + QStringLiteral("RuleSave"));
    save->setAccessibleName(QStringLiteral("保存"));
    save->setAutoDefault(false);
    save->setGeometry(540, 13, 50, 24);
    const int digit = account.digit();
    connect(save, &QPushButton::clicked, this, [this, digit] { saveRules(digit); });
    return rules;
}

QGroupBox *SettingsPage::buildPasswordGroup()
{
    QGroupBox *group = bannerGroup(QStringLiteral("grp_PWD"), QStringLiteral("修改密码"), this);
    label(QStringLiteral("旧密码："), 12, 16, group);
    m_old =
        edit(QStringLiteral("edt_Old"), QStringLiteral("旧密码："), QRect(61, 12, 65, 20), group);
    label(QStringLiteral("新密码："), 132, 16, group);
    m_new =
        edit(QStringLiteral("edt_New"), QStringLiteral("新密码："), QRect(181, 12, 65, 20), group);
    label(QStringLiteral("密码确认："), 252, 16, group);
    m_confirm = edit(QStringLiteral("edt_Confirm"), QStringLiteral("密码确认："),
                     QRect(312, 12, 65, 20), group);
    for (QLineEdit *e : {m_old, m_new, m_confirm})
        pagewidgets::showPasswordAsStars(e);
    QPushButton *change =
        pushButton(QStringLiteral("btn_ChangePWD"), QStringLiteral("修改密码"), 385, 10, 61, group);
    connect(change, &QPushButton::clicked, this, &SettingsPage::changePassword);
    return group;
}

QGroupBox *SettingsPage::buildQuoteGroup()
{
    QGroupBox *group = bannerGroup(QStringLiteral("grp_Quote"), QStringLiteral("行情"), this);
    const QString caption = QStringLiteral("行情刷新间隔(秒)");
    QLabel *intervalLabel = label(caption, 12, 16, group);
    m_interval = edit(QStringLiteral("edt_RefreshInterval"), caption,
                      QRect(intervalLabel->x() + intervalLabel->width() + 6, 12, 50, 20), group);
    m_interval->setAlignment(Qt::AlignRight);
    m_interval->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_interval));
    QPushButton *save = pushButton(QStringLiteral("btn_RefreshSave"), QStringLiteral("保存"),
                                   m_interval->x() + m_interval->width() + 8, 10, 50, group);
    m_interval->setToolTip(QStringLiteral("0 表示只在查询和刷新时取行情"));
    // the list of hot-keys, read in a message box that a screen reader reads whole
    QPushButton *keys = pushButton(QStringLiteral("btn_HotKeys"), QStringLiteral("快捷键"),
                                   save->x() + save->width() + 8, 10, 56, group);
    connect(keys, &QPushButton::clicked, this, &SettingsPage::showHotKeys);
    connect(save, &QPushButton::clicked, this, &SettingsPage::saveRefreshInterval);
    connect(m_interval, &QLineEdit::returnPressed, this, &SettingsPage::saveRefreshInterval);
    return group;
}

void SettingsPage::showHotKeys()
{
    m_context.prompter->inform(QStringLiteral("快捷键") + QChar(13) + hotkeys::listText());
}

void SettingsPage::showRefreshInterval()
{
    const int seconds = m_context.feed ? m_context.feed->intervalSeconds() : DefaultRefreshInterval;
    m_interval->setText(QString::number(seconds));
}

void SettingsPage::saveRefreshInterval()
{
    int seconds = 0;
    if (!readRefreshInterval(m_interval->text(), &seconds)) {
        m_context.prompter->inform(QStringLiteral("对不起,行情刷新间隔要 0 到 %1 的整数(秒)!")
                                       .arg(MaximumRefreshInterval));
        m_interval->setFocus();
        return;
    }
    QString error;
    if (!m_context.configPath.isEmpty() &&
        !storeRefreshInterval(m_context.configPath, seconds, &error)) {
        m_context.prompter->inform(
            failureText(QStringLiteral("对不起,行情刷新间隔保存失败!"), error));
        return;
    }
    if (m_context.feed)
        m_context.feed->setIntervalSeconds(seconds);
    m_interval->setText(QString::number(seconds));
    m_context.prompter->inform(QStringLiteral("行情刷新间隔已保存。"));
}

void SettingsPage::showTitles(const AccountTitles &titles)
{
    for (int i = 0; i < 3; ++i) {
        m_groups[i]->setTitle(titles.titles[i]);
        m_titles[i]->setText(titles.titles[i]);
        m_balances[i]->setText(titles.balances[i]);
    }
}

void SettingsPage::focusFirstField()
{
    m_titles[0]->setFocus(Qt::OtherFocusReason);
}

void SettingsPage::showRules(const AccountRules &rules)
{
    for (AccountCode account : AccountCode::all()) {
        const int i = account.digit() - 1;
        const TradeRuleSettings &s = rules.of(account);
        m_ruleOn[i]->setChecked(s.enabled);
        m_commissionRate[i]->setText(formatShort(s.commissionRate, 6));
        m_minCommission[i]->setText(formatShort(s.minCommission));
        m_sessionsOnly[i]->setChecked(s.sessionsOnly);
    }
}

void SettingsPage::saveRules(int digit)
{
    const int i = digit - 1;
    if (saveTradeRules(AccountCode(digit), m_ruleOn[i]->isChecked(), m_commissionRate[i]->text(),
                       m_minCommission[i]->text(), m_sessionsOnly[i]->isChecked(),
                       *m_context.ledger, *m_context.prompter))
        emit accountsChanged();
}

void SettingsPage::saveTitle(int digit)
{
    const AccountCode account(digit);
    if (saveAccountTitle(account, m_titles[digit - 1]->text(), *m_context.ledger,
                         *m_context.prompter))
        emit accountsChanged();
}

void SettingsPage::reinitialise(int digit)
{
    const AccountCode account(digit);
    if (reinitialiseAccount(account, m_balances[digit - 1]->text(), m_titles[digit - 1]->text(),
                            *m_context.ledger, *m_context.prompter))
        emit accountsChanged();
}

void SettingsPage::changePassword()
{
    yanlan::changePassword(m_context.userCode, m_old->text(), m_new->text(), m_confirm->text(),
                           *m_context.ledger, *m_context.prompter);
}

} // namespace yanlan
