#pragma once

#include "OrderStore.h"
#include "common/Seams.h"
#include "storage/Ledger.h"

namespace yanlan {

// 撤 单 of one waiting order: a question whose default answer is No, then 已撤 with "用户撤单"
// and its cash or shares free again. An order that filled or lapsed meanwhile is left as it is
// and the user told so. True when the order was cancelled. Under the sessions rule (sessionsOnly)
// an order of today cannot be cancelled 09:20–09:25 nor 14:57–15:00, and the user is told why.
bool cancelOrder(const OrderRecord &record, Ledger &ledger, Prompter &prompter, const Clock &clock,
                 bool sessionsOnly = false);

// 全部撤单: every waiting order of the account, after one question (default No), those the
// sessions rule lets go at this time. Returns how many were cancelled.
int cancelAllOrders(AccountCode account, Ledger &ledger, Prompter &prompter, const Clock &clock,
                    bool sessionsOnly = false);

} // namespace yanlan
