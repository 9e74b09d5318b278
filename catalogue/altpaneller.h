#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace varo::katalog {

class KayanYazi;
class ResimSeridi;

// Fills the legend panel with the stock state meanings, left to right.
void durumAciklamasiKur(QWidget *Panel3);
// Puts the picture strip and the news ticker (below it) into the bottom panel.
void kayanPanelKur(QWidget *Panel5);
// Opens a link of the ticker; true when it was opened. The desktop's browser
// unless replaced (tests put a recorder here).
using BaglantiAcici = std::function<bool(const QUrl &)>;
void setBaglantiAcici(BaglantiAcici acici);
// Opens a ticker link as a click on it does; a link that cannot be opened
// is reported to the user.
void kayanYaziBaglantisiniAc(const QString &href);
// The window's ticker, found by name; null before kayanPanelKur.
KayanYazi *kayanYazi(QWidget *pencere);
// Stops the ticker, replaces its text and starts it again.
void KayanYaziGoster(QWidget *pencere, const QString &metin);

}  // namespace varo::katalog
