#include "AccountReview.h"

#include "DailyRecord.h"
#include "common/Messages.h"
#include "reports/TradeHistory.h"

namespace yanlan {

AccountReview loadAccountReview(AccountCode account, Ledger &ledger, const Clock &clock,
                                Prompter &prompter, bool withCosts)
{
    AccountReview review;
    QString error;
    if (!readDailyValues(account, ledger, review.days, &error)) {
        prompter.inform(failureText(msg::ReadTableFailed, error));
        return review;
    }
    // every trade since the last reinitialisation, with the history's own 收益 of each sale
    const HistoryResult history =
        queryHistory(account, HistoryFilter(), ledger, prompter, withCosts);
    if (!history.opened)
        return review;
    review.read = true;
    review.curve = returnSeries(review.days);
    review.figures = computeReviewFigures(review.days, history.rows, clock.today());
    review.months = monthlyResults(history.rows);
    return review;
}

} // namespace yanlan
