#pragma once

#include <optional>

namespace varo::orderserver {

// An item's price for one customer, as the stock list shows it: the list
// price, the customer's discount, or the campaign price where the item is
// in a campaign the customer takes part in and it is the lower.
struct ItemPrice {
    double liste = 0;
    double indirim = 0;  // per cent, rounded to two decimals for display
    double net = 0;      // unit price after discount
    bool kampanyali = false;
};
ItemPrice itemPrice(double liste, double iskonto, bool kampanyada, double kampanyaFiyati, bool kampanyaAlir);

// The discount a basket line is stored with so that list price and discount
// give exactly `net`: the rounded rate shown beside campaign prices would be
// a few kuruş off on most items.
double exactDiscount(double liste, double net);

// A line the client put in for the server to price (the campaign mark set):
// its price and discount as sent look like the list's (the list price, no
// discount or the rate shown), so the customer's price is stored instead.
// A price or discount of the user's own is kept. Empty when nothing changes.
struct StoredPrice {
    double fiyat = 0;
    double indirim = 0;
};
std::optional<StoredPrice> serverPricedLine(const ItemPrice &p, double fiyat, double indirim, bool zeroDiscountAsSent);

}  // namespace varo::orderserver
