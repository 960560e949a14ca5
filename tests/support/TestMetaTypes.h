#pragma once

// The project's types the tests hand to QTest's data tables. Declared here, once, at file
// scope: the tests of a folder are built together with each file inside a namespace, where a
// Q_DECLARE_METATYPE cannot stand.
#include "app/CommandLine.h"
#include "common/TradeSide.h"
#include "market/HistoryClient.h"
#include "market/QuoteClient.h"
#include "reports/XlsWorkbook.h"
#include "storage/LoginService.h"
#include "trading/AShareRules.h"
#include "trading/BookWalk.h"
#include "trading/OrderInput.h"
#include "trading/OrderQuantity.h"
#include "trading/TradeMessages.h"
#include "trading/TradingSessions.h"

#include <QMetaType>

Q_DECLARE_METATYPE(yanlan::CommandLine::Action)
Q_DECLARE_METATYPE(yanlan::TradeSide)
Q_DECLARE_METATYPE(yanlan::HistoryStatus)
Q_DECLARE_METATYPE(yanlan::LookupResult::Status)
Q_DECLARE_METATYPE(yanlan::XlsTable)
Q_DECLARE_METATYPE(yanlan::LoginCheck)
Q_DECLARE_METATYPE(yanlan::Board)
Q_DECLARE_METATYPE(yanlan::OrderQuantity::Problem)
Q_DECLARE_METATYPE(yanlan::OrderOutcome)
Q_DECLARE_METATYPE(yanlan::OrderKind)
Q_DECLARE_METATYPE(yanlan::MarketWalk::Rest)
Q_DECLARE_METATYPE(yanlan::StockQuote)
Q_DECLARE_METATYPE(yanlan::SessionPhase)
