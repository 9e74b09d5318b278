#pragma once

#include "orderserver/accountdata.h"
#include "orderserver/balancedata.h"
#include "orderserver/basketdata.h"
#include "orderserver/identitydata.h"
#include "orderserver/records.h"
#include "orderserver/reportdata.h"
#include "orderserver/sitedata.h"
#include "orderserver/stockdata.h"

namespace varo::orderserver {

// Every query the order server answers, by area. All functions may be called
// from any worker thread at once: each uses the calling thread's connection,
// and its kept statements (Database::statement) and transactions
// (Transaction) are shared by all areas. A worker makes one Repository.
class Repository {
public:
    explicit Repository(Database &db)
        : identity(db), stock(db), basket(db), accounts(db), balances(db), reports(db), site(db)
    {
    }

    IdentityData identity;
    StockData stock;
    BasketData basket;   // and orders, delivery choices
    AccountData accounts;  // statements, documents, customer cards
    BalanceData balances;
    ReportData reports;
    SiteData site;  // showcase, settings, rates, mail outbox, files
};

}  // namespace varo::orderserver
