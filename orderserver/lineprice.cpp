/*
 * Prices an item for one customer and decides whether a basket line the client sent should be
 * stored at the server's price instead. itemPrice gives the list, net and shown rate.
 * serverPricedLine then compares the line's sent price and discount against that result and
 * exactDiscount.
 */
#include "orderserver/lineprice.h"

#include "protocol/numberformat.h"

#include <cmath>

namespace varo::orderserver {

namespace {
double round2(double v) { return roundHalfAwayFromZero(v, 2); }
}  // namespace

ItemPrice itemPrice(double liste, double iskonto, bool kampanyada, double kampanyaFiyati, bool kampanyaAlir)
{
    ItemPrice p;
    p.liste = liste;
    p.indirim = iskonto;
    // Example: list 100 with 12.5 per cent gives net 87.50.
    p.net = round2(liste * (1 - iskonto / 100.0));
    p.kampanyali = kampanyada && kampanyaAlir;
    // The campaign price only applies when it is positive and below the discounted net.
    if (p.kampanyali && kampanyaFiyati > 0 && kampanyaFiyati < p.net) {
        p.net = kampanyaFiyati;
        // The shown rate is recomputed from the campaign price: 80 on a list of 100 shows 20.
        p.indirim = liste > 0 ? round2(100.0 * (1 - p.net / liste)) : 0;
    }
    return p;
}

double exactDiscount(double liste, double net)
{
    if (liste <= 0)
        return 0;
    const double d = 100.0 * (1.0 - net / liste);
    // A net above the list gives 0, not a negative rate.
    return d < 0 ? 0 : d;
}

std::optional<StoredPrice> serverPricedLine(const ItemPrice &p, double fiyat, double indirim, bool zeroDiscountAsSent)
{
    if (!p.kampanyali || p.liste <= 0)
        return std::nullopt;
    if (std::abs(fiyat - p.liste) >= 0.005)
        return std::nullopt;  // the user's own price
    const double exact = exactDiscount(p.liste, p.net);
    // The rate shown has two decimals, so the one sent back may be off by
    // half a hundredth.
    const bool shownRate = std::abs(indirim - exact) <= 0.0051;
    const bool unpriced = zeroDiscountAsSent && std::abs(indirim) < 0.0001;
    if (!shownRate && !unpriced)
        return std::nullopt;
    return StoredPrice{p.liste, exact};
}

}  // namespace varo::orderserver
