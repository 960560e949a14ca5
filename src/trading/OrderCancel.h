#pragma once

#include "OrderStore.h"
#include "common/Seams.h"
#include "storage/Ledger.h"

namespace yanlan {

// 撤 单 of one waiting order: a question whose default answer is No, then 已撤 with "用户撤单"
// and its cash or shares free again. An order that filled or lapsed meanwhile is left as it is
// and the user told so. True when the order was cancelled.
bool cancelOrder(const OrderRecord &record, Ledger &ledger, Prompter &prompter, const Clock &clock);

// 全部撤单: every waiting order of the account, after one question (default No). Returns how
// many were cancelled.
int cancelAllOrders(AccountCode account, Ledger &ledger, Prompter &prompter, const Clock &clock);

} // namespace yanlan
