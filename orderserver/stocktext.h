#pragma once

#include <QString>
#include <QStringList>

namespace varo::orderserver {

// Part numbers are typed with blanks, dashes, dots and slashes in every
// possible place ("BP 1234", "BP-1234", "bp.1234"); the stored search text and
// the typed text are both reduced to upper-case letters and digits without
// those marks, so all spellings meet. Letters lose their marks as well
// (Ö, Ü, Ş, Ç, Ğ, İ and ı become O, U, S, C, G, I): the client's search box
// folds some of them as the user types and a pasted or older text may not,
// so "AMORTİSÖR", "AMORTISOR" and "amortisör" all meet "ARKA AMORTİSÖR".
QString normalizeSearchText(const QString &text);

// "|A|B|C|": the normalized numbers of an item between bars, so an exact
// number is found as "|X|" and a number start as "|X".
QString joinNumbers(const QStringList &numbers);

// " W1 W2 ": the words of a description, each normalized, between blanks, so
// that a typed word is found as a whole word of it as " W ".
QString searchWords(const QString &description);

// What an item stores for its search, worked out from its own fields.
struct StockSearchText {
    QString numaralar;  // the numbers alone (joinNumbers)
    QString arama;      // numbers, description and brand (joinNumbers)
    QString kelimeler;  // the description's words (searchWords)
};
StockSearchText stockSearchText(const QStringList &numbers, const QString &description, const QString &brand);

// Longest search text honoured; longer texts cannot name a part and are refused.
constexpr int kMaxSearchLength = 100;
// Rows a stock search returns at most.
constexpr int kSearchRowCap = 500;

}  // namespace varo::orderserver
